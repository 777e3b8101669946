// Replacing files and folders whole: renameat2 with RENAME_EXCHANGE where the system has it, two
// renames that a next run can undo where it does not.
#include "replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Asked before each named step of a replacement; while it is empty, every step goes on.
std::function<bool(const std::string&)> replacementSeam;
// When false, exchange() fails with EINVAL, which sends putInPlace down its path of two renames.
bool exchangeAllowed = true;
const std::string scratchPrefix = ".tilewalker-tiled-";

// False when the seam makes the step fail; errno then says so as a full disk would.
bool stepGoesOn(const std::string& step) {
    if (replacementSeam && !replacementSeam(step)) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// lstat does not follow links, so a link that leads nowhere still counts as there.
bool isThere(const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Makes renames in the folder last through a crash. A bare file name has an empty parent, which
// means the current folder. It is a best effort: a folder that cannot be opened is passed over.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Reads errno, so it has to be called before any close, rename or removal that could change it.
std::string failed(const std::string& what, const fs::path& path) {
    return "cannot " + what + " " + path.string() + ": " + std::strerror(errno);
}

// Swaps two existing paths in one step, so at no moment is either name missing.
bool exchange(const fs::path& a, const fs::path& b) {
#ifdef RENAME_EXCHANGE
    if (exchangeAllowed) {
        return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    }
#endif
    errno = EINVAL;
    return false;
}

// A scratch name's parts: ".tilewalker-tiled-<pid>-<n>-<role>-<name>".
struct ScratchName {
    pid_t owner = 0;
    std::string role;
    std::string target;
};

// ".tilewalker-tiled-812-0-new-world-pictures" gives owner 812, role "new" and target
// "world-pictures": only the first dash after the role splits, so a target may hold dashes itself.
// `parts` is meaningful only when this returns true.
bool parseScratch(const std::string& name, ScratchName& parts) {
    if (name.compare(0, scratchPrefix.size(), scratchPrefix) != 0) {
        return false;
    }
    const char* at = name.data() + scratchPrefix.size();
    const char* end = name.data() + name.size();
    long long pid = 0, n = 0;
    auto first = std::from_chars(at, end, pid);
    // A pid of 0 or below is refused because kill() would take it for a process group.
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != '-' || pid <= 0) {
        return false;
    }
    auto second = std::from_chars(first.ptr + 1, end, n);
    if (second.ec != std::errc() || second.ptr == end || *second.ptr != '-') {
        return false;
    }
    std::string rest(second.ptr + 1, end);
    size_t dash = rest.find('-');
    if (dash == std::string::npos || dash + 1 == rest.size()) {
        return false;
    }
    parts = {pid_t(pid), rest.substr(0, dash), rest.substr(dash + 1)};
    return parts.role == "new" || parts.role == "old";
}

// The scratch lies in the folder of `target`, which keeps the later rename within one folder. The
// name is only checked, not reserved; writeNewFile and makeNewFolder fail if it has been taken
// since.
fs::path scratchName(const fs::path& target, const char* role) {
    static int counter = 0;
    fs::path folder = target.parent_path();
    for (;;) {
        fs::path candidate =
            folder / (scratchPrefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                      "-" + role + "-" + target.filename().string());
        if (!isThere(candidate)) {
            return candidate;
        }
    }
}

}  // namespace

void setReplacementSeam(std::function<bool(const std::string& step)> seam) {
    replacementSeam = std::move(seam);
}

void allowExchange(bool allowed) { exchangeAllowed = allowed; }

fs::path scratchBeside(const fs::path& target) { return scratchName(target, "new"); }

void removeScratch(const fs::path& scratch) {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);  // removes links, never what they lead to
}

// Signal 0 sends nothing and only asks whether the process exists. Just ESRCH means it has ended;
// EPERM means it runs under another user, and its scratch is left alone.
bool leftByEndedRun(const fs::path& entry, ScratchName& parts) {
    return parseScratch(entry.filename().string(), parts) && parts.owner != ::getpid() &&
           ::kill(parts.owner, 0) != 0 && errno == ESRCH;
}

// Two passes: the first settles the scratch in `folder` itself, the second looks inside the
// pictures folders. The order matters: a pictures folder that never got into place is removed
// along with the map waiting in it, so only maps whose pictures are in place are moved out.
void cleanStaleScratch(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> picturesFolders;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        std::error_code ignored;
        // 9 is the length of "-pictures", and something must stand before it. Links are left out
        // so the second pass does not move files out of a folder elsewhere.
        if (name.size() > 9 && name.compare(name.size() - 9, 9, "-pictures") == 0 &&
            entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
            picturesFolders.push_back(entry->path());
        }
        ScratchName parts;
        if (!leftByEndedRun(entry->path(), parts)) {
            continue;
        }
        fs::path target = folder / parts.target;
        // An "old" without its target means the run stopped between the two renames of putInPlace,
        // so it gets its name back. With the target there, it has been superseded and is removed.
        if (parts.role == "old" && !isThere(target)) {
            ::rename(entry->path().c_str(), target.c_str());
        } else {
            // A "new" was either never put in place or, after an exchange, holds the replaced one.
            removeScratch(entry->path());
        }
    }
    // A map waiting in the pictures folder that is already in place was stopped just before
    // its own rename: it goes where it belongs, which makes the pair whole again.
    for (const fs::path& pictures : picturesFolders) {
        for (fs::directory_iterator entry(pictures, error), end; !error && entry != end;
             entry.increment(error)) {
            ScratchName parts;
            if (leftByEndedRun(entry->path(), parts) && parts.role == "new") {
                ::rename(entry->path().c_str(), (folder / parts.target).c_str());
            }
        }
    }
}

