// How long loadMap takes on a full 1000 x 1000 map with CR LF line ends and on the shipped
// world's map, each next to a plain read of the same file's bytes; the ratios print at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"
#include "world/loaders.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder holding two worlds' data/map.txt, left when the program ends: "crlf", made
// here, and "shipped", a copy of the shipped world's.
class MapFolders {
public:
    MapFolders() : previous_(fs::current_path()) {
        fs::create_directories(root_.path() / "crlf" / "data");
        std::ofstream out(root_.path() / "crlf" / "data" / "map.txt", std::ios::binary);
        out << "500,500\r\n";
        std::string row(mapSize, '0');
        for (int y = 0; y < mapSize; ++y) {
            for (int x = 0; x < mapSize; ++x) {
                row[x] = char('0' + (x * 7 + y * 13) % 10);
            }
            out << row << "\r\n";
        }
        out.close();
        fs::create_directories(root_.path() / "shipped" / "data");
        fs::copy_file(fs::path(SHIPPED_DATA) / "map.txt",
                      root_.path() / "shipped" / "data" / "map.txt");
    }
    // The scratch folder goes after this, once the working directory has left it.
    ~MapFolders() { fs::current_path(previous_); }

    void enter(const std::string& world) const { fs::current_path(root_.path() / world); }

private:
    fs::path previous_;
    fixtures::ScratchFolder root_{"load-map-bench"};
};

const MapFolders* folders = nullptr;

void loadMapFromDisk(benchmark::State& state, const std::string& world) {
    folders->enter(world);
    for (auto _ : state) {
        loadMap();
        benchmark::DoNotOptimize(worldMap[999][999]);
        benchmark::ClobberMemory();
    }
    if (worldMap[999][999].empty()) {
        state.SkipWithError("the map did not load");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size("data/map.txt")));
}
BENCHMARK_CAPTURE(loadMapFromDisk, crlf, std::string("crlf"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadMapFromDisk, shipped, std::string("shipped"))->Unit(benchmark::kMillisecond);

// The floor: the file's bytes read into a buffer that is already there, as the game's reader
// reads into its own.
void readFileBytes(benchmark::State& state, const std::string& world) {
    folders->enter(world);
    std::vector<unsigned char> bytes(fs::file_size("data/map.txt"));
    for (auto _ : state) {
        std::FILE* file = std::fopen("data/map.txt", "rb");
        size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size("data/map.txt")));
}
BENCHMARK_CAPTURE(readFileBytes, crlf, std::string("crlf"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readFileBytes, shipped, std::string("shipped"))->Unit(benchmark::kMillisecond);

// The console report, plus the ratio of the two times once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark; without, its one run.
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* world : {"crlf", "shipped"}) {
            auto load = times_.find(std::string("loadMapFromDisk/") + world);
            auto read = times_.find(std::string("readFileBytes/") + world);
            if (load != times_.end() && read != times_.end() && read->second > 0) {
                std::printf("loadMap / plain read, %s map: %.1f x (goal: at most 4 x)\n", world,
                            load->second / read->second);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MapFolders maps;
    folders = &maps;
    // The game loads on a thread of its own beside the window's, and with a second thread
    // alive stdio takes its locks: measure with one standing by.
    std::promise<void> finished;
    std::thread window([done = finished.get_future()] { done.wait(); });
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    finished.set_value();
    window.join();
    benchmark::Shutdown();
    return 0;
}
