// How closely the frame loop keeps its pace on the real clock, and what its waits cost the
// processor: ten seconds of scripted keys on the in-memory screen, then Esc held.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "platform/testing.h"
#include "play/main_loop.h"
#include "scratch_folder.h"
#include "world/world.h"

namespace {

constexpr double runSeconds = 10;
constexpr double framePeriod = 1.0 / 12;
constexpr double keyInterval = 0.25;
// A frame's own work takes a few milliseconds at most, its wait most of 83: a poll this long
// after the one before is the next frame's Esc test.
constexpr double newFrameGap = 0.04;

double realNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double processCpuSeconds() {
    timespec used;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec + used.tv_nsec * 1e-9;
}

// A 24-bit bottom-up BMP, 32 x 32, of a picture given as a function of x and y.
template <typename Paint>
void writePicture(const std::filesystem::path& path, Paint paint) {
    std::vector<uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            pixels[y * 32 + x] = paint(x, y);
        }
    }
    std::vector<unsigned char> file = bmptest::bmpOfPixels(pixels, 32, 32);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// Built up piece by piece: g++ 12 warns falsely on a literal added to a temporary string.
std::string tileName(int digit) {
    std::string name = "t";
    name += char('0' + digit);
    name += ".bmp";
    return name;
}

Image loadPicture(const std::string& name) {
    std::string path = "data\\";
    path += name;
    Image image = platform::createImage(32, 32);
    platform::loadBmp(path, image);
    return image;
}

// Ten ground tiles, a keyed player and enemy, a map of mixed ground with overlays and walls, and
// thirty enemies around the start point: a frame as busy as a real one.
void buildWorld(const std::filesystem::path& data) {
    for (int digit = 0; digit < 10; ++digit) {
        writePicture(data / tileName(digit), [digit](int x, int y) {
            return platform::Pixel(0xFF000000 | (digit * 0x151515) | ((x ^ y) & 7) << 4);
        });
    }
    auto figure = [](platform::Pixel colour) {
        return [colour](int x, int y) {
            int dx = x - 16, dy = y - 16;
            return dx * dx + dy * dy < 150 ? colour : platform::keyColour;
        };
    };
    writePicture(data / "guy.bmp", figure(0xFFE0C020));
    writePicture(data / "0.bmp", figure(0xFF20C040));
    for (int digit = 0; digit < 10; ++digit) {
        tileImages[digit] = loadPicture(tileName(digit));
    }
    playerImage = loadPicture("guy.bmp");
    enemyTypes[0].image = loadPicture("0.bmp");

    std::mt19937 chance(12);
    const char ground[] = "0123";
    const char rare[] = "5r9";
    for (int x = 0; x < mapSize; ++x) {
        for (int y = 0; y < mapSize; ++y) {
            bool special = chance() % 12 == 0;
            worldMap[x][y] = tileCode(special ? rare[chance() % 3] : ground[chance() % 4]);
        }
    }
    playerX = spawnX = 500;
    playerY = spawnY = 500;
    worldMap[500][500] = tileCode('0');
    for (int i = 0; i < 30; ++i) {
        enemies[i] = Enemy{int32_t(490 + chance() % 21), int32_t(494 + chance() % 13), 0, 0, 0, 1};
    }
}

struct Recording {
    double start = 0;
    double lastPoll = 0;
    double nextKey = 0;
    int pollsThisFrame = 0;
    std::vector<double> escTests;    // the first poll of each frame
    std::vector<double> clockReads;  // the second: the frame's clock reading
    std::mt19937 chance{7};
};

// Runs on every clock read and input read the game makes: marks frame starts, types a key now
// and then, and holds Esc once the time is up.
void onPoll(Recording& r) {
    double now = realNow();
    if (now - r.lastPoll > newFrameGap) {
        r.escTests.push_back(now);
        r.pollsThisFrame = 0;
    }
    if (++r.pollsThisFrame == 2) {
        r.clockReads.push_back(now);
    }
    r.lastPoll = now;
    if (now >= r.nextKey) {
        static const std::string keys[] = {platform::keyUp, platform::keyDown, platform::keyLeft,
                                           platform::keyRight, platform::keySpace};
        platform::postKey(keys[r.chance() % 5]);
        r.nextKey = now + keyInterval;
    }
    if (now - r.start >= runSeconds) {
        platform::setKeyHeld(platform::scanEscape, true);
    }
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    size_t at = size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main() {
    fixtures::ScratchFolder scratch("pacing-bench");
    const auto& root = scratch.path();
    std::filesystem::create_directories(root / "data");
    std::filesystem::current_path(root);

    platform::resetPlatform();
    platform::useRealClock();
    platform::openScreen();
    buildWorld(root / "data");
    // Any death ends at its first mouse read, so the run never waits on a person.
    platform::setMouse({50, 104, 1});

    Recording recording;
    recording.start = recording.nextKey = realNow();  // lastPoll 0: the first poll starts frame 0
    platform::setPollHook([&recording] { onPoll(recording); });
    double cpuBefore = processCpuSeconds();
    double wallBefore = realNow();
    runMainLoop();
    double wall = realNow() - wallBefore;
    double cpu = processCpuSeconds() - cpuBefore;
    platform::setPollHook(nullptr);
    std::filesystem::current_path(root.parent_path());

    // The loop's last Esc test ends it, so every frame but that one has a clock reading.
    const auto& starts = recording.escTests;
    const auto& reads = recording.clockReads;
    std::vector<double> lateness;
    for (size_t i = 0; i + 1 < starts.size() && i < reads.size(); ++i) {
        lateness.push_back(starts[i + 1] - (reads[i] + framePeriod));
    }
    if (lateness.size() < 2) {
        std::printf("too few frames recorded: %zu\n", starts.size());
        return 1;
    }
    double meanPeriod = (starts.back() - starts.front()) / double(starts.size() - 1);
    double periodError = (meanPeriod - framePeriod) / framePeriod;
    double cpuShare = cpu / wall;
    double p99 = percentile(lateness, 0.99);

    std::printf("frames %zu over %.3f s of wall time, the player moved to (%d, %d)\n", reads.size(),
                wall, int(playerX), int(playerY));
    std::printf("process CPU %.4f s = %.2f%% of one core (goal at most 3%%)\n", cpu,
                100 * cpuShare);
    std::printf("mean frame period %.6f s, %+.3f%% from 1/12 s (goal within 0.05%%)\n", meanPeriod,
                100 * periodError);
    std::printf(
        "lateness against the deadline: median %.3f ms, 99th percentile %.3f ms, "
        "most %.3f ms, least %.3f ms (goal p99 at most 0.5 ms)\n",
        1e3 * percentile(lateness, 0.5), 1e3 * p99,
        1e3 * *std::max_element(lateness.begin(), lateness.end()),
        1e3 * *std::min_element(lateness.begin(), lateness.end()));
    bool met = cpuShare <= 0.03 && std::abs(periodError) <= 0.0005 && p99 <= 0.0005;
    std::printf("%s\n", met ? "all goals met" : "a goal was missed");
    return met ? 0 : 1;
}
