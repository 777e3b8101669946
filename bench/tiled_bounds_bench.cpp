// tilewalker-tiled on the hostile files that once hung it, filled memory or ran it off its stack:
// each run's time and peak memory against the game's own load of the same folder, or, where the
// tool refuses, how soon it does. Goals: within 2 x the game's time and under 64 MB, or refused
// at once (here: under 100 ms) and under 64 MB.
#include <sys/resource.h>
#include <sys/stat.h>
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

#include "best_of.h"
#include "bmp_writer.h"
#include "map_import.h"
#include "map_reader.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "scratch_folder.h"
#include "world/loaders.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t gibibyte = uint64_t(1) << 30;
constexpr double atOnceSeconds = 0.1;
constexpr double memoryGoalMegabytes = 64;

struct Run {
    int status = -1;
    double seconds = 0;
    double megabytes = 0;  // the child's peak resident set
};

// The tool as its own process, its output dropped; the best time of `times` runs.
Run runTool(const std::vector<std::string>& arguments, int times = 3) {
    Run best;
    best.seconds = 1e9;
    for (int i = 0; i < times; ++i) {
        std::fflush(stdout);
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv;
            std::string tool = TILED_TOOL;
            argv.push_back(tool.data());
            std::vector<std::string> copies = arguments;
            for (std::string& argument : copies) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execv(tool.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best.seconds) {
            best = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds,
                    double(usage.ru_maxrss) / 1024};
        }
    }
    return best;
}

// The game's own load of the world folder, in this process, as start-up loads it.
double gameLoadSeconds(const fs::path& world) {
    double best = 1e9;
    fs::path previous = fs::current_path();
    for (int i = 0; i < 3; ++i) {
        fs::current_path(world);
        platform::resetPlatform();
        resetWorld();
        auto start = std::chrono::steady_clock::now();
        platform::openScreen();
        loadWorld();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    platform::resetPlatform();
    fs::current_path(previous);
    return best;
}

// Joined by appending: g++ 12 warns falsely (-Wrestrict) on a literal added to a temporary.
std::string numbered(std::string prefix, int number, const char* suffix) {
    prefix += std::to_string(number);
    prefix += suffix;
    return prefix;
}

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A world of every file the game reads: a 100 x 100 map, 11 kinds and all their pictures.
void smallWorld(const fs::path& data) {
    fs::create_directories(data);
    std::ofstream map(data / "map.txt", std::ios::binary);
    map << "5,5\n";
    for (int y = 0; y < 100; ++y) {
        map << std::string(100, char('0' + y % 5)) << "\n";
    }
    std::ofstream(data / "enemyloc.txt") << "5,6,0\n7,8,1\n";
    std::ofstream kinds(data / "enemy.txt");
    std::vector<unsigned char> picture =
        bmptest::bmpOfPixels(std::vector<uint32_t>(32 * 32, 0xFF2040A0), 32, 32);
    for (int k = 0; k < 11; ++k) {
        kinds << "kind " << k << "\n1,2,3,4,5\n";
        writeBytes(data / numbered("", k, ".bmp"), picture);
    }
    for (int n = 0; n < 10; ++n) {
        writeBytes(data / numbered("t", n, ".bmp"), picture);
    }
    writeBytes(data / "guy.bmp", picture);
}

// A run that is refused: at once, and in little memory.
void reportRefusal(const char* what, const Run& run) {
    bool met =
        run.status == 1 && run.seconds < atOnceSeconds && run.megabytes < memoryGoalMegabytes;
    std::printf(
        "%s: refused (status %d) in %.1f ms, peak %.1f MB (goal: at once, under 64 MB) %s\n", what,
        run.status, run.seconds * 1000, run.megabytes, met ? "met" : "MISSED");
}

// A run that goes through: its reading of the folder, timed in this process as the game's load
// is, against the game's load of the same folder; and the whole run as a process, whose own cost
// (started, every file written and flushed to the disk) the game does not have.
void reportRun(const char* what, const Run& run, double readSeconds, double gameSeconds) {
    bool met =
        run.status == 0 && readSeconds <= 2 * gameSeconds && run.megabytes < memoryGoalMegabytes;
    std::printf(
        "%s: reads it in %.2f ms, the game's load of the same folder %.2f ms: %.2f x; the whole "
        "run %.1f ms, status %d, peak %.1f MB (goal: at most 2 x, under 64 MB) %s\n",
        what, readSeconds * 1000, gameSeconds * 1000, readSeconds / gameSeconds, run.seconds * 1000,
        run.status, run.megabytes, met ? "met" : "MISSED");
}

// Import's reading: the map, its tilesets and its pictures, and the world made of them.
double importReadSeconds(const fs::path& map) {
    return bestOf(
        [&] {
            std::string error;
            std::optional<MapInfo> read = readMap(map, error);
            if (!read || !worldFromMap(*read, error)) {
                std::fprintf(stderr, "tiled_bounds_bench: %s\n", error.c_str());
            }
        },
        5);
}

// Export's reading: the data folder through the game's loaders, and the picture files.
double exportReadSeconds(const fs::path& data) {
    return bestOf(
        [&] {
            std::string error;
            if (!loadDataFolder(data, error)) {
                std::fprintf(stderr, "tiled_bounds_bench: %s\n", error.c_str());
            }
        },
        5);
}

void makeFifo(const fs::path& path) {
    fs::remove(path);
    ::mkfifo(path.c_str(), 0644);
}

void linkToZero(const fs::path& path) {
    fs::remove(path);
    fs::create_symlink("/dev/zero", path);
}

std::string repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

}  // namespace

