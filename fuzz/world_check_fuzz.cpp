// Writes one input out as a world's files and runs the whole world check on it: it must finish,
// and its report must come out in both forms, as text without raw control bytes and as JSON.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "world_check/check.h"

namespace {

namespace fs = std::filesystem;

// Files in the order the input holds them, split at the two bytes 30, 31.
const char* const fileNames[] = {"map.txt", "enemyloc.txt", "enemy.txt", "t0.bmp",  "t1.bmp",
                                 "t2.bmp",  "t3.bmp",       "t4.bmp",    "t5.bmp",  "t6.bmp",
                                 "t7.bmp",  "t8.bmp",       "t9.bmp",    "guy.bmp", "0.bmp",
                                 "1.bmp",   "2.bmp",        "3.bmp",     "4.bmp",   "5.bmp",
                                 "6.bmp",   "7.bmp",        "8.bmp",     "9.bmp",   "10.bmp"};
constexpr std::string_view separator = "\x1e\x1f";

// The worlds are written in the working folder, which scripts/fuzz makes for the run and removes
// after it: a worker that the fuzzer ends by a signal leaves nothing in the temporary folder.
fs::path* scratch = nullptr;

// How far the inputs got, printed when the fuzzer ends.
struct Reach {
    size_t runs = 0;
    size_t checked = 0;  // a report made, not refused at once
    size_t playable = 0;
    size_t warned = 0;
} reach;

void printReach() {
    std::fprintf(stderr,
                 "world_check_fuzz reached, of %zu runs: a report in %zu, playable in %zu, with "
                 "warnings in %zu\n",
                 reach.runs, reach.checked, reach.playable, reach.warned);
    std::error_code ignored;
    fs::remove_all(*scratch, ignored);
    delete scratch;
}

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = new fs::path(fs::current_path() / ("world-check-fuzz-" + std::to_string(::getpid())));
    std::atexit(printReach);
    return 0;
}

// The first byte says how the world is laid out and named (bit 0: its data folder is spelled
// "DATA"; bit 1: the data folder itself is named; bit 2: every finding is kept); the rest is the
// files, an empty part standing for a file that is not there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    ++reach.runs;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const uint8_t layout = data[0];
    fs::path world = *scratch / "world";
    fs::path folder = world / ((layout & 1) ? "DATA" : "data");
    std::error_code ignored;
    fs::remove_all(world, ignored);
    fs::create_directories(folder);
    for (const char* name : fileNames) {
        size_t end = std::min(input.find(separator), input.size());
        if (end > 0) {
            writeFile(folder / name, input.substr(0, end));
        }
        input.remove_prefix(std::min(input.size(), end + separator.size()));
        if (input.empty()) {
            break;
        }
    }

    worldcheck::keptAtMost = (layout & 4) ? SIZE_MAX : 8;
    worldcheck::foldNothing = (layout & 4) != 0;
    worldcheck::Report report;
    int status = worldcheck::checkWorld(report, (layout & 2) ? folder : world);
    check(status >= worldcheck::exitPlayable && status <= worldcheck::exitUnreadable);
    reach.checked += report.text.empty() ? 0 : 1;
    reach.playable += status == worldcheck::exitPlayable ? 1 : 0;
    reach.warned += report.warnings.empty() ? 0 : 1;
    // Only line ends among the control bytes: every byte from the files is shown.
    for (char c : report.text) {
        check(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
    }
    // The strict dump throws on text that is not UTF-8.
    check(!report.json.dump().empty());
    return 0;
}
