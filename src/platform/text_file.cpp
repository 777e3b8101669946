// Data files: the game's backslashed, any-case names turned into real paths inside the one data
// folder, and the text-mode reading of those files in bounded memory.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/internal.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::string_view dataFolderName = "data";
constexpr int endOfText = 26;  // Ctrl-Z: nothing from it on is read

char lowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerLetter(x) == lowerLetter(y);
           });
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The file part of "data\name", or nothing when the name could reach anywhere else.
std::optional<std::string> fileInDataFolder(const std::string& name) {
    if (name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    auto split = std::find_if(name.begin(), name.end(), isSeparator);
    std::string_view folder = std::string_view(name).substr(0, size_t(split - name.begin()));
    if (split == name.end() || !sameIgnoringCase(folder, dataFolderName)) {
        return std::nullopt;
    }
    std::string file(split + 1, name.end());
    bool plain = !file.empty() && file != "." && file != ".." &&
                 std::none_of(file.begin(), file.end(), isSeparator);
    return plain ? std::optional(file) : std::nullopt;
}

// The entry of `folder` named `wanted` in any letter case that `fits`: the exact spelling when
// it is there, otherwise the smallest such name, so that the choice never depends on the
// order in which the directory lists its entries.
template <typename Fits>
std::optional<std::string> findEntry(const fs::path& folder, std::string_view wanted, Fits fits) {
    std::error_code error;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (!sameIgnoringCase(entry, wanted) || !fits(it->status(error)) || error) {
            error.clear();
            continue;
        }
        if (entry == wanted) {
            return entry;
        }
        if (!best || entry < *best) {
            best = entry;
        }
    }
    return best;
}

std::atomic<bool> missingFolderNoted{false};

// A player who started the game from another folder sees an empty world; say why, once.
void noteMissingDataFolder() {
    if (missingFolderNoted.exchange(true)) {
        return;
    }
    std::error_code error;
    std::string here = fs::current_path(error).string();
    std::fprintf(stderr,
                 "tilewalker: no data folder in %s; start the game from the folder that holds "
                 "data/\n",
                 here.c_str());
}

// Removes each CR that stands right before a LF, in place; returns the new length. Whole runs
// between CRs move at once, as CRs are few.
size_t dropReturnsBeforeLineFeeds(unsigned char* text, size_t length) {
    size_t out = 0;
    size_t in = 0;
    while (in < length) {
        auto* found = static_cast<unsigned char*>(std::memchr(text + in, '\r', length - in));
        size_t runEnd = found ? size_t(found - text) : length;
        if (out != in) {
            std::memmove(text + out, text + in, runEnd - in);
        }
        out += runEnd - in;
        in = runEnd;
        if (!found) {
            break;
        }
        ++in;
        if (in == length || text[in] != '\n') {
            text[out++] = '\r';
        }
    }
    return out;
}

}  // namespace

std::string dataFolder() {
    auto isFolder = [](const fs::file_status& status) { return fs::is_directory(status); };
    return findEntry(".", dataFolderName, isFolder).value_or(std::string());
}

std::string dataPath(const std::string& name) {
    std::optional<std::string> file = fileInDataFolder(name);
    if (!file) {
        return {};
    }
    std::string folder = dataFolder();
    if (folder.empty()) {
        noteMissingDataFolder();
        return {};
    }
    auto isFile = [](const fs::file_status& status) { return fs::is_regular_file(status); };
    std::optional<std::string> found = findEntry(folder, *file, isFile);
    return found ? (fs::path(folder) / *found).string() : std::string();
}

TextFile::~TextFile() { close(); }

void resetDataFiles() { missingFolderNoted = false; }

bool TextFile::open(const std::string& name) {
    close();
    std::string path = dataPath(name);
    if (path.empty()) {
        return false;
    }
    file_ = std::fopen(path.c_str(), "rb");
    return file_ != nullptr;
}

void TextFile::close() {
    if (file_) {
        std::fclose(file_);
    }
    file_ = nullptr;
    length_ = position_ = 0;
    heldReturn_ = false;
    ended_ = false;
}

// Reads the next chunk and turns it into text in place (it only ever shrinks): CR LF becomes
// LF, a 26 ends the text. A CR that ends a chunk is held back until the next byte is known.
bool TextFile::fill() {
    position_ = length_ = 0;
    while (length_ == 0 && file_ && !ended_) {
        size_t start = 0;
        if (heldReturn_) {
            buffer_[start++] = '\r';
            heldReturn_ = false;
        }
        size_t room = sizeof buffer_ - start;
        size_t got = std::fread(buffer_ + start, 1, room, file_);
        bool fileDone = got < room;
        size_t raw = start + got;
        if (void* stop = std::memchr(buffer_, endOfText, raw)) {
            raw = size_t(static_cast<unsigned char*>(stop) - buffer_);
            fileDone = true;
        }
        if (!fileDone && buffer_[raw - 1] == '\r') {
            heldReturn_ = true;
            --raw;
        }
        length_ = dropReturnsBeforeLineFeeds(buffer_, raw);
        ended_ = fileDone;
    }
    return length_ > 0;
}

int TextFile::getAfterFill() { return fill() ? buffer_[position_++] : -1; }

int TextFile::peekAfterFill() { return fill() ? buffer_[position_] : -1; }

}  // namespace platform
