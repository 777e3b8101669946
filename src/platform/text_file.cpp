// Data files: the game's backslashed, any-case names turned into real paths inside the one data
// folder, listed once per run, and the text-mode reading of those files in bounded memory.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/internal.h"
#include "platform/testing.h"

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

// The names of a folder's entries, kept in one block: a folder of many thousands costs one
// allocation, and a look-up compares lengths before letters.
class Names {
public:
    void add(std::string_view name) {
        entries_.push_back({uint32_t(text_.size()), uint32_t(name.size())});
        text_.append(name);
    }
    template <typename Visit>
    void forEachOfLength(size_t length, Visit visit) const {
        for (const Entry& entry : entries_) {
            if (entry.length == length) {
                visit(std::string_view(text_).substr(entry.start, entry.length));
            }
        }
    }
    void clear() {
        text_.clear();
        entries_.clear();
    }

private:
    struct Entry {
        uint32_t start;
        uint32_t length;
    };
    std::string text_;
    std::vector<Entry> entries_;
};

Names listFolder(const std::string& folder) {
    Names names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.add(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// The entry named `wanted` in any letter case that `fits`: the exact spelling when it is there,
// otherwise the smallest such name, so that the choice never depends on the order in which the
// folder lists its entries.
template <typename Fits>
std::optional<std::string> findEntry(const Names& names, std::string_view wanted, Fits fits) {
    std::optional<std::string> best;
    bool exact = false;
    names.forEachOfLength(wanted.size(), [&](std::string_view entry) {
        if (exact || !sameIgnoringCase(entry, wanted) || !fits(entry)) {
            return;
        }
        exact = entry == wanted;
        if (exact || !best || entry < *best) {
            best = std::string(entry);
        }
    });
    return best;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string workingFolder() {
    std::string path(4096, '\0');
    return ::getcwd(path.data(), path.size()) ? std::string(path.c_str()) : std::string();
}

// Where a data file name leads: the path of the regular file it names, or none; and when none,
// the path of an entry of that name that is there but is no file (a folder, a pipe).
struct Lookup {
    std::string path;
    std::string notAFile;
};

// The data folder as this run found it. A name is tried as the game spells it, then in its other
// spellings one by one; only a name of many letters needs the folder's listing, made once per
// run, so a folder of 200,000 entries costs one listing at most, not one per file. Each name's
// answer is kept for the run. A tool or test that moves to another working folder starts afresh.
struct FolderView {
    bool looked = false;
    std::string workingFolder;
    std::optional<std::string> folder;  // the data folder's name in the working folder
    bool listed = false;
    Names names;                                         // the data folder's entries, once listed
    std::map<std::string, Lookup, std::less<>> answers;  // each name's, as first found
};

std::mutex viewMutex;
FolderView view;
std::atomic<bool> readsCut{false};
const MemoryFolder* memoryFolder = nullptr;
bool notesHeld = false;
std::string heldNote;

// A world maker who finds a picture or a map ignored should learn which file and why.
void noteUnreadable(const std::string& path, const char* why) {
    if (notesHeld) {
        if (heldNote.empty()) {
            heldNote = "cannot read " + path + " (" + why + ")";
        }
        return;
    }
    std::fprintf(stderr, "tilewalker: cannot read %s (%s); the game goes on without it\n",
                 path.c_str(), why);
}

void findDataFolder(FolderView& v) {
    std::string here = workingFolder();
    if (v.looked && v.workingFolder == here) {
        return;
    }
    v = FolderView{};
    v.looked = true;
    v.workingFolder = here;
    if (isFolder(std::string(dataFolderName))) {
        v.folder = std::string(dataFolderName);
    } else {
        v.folder = findEntry(listFolder("."), dataFolderName,
                             [](std::string_view entry) { return isFolder(std::string(entry)); });
    }
}

const Names& dataFolderNames(FolderView& v) {
    if (!v.listed) {
        v.listed = true;
        v.names = listFolder(*v.folder);
    }
    return v.names;
}

// A name of few letters has few spellings, and trying each costs less than listing a folder of
// many entries (200,000 took 76 ms to list): 12 letters make 4,096.
constexpr int lettersTriedOneByOne = 12;

bool isLetter(char c) { return lowerLetter(c) != c || (c >= 'a' && c <= 'z'); }

// What the folder holds under other spellings of `file`, tried one by one: the smallest that is a
// regular file and the smallest that is something else. False when `file` has too many letters.
bool trySpellings(const std::string& folder, const std::string& file,
                  std::optional<std::string>& found, std::optional<std::string>& other) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < file.size(); ++i) {
        if (isLetter(file[i])) {
            letters.push_back(i);
        }
    }
    if (letters.size() > lettersTriedOneByOne) {
        return false;
    }
    std::string spelling = file;
    for (uint32_t pattern = 0; pattern < (uint32_t(1) << letters.size()); ++pattern) {
        for (size_t j = 0; j < letters.size(); ++j) {
            char c = lowerLetter(file[letters[j]]);
            spelling[letters[j]] = (pattern >> j & 1) ? char(c - 'a' + 'A') : c;
        }
        struct stat info;
        if (spelling == file || ::stat((folder + spelling).c_str(), &info) != 0) {
            continue;
        }
        std::optional<std::string>& kind = S_ISREG(info.st_mode) ? found : other;
        if (!kind || spelling < *kind) {
            kind = spelling;
        }
    }
    return true;
}

// The regular file `file` names in `folder` (which ends in a separator), in any spelling; the
// caller holds viewMutex.
Lookup searchDataFolder(const std::string& folder, const std::string& file) {
    struct stat info;
    bool asSpelled = ::stat((folder + file).c_str(), &info) == 0;
    if (asSpelled && S_ISREG(info.st_mode)) {
        return {folder + file, {}};
    }
    std::optional<std::string> found, other;
    if (!trySpellings(folder, file, found, other)) {
        const Names& names = dataFolderNames(view);
        found = findEntry(names, file, [&](std::string_view entry) {
            return isFile(folder + std::string(entry));
        });
        other = findEntry(names, file, [](std::string_view) { return true; });
    }
    if (found) {
        return {folder + *found, {}};
    }
    if (other || asSpelled) {
        return {{}, folder + (other ? *other : file)};
    }
    return {};
}

Lookup lookUp(const std::string& name) {
    std::optional<std::string> file = fileInDataFolder(name);
    if (!file) {
        return {};
    }
    std::lock_guard<std::mutex> lock(viewMutex);
    findDataFolder(view);
    if (!view.folder) {
        return {};  // the game's start-up says why, once
    }
    auto known = view.answers.find(*file);
    if (known != view.answers.end()) {
        return known->second;
    }
    Lookup answer = searchDataFolder(*view.folder + "/", *file);
    view.answers.emplace(*file, answer);
    return answer;
}

// Removes each CR that stands right before a LF, in place; returns the new length and tells
// whether a CR was kept. Whole runs between CRs move at once, as CRs are few.
size_t dropReturnsBeforeLineFeeds(unsigned char* text, size_t length, bool& returnKept) {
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
            returnKept = true;
        }
    }
    return out;
}

}  // namespace

