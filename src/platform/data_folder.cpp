// The data folder: the game's backslashed, any-case names turned into real paths inside the one
// data folder of the working directory, which is listed once per run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// "data" in `folder` when that is a folder, otherwise the smallest other spelling that is one.
std::optional<std::string> findDataFolderIn(const std::string& folder) {
    std::string prefix = folder.empty() || folder == "." ? std::string() : folder + "/";
    if (isFolder(prefix + std::string(dataFolderName))) {
        return std::string(dataFolderName);
    }
    return findEntry(listFolder(folder.empty() ? "." : folder), dataFolderName,
                     [&](std::string_view entry) { return isFolder(prefix + std::string(entry)); });
}

void findDataFolder(FolderView& v) {
    std::string here = workingFolder();
    if (v.looked && v.workingFolder == here) {
        return;
    }
    v = FolderView{};
    v.looked = true;
    v.workingFolder = here;
    v.folder = findDataFolderIn(".");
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

}  // namespace

std::string dataFolder() {
    std::lock_guard<std::mutex> lock(viewMutex);
    findDataFolder(view);
    return view.folder.value_or(std::string());
}

std::string dataFolderNameIn(const std::string& folder) {
    return findDataFolderIn(folder).value_or(std::string());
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

void useMemoryFolder(const MemoryFolder* folder) { memoryFolder = folder; }

void forgetDataFolder() {
    std::lock_guard<std::mutex> lock(viewMutex);
    view = FolderView{};
}

void holdDataNotes(bool held) { notesHeld = held; }

std::string takeHeldDataNote() { return std::exchange(heldNote, std::string()); }

const MemoryFolder* memoryFolderInUse() { return memoryFolder; }

std::optional<std::string_view> memoryFileBytes(const MemoryFolder& folder,
                                                const std::string& name) {
    std::optional<std::string> file = fileInDataFolder(name);
    Names names;
    for (const auto& [entry, bytes] : folder.files) {
        names.add(entry);
    }
    std::optional<std::string> found =
        file ? findEntry(names, *file, [](std::string_view) { return true; }) : std::nullopt;
    if (found) {
        for (const auto& [entry, bytes] : folder.files) {
            if (entry == *found) {
                return std::string_view(bytes);
            }
        }
    }
    return std::nullopt;
}

void resetDataFolder() {
    std::lock_guard<std::mutex> lock(viewMutex);
    view = FolderView{};
    memoryFolder = nullptr;
    notesHeld = false;
    heldNote.clear();
}

}  // namespace platform
