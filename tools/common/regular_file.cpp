// Bounded reads of regular files, with plain system calls so that nothing waits on a pipe.
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Reads a file through one descriptor: the path is opened once, checked with `fstat`, and then
// read, so a file put in its place meanwhile cannot slip in unchecked. `readRegularFile` refuses
// by the stated size first, then `readOpenedFile` holds the limit again against the bytes that
// really arrive. `readAt` serves reads at a given offset. `sizeText` words the limits and moves up
// a unit only while the division is exact: 3072 gives "3 KiB", but 1536 stays "1536 bytes".
std::string sizeText(uint64_t bytes) {
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (unit < 4 && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + " " + units[unit];
}

// On success the caller owns the descriptor and must close it; on failure nothing stays open and
// `size` is left as it was.
int openRegularFile(const std::filesystem::path& path, uint64_t& size, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "it is not a file";
        return -1;
    }
    size = uint64_t(info.st_size);
    return fd;
}

size_t readAt(int fd, uint64_t offset, unsigned char* into, size_t count, int* error) {
    size_t got = 0;
    while (got < count) {
        // `pread` leaves the descriptor's own position alone, so these reads can come in any
        // order. It may give less than asked, hence the loop.
        ssize_t part = ::pread(fd, into + got, count - got, off_t(offset + got));
        if (part > 0) {
            got += size_t(part);
        } else if (part == 0) {
            break;
        } else if (errno != EINTR) {
            if (error) {
                *error = errno;
            }
            break;
        }
    }
    return got;
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, uint64_t limit,
                                           std::string& why) {
    uint64_t size = 0;
    int fd = openRegularFile(path, size, why);
    if (fd < 0) {
        return std::nullopt;
    }
    if (size > limit) {
        ::close(fd);
        why = "it is " + std::to_string(size) + " bytes, more than the " + sizeText(limit) +
              " such a file can need";
        return std::nullopt;
    }
    std::optional<std::string> bytes = readOpenedFile(fd, size, limit, why);
    ::close(fd);
    return bytes;
}

std::optional<std::string> readOpenedFile(int fd, uint64_t size, uint64_t limit, std::string& why) {
    std::string bytes(size_t(std::min(size, limit)) + 1, '\0');  // one more tells a file that grew
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t part = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (part > 0) {
            got += size_t(part);
        } else if (part == 0) {
            break;
        } else if (errno != EINTR) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        // A full buffer means the file outgrew its stated size. With size 10 and limit 100 the
        // buffer goes 11, 23, 47, 95, 101; the last byte is only there to prove the limit was
        // passed.
        if (got == bytes.size() && got <= limit) {
            bytes.resize(std::min<uint64_t>(limit, bytes.size() * 2) + 1);
        }
    }
    if (got > limit) {
        why = "it grew past " + sizeText(limit) + " while it was read";
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}
