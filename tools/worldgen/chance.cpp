// Chance and noise. Everything is built on integer hashing and plain arithmetic (no library
// distributions, no transcendental functions), so every build writes the same bytes.
#include <cmath>

#include "art.h"

namespace worldgen {

namespace {

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

double smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

// The nested mixing makes the order of the arguments count, so (1, 2) and (2, 1) differ. mix turns
// 0 into 0, and the constant added to c keeps hashOf(0, 0, 0) off that fixed point.
uint32_t hashOf(uint32_t a, uint32_t b, uint32_t c) {
    return mix(a * 0x9e3779b1U ^ mix(b * 0x85ebca77U ^ mix(c + 0x632be5abU)));
}

double unitHash(uint32_t a, uint32_t b, uint32_t c) { return hashOf(a, b, c) / 4294967296.0; }

double valueNoise(double x, double y, double cell, uint32_t seed, int period) {
    double fx = x / cell, fy = y / cell;
    // floor, not a plain cast, keeps the fraction in [0, 1) left of zero: -0.5 gives lattice point
    // -1 and fraction 0.5.
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double tx = smooth(fx - x0), ty = smooth(fy - y0);
    auto corner = [&](int cx, int cy) {
        if (period > 0) {
            // % keeps the sign, hence the second step: with period 8, -1 becomes -1, then 7.
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        return unitHash(uint32_t(cx), uint32_t(cy), seed);
    };
    double top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * tx;
    double bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

double fractalNoise(double x, double y, double cell, uint32_t seed, int octaves) {
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed, so the layers do not repeat one lattice at smaller scales.
        sum += valueNoise(x, y, cell, seed + uint32_t(i) * 101, 0) * weight;
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
    }
    // Dividing by the summed weights (1.75 for three octaves) keeps the result in [0, 1]; octaves
    // must be at least 1.
    return sum / total;
}

}  // namespace worldgen