int main() {
    fixtures::ScratchFolder scratch("tiled-bounds-bench");
    const fs::path root = scratch.path();
    std::printf("tilewalker-tiled: %s\n", TILED_TOOL);
    {
        std::ifstream load("/proc/loadavg");
        std::string average;
        std::getline(load, average);
        std::printf("load average: %s\n", average.c_str());
    }

    // The plain world and its map, which every import case starts from.
    fs::path world = root / "world";
    smallWorld(world / "data");
    fs::path map = world / "world.tmx";
    fs::path pictures = world / "world-pictures";
    if (runTool({"export", world.string(), map.string()}, 1).status != 0) {
        std::fprintf(stderr, "tiled_bounds_bench: the plain world does not export\n");
        return 1;
    }
    fs::path into = root / "into";
    fs::create_directories(into);
    Run plainImport = runTool({"import", map.string(), into.string()}, 5);
    auto importCase = [&](const char* what, const fs::path& from,
                          const std::function<void()>& spoil, const std::function<void()>& mend,
                          double gameSeconds) {
        spoil();
        fs::remove_all(into / "data");
        Run run = runTool({"import", from.string(), into.string()});
        if (gameSeconds > 0) {
            reportRun(what, run, importReadSeconds(from), gameSeconds);
        } else {
            reportRefusal(what, run);
        }
        mend();
    };
    fs::path saved = root / "saved.bmp";
    fs::copy(pictures / "t3.bmp", saved);
    auto putPictureBack = [&] {
        fs::remove(pictures / "t3.bmp");
        fs::copy(saved, pictures / "t3.bmp");
    };
    fs::path savedMap = root / "saved.tmx";
    fs::copy(map, savedMap);
    auto putMapBack = [&] {
        fs::remove(map);
        fs::copy(savedMap, map);
    };

    std::printf(
        "import of the plain world: reads it in %.2f ms, the game's load %.2f ms; the whole run "
        "%.1f ms, peak %.1f MB\n",
        importReadSeconds(map) * 1000, gameLoadSeconds(world) * 1000, plainImport.seconds * 1000,
        plainImport.megabytes);
    importCase(
        "import of a map that is a FIFO", map, [&] { makeFifo(map); }, putMapBack, 0);
    importCase(
        "import of a map linked to /dev/zero", map, [&] { linkToZero(map); }, putMapBack, 0);
    importCase(
        "import of a picture that is a FIFO", map, [&] { makeFifo(pictures / "t3.bmp"); },
        putPictureBack, 0);
    importCase(
        "import of a picture linked to /dev/zero", map, [&] { linkToZero(pictures / "t3.bmp"); },
        putPictureBack, 0);

    // The 2 GiB picture: a 32 x 32 one followed by sparse zeros, in the map's pictures folder
    // and, for the game's time, in a world's data folder.
    fs::path hugeWorld = root / "huge-picture-world";
    smallWorld(hugeWorld / "data");
    fs::resize_file(hugeWorld / "data" / "t3.bmp", 2 * gibibyte);
    double hugeGame = gameLoadSeconds(hugeWorld);
    importCase(
        "import of a 2 GiB sparse picture", map,
        [&] { fs::resize_file(pictures / "t3.bmp", 2 * gibibyte); }, putPictureBack, hugeGame);

    // Six pictures that are one 1 GiB sparse run-length file: zeros, a line end after a line end.
    fs::path runLength = root / "run-length-world";
    smallWorld(runLength / "data");
    bmptest::BmpForm form;
    form.width = 32;
    form.height = 32;
    form.depth = 8;
    form.compression = 1;
    form.palette = std::vector<uint32_t>(256, 0x2040A0);
    writeBytes(runLength / "data" / "t4.bmp", bmptest::bmpWithData(form, {0, 0}));
    fs::resize_file(runLength / "data" / "t4.bmp", gibibyte);
    for (const char* name : {"t5.bmp", "t6.bmp", "t7.bmp", "t8.bmp", "guy.bmp"}) {
        fs::remove(runLength / "data" / name);
        fs::create_symlink(runLength / "data" / "t4.bmp", runLength / "data" / name);
    }
    std::printf("export of the plain world: reads it in %.2f ms, the game's load %.2f ms\n",
                exportReadSeconds(world / "data") * 1000, gameLoadSeconds(world) * 1000);
    reportRun("export of six pictures that are one 1 GiB sparse run-length file",
              runTool({"export", runLength.string(), (root / "run-length.tmx").string()}),
              exportReadSeconds(runLength / "data"), gameLoadSeconds(runLength));

    std::string text;
    {
        std::ifstream in(savedMap);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto spoiltMap = [&](const char* name, const std::string& content) {
        fs::path path = world / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };
    std::string hugeId = text;
    size_t cells = hugeId.find("<layer id=\"2\"");
    size_t data = hugeId.find("encoding=\"csv\">\n", cells) + 16;
    hugeId.replace(data, hugeId.find(',', data) - data, "268435455");
    fs::path hugeIdMap = spoiltMap("huge-id.tmx", hugeId);
    importCase(
        "import of a tile id of 268435455", hugeIdMap, [] {}, [] {}, 0);
    std::string deepGroups = text;
    deepGroups.insert(deepGroups.find("<layer id=\"1\""),
                      repeated("<group>", 10600) + repeated("</group>", 10600));
    fs::path deepMap = spoiltMap("deep.tmx", deepGroups);
    importCase(
        "import of layer groups 10,600 deep", deepMap, [] {}, [] {}, 0);
    std::string deepJson = R"({"type":"map","orientation":"orthogonal","width":1,"height":1,)"
                           R"("tilewidth":32,"tileheight":32,"properties":[{"name":"deep",)"
                           R"("value":)" +
                           std::string(66000, '[') + std::string(66000, ']') + "}]}";
    fs::path deepJsonMap = spoiltMap("deep.json", deepJson);
    importCase(
        "import of a JSON property 66,000 deep", deepJsonMap, [] {}, [] {}, 0);
    return 0;
}
