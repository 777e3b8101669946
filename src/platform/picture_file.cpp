// Picture files: a BMP file of the data folder decoded into a picture's pixels, read a window at
// a time with plain reads, so that a file cut short under the reader only ends early.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/bmp.h"
#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

namespace {

std::function<void(const std::string&)> pictureOpenedHook;

class PictureFile final : public BmpSource {
public:
    explicit PictureFile(int fd) : fd_(fd) {}

    size_t read(uint64_t offset, unsigned char* into, size_t count) override {
        size_t got = 0;
        while (got < count && readsGoOn()) {
            ssize_t part = ::pread(fd_, into + got, count - got, off_t(offset + got));
            if (part > 0) {
                got += size_t(part);
            } else if (part == 0 || errno != EINTR) {
                break;
            }
        }
        return got;
    }

private:
    int fd_;
};

}  // namespace

int readPictureFile(const std::string& name, Pixel* pixels, int width, int height) {
    int fd = openDataFile(name);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    bool accepted = false;
    if (::fstat(fd, &info) == 0) {
        if (pictureOpenedHook) {
            pictureOpenedHook(name);
        }
        PictureFile file(fd);
        accepted = decodeBmp(file, uint64_t(info.st_size), pixels, width, height);
    }
    ::close(fd);
    return accepted ? 0 : -1;
}

void setPictureOpenedHook(std::function<void(const std::string& name)> hook) {
    pictureOpenedHook = std::move(hook);
}

void resetPictureFiles() { pictureOpenedHook = nullptr; }

}  // namespace platform
