// The benchmarks' timing of a whole step: the best of a few runs, in seconds, as the least
// disturbed by the rest of a shared machine.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

inline double bestOf(const std::function<void()>& run, int times) {
    double best = 1e9;
    for (int i = 0; i < times; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