std::string dataFolder() {
    std::lock_guard<std::mutex> lock(viewMutex);
    findDataFolder(view);
    return view.folder.value_or(std::string());
}

std::string dataPath(const std::string& name) { return lookUp(name).path; }

int openDataFile(const std::string& name) {
    Lookup found = lookUp(name);
    if (!found.notAFile.empty()) {
        noteUnreadable(found.notAFile, "it is not a file");
    }
    if (found.path.empty()) {
        return -1;
    }
    // Non-blocking, so that a pipe put in the file's place between the look-up and the open
    // cannot hold the game; it changes nothing for a regular file.
    int fd = ::open(found.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        noteUnreadable(found.path, std::strerror(errno));
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        noteUnreadable(found.path, "it is not a file");
        return -1;
    }
    return fd;
}

bool readsGoOn() {
    if (!readsCut.load(std::memory_order_relaxed) && keyHeld(scanEscape)) {
        readsCut = true;
    }
    return !readsCut.load(std::memory_order_relaxed);
}

bool leftWhileLoading() { return readsCut; }

void useMemoryFolder(const MemoryFolder* folder) { memoryFolder = folder; }

void forgetDataFolder() {
    std::lock_guard<std::mutex> lock(viewMutex);
    view = FolderView{};
}

void holdDataNotes(bool held) { notesHeld = held; }

