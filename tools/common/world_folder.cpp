// Reading a named data folder through the game's own loaders.
#include "world_folder.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/testing.h"
#include "world/loaders.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

// TMPDIR when it names a folder by a full path, else /tmp: a relative or broken TMPDIR must not
// put scratch folders in the working folder. Empty when neither is a folder.
fs::path scratchParent() {
    std::error_code error;
    const char* chosen = std::getenv("TMPDIR");
    for (fs::path candidate : {fs::path(chosen ? chosen : ""), fs::path("/tmp")}) {
        if (candidate.is_absolute() && fs::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return {};
}

// The process id in a scratch name "<tool>-<pid>-<n>", or 0 when the name is not one.
pid_t ownerOf(const std::string& name, const std::string& tool) {
    std::string prefix = tool + "-";
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const char* at = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    long long pid = 0;
    auto [next, failure] = std::from_chars(at, end, pid);
    if (failure != std::errc() || next == end || *next != '-' || pid <= 0) {
        return 0;
    }
    return pid_t(pid);
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A scratch folder holds only the link "data": it goes, and the folder with it, when empty.
void removeScratch(const fs::path& scratch) {
    std::error_code error;
    if (fs::is_symlink(scratch / "data", error)) {
        fs::remove(scratch / "data", error);
    }
    fs::remove(scratch, error);
}

}  // namespace

void removeStaleScratchFolders(const std::string& tool) {
    fs::path parent = scratchParent();
    std::error_code error;
    if (parent.empty()) {
        return;
    }
    for (fs::directory_iterator entry(parent, error), end; !error && entry != end;
         entry.increment(error)) {
        pid_t owner = ownerOf(entry->path().filename().string(), tool);
        if (owner != 0 && owner != ::getpid() && processGone(owner) && entry->is_directory(error) &&
            !entry->is_symlink(error)) {
            removeScratch(entry->path());
        }
    }
}

ScratchWorkingFolder::ScratchWorkingFolder(const fs::path& dataFolder, const std::string& tool) {
    std::error_code error;
    previous_ = fs::current_path(error);
    fs::path target = fs::absolute(dataFolder, error);
    fs::path parent = scratchParent();
    if (parent.empty()) {
        return;
    }
    removeStaleScratchFolders(tool);
    std::string stem = tool + "-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100 && scratch_.empty(); ++attempt) {
        fs::path candidate = parent / (stem + std::to_string(attempt));
        if (fs::create_directory(candidate, error)) {
            scratch_ = candidate;
        }
    }
    if (scratch_.empty()) {
        return;
    }
    fs::create_directory_symlink(target, scratch_ / "data", error);
    if (!error) {
        fs::current_path(scratch_, error);
        ready_ = !error;
    }
}

ScratchWorkingFolder::~ScratchWorkingFolder() {
    std::error_code error;
    fs::current_path(previous_, error);
    if (!scratch_.empty()) {
        removeScratch(scratch_);
    }
}

void loadWorldAsTheGame() {
    resetWorld();
    platform::resetPlatform();
    platform::openScreen();
    loadWorld();
}
