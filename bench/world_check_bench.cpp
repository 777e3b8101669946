// How long tilewalker-check takes on hostile data folders and how much memory it holds, against
// the game's own loading of the same folder; run under a 1 GiB limit on its address space. Goal
// for each: within 2 x the game's time (beyond what the check takes on the plain world) and
// under 64 MB, or refused at once.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "scratch_folder.h"
#include "world/loaders.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t gibibyte = uint64_t(1) << 30;
constexpr rlim_t addressLimit = rlim_t(1) << 30;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The game's loading of the world in `folder`, best of three.
double gameSeconds(const fs::path& folder) {
    fs::path previous = fs::current_path();
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        fs::current_path(folder);
        platform::resetPlatform();
        resetWorld();
        platform::openScreen();
        double start = now();
        loadWorld();
        best = std::min(best, now() - start);
    }
    fs::current_path(previous);
    platform::resetPlatform();
    resetWorld();
    return best;
}

struct CheckRun {
    double seconds = 1e9;
    long peakKilobytes = 0;
    int status = -1;
};

// The check run on `folder` as its own process under the address limit, best of five.
CheckRun checkRun(const fs::path& folder) {
    CheckRun best;
    for (int i = 0; i < 5; ++i) {
        std::fflush(nullptr);
        double start = now();
        pid_t child = ::fork();
        if (child == 0) {
            rlimit limit{addressLimit, addressLimit};
            ::setrlimit(RLIMIT_AS, &limit);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execl(WORLD_CHECK, WORLD_CHECK, folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        double seconds = now() - start;
        best.seconds = std::min(best.seconds, seconds);
        best.peakKilobytes = std::max(best.peakKilobytes, usage.ru_maxrss);
        best.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    return best;
}

void sparseFile(const fs::path& path, uint64_t size, const std::vector<unsigned char>& head = {}) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    fs::resize_file(path, size);
}

double plainCheckSeconds = 0;

// The shipped world with one file made hostile.
void hostileCase(const fs::path& root, const char* name,
                 const std::function<void(const fs::path& data)>& spoil) {
    fs::path world = root / "world";
    fs::remove_all(world);
    fs::create_directories(world / "data");
    for (const auto& entry : fs::directory_iterator(SHIPPED_DATA)) {
        fs::copy_file(entry.path(), world / "data" / entry.path().filename());
    }
    spoil(world / "data");
    checkRun(world);  // the first reading of a sparse file fills the page cache
    double game = gameSeconds(world);
    CheckRun check = checkRun(world);
    // What the check does beyond loading (the reach, the views) is its own: the goal is held
    // to the check's time on the plain world plus twice the game's loading, with 10 ms for the
    // spread of runs of a process on a shared machine (5 ms seen between equal runs).
    double allowed = plainCheckSeconds + 2 * game + 0.010;
    bool met = check.seconds <= allowed && check.peakKilobytes < 64 * 1024;
    std::printf(
        "%s: check %.3f s (status %d), peak resident %.1f MB; the game's loading %.3f s; "
        "allowed %.3f s and 64 MB: %s\n",
        name, check.seconds, check.status, double(check.peakKilobytes) / 1024, game, allowed,
        met ? "met" : "NOT MET");
    fs::remove_all(world);
}

std::vector<unsigned char> pictureHead(int32_t height, int depth, uint32_t compression) {
    bmptest::BmpForm form;
    form.width = 32;
    form.height = 32;
    form.depth = depth;
    bmptest::Bytes bytes = bmptest::bmpFile(form, std::vector<uint32_t>(32 * 32, 0x406080));
    if (compression != 0) {
        bytes.assign(54 + 1024, 0);
        bytes[0] = 'B';
        bytes[1] = 'M';
        bmptest::putU32(bytes, 10, 54 + 1024);
        bmptest::putU32(bytes, 14, 40);
        bmptest::putU32(bytes, 18, 32);
        bmptest::putU32(bytes, 22, uint32_t(height));
        bmptest::putU16(bytes, 26, 1);
        bmptest::putU16(bytes, 28, uint32_t(depth));
        bmptest::putU32(bytes, 30, compression);
    }
    return bytes;
}

}  // namespace

int main() {
    fixtures::ScratchFolder scratch("world-check-bench");
    const fs::path& root = scratch.path();
    {
        fs::path world = root / "plain";
        fs::create_directories(world / "data");
        for (const auto& entry : fs::directory_iterator(SHIPPED_DATA)) {
            fs::copy_file(entry.path(), world / "data" / entry.path().filename());
        }
        checkRun(world);
        CheckRun plain = checkRun(world);
        plainCheckSeconds = plain.seconds;
        std::printf(
            "the shipped world: check %.3f s (status %d), peak resident %.1f MB; the "
            "game's loading %.3f s\n",
            plain.seconds, plain.status, double(plain.peakKilobytes) / 1024, gameSeconds(world));
    }
    hostileCase(root, "2 GiB sparse map.txt of NULs", [](const fs::path& data) {
        fs::remove(data / "map.txt");
        sparseFile(data / "map.txt", 2 * gibibyte);
    });
    hostileCase(root, "the map followed by 2 GiB of NULs",
                [](const fs::path& data) { fs::resize_file(data / "map.txt", 2 * gibibyte); });
    hostileCase(root, "4 GiB picture (32 x 32, the rest sparse)", [](const fs::path& data) {
        sparseFile(data / "t0.bmp", 4 * gibibyte, pictureHead(32, 24, 0));
    });
    hostileCase(root, "4 GiB sparse run-length picture of 2^31 - 1 rows", [](const fs::path& data) {
        sparseFile(data / "t0.bmp", 4 * gibibyte, pictureHead(0x7FFFFFFF, 8, 1));
    });
    hostileCase(root, "2 GiB of NULs after the map's last row", [](const fs::path& data) {
        std::ofstream(data / "map.txt", std::ios::app | std::ios::binary) << "\n";
        fs::resize_file(data / "map.txt", fs::file_size(data / "map.txt") + 2 * gibibyte);
    });
    hostileCase(root, "2 GiB sparse enemy.txt and enemyloc.txt", [](const fs::path& data) {
        fs::resize_file(data / "enemy.txt", 2 * gibibyte);
        fs::resize_file(data / "enemyloc.txt", 2 * gibibyte);
    });
    return 0;
}
