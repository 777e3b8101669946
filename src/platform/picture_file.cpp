// Picture files: a BMP file of the data folder read and decoded into a picture's pixels.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bmp.h"
#include "platform/internal.h"

namespace platform {

namespace {

// The file's bytes, mapped rather than read, so a huge file costs no memory of ours.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            return;
        }
        struct stat info;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            void* mapped = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                data_ = static_cast<const unsigned char*>(mapped);
                size_ = size_t(info.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) {
            ::munmap(const_cast<unsigned char*>(data_), size_);
        }
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace

int readPictureFile(const std::string& name, Pixel* pixels, int width, int height) {
    std::string file = dataPath(name);
    if (file.empty()) {
        return -1;
    }
    MappedFile bytes(file);
    if (!bytes.data()) {
        return -1;
    }
    return decodeBmp(bytes.data(), bytes.size(), pixels, width, height) ? 0 : -1;
}

}  // namespace platform
