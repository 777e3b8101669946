// The data files opened as the game opens them, saying why one that is there cannot be read, and
// text from them made fit to show and to write as JSON.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "check.h"

namespace worldcheck {

namespace {

char lowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Why the entry of `folder` spelled as `file` in some letter case cannot be read, for a name the
// game's look-up did not find as a regular file; its spelling goes to `entry`, the smallest when
// there are several, as the game picks. Every spelling is tried in place of listing the folder,
// which took 0.1 s for 200,000 entries; the game's names have 11 letters at most, 2,048
// spellings. Empty when nothing of that name is there.
std::string whyNotReadable(const std::string& folder, const std::string& file, std::string& entry) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < file.size(); ++i) {
        if (lowerLetter(file[i]) != file[i] || (file[i] >= 'a' && file[i] <= 'z')) {
            letters.push_back(i);
        }
    }
    if (letters.size() > 12) {
        return {};
    }
    std::string why, spelling = file;
    for (uint32_t pattern = 0; pattern < (uint32_t(1) << letters.size()); ++pattern) {
        for (size_t j = 0; j < letters.size(); ++j) {
            char c = lowerLetter(file[letters[j]]);
            spelling[letters[j]] = (pattern >> j & 1) ? char(c - 'a' + 'A') : c;
        }
        struct stat info;
        std::string path = folder + "/" + spelling;
        if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
            continue;
        }
        if (entry.empty() || spelling < entry) {
            entry = spelling;
            why = ::stat(path.c_str(), &info) != 0 ? std::strerror(errno) : "it is not a file";
        }
    }
    return why;
}

// The length of the UTF-8 sequence that starts `text`, or 0 when it is not one.
size_t utf8Length(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5 || length == 0 || text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // No overlong forms, no UTF-16 surrogates, nothing past U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text[0]);
        size_t length = c >= 0x80 ? utf8Length(text) : (c >= 0x20 && c != 0x7F ? 1 : 0);
        if (length == 0) {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xF];
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

DataFile::DataFile(const std::string& gameName) : name_(gameName.substr(gameName.find('\\') + 1)) {
    std::string path = platform::dataPath(gameName);
    if (path.empty()) {
        // The game reads it as missing; say why when something of that name is there.
        std::string folder = platform::dataFolder();
        std::string entry;
        std::string why = folder.empty() ? std::string() : whyNotReadable(folder, name_, entry);
        if (!why.empty()) {
            present_ = true;
            name_ = entry;
            why_ = why;
        }
        return;
    }
    present_ = true;
    name_ = std::filesystem::path(path).filename().string();
    // Non-blocking, as the game opens it: a pipe put in the file's place cannot hold the check.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        why_ = std::strerror(errno);
        return;
    }
    struct stat info;
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        why_ = "it is not a file";
    } else {
        size_ = uint64_t(info.st_size);
        // The head is read whatever the size says: some files that say 0 still hold bytes, or
        // fail to read.
        head_.resize(headSize);
        size_t got = 0;
        while (got < head_.size()) {
            ssize_t part = ::pread(fd_, head_.data() + got, head_.size() - got, off_t(got));
            if (part > 0) {
                got += size_t(part);
            } else if (part == 0) {
                break;
            } else if (errno != EINTR) {
                why_ = std::strerror(errno);
                break;
            }
        }
        head_.resize(got);
    }
    if (!why_.empty()) {
        ::close(fd_);
        fd_ = -1;
        head_.clear();
    }
}

DataFile::~DataFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace worldcheck
