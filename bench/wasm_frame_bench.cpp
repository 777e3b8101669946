// What drawFrame costs on a busy view, in plain C++ so that the same source runs natively and,
// built by the browser build (cmake/web.cmake), as WebAssembly under node: the two figures side
// by side say what the browser's build costs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "display/frame.h"
#include "platform/testing.h"
#include "scratch_folder.h"
#include "world/loaders.h"
#include "world/view.h"
#include "world/world.h"

namespace {

using platform::Pixel;

constexpr int side = 32;

// A picture with a third of its pixels key colour, in one or two runs a row.
std::vector<Pixel> busyPicture(std::mt19937& random) {
    std::vector<Pixel> pixels(side * side);
    Pixel colour = 0xFF000000 | (random() & 0x7F7F7F);
    for (int y = 0; y < side; ++y) {
        int left = int(random() % 7);
        int right = int(random() % 7);
        int holeAt = 10 + int(random() % 12);
        int holeEnd = holeAt + int(random() % 8);
        for (int x = 0; x < side; ++x) {
            bool keyed = x < left || x >= side - right || (x >= holeAt && x < holeEnd);
            pixels[y * side + x] = keyed ? platform::keyColour : colour + Pixel(x + y);
        }
    }
    return pixels;
}

void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every picture busy, loaded by the game's own loaders.
void loadPictures(std::mt19937& random) {
    fixtures::ScratchFolder scratch("wasm-frame-bench");
    const auto& root = scratch.path();
    std::filesystem::create_directories(root / "data");
    std::vector<std::string> names;
    for (int n = 0; n < 10; ++n) {
        // Joined by appending: g++ 12 warns falsely (-Wrestrict) on a literal plus a temporary.
        std::string name = "t";
        name += std::to_string(n);
        names.push_back(name + ".bmp");
    }
    std::string kinds;
    for (int k = 0; k < kindSlots; ++k) {
        names.push_back(std::to_string(k) + ".bmp");
        kinds += "kind " + std::to_string(k) + "\n0,0,0,0,0\n";
    }
    names.push_back("guy.bmp");
    for (const std::string& name : names) {
        writeFile(root / "data" / name, bmptest::bmpOfPixels(busyPicture(random), side, side));
    }
    std::ofstream(root / "data" / "enemy.txt", std::ios::binary) << kinds;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    loadWorld();
    std::filesystem::current_path(previous);
}

// Every cell with a picture, about 15% of them overlays on ground; 20 enemies in view.
void fillWorld(std::mt19937& random) {
    const char grounds[] = "012346789";
    for (int x = 0; x < mapSize; ++x) {
        for (int y = 0; y < mapSize; ++y) {
            int roll = int(random() % 100);
            worldMap[x][y] = tileCode(roll < 8 ? '5' : roll < 15 ? 'r' : grounds[random() % 9]);
        }
    }
    playerX = playerY = 500;
    ViewWindow view = viewWindow();
    for (int i = 0; i < 20; ++i) {
        Enemy& enemy = enemies[i];
        enemy.active = 1;
        enemy.typeIndex = int8_t(random() % kindSlots);
        enemy.x = view.left + int32_t(random() % 20);
        enemy.y = view.top + int32_t(random() % 13);
    }
}

}  // namespace

// With --narrow, natively, the moves of a processor without the wider ones, as WebAssembly has.
int main(int argc, char** argv) {
    std::mt19937 random(20240613);
    if (argc > 1 && std::string(argv[1]) == "--narrow") {
        platform::limitMoves(16);
    }
    platform::openScreen();
    loadPictures(random);
    fillWorld(random);
    // Called through a pointer that the link cannot see through: inlined into main, which is
    // entered only once, the frame would never leave the browser's first, unoptimised
    // compilation of WebAssembly, as it does in the page, where every frame is entered anew.
    void (*volatile frame)() = &drawFrame;
    constexpr int framesPerRun = 200;
    std::vector<double> runs;
    for (int run = 0; run < 15; ++run) {
        auto start = std::chrono::steady_clock::now();
        // A step right and back: every frame moves the view, so every cell is drawn again.
        for (int step = 0; step < framesPerRun; ++step) {
            playerX = 500 + (step & 1);
            frame();
        }
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        runs.push_back(took.count() / framesPerRun);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("drawFrame, busy view: median %.1f us, best %.1f us (15 runs of %d frames)\n",
                runs[runs.size() / 2], runs.front(), framesPerRun);
    return 0;
}
