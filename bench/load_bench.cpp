// How long hostile data folders take to load, against a plain read of the same bytes or the same
// world without the hostility, and what a huge picture costs in memory; each figure with its goal.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "best_of.h"
#include "bmp_writer.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "scratch_folder.h"
#include "world/loaders.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t gibibyte = uint64_t(1) << 30;

// Each step is timed as the best of a few runs, the file read once first, into the page cache.

// The file read whole into a buffer of the game's chunk size that is already there.
void plainRead(const fs::path& path) {
    static std::vector<unsigned char> buffer(65536);
    int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// A working folder with a data folder in it; the game looks from there.
fs::path makeWorkFolder(const fs::path& root, const std::string& name) {
    fs::path folder = root / name;
    fs::create_directories(folder / "data");
    return folder;
}

void enter(const fs::path& folder) {
    fs::current_path(folder);
    platform::resetPlatform();
    resetWorld();
}

void sparseFile(const fs::path& path, uint64_t size, const std::vector<unsigned char>& head = {}) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    fs::resize_file(path, size);
}

void mapCase(const fs::path& root, const char* name,
             const std::function<void(const fs::path&)>& make) {
    fs::path folder = makeWorkFolder(root, name);
    make(folder / "data" / "map.txt");
    enter(folder);
    double read = bestOf([&] { plainRead(folder / "data" / "map.txt"); }, 3);
    double load = bestOf([] { loadMap(); }, 3);
    std::printf("%s: loadMap %.3f s, plain read %.3f s: %.2f x (goal: at most 2 x)\n", name, load,
                read, load / read);
    fs::remove_all(folder);
}

// Joined by appending: g++ 12 warns falsely (-Wrestrict) on a literal added to a temporary.
std::string numbered(std::string prefix, int number, const char* suffix) {
    prefix += std::to_string(number);
    prefix += suffix;
    return prefix;
}

std::string capitals(std::string name) {
    for (char& c : name) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// A small world of every file the game reads: the map, 11 kinds with their pictures, the
// tiles and the player; its names spelled as the game spells them, or in capitals.
void smallWorld(const fs::path& data, bool inCapitals = false) {
    auto named = [&](const std::string& name) {
        return data / (inCapitals ? capitals(name) : name);
    };
    std::ofstream map(named("map.txt"), std::ios::binary);
    map << "5,5\n";
    for (int y = 0; y < 100; ++y) {
        map << std::string(100, char('0' + y % 5)) << "\n";
    }
    std::ofstream(named("enemyloc.txt")) << "5,6,0\n7,8,1\n";
    std::ofstream kinds(named("enemy.txt"));
    std::vector<unsigned char> picture =
        bmptest::bmpOfPixels(std::vector<uint32_t>(32 * 32, 0xFF2040A0), 32, 32);
    auto writePicture = [&](const std::string& name) {
        std::ofstream(named(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    };
    for (int k = 0; k < 11; ++k) {
        kinds << "kind " << k << "\n1,2,3,4,5\n";
        writePicture(numbered("", k, ".bmp"));
    }
    for (int n = 0; n < 10; ++n) {
        writePicture(numbered("t", n, ".bmp"));
    }
    writePicture("guy.bmp");
}

double loadWorldSeconds(const fs::path& folder) {
    return bestOf(
        [&] {
            enter(folder);
            platform::openScreen();
            loadWorld();
        },
        5);
}

void crowdedFolderCase(const fs::path& root, bool inCapitals) {
    fs::path plain = makeWorkFolder(root, "world");
    fs::path crowded = makeWorkFolder(root, "crowded-world");
    smallWorld(plain / "data", inCapitals);
    smallWorld(crowded / "data", inCapitals);
    for (int i = 0; i < 200000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "other%06d.txt", i);
        ::close(::open((crowded / "data" / name).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    double without = loadWorldSeconds(plain);
    double with = loadWorldSeconds(crowded);
    std::printf(
        "200,000 other entries in the data folder, names %s: loadWorld %.1f ms against "
        "%.1f ms without them: %.1f ms more (goal: under 50 ms)\n",
        inCapitals ? "in capitals (each spelling tried)" : "as the game spells them", with * 1000,
        without * 1000, (with - without) * 1000);
    fs::remove_all(plain);
    fs::remove_all(crowded);
}

long residentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Run-length codes that are all zero (end of line, again and again) under a header that claims
// 2^31 - 1 rows: the walk reads the whole 4 GiB.
void runLengthCase(const fs::path& root) {
    fs::path folder = makeWorkFolder(root, "run-length");
    bmptest::BmpForm form;
    form.width = 32;
    form.height = 0x7FFFFFFF;
    form.depth = 8;
    form.compression = 1;
    form.palette.assign(256, 0);
    bmptest::Bytes head = bmptest::bmpWithData(form, {});
    sparseFile(folder / "data" / "t0.bmp", 4 * gibibyte, head);
    enter(folder);
    platform::openScreen();
    Image image = platform::createImage(32, 32);
    long before = residentKilobytes();
    // The plain read goes first: the first read of a sparse file fills the page cache, which
    // here took ten times as long as the reads after it.
    double read = bestOf([&] { plainRead(folder / "data" / "t0.bmp"); }, 2);
    double load = bestOf([&] { platform::loadBmp("Data\\t0.bmp", image); }, 2);
    std::printf(
        "4 GiB sparse run-length picture: loadBmp %.2f s, a plain read %.2f s: %.2f x; "
        "peak resident set %.1f MB before it, %.1f MB after\n",
        load, read, load / read, double(before) / 1024, double(residentKilobytes()) / 1024);
    fs::remove_all(folder);
}

}  // namespace

int main() {
    fs::path previous = fs::current_path();
    fixtures::ScratchFolder scratch("load-bench");
    const fs::path& root = scratch.path();

    runLengthCase(root);  // first, so that the peak resident set is its own
    mapCase(root, "2 GiB sparse map of NULs",
            [](const fs::path& path) { sparseFile(path, 2 * gibibyte); });
    mapCase(root, "1 GiB one-line token", [](const fs::path& path) {
        std::ofstream out(path, std::ios::binary);
        std::string block(1 << 20, 'a');
        for (int i = 0; i < 1024; ++i) {
            out << block;
        }
        out << "\n";
    });
    crowdedFolderCase(root, false);
    crowdedFolderCase(root, true);

    fs::current_path(previous);
    return 0;
}
