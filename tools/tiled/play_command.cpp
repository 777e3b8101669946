// "play": a scratch world made from the map, the game started on it without a shell, the map's
// files watched through inotify and imported again once a save has settled, and the scratch
// taken away when the game ends, or when this program is told to stop.
#include "play_command.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "map_import.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int exitFailed = 1;

double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool isExecutable(const fs::path& path) {
    std::error_code failure;
    return fs::is_regular_file(path, failure) && ::access(path.c_str(), X_OK) == 0;
}

// The game installed beside this program first, or the game of the build folder this program
// was built in (it sits in tools/tiled there), so that a build plays its own game; else the
// first on the PATH.
fs::path findGame() {
    std::error_code failure;
    fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (!failure) {
        fs::path here = self.parent_path();
        if (isExecutable(here / "tilewalker")) {
            return here / "tilewalker";
        }
        fs::path build = here.parent_path().parent_path();
        if (here.filename() == "tiled" && here.parent_path().filename() == "tools" &&
            isExecutable(build / "tilewalker")) {
            return build / "tilewalker";
        }
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        fs::path folder = folders.substr(start, end - start);
        if (!folder.empty() && isExecutable(folder / "tilewalker")) {
            return folder / "tilewalker";
        }
        start = end + 1;
    }
    return {};
}

// The scratch folder, taken away with everything in it when this goes.
class Scratch {
public:
    Scratch() {
        std::string name = (fs::temp_directory_path() / "tilewalker-play-XXXXXX").string();
        if (::mkdtemp(name.data())) {
            path_ = name;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The folders of the map's files watched for those names: a save writes the file or renames a
// new one into its place; a folder of them replaced whole shows in its own parent.
class MapWatch {
public:
    ~MapWatch() { close(); }
    int fd() const { return fd_; }

    // Watches these files from now on; true when the watch it replaces had heard of a change
    // not yet taken.
    bool watch(const std::vector<fs::path>& files) {
        bool heard = fd_ >= 0 && takeChanges();
        close();
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            return heard;
        }
        std::map<fs::path, std::set<std::string>> names;
        for (const fs::path& file : files) {
            fs::path absolute = fs::absolute(file).lexically_normal();
            names[absolute.parent_path()].insert(absolute.filename().string());
            fs::path folder = absolute.parent_path();
            if (folder.has_parent_path() && folder != folder.root_path()) {
                names[folder.parent_path()].insert(folder.filename().string());
            }
        }
        constexpr uint32_t events =
            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_MODIFY;
        for (auto& [folder, wanted] : names) {
            int wd = ::inotify_add_watch(fd_, folder.c_str(), events | IN_ONLYDIR);
            if (wd >= 0) {
                wanted_[wd].insert(wanted.begin(), wanted.end());
            }
        }
        return heard;
    }

    // True when one of the map's files changed since the last call.
    bool takeChanges() {
        bool changed = false;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return changed;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                auto found = wanted_.find(event->wd);
                changed =
                    changed || (event->mask & IN_Q_OVERFLOW) ||
                    (found != wanted_.end() && event->len > 0 && found->second.count(event->name));
            }
        }
    }

private:
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
        wanted_.clear();
    }

    int fd_ = -1;
    std::map<int, std::set<std::string>> wanted_;
};

bool importInto(const fs::path& mapFile, const fs::path& world, std::vector<fs::path>& read) {
    std::string error;
    std::vector<fs::path> now;
    bool done = importMap(mapFile, world, error, nullptr, nullptr, &now);
    if (!done) {
        std::fprintf(stderr, "tilewalker-tiled: %s\n", error.c_str());
        std::fflush(stderr);
    }
    // A map that failed part way names fewer files: the ones watched before stay watched.
    if (done) {
        read = now;
    } else {
        read.insert(read.end(), now.begin(), now.end());
    }
    return done;
}

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : exitFailed;
}

// Runs the game with the stop signals back to their defaults and none blocked.
pid_t startGame(const fs::path& game, const fs::path& world, bool watch, const sigset_t& stops) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string name = "tilewalker";
    std::string watchFlag = "--watch";
    std::string endOfOptions = "--";
    std::string folder = world.string();
    std::vector<char*> argv{name.data()};
    if (watch) {
        argv.push_back(watchFlag.data());
    }
    argv.push_back(endOfOptions.data());
    argv.push_back(folder.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int failed = ::posix_spawn(&pid, game.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        std::fprintf(stderr, "tilewalker-tiled: cannot start %s: %s\n", game.c_str(),
                     std::strerror(failed));
        return -1;
    }
    return pid;
}

}  // namespace

int playMap(const fs::path& mapFile, bool watch) {
    fs::path game = findGame();
    if (game.empty()) {
        std::fprintf(stderr,
                     "tilewalker-tiled: cannot find the game (tilewalker) beside this program "
                     "or on the PATH\n");
        return exitFailed;
    }
    // Told to stop (Ctrl-C, Tiled closing, a hang-up), the game is ended and the scratch
    // taken away as when the game ends by itself.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stops, signal);
    }
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    int status = exitFailed;
    {
        Scratch scratch;
        if (scratch.path().empty()) {
            std::fprintf(stderr, "tilewalker-tiled: cannot make a scratch folder in %s: %s\n",
                         fs::temp_directory_path().c_str(), std::strerror(errno));
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            return exitFailed;
        }
        fs::path world = scratch.path() / "world";
        std::error_code failure;
        fs::create_directory(world, failure);
        std::vector<fs::path> read;
        MapWatch files;
        if (watch) {
            files.watch({fs::absolute(mapFile)});  // saves during the first import count too
        }
        if (!importInto(mapFile, world, read)) {
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            return exitFailed;
        }
        if (watch) {
            files.watch(read);
        }
        pid_t pid = startGame(game, world, watch, stops);
        if (pid < 0) {
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            return exitFailed;
        }
        int stopFd = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
        int gameFd = int(::syscall(SYS_pidfd_open, pid, 0));
        bool pending = false;
        double lastChange = 0;
        for (;;) {
            pollfd polled[3] = {{gameFd, POLLIN, 0}, {stopFd, POLLIN, 0}, {files.fd(), POLLIN, 0}};
            int timeout = -1;
            if (pending) {
                timeout = std::max(0, int((lastChange + playSettleSeconds - secondsNow()) * 1000));
            }
            if (gameFd < 0) {
                timeout =
                    timeout < 0 ? 100 : std::min(timeout, 100);  // no pidfd: look now and then
            }
            ::poll(polled, 3, timeout);
            int waitStatus = 0;
            if (::waitpid(pid, &waitStatus, WNOHANG) == pid) {
                status = statusOf(waitStatus);
                break;
            }
            signalfd_siginfo told;
            if (stopFd >= 0 && ::read(stopFd, &told, sizeof told) == ssize_t(sizeof told)) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, &waitStatus, 0);
                status = 128 + int(told.ssi_signo);
                break;
            }
            if (watch && files.takeChanges()) {
                pending = true;
                lastChange = secondsNow();
            }
            if (pending && secondsNow() - lastChange >= playSettleSeconds) {
                pending = false;
                importInto(mapFile, world, read);
                // The files may be others now; a save while they were read was heard by the
                // watch that goes.
                if (files.watch(read)) {
                    pending = true;
                    lastChange = secondsNow();
                }
            }
        }
        for (int fd : {stopFd, gameFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return status;
}