std::string takeHeldDataNote() { return std::exchange(heldNote, std::string()); }

void resetDataFiles() {
    std::lock_guard<std::mutex> lock(viewMutex);
    view = FolderView{};
    readsCut = false;
    memoryFolder = nullptr;
    notesHeld = false;
    heldNote.clear();
}

TextFile::~TextFile() { close(); }

bool TextFile::open(const std::string& name) {
    close();
    if (memoryFolder) {
        std::optional<std::string> file = fileInDataFolder(name);
        Names names;
        for (const auto& [entry, bytes] : memoryFolder->files) {
            names.add(entry);
        }
        std::optional<std::string> found =
            file ? findEntry(names, *file, [](std::string_view) { return true; }) : std::nullopt;
        if (!found) {
            return false;
        }
        for (const auto& [entry, bytes] : memoryFolder->files) {
            if (entry == *found) {
                memory_ = bytes;
                break;
            }
        }
        inMemory_ = true;
        memoryReadSize_ = std::max<size_t>(memoryFolder->readSize, 1);
        return true;
    }
    fd_ = openDataFile(name);
    return fd_ >= 0;
}

void TextFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    inMemory_ = false;
    memory_ = {};
    length_ = position_ = 0;
    heldReturn_ = false;
    returnsKept_ = false;
    ended_ = false;
}

// Up to `room` bytes of the file; 0 at its end, on an error, or once the player holds Esc.
size_t TextFile::readRaw(unsigned char* into, size_t room) {
    if (!readsGoOn()) {
        return 0;
    }
    if (inMemory_) {
        size_t count = std::min({room, memoryReadSize_, memory_.size()});
        std::memcpy(into, memory_.data(), count);
        memory_.remove_prefix(count);
        return count;
    }
    for (;;) {
        ssize_t got = ::read(fd_, into, room);
        if (got >= 0) {
            return size_t(got);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

// Reads the next chunk and turns it into text in place (it only ever shrinks): CR LF becomes
// LF, a 26 ends the text. A CR that ends a chunk is held back until the next byte is known.
bool TextFile::fill() {
    position_ = length_ = 0;
    while (length_ == 0 && isOpen() && !ended_) {
        size_t start = 0;
        if (heldReturn_) {
            buffer_[start++] = '\r';
            heldReturn_ = false;
        }
        size_t got = readRaw(buffer_ + start, sizeof buffer_ - start);
        bool fileDone = got == 0;
        size_t raw = start + got;
        if (void* stop = std::memchr(buffer_, endOfText, raw)) {
            raw = size_t(static_cast<unsigned char*>(stop) - buffer_);
            fileDone = true;
        }
        if (!fileDone && buffer_[raw - 1] == '\r') {
            heldReturn_ = true;
            --raw;
        }
        returnsKept_ = false;
        length_ = dropReturnsBeforeLineFeeds(buffer_, raw, returnsKept_);
        ended_ = fileDone;
    }
    return length_ > 0;
}

int TextFile::getAfterFill() { return fill() ? buffer_[position_++] : -1; }

int TextFile::peekAfterFill() { return fill() ? buffer_[position_] : -1; }

}  // namespace platform
