// The data folder watched through inotify: one watch on the folder's files and one on the
// working directory for the folder itself being replaced, read without waiting.
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "platform/internal.h"

namespace platform {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace {

// Writes, new names, removals and renames; what the game itself does (opening and reading)
// is left out, so a reload does not hear of its own reads.
constexpr uint32_t fileEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF;
constexpr uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

struct Watch {
    int fd = -1;
    int folderWatch = -1;  // the data folder's files
    int parentWatch = -1;  // the working directory, for the folder's own replacement
};

Watch watch;

bool namesDataFolder(const char* name) {
    return std::strlen(name) == 4 && (name[0] | 0x20) == 'd' && (name[1] | 0x20) == 'a' &&
           (name[2] | 0x20) == 't' && (name[3] | 0x20) == 'a';
}

// Watches whatever folder the data folder's name leads to now; the old folder's watch goes,
// and what it still has queued is passed over by its number.
void watchFolderNow() {
    forgetDataFolder();
    std::string folder = dataFolder();
    int now = folder.empty() ? -1 : ::inotify_add_watch(watch.fd, folder.c_str(), fileEvents);
    if (watch.folderWatch >= 0 && watch.folderWatch != now) {
        ::inotify_rm_watch(watch.fd, watch.folderWatch);
    }
    watch.folderWatch = now;
}

}  // namespace

bool watchDataFolder(std::string& why) {
    stopWatchingData();
    watch.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    watch.parentWatch = ::inotify_add_watch(watch.fd, ".", folderEvents | IN_ONLYDIR);
    if (watch.parentWatch < 0) {
        why = std::strerror(errno);
        stopWatchingData();
        return false;
    }
    watchFolderNow();
    return true;
}

DataChange takeDataChanges() {
    if (watch.fd < 0) {
        return DataChange::none;
    }
    bool files = false;
    bool moved = false;    // anything of the data folder's name came or went
    bool movedIn = false;  // and a folder was renamed into place, not undone since
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        ssize_t got = ::read(watch.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;  // EAGAIN: nothing more queued
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                files = true;  // some were lost: something changed
            } else if (event->wd == watch.parentWatch) {
                if (event->len > 0 && namesDataFolder(event->name)) {
                    // An exchange tells of the name moved in, then of the same name moved
                    // out: only a folder made or removed after it undoes the move in.
                    moved = true;
                    movedIn =
                        (event->mask & IN_MOVED_TO) || (movedIn && (event->mask & IN_MOVED_FROM));
                }
            } else if (event->wd == watch.folderWatch && !(event->mask & IN_IGNORED)) {
                files = true;
            }
        }
    }
    if (moved) {
        watchFolderNow();
        return movedIn && watch.folderWatch >= 0 ? DataChange::folder : DataChange::files;
    }
    return files ? DataChange::files : DataChange::none;
}

void stopWatchingData() {
    if (watch.fd >= 0) {
        ::close(watch.fd);
    }
    watch = Watch{};
}

bool watchingData() { return watch.fd >= 0; }

#else

bool watchDataFolder(std::string& why) {
    why = "this build cannot watch files";
    return false;
}
DataChange takeDataChanges() { return DataChange::none; }
void stopWatchingData() {}
bool watchingData() { return false; }

#endif

}  // namespace platform