// Looks at the prefix alone, so it also accepts names that parseScratch refuses.
bool isScratchName(const std::string& name) {
    return name.compare(0, scratchPrefix.size(), scratchPrefix) == 0;
}

// For a file that waits in another folder: the scratch name still carries the target's file name,
// from which cleanStaleScratch can finish the rename.
fs::path scratchBeside(const fs::path& target, const fs::path& folder) {
    return scratchName(folder / target.filename(), "new");
}

// A rename replaces an existing target in one step. On failure `file` stays where it was, for the
// caller to remove.
bool renameFileInPlace(const fs::path& file, const fs::path& target, std::string& error) {
    if (!stepGoesOn("rename " + target.filename().string()) ||
        ::rename(file.c_str(), target.c_str()) != 0) {
        error = failed("put in place", target);
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

bool writeNewFile(const fs::path& path, const std::string& bytes, std::string& error) {
    if (!stepGoesOn("write " + path.filename().string())) {
        error = failed("write", path);
        return false;
    }
    // O_EXCL makes an existing name, even a link, an error instead of something to write over.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = failed("make", path);
        return false;
    }
    // write() may take only part: if 4096 of 10000 bytes went, the next round starts at byte 4096.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t part = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part <= 0) {
            error = failed("write", path);
            ::close(fd);
            return false;
        }
        done += size_t(part);
    }
    // The bytes are flushed before success is reported, so a rename that follows does not put a
    // file in place whose contents are still only in memory.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = failed("write", path);
        return false;
    }
    return true;
}

// Makes one level only, and fails when the name is already taken.
bool makeNewFolder(const fs::path& path, std::string& error) {
    if (!stepGoesOn("make " + path.filename().string()) || ::mkdir(path.c_str(), 0755) != 0) {
        error = failed("make the folder", path);
        return false;
    }
    return true;
}

// Runs `then` once the new one is in place and takes the replacement back if it returns false; the
// message for that case is left to `then`, as `error` is not set here. `built` is used up on
// success and removed on failure, so callers should not touch it afterwards.
bool putInPlace(const fs::path& built, const fs::path& target, std::string& error,
                const std::function<bool()>& then) {
    // Flushes the entries of a built folder before its name changes; for a plain file this does
    // nothing.
    syncFolder(built);
    std::string name = target.filename().string();
    if (!isThere(target)) {
        if (!stepGoesOn("rename " + name) || ::rename(built.c_str(), target.c_str()) != 0) {
            error = failed("put in place", target);
            removeScratch(built);
            return false;
        }
        syncFolder(target.parent_path());
        // The new one goes back to its scratch name before it is deleted, so a stop half way
        // leaves scratch for cleanStaleScratch and not a half-emptied target.
        if (then && !then()) {
            ::rename(target.c_str(), built.c_str());
            removeScratch(built);
            return false;
        }
        return true;
    }
    if (!stepGoesOn("exchange " + name)) {
        error = failed("put in place", target);
        removeScratch(built);
        return false;
    }
    if (exchange(built, target)) {
        // `built` now holds the old one.
        syncFolder(target.parent_path());
        if (then && !then()) {
            exchange(built, target);
            removeScratch(built);
            return false;
        }
        // The replacement already holds by now, so an old one left behind does not turn success
        // into failure.
        if (stepGoesOn("remove the old " + name)) {
            removeScratch(built);
        }
        return true;
    }
    // These three codes mean that exchanging is not supported here. Any other is a real failure,
    // such as missing permission, and ends the attempt.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = failed("put in place", target);
        removeScratch(built);
        return false;
    }
    // No exchange here: the old one goes aside under a name that a next run puts back from.
    fs::path old = scratchName(target, "old");
    if (!stepGoesOn("move aside " + name) || ::rename(target.c_str(), old.c_str()) != 0) {
        error = failed("move aside", target);
        removeScratch(built);
        return false;
    }
    // Between the two renames the target does not exist; if the second fails, the old one is moved
    // back after the message has taken its errno.
    if (!stepGoesOn("rename " + name) || ::rename(built.c_str(), target.c_str()) != 0) {
        error = failed("put in place", target);
        ::rename(old.c_str(), target.c_str());
        removeScratch(built);
        return false;
    }
    syncFolder(target.parent_path());
    // The new one has to leave the target's name before the old one can return to it.
    if (then && !then()) {
        ::rename(target.c_str(), built.c_str());
        ::rename(old.c_str(), target.c_str());
        removeScratch(built);
        return false;
    }
    if (stepGoesOn("remove the old " + name)) {
        removeScratch(old);
    }
    return true;
}
