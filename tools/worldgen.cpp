// Writes the shipped world into a folder: the map, the enemies and their kinds, and every picture,
// the same bytes on every run; optionally an overview of the whole map as a PPM picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Chance and noise. Everything is built on integer hashing and plain arithmetic (no library
// distributions, no transcendental functions), so every build writes the same bytes.

uint32_t mix(uint32_t h) {
    // Both operations can be undone (a xor with the value's own shifted copy, a multiplication by
    // an odd number), so different inputs give different outputs. Zero maps to zero, which is why
    // hashOf adds a constant before its innermost call.
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

// The arguments are folded in one after another, c first and a last, so their order matters:
// hashOf(1, 2, 11) and hashOf(2, 1, 11) are unrelated draws. Unsigned arithmetic wraps by
// definition, so negative coordinates cast to uint32_t also give the same result on every build.
uint32_t hashOf(uint32_t a, uint32_t b, uint32_t c) {
    return mix(a * 0x9e3779b1U ^ mix(b * 0x85ebca77U ^ mix(c + 0x632be5abU)));
}

// Dividing by 2^32 puts the result in [0, 1): the largest hash gives 4294967295 / 4294967296,
// still below 1. Comparing it with a probability p is therefore true for about that share of
// cells.
double unitHash(uint32_t a, uint32_t b, uint32_t c) { return hashOf(a, b, c) / 4294967296.0; }

// A sequence of draws from a fixed seed (splitmix64).
class Chance {
public:
    // The state is the whole of the sequence. A copied Chance would replay the same draws, so the
    // builders take it by reference and each continues where the one before stopped. One extra or
    // missing draw changes everything drawn after it.
    explicit Chance(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // For n of 0 or less the answer is 0 and nothing is drawn, so the sequence does not advance.
    // Otherwise the result lies in 0 to n - 1; below(45) picks a maze column from 0 to 44.
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }  // both included
    // Only the top 53 bits are kept, as many as a double holds exactly, and they are divided by
    // 2^53. The result is at least 0 and strictly below 1, with no rounding that could differ
    // between builds.
    double unit() { return (next() >> 11) / 9007199254740992.0; }
    bool chance(double p) { return unit() < p; }

private:
    uint64_t state_;
};

// An S-curve with 0 -> 0, 0.5 -> 0.5 and 1 -> 1, for example 0.25 -> 0.15625. Its slope is 0 at
// both ends, so the noise shows no crease where one lattice cell meets the next.
double smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in [0, 1] with lattice points `cell` apart; with period > 0 the lattice repeats
// every `period` points, which makes a tile's texture wrap seamlessly.
double valueNoise(double x, double y, double cell, uint32_t seed, int period = 0) {
    // Position in lattice units: with x = 20 and cell = 8, fx is 2.5, so the point lies halfway
    // between lattice columns 2 and 3. The floor below, rather than a plain cast, keeps negative
    // coordinates in the cell to their left.
    double fx = x / cell, fy = y / cell;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double tx = smooth(fx - x0), ty = smooth(fy - y0);
    auto corner = [&](int cx, int cy) {
        // The second addition and modulo bring a negative remainder back into 0 to period - 1. A
        // texture repeats over a 32-pixel tile only if cell * period is 32, as in the pairs 8 and
        // 4, 4 and 8, 16 and 2, 2 and 16 used by the painters.
        if (period > 0) {
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        return unitHash(uint32_t(cx), uint32_t(cy), seed);
    };
    // The four corners are blended across first and then down. All weights lie in [0, 1], so the
    // result cannot leave the range of the corner values.
    double top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * tx;
    double bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Several octaves of value noise, in [0, 1].
double fractalNoise(double x, double y, double cell, uint32_t seed, int octaves) {
    // Each octave has half the weight and half the cell size of the one before, and a seed of its
    // own so that the layers do not line up. Dividing by the summed weights (1 + 0.5 + 0.25 = 1.75
    // for three octaves) keeps the result in [0, 1]. The period is 0, so this noise does not wrap
    // and suits the map rather than the tiles.
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, cell, seed + uint32_t(i) * 101, 0) * weight;
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
    }
    return sum / total;
}

// ---------------------------------------------------------------------------------------------
// The palette. Every picture takes its colours from these ramps, darkest first.

struct Colour {
    // The default is the same magenta as keyColour, so a Colour that nobody set counts as
    // transparent in a picture and stands out in the overview.
    uint8_t r = 255, g = 0, b = 255;
    bool operator==(const Colour&) const = default;
};

// Marks a transparent pixel. Emptiness is judged by this exact colour alone, so no ramp may
// contain it: a pixel painted with it would count as a hole.
constexpr Colour keyColour{255, 0, 255};
constexpr Colour outlineColour{24, 18, 32};

using Ramp = std::array<Colour, 6>;

// clang-format off
constexpr Ramp leafRamp{{{22, 44, 34}, {32, 70, 42}, {46, 100, 48}, {72, 136, 56}, {112, 172, 68},
                         {164, 206, 96}}};
constexpr Ramp grassRamp{{{34, 70, 40}, {50, 96, 46}, {66, 120, 52}, {86, 142, 60},
                          {116, 168, 72}, {158, 198, 96}}};
constexpr Ramp woodRamp{{{46, 28, 24}, {76, 46, 32}, {108, 68, 42}, {142, 96, 56}, {176, 130, 78},
                         {210, 170, 110}}};
constexpr Ramp sandRamp{{{150, 114, 72}, {184, 146, 92}, {208, 174, 112}, {226, 198, 138},
                         {238, 218, 166}, {248, 236, 200}}};
constexpr Ramp dirtRamp{{{70, 46, 34}, {98, 68, 46}, {124, 90, 60}, {148, 112, 74},
                         {172, 136, 94}, {196, 164, 120}}};
constexpr Ramp stoneRamp{{{34, 34, 46}, {56, 58, 74}, {82, 86, 104}, {112, 118, 136},
                          {148, 154, 170}, {192, 196, 208}}};
constexpr Ramp rockRamp{{{44, 36, 40}, {72, 62, 62}, {102, 90, 86}, {134, 120, 110},
                         {168, 156, 142}, {204, 194, 178}}};
constexpr Ramp waterRamp{{{16, 30, 66}, {24, 52, 106}, {32, 80, 144}, {48, 114, 180},
                          {84, 158, 214}, {160, 212, 238}}};
constexpr Ramp lavaRamp{{{60, 16, 18}, {118, 26, 20}, {182, 48, 22}, {232, 100, 28},
                         {252, 168, 48}, {255, 232, 130}}};
constexpr Ramp purpleRamp{{{36, 22, 52}, {62, 38, 88}, {92, 60, 126}, {128, 90, 164},
                           {170, 130, 200}, {210, 180, 230}}};
constexpr Ramp redRamp{{{64, 16, 26}, {110, 26, 34}, {160, 40, 42}, {204, 70, 56},
                        {232, 118, 86}, {248, 172, 140}}};
constexpr Ramp skinRamp{{{92, 52, 40}, {138, 84, 60}, {186, 122, 88}, {222, 160, 120},
                         {242, 194, 156}, {252, 224, 196}}};
constexpr Ramp boneRamp{{{92, 86, 80}, {136, 128, 116}, {178, 170, 154}, {214, 208, 190},
                         {236, 232, 218}, {252, 250, 242}}};
constexpr Ramp goldRamp{{{96, 60, 20}, {150, 100, 24}, {200, 148, 36}, {234, 192, 62},
                         {250, 222, 112}, {255, 244, 180}}};
constexpr Ramp slimeRamp{{{24, 70, 42}, {36, 110, 48}, {60, 152, 56}, {102, 194, 64},
                          {156, 224, 92}, {214, 246, 164}}};
constexpr Ramp ghostRamp{{{70, 84, 122}, {104, 124, 166}, {142, 166, 204}, {184, 204, 232},
                          {218, 232, 248}, {246, 250, 255}}};
// clang-format on
constexpr Colour eyeRed{236, 40, 40};
constexpr Colour eyeGlow{255, 240, 150};

// ---------------------------------------------------------------------------------------------
// A 32 x 32 picture. Tile textures wrap at the edges (so they tile); sprites are clipped.

constexpr int side = 32;

// Pixels are stored row by row, top row first. Painters need no bounds checks of their own: set()
// and get() either wrap the coordinates or ignore what falls outside, depending on `wraps`.
struct Picture {
    std::array<Colour, side * side> pixels;
    bool wraps = false;

    // A picture starts fully transparent. Sprites rely on that for their background, while a tile
    // painter has to cover all the pixels itself, or magenta shows through.
    Picture() { pixels.fill(keyColour); }

    bool holds(int x, int y) const { return wraps || (x >= 0 && x < side && y >= 0 && y < side); }
    // The mask works as a modulo because side is a power of two: 33 becomes 1 and -1 becomes 31.
    // For a picture that does not wrap it changes nothing, since holds() has already turned away
    // coordinates outside.
    int indexOf(int x, int y) const { return (y & (side - 1)) * side + (x & (side - 1)); }
    // Outside a sprite the answer is the key colour, so filled() is false there, and addOutline
    // can look at the neighbours of edge pixels without a special case.
    Colour get(int x, int y) const { return holds(x, y) ? pixels[indexOf(x, y)] : keyColour; }
    void set(int x, int y, Colour c) {
        if (holds(x, y)) {
            pixels[indexOf(x, y)] = c;
        }
    }
    bool filled(int x, int y) const { return get(x, y) != keyColour; }
};

// The start of every seamless tile. The flag has to be set before anything is drawn, because set()
// consults it for each pixel to decide between wrapping and clipping.
Picture tilePicture() {
    Picture p;
    p.wraps = true;
    return p;
}

// An ordered dither threshold in [0, 1) for a pixel: blends two shades without noise.
double ditherAt(int x, int y) {
    // The 16 thresholds, each used once in a 4 x 4 block, run from 0.5 / 16 = 0.03125 to 15.5 / 16
    // = 0.96875. The pattern repeats every 4 pixels, which divides 32, so it also meets at a
    // tile's edges.
    static constexpr int bayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (bayer[y & 3][x & 3] + 0.5) / 16.0;
}

// The shade of a ramp for a brightness in [0, 1], dithered between neighbouring shades.
Colour shadeOf(const Ramp& ramp, double brightness, int x, int y, double ditherStrength = 1.0) {
    // With six shades, a brightness of 0.5 gives level 2.5: base 2 and rest 0.5. Pixels whose
    // threshold is below 0.5 take shade 3 and the others shade 2, an even mix. The clamp lets
    // callers add lifts and noise without watching the range.
    double level = std::clamp(brightness, 0.0, 1.0) * (ramp.size() - 1);
    int base = int(level);
    double rest = level - base;
    // The strength squeezes the thresholds toward 0.5. At 1 they spread over nearly the whole step
    // between two shades, at 0.5 they run from about 0.27 to 0.73, and at 0 the choice is plain
    // rounding.
    double threshold = 0.5 + (ditherAt(x, y) - 0.5) * ditherStrength;
    int index = rest > threshold ? base + 1 : base;
    return ramp[size_t(std::clamp(index, 0, int(ramp.size()) - 1))];
}

// Brightness of a sphere's surface at a point of its disc (nx, ny in [-1, 1]) lit from the
// upper left, in [0, 1].
double sphereLight(double nx, double ny) {
    // The height of the sphere toward the viewer. The max() matters for callers that scale the
    // point or pass one outside the disc, where the square root would otherwise be of a negative
    // number.
    double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    // y grows downward, so a negative ny is the upper half and gets brighter. At the centre the
    // sum is 0.67, giving about 0.87; at the lower right rim (0.6, 0.8) it is -0.736, giving about
    // 0.10.
    double lit = -0.48 * nx - 0.56 * ny + 0.67 * nz;
    return std::clamp(0.5 + 0.55 * lit, 0.0, 1.0);
}

// Both corners are included, so 12,24 to 15,27 fills 4 x 4 pixels. Reversed corners fill nothing,
// and pixels outside a sprite are dropped by set().
void fillRect(Picture& p, int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            p.set(x, y, c);
        }
    }
}

// Points exactly on the rim count as inside. Both radii must be other than 0, since they are
// divisors.
bool insideEllipse(double px, double py, double cx, double cy, double rx, double ry) {
    double dx = (px - cx) / rx, dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

void fillEllipse(Picture& p, double cx, double cy, double rx, double ry, Colour c) {
    // The bounds are one pixel wider than the ellipse on each side because the casts cut toward
    // zero; the test at the pixel's centre decides. Centres lie at +0.5, so cx = 16 is the exact
    // middle of a 32-pixel picture and gives a symmetric shape.
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y) {
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            if (insideEllipse(x + 0.5, y + 0.5, cx, cy, rx, ry)) {
                p.set(x, y, c);
            }
        }
    }
}

// An ellipse shaded as a lit ball; `lift` brightens (or darkens, below 0) the whole of it.
void shadeEllipse(Picture& p, double cx, double cy, double rx, double ry, const Ramp& ramp,
                  double lift = 0) {
    // This walks the same pixels as fillEllipse, but keeps the offset from the centre scaled to
    // the unit disc, which is the form sphereLight expects. The lift is added before shadeOf
    // clamps, so a large one only saturates at the brightest or darkest shade.
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y) {
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
            if (nx * nx + ny * ny <= 1.0) {
                p.set(x, y, shadeOf(ramp, sphereLight(nx, ny) + lift, x, y));
            }
        }
    }
}

void drawLine(Picture& p, int x0, int y0, int x1, int y1, Colour c) {
    // Bresenham's line in whole numbers, with dy kept negative so that one error term serves all
    // directions. Both end points are drawn, and equal end points draw a single pixel.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        p.set(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // The error is doubled once and tested for both axes, so a single pass may step in x and
        // in y. That gives diagonal steps; testing the already changed error in the second
        // condition would bend the line.
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// A filled polygon, by the even-odd rule at pixel centres.
template <size_t N>
void fillPolygon(Picture& p, const double (&points)[N][2], Colour c) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            // j trails i by one and starts at the last point, so the edge that closes the polygon
            // is included and the point lists need not repeat their first point.
            for (size_t i = 0, j = N - 1; i < N; j = i++) {
                double xi = points[i][0], yi = points[i][1], xj = points[j][0], yj = points[j][1];
                // Counts the edges that cross this pixel's row to the right of its centre. The two
                // comparisons are equal for a horizontal edge, so it is skipped and the division
                // by yj - yi never meets 0. They also treat a corner shared by two edges as
                // belonging to just one side, so it is not counted wrongly.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
                    inside = !inside;
                }
            }
            if (inside) {
                p.set(x, y, c);
            }
        }
    }
}

// Rings every filled shape with a dark line on the transparent pixels next to it.
void addOutline(Picture& p, Colour c = outlineColour) {
    // The test reads this copy. Reading the picture being changed would make each new outline
    // pixel count as filled, and the ring would spread to the right and downward across the
    // background.
    Picture before = p;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Only the four straight neighbours count, so corners stay open diagonally.
            // Transparent pixels enclosed by a shape are lined as well. The ring takes part in no
            // later shading, which is why the sprite painters call this as their last step.
            if (!before.filled(x, y) && (before.filled(x - 1, y) || before.filled(x + 1, y) ||
                                         before.filled(x, y - 1) || before.filled(x, y + 1))) {
                p.set(x, y, c);
            }
        }
    }
}

// Copies columns 0 to 15 onto 31 down to 16, transparent pixels included, so anything already
// drawn in the right half is lost. Parts lit from the left, such as a body, therefore have to be
// drawn after the call.
void mirrorLeftToRight(Picture& p) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side / 2; ++x) {
            p.set(side - 1 - x, y, p.get(x, y));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Ground tiles: opaque, seamless, low in contrast so that a field of one tile shows no grid.

// A texture brightness around `base`: broad patches and fine grain, both wrapping at 32.
double groundNoise(int x, int y, uint32_t seed, double base, double spread) {
    // Cell 8 with period 4 and cell 4 with period 8 both span 32 pixels, so the two layers wrap.
    // Their weights add up to 1, and after subtracting 0.5 the result stays within base plus or
    // minus spread / 2: base 0.5 and spread 0.3 give 0.35 to 0.65.
    double broad = valueNoise(x, y, 8, seed, 4);
    double fine = valueNoise(x, y, 4, seed + 7, 8);
    return base + (broad * 0.65 + fine * 0.35 - 0.5) * spread;
}

// Covers every pixel, so it has to come first in a tile: whatever was drawn earlier would be
// painted over.
void fillGround(Picture& p, const Ramp& ramp, uint32_t seed, double base, double spread) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            p.set(x, y, shadeOf(ramp, groundNoise(x, y, seed, base, spread), x, y));
        }
    }
}

// The tuft reaches one pixel to each side and up to two below its anchor. It may be planted on any
// pixel of a tile, since a wrapping picture continues it on the opposite edge.
void drawGrassTuft(Picture& p, int x, int y, bool tall) {
    p.set(x, y + 1, grassRamp[1]);
    p.set(x, y, grassRamp[4]);
    p.set(x - 1, y + 1, grassRamp[3]);
    p.set(x + 1, y + 1, grassRamp[3]);
    p.set(x - 1, y + 2, grassRamp[1]);
    p.set(x + 1, y + 2, grassRamp[1]);
    if (tall) {
        p.set(x, y - 1, grassRamp[5]);
    }
}

Picture grassTile() {
    Picture p = tilePicture();
    fillGround(p, grassRamp, 11, 0.5, 0.3);
    for (uint32_t i = 0; i < 14; ++i) {
        // The second hash argument keeps the draws apart: 1 for the column, 2 for the row, 3 for
        // the height. Reusing a number would tie two of them together, for example putting all
        // tufts on the diagonal.
        int x = int(hashOf(i, 1, 11) % side), y = int(hashOf(i, 2, 11) % side);
        drawGrassTuft(p, x, y, hashOf(i, 3, 11) % 3 == 0);
    }
    return p;
}

Picture sandTile() {
    Picture p = tilePicture();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double b = groundNoise(x, y, 21, 0.62, 0.3);
            // Wind ripples: bands that wander up and down with the noise.
            double wave = y + valueNoise(x, y, 8, 23, 4) * 6;
            // Each ripple is a dark row with a lighter one beneath it, once in 8 rows. The noise
            // shifts it by up to six rows: at y = 5 with noise 0.5 the wave is 8, so that pixel is
            // dark. Because 32 is a multiple of 8 and the noise wraps, ripples meet across the
            // tile's edge.
            if (int(std::floor(wave)) % 8 == 0) {
                b -= 0.2;
            } else if (int(std::floor(wave)) % 8 == 1) {
                b += 0.1;
            }
            p.set(x, y, shadeOf(sandRamp, b, x, y, 0.6));
        }
    }
    // Single grains: six of the eighteen are dark (i = 0, 3, 6 and so on) and twelve are light.
    for (uint32_t i = 0; i < 18; ++i) {
        int x = int(hashOf(i, 1, 29) % side), y = int(hashOf(i, 2, 29) % side);
        p.set(x, y, i % 3 == 0 ? sandRamp[1] : sandRamp[5]);
    }
    return p;
}

// Three rows: a lit top, a middle and a shadow. The shadow comes from the dirt ramp whatever ramp
// is passed in, since it falls on the ground and not on the stone. The highlight on the first
// pixel goes last, over the top row.
void drawPebble(Picture& p, int x, int y, int width, const Ramp& ramp) {
    for (int i = 0; i < width; ++i) {
        p.set(x + i, y, ramp[4]);
        p.set(x + i, y + 1, ramp[2]);
        p.set(x + i, y + 2, dirtRamp[0]);
    }
    p.set(x, y, ramp[5]);
}

Picture dirtTile() {
    Picture p = tilePicture();
    fillGround(p, dirtRamp, 31, 0.52, 0.36);
    // Mostly pebbles of the earth's own colour: grey stones would spot the tiling.
    for (uint32_t i = 0; i < 7; ++i) {
        // The third draw makes the pebble 2 or 3 pixels wide. The hash numbers 1 to 3 serve the
        // pebbles here and 4 and 5 the loose specks below, so the two sets are placed
        // independently.
        int x = int(hashOf(i, 1, 37) % side), y = int(hashOf(i, 2, 37) % side);
        drawPebble(p, x, y, 2 + int(hashOf(i, 3, 37) % 2), i == 0 ? rockRamp : dirtRamp);
    }
    for (uint32_t i = 0; i < 16; ++i) {
        int x = int(hashOf(i, 4, 37) % side), y = int(hashOf(i, 5, 37) % side);
        p.set(x, y, i % 2 ? dirtRamp[1] : dirtRamp[4]);
    }
    return p;
}

// Boards of 8 rows running left to right, each with its joint at its own place.
Picture plankTile() {
    Picture p = tilePicture();
    static constexpr int joints[4] = {5, 21, 13, 28};
    for (int y = 0; y < side; ++y) {
        int board = y / 8, row = y % 8;
        for (int x = 0; x < side; ++x) {
            // Multiplying y by 6 makes the noise change six times faster down the board than along
            // it, which draws long streaks. It still wraps, as 32 * 6 is a whole number of
            // 32-pixel repeats, and the seed differs per board so that no streak runs across a
            // gap.
            double grain = valueNoise(x, y * 6, 8, 41 + board, 4);
            double b = 0.55 + (grain - 0.5) * 0.35 + (board % 2 ? -0.06 : 0.04);
            Colour c = shadeOf(woodRamp, b, x, y, 0.5);
            // Row 7 is the dark gap, row 0 the lit upper edge and row 6 the shaded lower one.
            // These replace the grain, and the joint further down replaces them in turn, except in
            // the gap, which runs on unbroken.
            if (row == 7) {
                c = woodRamp[0];
            } else if (row == 0) {
                c = woodRamp[4];
            } else if (row == 6) {
                c = woodRamp[2];
            }
            int joint = joints[board];
            if (x == joint && row != 7) {
                c = woodRamp[1];
            } else if (x == joint + 1 && row != 7) {
                c = woodRamp[4];
            }
            p.set(x, y, c);
        }
        // Nail heads sit in row 3 on either side of the joint. The joint is two pixels wide (dark
        // at j, light at j + 1), so j - 2 and j + 3 lie equally far from it. The largest joint,
        // 28, still puts the right nail at 31.
        if (row == 3) {
            p.set(joints[board] - 2, y, woodRamp[1]);
            p.set(joints[board] + 3, y, woodRamp[1]);
        }
    }
    return p;
}

// Cobbles: the cells of a few scattered seeds (wrapping at the edges), each stone bevelled
// toward its mortar joint.
Picture cobbleTile() {
    Picture p = tilePicture();
    constexpr int seeds = 11;
    std::array<std::array<double, 2>, seeds> centres;
    for (uint32_t i = 0; i < seeds; ++i) {
        // Eleven seeds in rows of four, four and three, 8 pixels apart, with the middle row
        // shifted by 4 and every seed moved a little by its hash. Seed 5, for example, lands at x
        // = 16 and y = 15.7, give or take 2.5 and 2.
        centres[i] = {(i % 4) * 8 + 4 + unitHash(i, 1, 53) * 5 - 2.5 + (i / 4 % 2) * 4,
                      (i / 4) * 10.7 + 5 + unitHash(i, 2, 53) * 4 - 2};
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double nearest = 1e9, second = 1e9;
            size_t owner = 0;
            for (size_t i = 0; i < centres.size(); ++i) {
                // Each seed is tried at nine places, shifted by a whole tile in each direction.
                // Without the copies, pixels near an edge would not see the stones beyond it, and
                // the joints would break at the border.
                for (int oy = -side; oy <= side; oy += side) {
                    for (int ox = -side; ox <= side; ox += side) {
                        double dx = x + 0.5 - centres[i][0] - ox, dy = y + 0.5 - centres[i][1] - oy;
                        double d = std::sqrt(dx * dx + dy * dy);
                        // The two smallest distances are kept in one pass: a new nearest pushes
                        // the old one down to second. Their difference, used below, shrinks to 0
                        // exactly where two stones are equally close.
                        if (d < nearest) {
                            second = nearest;
                            nearest = d;
                            owner = i;
                        } else if (d < second) {
                            second = d;
                        }
                    }
                }
            }
            double edge = second - nearest;  // 0 on a joint between two stones
            Colour c = boneRamp[0];
            // Three zones by distance from the joint: up to 0.6 the darkest mortar, up to 1.3 a
            // slightly lighter rim, beyond that stone. The tint depends on the owner alone, so a
            // whole stone shares it; it is one of 0, 0.05, 0.10 and 0.15.
            if (edge > 1.3) {
                double tint = (hashOf(uint32_t(owner), 3, 53) % 4) * 0.05;
                double lit =
                    edge < 2.6 ? (nearest > 0 && (y + 0.5 < centres[owner][1]) ? 0.2 : -0.15) : 0;
                double grain = valueNoise(x, y, 4, 55, 8) - 0.5;
                c = shadeOf(boneRamp, 0.38 + tint + lit + grain * 0.18, x, y, 0.6);
            } else if (edge > 0.6) {
                c = boneRamp[1];
            }
            p.set(x, y, c);
        }
    }
    return p;
}

// Packed boulders, dark in their cracks: readable both as one rock in the sand and as a whole
// mountain side, and never to be taken for a floor.
Picture rockTile() {
    Picture p = tilePicture();
    // Everything starts dark. Whatever no boulder covers keeps this colour and becomes the cracks,
    // and it also guarantees that no transparent pixel is left.
    fillRect(p, 0, 0, side - 1, side - 1, outlineColour);
    struct Boulder {
        double x, y, rx, ry;
    };
    static constexpr Boulder boulders[] = {{8, 8, 10, 8.5}, {25, 7, 8.5, 8},  {17, 20, 9, 7.5},
                                           {2, 24, 7, 8},   {29, 25, 6.5, 8}, {11, 31, 7, 4.5},
                                           {24, 32, 6, 4}};
    for (const Boulder& b : boulders) {
        // Drawn at each wrapped copy, so that a boulder crossing an edge continues opposite.
        for (int oy = -side; oy <= side; oy += side) {
            for (int ox = -side; ox <= side; ox += side) {
                for (int y = 0; y < side; ++y) {
                    for (int x = 0; x < side; ++x) {
                        double nx = (x + 0.5 - b.x - ox) / b.rx, ny = (y + 0.5 - b.y - oy) / b.ry;
                        double d = nx * nx + ny * ny;
                        // d is a squared distance, so the body reaches about 95 % of the radius
                        // and the thin band up to 1.0 is a dark rim. The rim separates a boulder
                        // from the earlier ones it overlaps; the order of the table decides which
                        // lies on top.
                        if (d <= 0.9) {
                            double grain = valueNoise(x, y, 4, 61, 8) - 0.5;
                            double light = sphereLight(nx * 1.05, ny * 1.05);
                            p.set(x, y,
                                  shadeOf(rockRamp, light * 1.05 - 0.12 + grain * 0.22, x, y));
                        } else if (d <= 1.0) {
                            p.set(x, y, rockRamp[0]);
                        }
                    }
                }
            }
        }
    }
    return p;
}

// Molten rock veined with cooling crust: bright, restless, and plainly deadly.
Picture lavaTile() {
    Picture p = tilePicture();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double flow = valueNoise(x, y, 8, 71, 4) * 0.55 + valueNoise(x, y, 4, 73, 8) * 0.45;
            // The distance from the middle value turns the noise into lines: pixels near the 0.5
            // contour are crust, and brightness grows away from it. A vein of 0.2 with an average
            // glow gives 0.62 + 0.18 = 0.80, the second brightest shade.
            double vein = std::abs(flow - 0.5);
            double glow = valueNoise(x, y, 16, 75, 2);
            Colour c;
            if (vein < 0.035) {
                c = lavaRamp[1];
            } else if (vein < 0.06) {
                c = lavaRamp[2];
            } else {
                c = shadeOf(lavaRamp, 0.62 + vein * 0.9 + (glow - 0.5) * 0.3, x, y);
            }
            p.set(x, y, c);
        }
    }
    static constexpr int bubbles[2][2] = {{23, 8}, {8, 23}};
    for (const auto& b : bubbles) {
        fillEllipse(p, b[0], b[1], 1.8, 1.8, lavaRamp[5]);
        p.set(b[0] - 1, b[1] - 1, Colour{255, 250, 220});
        p.set(b[0] + 1, b[1] + 1, lavaRamp[3]);
    }
    return p;
}

// The crest is two pixels wide and its foot trails further to the right than to the left. A wave
// near the edge continues on the other side, as the tile wraps.
void drawWave(Picture& p, int x, int y) {
    p.set(x, y, waterRamp[5]);
    p.set(x + 1, y, waterRamp[5]);
    p.set(x - 1, y + 1, waterRamp[4]);
    p.set(x + 2, y + 1, waterRamp[4]);
    p.set(x + 3, y + 1, waterRamp[3]);
}

Picture waterTile() {
    Picture p = tilePicture();
    fillGround(p, waterRamp, 81, 0.42, 0.32);
    for (uint32_t i = 0; i < 6; ++i) {
        int x = int(hashOf(i, 1, 83) % side), y = int(hashOf(i, 2, 83) % side);
        drawWave(p, x, y);
    }
    return p;
}

// Dressed stone blocks of 16 x 8 in a running bond.
Picture wallTile() {
    Picture p = tilePicture();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int course = y / 8;
            int shiftedX = course % 2 ? x + 8 : x;
            // Odd courses are shifted by half a block, so their joints fall in the middle of the
            // blocks above and below. u and v are the pixel's place inside its own 16 x 8 block.
            int u = shiftedX % 16, v = y % 8;
            // The modulo joins the two halves of a block cut by the tile's edge. In course 1, x =
            // 28 gives 36 / 16 = 2, which becomes 0, and x = 3 gives 11 / 16 = 0 as well: both are
            // block 2 and share one tint when the tiles stand side by side.
            int block = (shiftedX / 16) % 2 + 2 * course;
            double b =
                groundNoise(x, y, 91, 0.5 + (hashOf(uint32_t(block), 1, 97) % 5) * 0.04, 0.2);
            Colour c = shadeOf(stoneRamp, b, x, y, 0.5);
            // Mortar is tested first, so it runs through the lit and shaded edges. Only the inside
            // of a block keeps the noisy shade.
            if (v == 7 || u == 15) {
                c = outlineColour;
            } else if (v == 0 || u == 0) {
                c = stoneRamp[4];
            } else if (v == 6 || u == 14) {
                c = stoneRamp[1];
            }
            p.set(x, y, c);
        }
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Pictures drawn over other cells: the tree and the figures, on the key colour.

struct Blob {
    double x, y, r;
};

// A leafy crown made of round clusters: lit as one ball, each cluster bulging on its own.
void drawCrown(Picture& p, const std::vector<Blob>& blobs, double cx, double cy, double rx,
               double ry) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // -1 means that no cluster covers the pixel. sphereLight never returns less than 0, so
            // a covered pixel cannot be mistaken for an empty one, however dark it is.
            double local = -1;
            for (const Blob& b : blobs) {
                double nx = (x + 0.5 - b.x) / b.r, ny = (y + 0.5 - b.y) / b.r;
                if (nx * nx + ny * ny <= 1.0) {
                    // Where clusters overlap, the brightest wins, so each keeps its lit side and
                    // the seams between them stay dark, whatever the order of the list.
                    local = std::max(local, sphereLight(nx, ny));
                }
            }
            if (local < 0) {
                continue;
            }
            // Clusters may stick out beyond the crown's overall ellipse. The clamp holds such
            // pixels at its rim, so their light does not fall off any further.
            double gx = std::clamp((x + 0.5 - cx) / rx, -1.0, 1.0);
            double gy = std::clamp((y + 0.5 - cy) / ry, -1.0, 1.0);
            double whole = sphereLight(gx * 0.9, gy * 0.9);
            double leaves = valueNoise(x, y, 2, 101, 16) - 0.5;
            p.set(x, y, shadeOf(leafRamp, whole * 0.55 + local * 0.45 + leaves * 0.18, x, y));
        }
    }
}

Picture treePicture() {
    Picture p;
    // The trunk is painted as a full rectangle with lit and shaded strips over its sides, and the
    // foot is done the same way. The crown comes after it and hides the trunk's top; the shade row
    // and the outline must then follow the crown.
    fillRect(p, 13, 19, 18, 28, woodRamp[2]);
    fillRect(p, 13, 19, 14, 28, woodRamp[3]);
    fillRect(p, 18, 19, 18, 28, woodRamp[1]);
    fillRect(p, 11, 28, 20, 29, woodRamp[2]);
    fillRect(p, 11, 28, 12, 29, woodRamp[3]);
    fillRect(p, 19, 28, 20, 29, woodRamp[1]);
    p.set(15, 24, woodRamp[1]);
    p.set(16, 25, woodRamp[1]);
    p.set(16, 22, woodRamp[4]);
    std::vector<Blob> crown = {{16, 12, 9},  {9.5, 14.5, 6}, {22.5, 14.5, 6}, {11, 8, 5.5},
                               {21, 8, 5.5}, {16, 5.5, 5},   {16, 18, 5.5}};
    drawCrown(p, crown, 15, 11, 13, 11);
    // The crown's shade falling on the top of the trunk.
    fillRect(p, 14, 23, 17, 23, woodRamp[0]);
    addOutline(p);
    return p;
}

// The player: a young adventurer in a blue tunic, seen from the front.
Picture playerPicture() {
    Picture p;
    // Legs and boots.
    fillRect(p, 12, 24, 15, 27, woodRamp[2]);
    fillRect(p, 17, 24, 20, 27, woodRamp[1]);
    fillRect(p, 11, 28, 15, 30, woodRamp[0]);
    fillRect(p, 17, 28, 21, 30, woodRamp[0]);
    p.set(12, 28, woodRamp[2]);
    p.set(18, 28, woodRamp[2]);
    // Arms, then the tunic over them.
    shadeEllipse(p, 9.5, 20, 2.5, 4.5, waterRamp, 0.1);
    // The right arm and hand get less lift than the left ones, in keeping with the light from the
    // upper left. The arms go first because the tunic has to cover their inner edges.
    shadeEllipse(p, 22.5, 20, 2.5, 4.5, waterRamp, -0.05);
    shadeEllipse(p, 9.5, 24.5, 2, 1.8, skinRamp, 0.1);
    shadeEllipse(p, 22.5, 24.5, 2, 1.8, skinRamp, 0);
    for (int y = 16; y <= 25; ++y) {
        // The two shoulder rows are 8 pixels wide and the rest 10. The shading uses an ellipse
        // larger than the tunic, so brightness changes gently and the sides do not fall to black.
        int half = y < 18 ? 4 : 5;
        for (int x = 16 - half; x < 16 + half; ++x) {
            double nx = (x + 0.5 - 16) / 6.0, ny = (y + 0.5 - 19) / 9.0;
            p.set(x, y, shadeOf(waterRamp, sphereLight(nx, ny) + 0.05, x, y));
        }
    }
    fillRect(p, 11, 22, 20, 22, woodRamp[1]);
    fillRect(p, 15, 22, 16, 22, goldRamp[4]);
    p.set(16, 17, waterRamp[1]);
    p.set(16, 18, waterRamp[1]);
    p.set(16, 19, waterRamp[1]);
    // Head, hair and face.
    shadeEllipse(p, 16, 10.5, 6.5, 6.5, skinRamp, 0.12);
    for (int y = 3; y <= 9; ++y) {
        for (int x = 9; x <= 22; ++x) {
            double nx = (x + 0.5 - 16) / 7.2, ny = (y + 0.5 - 9) / 6.2;
            // Above row 8 the hair covers the whole ellipse. In rows 8 and 9 only one pixel in
            // three along a diagonal is kept, plus the sides, which leaves strands over the
            // forehead.
            bool fringe = y >= 8 && ((x + y) % 3 == 0 || x < 11 || x > 20);
            if (nx * nx + ny * ny <= 1.0 && (y < 8 || fringe)) {
                p.set(x, y, shadeOf(woodRamp, sphereLight(nx, ny) + 0.15, x, y));
            }
        }
    }
    fillRect(p, 13, 11, 13, 12, outlineColour);
    fillRect(p, 18, 11, 18, 12, outlineColour);
    p.set(12, 11, boneRamp[5]);
    p.set(19, 11, boneRamp[5]);
    p.set(15, 14, skinRamp[1]);
    p.set(16, 14, skinRamp[1]);
    p.set(12, 13, redRamp[4]);
    p.set(19, 13, redRamp[4]);
    addOutline(p);
    return p;
}

Picture slimePicture() {
    Picture p;
    for (int y = 10; y <= 29; ++y) {
        for (int x = 2; x < 30; ++x) {
            // The dome's top lies at 23 - 12.5 = 10.5, while the loop stops at row 29, so the
            // bottom is cut flat. Scaling ny by 0.8 for the light keeps the lower part from
            // becoming too dark.
            double nx = (x + 0.5 - 16) / 13.0, ny = (y + 0.5 - 23) / 12.5;
            if (nx * nx + ny * ny <= 1.0 && y <= 29) {
                p.set(x, y, shadeOf(slimeRamp, sphereLight(nx, ny * 0.8) + 0.05, x, y));
            }
        }
    }
    fillRect(p, 4, 29, 27, 29, slimeRamp[1]);
    fillEllipse(p, 11.5, 21, 2.2, 3, outlineColour);
    fillEllipse(p, 20.5, 21, 2.2, 3, outlineColour);
    p.set(11, 19, boneRamp[5]);
    p.set(20, 19, boneRamp[5]);
    drawLine(p, 9, 16, 13, 18, outlineColour);  // a scowl
    drawLine(p, 22, 16, 18, 18, outlineColour);
    fillRect(p, 14, 25, 17, 25, slimeRamp[0]);
    p.set(13, 24, slimeRamp[0]);
    p.set(18, 24, slimeRamp[0]);
    fillRect(p, 9, 14, 10, 14, slimeRamp[5]);
    fillRect(p, 7, 16, 7, 17, slimeRamp[5]);
    p.set(24, 15, slimeRamp[4]);
    addOutline(p);
    return p;
}

Picture batPicture() {
    Picture p;
    static constexpr double wing[][2] = {{15, 12}, {9, 7},  {3, 9},   {0, 15},  {1, 21},
                                         {4, 18},  {7, 21}, {10, 18}, {13, 21}, {15, 18}};
    // Only the left wing is listed; the mirror call makes the right one. The wing's bones must be
    // drawn before that call to appear on both sides, and the body, ears and eyes after it,
    // because their shades differ from left to right.
    fillPolygon(p, wing, purpleRamp[1]);
    drawLine(p, 14, 13, 3, 10, purpleRamp[3]);
    drawLine(p, 9, 9, 4, 18, purpleRamp[2]);
    drawLine(p, 9, 9, 10, 18, purpleRamp[2]);
    mirrorLeftToRight(p);
    shadeEllipse(p, 16, 16, 5, 6.5, purpleRamp, 0.05);
    static constexpr double leftEar[][2] = {{11.5, 12}, {12, 5}, {15, 10}};
    fillPolygon(p, leftEar, purpleRamp[3]);
    static constexpr double rightEar[][2] = {{20.5, 12}, {20, 5}, {17, 10}};
    fillPolygon(p, rightEar, purpleRamp[2]);
    fillRect(p, 13, 14, 14, 15, eyeRed);
    fillRect(p, 18, 14, 19, 15, eyeRed);
    p.set(13, 14, eyeGlow);
    p.set(18, 14, eyeGlow);
    p.set(14, 19, boneRamp[5]);
    p.set(17, 19, boneRamp[5]);
    p.set(14, 20, boneRamp[4]);
    p.set(17, 20, boneRamp[4]);
    fillRect(p, 14, 23, 14, 24, purpleRamp[1]);
    fillRect(p, 17, 23, 17, 24, purpleRamp[1]);
    addOutline(p);
    return p;
}

Picture spiderPicture() {
    Picture p;
    Colour leg = purpleRamp[1], joint = purpleRamp[3];
    static constexpr int legs[4][4] = {
        {13, 14, 6, 6}, {12, 16, 4, 13}, {12, 19, 4, 22}, {13, 21, 7, 28}};
    for (const auto& l : legs) {
        // A leg is two lines: from the body to the knee, then 3 pixels outward and 4 down. The
        // first leg goes from 13,14 over 6,6 to 3,10. The last one ends at row 32, below the
        // picture, and set() drops that pixel.
        int kneeX = l[2], kneeY = l[3];
        drawLine(p, l[0], l[1], kneeX, kneeY, leg);
        drawLine(p, kneeX, kneeY, kneeX - 3, kneeY + 4, leg);
        p.set(kneeX, kneeY, joint);
    }
    // The legs are complete at this point and are doubled here. The abdomen and head follow, so
    // they cover the inner ends of all legs and keep light from one side only.
    mirrorLeftToRight(p);
    shadeEllipse(p, 16, 21, 8, 7.5, purpleRamp, -0.15);
    fillRect(p, 14, 18, 17, 18, redRamp[3]);
    fillRect(p, 15, 19, 16, 21, redRamp[3]);
    fillRect(p, 14, 22, 17, 22, redRamp[2]);
    shadeEllipse(p, 16, 12, 5, 4.5, purpleRamp, -0.05);
    fillRect(p, 13, 11, 14, 11, eyeRed);
    fillRect(p, 17, 11, 18, 11, eyeRed);
    p.set(15, 10, eyeRed);
    p.set(16, 10, eyeRed);
    p.set(14, 15, boneRamp[4]);
    p.set(17, 15, boneRamp[4]);
    addOutline(p);
    return p;
}

Picture goblinPicture() {
    Picture p;
    // A crude spear held upright at the right hand.
    drawLine(p, 26, 4, 26, 30, woodRamp[2]);
    static constexpr double spearHead[][2] = {{24.5, 5}, {26.5, 0}, {28.5, 5}};
    fillPolygon(p, spearHead, stoneRamp[4]);
    // Legs, ragged tunic, arms.
    fillRect(p, 12, 25, 14, 29, grassRamp[1]);
    fillRect(p, 17, 25, 19, 29, grassRamp[1]);
    // The lower edge zigzags between rows 25 and 27 to look torn. The belt and the lit strip are
    // drawn over the polygon, and the arms over both.
    static constexpr double tunic[][2] = {{10, 16}, {22, 16}, {23, 26}, {20, 25},
                                          {18, 27}, {15, 25}, {12, 27}, {9, 26}};
    fillPolygon(p, tunic, woodRamp[2]);
    fillRect(p, 10, 16, 12, 26, woodRamp[3]);
    fillRect(p, 10, 21, 22, 21, woodRamp[0]);
    shadeEllipse(p, 8, 20, 2, 4, grassRamp, 0.1);
    shadeEllipse(p, 24, 20, 2, 4, grassRamp, 0);
    // Head with long ears.
    static constexpr double leftEar[][2] = {{10, 10}, {1, 6}, {9, 13}};
    fillPolygon(p, leftEar, grassRamp[3]);
    static constexpr double rightEar[][2] = {{22, 10}, {31, 6}, {23, 13}};
    fillPolygon(p, rightEar, grassRamp[2]);
    shadeEllipse(p, 16, 10.5, 6.5, 6, grassRamp, 0.12);
    fillRect(p, 12, 9, 14, 10, eyeRed);
    fillRect(p, 18, 9, 20, 10, eyeRed);
    p.set(12, 9, eyeGlow);
    p.set(18, 9, eyeGlow);
    fillRect(p, 13, 14, 19, 14, outlineColour);
    p.set(14, 14, boneRamp[5]);
    p.set(18, 14, boneRamp[5]);
    addOutline(p);
    return p;
}

Picture skeletonPicture() {
    Picture p;
    // Light comes from the left, so the left limbs use the brighter colour and the right ones the
    // darker. Swapping one of them would make the figure look lit from two sides.
    Colour bone = boneRamp[4], shade = boneRamp[2];
    // Legs and pelvis.
    fillRect(p, 12, 24, 13, 29, bone);
    fillRect(p, 18, 24, 19, 29, shade);
    fillRect(p, 10, 29, 13, 30, bone);
    fillRect(p, 18, 29, 21, 30, shade);
    fillRect(p, 11, 22, 20, 23, bone);
    // Spine and ribs.
    fillRect(p, 15, 15, 16, 22, shade);
    // Three ribs in rows 16, 18 and 20. The shaded pixels below each end turn it downward, and the
    // rows between stay open so that the outline can fill the gaps.
    for (int y = 16; y <= 20; y += 2) {
        fillRect(p, 11, y, 20, y, bone);
        p.set(11, y + 1, shade);
        p.set(20, y + 1, shade);
    }
    // Arms hanging down, the hands open.
    drawLine(p, 9, 16, 7, 24, bone);
    drawLine(p, 22, 16, 24, 24, shade);
    fillRect(p, 6, 25, 7, 26, bone);
    fillRect(p, 24, 25, 25, 26, shade);
    // Skull.
    shadeEllipse(p, 16, 8.5, 6.5, 6, boneRamp, 0.1);
    fillRect(p, 13, 12, 18, 14, boneRamp[3]);
    fillEllipse(p, 13, 9, 2, 2, outlineColour);
    fillEllipse(p, 19, 9, 2, 2, outlineColour);
    p.set(13, 9, eyeRed);
    p.set(18, 9, eyeRed);
    p.set(15, 11, outlineColour);
    p.set(16, 11, outlineColour);
    for (int x = 13; x <= 18; x += 2) {
        p.set(x, 13, outlineColour);
    }
    addOutline(p);
    return p;
}

Picture ghostPicture() {
    Picture p;
    for (int y = 2; y <= 29; ++y) {
        for (int x = 4; x < 28; ++x) {
            double nx = (x + 0.5 - 16) / 11.0, ny = (y + 0.5 - 13) / 11.0;
            bool dome = nx * nx + ny * ny <= 1.0;
            // The hem: three soft waves along the bottom.
            int hem = 26 + ((x / 4) % 2 ? 2 : 0);
            // Below the middle of the dome the body goes straight down to the hem. The hem is row
            // 28 for columns 4 to 7, row 26 for 8 to 11, and so on in groups of four, which makes
            // the waves.
            bool body = y >= 13 && y <= hem && x >= 5 && x <= 26;
            if (dome || body) {
                // Outside the dome the coordinates would go far past the unit disc and the robe
                // would turn dark. Holding ny at 0.6 keeps the lower part at an even, fairly light
                // shade.
                double light = sphereLight(std::clamp(nx, -1.0, 1.0), std::clamp(ny, -1.0, 0.6));
                p.set(x, y, shadeOf(ghostRamp, light + 0.1, x, y));
            }
        }
    }
    fillEllipse(p, 2.5, 17, 2.5, 2, ghostRamp[3]);
    fillEllipse(p, 29.5, 17, 2.5, 2, ghostRamp[2]);
    fillEllipse(p, 12, 11, 2.2, 3, outlineColour);
    fillEllipse(p, 20, 11, 2.2, 3, outlineColour);
    fillEllipse(p, 16, 18.5, 2, 2.5, outlineColour);
    p.set(11, 10, ghostRamp[1]);
    p.set(19, 10, ghostRamp[1]);
    // The ring uses the ramp's own darkest blue in place of the common outline colour, which
    // softens the edge.
    addOutline(p, ghostRamp[0]);
    return p;
}

Picture impPicture() {
    Picture p;
    // A body of flame, brightest at its heart.
    static constexpr double flame[][2] = {{16, 1},  {19, 8},  {23, 4}, {24, 12}, {27, 9},
                                          {27, 20}, {24, 28}, {8, 28}, {5, 20},  {5, 9},
                                          {8, 12},  {9, 4},   {13, 8}};
    // The flat colour serves as a mask only: the loop below repaints exactly the pixels that this
    // polygon has filled. Nothing else may be drawn before that loop, or it would be recoloured
    // too.
    fillPolygon(p, flame, lavaRamp[2]);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (p.filled(x, y)) {
                double nx = (x + 0.5 - 16) / 10, ny = (y + 0.5 - 20) / 11;
                // Heat is 1 at 16,20, falls to 0 on an ellipse of radii 10 and 11, and is negative
                // beyond. The brightness therefore starts at 1.1, which shadeOf clamps to the
                // hottest shade, and is 0.4 on that ellipse.
                double heat = 1 - std::sqrt(nx * nx + ny * ny);
                p.set(x, y, shadeOf(lavaRamp, 0.4 + heat * 0.7, x, y));
            }
        }
    }
    fillRect(p, 11, 28, 13, 30, lavaRamp[1]);
    fillRect(p, 18, 28, 20, 30, lavaRamp[1]);
    fillEllipse(p, 12.5, 17, 2, 2.5, outlineColour);
    fillEllipse(p, 19.5, 17, 2, 2.5, outlineColour);
    p.set(12, 17, eyeGlow);
    p.set(19, 17, eyeGlow);
    drawLine(p, 10, 13, 14, 15, outlineColour);
    drawLine(p, 21, 13, 17, 15, outlineColour);
    fillRect(p, 12, 22, 19, 23, outlineColour);
    p.set(13, 22, boneRamp[5]);
    p.set(18, 22, boneRamp[5]);
    p.set(15, 23, boneRamp[4]);
    addOutline(p, lavaRamp[0]);
    return p;
}

// Seen from the side: claws forward, the tail arched over the back with its sting poised.
Picture scorpionPicture() {
    Picture p;
    const Ramp& shell = redRamp;
    for (int i = 0; i < 4; ++i) {
        int x = 9 + i * 4;
        drawLine(p, x, 24, x - 2, 27, woodRamp[1]);
        drawLine(p, x - 2, 27, x - 2, 29, woodRamp[1]);
    }
    drawLine(p, 7, 21, 4, 16, shell[1]);
    drawLine(p, 8, 21, 5, 16, shell[2]);
    shadeEllipse(p, 4.5, 12.5, 3.5, 3, shell, 0.05);
    // Painting with the key colour cuts a notch out of the claw and so opens the pincers. It has
    // to happen before addOutline, which then lines the notch like any other edge.
    fillRect(p, 1, 11, 3, 12, keyColour);
    shadeEllipse(p, 15, 22, 9, 4, shell, 0);
    shadeEllipse(p, 6.5, 22, 3.5, 3, shell, 0.05);
    for (int x = 11; x <= 21; x += 3) {
        drawLine(p, x, 19, x, 24, shell[1]);
    }
    static constexpr double tail[6][3] = {{23.5, 19, 3}, {26.5, 14.5, 2.8}, {27, 9.5, 2.6},
                                          {25, 5, 2.5},  {21, 3, 2.3},      {17.5, 4.5, 2}};
    // Six shrinking balls from the back to the tip. Each overlaps the one before, so the table's
    // order makes the segments appear to lie over one another, and the sting is added on the last.
    for (const auto& t : tail) {
        shadeEllipse(p, t[0], t[1], t[2], t[2], shell, 0.05);
    }
    static constexpr double sting[][2] = {{16, 3.5}, {17, 7}, {13, 9}};
    fillPolygon(p, sting, boneRamp[4]);
    p.set(5, 20, eyeGlow);
    p.set(7, 20, eyeGlow);
    addOutline(p);
    return p;
}

Picture snakePicture() {
    Picture p;
    // Two coils, one on the other, and the head raised above them.
    shadeEllipse(p, 16, 25, 12, 5, grassRamp, 0.05);
    fillEllipse(p, 16, 25, 6, 2, grassRamp[0]);
    shadeEllipse(p, 16, 19, 9, 4.5, grassRamp, 0.08);
    fillEllipse(p, 16, 19.5, 4, 1.5, grassRamp[1]);
    for (int y = 8; y <= 17; ++y) {
        // The whole row takes one shade, since the dither position is fixed at column 15.
        // Brightness falls from 0.62 at the top of the neck to 0.44 at row 17, where it meets the
        // coils.
        fillRect(p, 14, y, 19, y, shadeOf(grassRamp, 0.62 - (y - 8) * 0.02, 15, y));
        p.set(19, y, grassRamp[1]);
    }
    shadeEllipse(p, 16.5, 7, 5.5, 4, grassRamp, 0.12);
    fillRect(p, 13, 6, 13, 7, eyeGlow);
    fillRect(p, 19, 6, 19, 7, eyeGlow);
    // The eyes are two pixels high, and their lower half is darkened here to make the pupils;
    // doing it before the fill would lose them.
    p.set(13, 7, outlineColour);
    p.set(19, 7, outlineColour);
    p.set(16, 11, redRamp[3]);
    p.set(15, 12, redRamp[3]);
    p.set(17, 12, redRamp[3]);
    for (int x = 7; x <= 25; x += 4) {
        p.set(x, 24, goldRamp[2]);
        p.set(x + 1, 18, goldRamp[2]);
    }
    addOutline(p);
    return p;
}

Picture golemPicture() {
    Picture p;
    // Drawn from back to front: feet, arms, torso, head. Each part covers the inner edge of those
    // before it, and the right-hand feet and arms get less light than the left ones.
    shadeEllipse(p, 11, 27, 4.5, 3.5, rockRamp, -0.05);
    shadeEllipse(p, 21, 27, 4.5, 3.5, rockRamp, -0.1);
    shadeEllipse(p, 5.5, 18, 4.5, 6, rockRamp, 0);
    shadeEllipse(p, 26.5, 18, 4.5, 6, rockRamp, -0.1);
    shadeEllipse(p, 16, 18, 9.5, 8.5, rockRamp, 0.05);
    shadeEllipse(p, 16, 7.5, 6, 5, rockRamp, 0.1);
    drawLine(p, 12, 14, 15, 19, rockRamp[1]);
    drawLine(p, 15, 19, 13, 23, rockRamp[1]);
    drawLine(p, 20, 16, 22, 21, rockRamp[1]);
    fillRect(p, 12, 13, 13, 13, leafRamp[3]);
    fillRect(p, 18, 12, 21, 12, leafRamp[3]);
    fillRect(p, 13, 7, 14, 8, eyeGlow);
    fillRect(p, 18, 7, 19, 8, eyeGlow);
    p.set(14, 8, lavaRamp[4]);
    p.set(19, 8, lavaRamp[4]);
    addOutline(p);
    return p;
}

// ---------------------------------------------------------------------------------------------
// The enemy kinds: the file's records and each kind's picture, in kind order.

enum Kind { slime, bat, spider, goblin, skeleton, ghost, imp, scorpion, viper, golem, kindCount };

// One entry for each kind. The picture is held as a function, so the table can be built without
// painting anything and the drawing happens only when the files are written.
struct KindRecord {
    const char* name;
    int stats[5];  // health, attack, defence, speed, reward: the game keeps them as read
    Picture (*draw)();
};

// The entries must stand in the order of the enum. The position is the number that enemyText
// writes for an enemy, the record's place in the kinds file and the name of its picture, such as
// 3.bmp for the goblin.
const KindRecord kindRecords[kindCount] = {
    {"Bog Slime", {12, 3, 1, 2, 5}, slimePicture},
    {"Cave Bat", {8, 4, 0, 6, 6}, batPicture},
    {"Forest Spider", {14, 6, 2, 5, 9}, spiderPicture},
    {"Goblin Raider", {20, 7, 3, 4, 12}, goblinPicture},
    {"Restless Skeleton", {24, 8, 4, 3, 15}, skeletonPicture},
    {"Castle Ghost", {18, 9, 6, 4, 20}, ghostPicture},
    {"Fire Imp", {16, 11, 3, 6, 22}, impPicture},
    {"Sand Scorpion", {22, 10, 6, 4, 18}, scorpionPicture},
    {"Marsh Viper", {10, 9, 1, 7, 11}, snakePicture},
    {"Rock Golem", {60, 14, 12, 1, 40}, golemPicture},
};

// ---------------------------------------------------------------------------------------------
// The map: a walled island of meadows, forest, mountains, desert, swamp and a volcano, with a
// village at its heart and roads out to the places worth seeing.

constexpr int worldSize = 1000;

namespace code {
// A digit is also the index of its picture in tilePictures: '5' is the tree and is written as
// t5.bmp. The barrier has no picture and is the only code here that is not a digit.
constexpr char grass = '0', sand = '1', dirt = '2', planks = '3', paving = '4', tree = '5',
               rock = '6', lava = '7', water = '8', wall = '9', barrier = 'r';
}

// A plain character comparison. '5' to '9' and the letter 'r' all come after '4', so lava, water
// and the barrier block just as walls do.
bool walkable(char c) { return c <= '4'; }  // the game's rule: every code above "4" blocks

struct Point {
    int x = 0, y = 0;
};

// The larger of the two offsets, so cells at equal distance form a square ring. The square moat,
// the ruins and the calm zone round the start rely on that.
int chebyshev(Point a, Point b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

double distance(double x, double y, Point c) {
    return std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y));
}

// A one-cell gap of lava or water that the player has to jump, and the direction across it.
struct Gap {
    // The direction points from the take-off cell to the landing cell: the one is at minus (dx,
    // dy), the other at plus. gapHolds reads the cells on both sides along this line.
    Point at;
    int dx = 0, dy = 0;
};

struct Troop {
    Kind kind;
    int count;
};

// A place where enemies gather, thicker than in the open land: a rectangle, corners included.
struct Lair {
    const char* name;
    Point topLeft, bottomRight;
    std::vector<Troop> troops;
};

// The map under construction together with what later steps need to know about it: the start
// point, the jumps, the lairs and the places to check. Cells are stored row by row, and a second
// array marks the built ones.
class Land {
public:
    // The world begins as open sea. The second array takes its size from cells_, which works
    // because cells_ is declared, and so constructed, first.
    Land() : cells_(size_t(worldSize) * worldSize, code::water), reserved_(cells_.size(), 0) {}

    static bool inside(int x, int y) { return x >= 0 && x < worldSize && y >= 0 && y < worldSize; }
    // Beyond the edge everything reads as wall. Code that looks at neighbours needs no bounds
    // test, and nothing outside ever counts as walkable.
    char at(int x, int y) const { return inside(x, y) ? cells_[indexOf(x, y)] : code::wall; }
    char at(Point p) const { return at(p.x, p.y); }
    // Writes even where a cell is reserved; only the edge of the map is checked. A step that must
    // spare buildings has to ask reserved() itself, as the trees and the creek do, while the lava
    // streams use this to break through the crater's rim.
    void set(int x, int y, char c) {
        if (inside(x, y)) {
            cells_[indexOf(x, y)] = c;
        }
    }
    // Cells of buildings and roads: later steps leave them alone.
    bool reserved(int x, int y) const { return !inside(x, y) || reserved_[indexOf(x, y)]; }
    // Replaces whatever is there, reserved or not, and reserves the cell. Builders can thus layer
    // their work: a block of wall first, then its floor, then a door, with the last call winning.
    void build(int x, int y, char c) {
        if (inside(x, y)) {
            cells_[indexOf(x, y)] = c;
            reserved_[indexOf(x, y)] = 1;
        }
    }
    void buildRect(int x0, int y0, int x1, int y1, char c) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                build(x, y, c);
            }
        }
    }
    // A rectangle's border, `thickness` cells deep, inside its bounds.
    void buildFrame(int x0, int y0, int x1, int y1, int thickness, char c) {
        // The four strips overlap in the corners, which does no harm as all carry the same code.
        // The inside is left as it was, so a floor laid earlier survives.
        buildRect(x0, y0, x1, y0 + thickness - 1, c);
        buildRect(x0, y1 - thickness + 1, x1, y1, c);
        buildRect(x0, y0, x0 + thickness - 1, y1, c);
        buildRect(x1 - thickness + 1, y0, x1, y1, c);
    }
    const std::vector<char>& cells() const { return cells_; }

    Point start;
    std::vector<Gap> gaps;
    std::vector<Lair> lairs;
    std::vector<std::pair<const char*, Point>> sights;  // places that must be reachable

private:
    // Does no checking, so callers test inside() first. A column of 1000 would silently become the
    // first cell of the next row.
    static size_t indexOf(int x, int y) { return size_t(y) * worldSize + size_t(x); }

    std::vector<char> cells_;
    std::vector<uint8_t> reserved_;
};

template <typename Visit>
void forDisc(Point c, double radius, Visit visit) {
    // Rounding up gives a fractional radius its full reach, and the distance test trims the
    // corners: a radius of 2.1 covers 13 cells. Cells off the map are left out, so visitors may
    // index arrays directly.
    int r = int(std::ceil(radius));
    for (int y = c.y - r; y <= c.y + r; ++y) {
        for (int x = c.x - r; x <= c.x + r; ++x) {
            if (Land::inside(x, y) && distance(x, y, c) <= radius) {
                visit(x, y);
            }
        }
    }
}

template <typename Visit>
void forEveryCell(Visit visit) {
    // The order is fixed, row by row from the top left. It matters where the visitor changes the
    // land it is also reading, as in settleTrees.
    for (int y = 0; y < worldSize; ++y) {
        for (int x = 0; x < worldSize; ++x) {
            visit(x, y);
        }
    }
}

// How far inside a noisy round region a point lies: 1 at the centre, 0 at its rim, below 0 out.
// The rim wanders on a scale of its own size, up to a quarter of the radius in or out.
double regionDepth(int x, int y, Point centre, double radius, uint32_t seed) {
    // The factor runs from 0.75 to 1.25, so a region of radius 100 has its rim somewhere between
    // 75 and 125. The outline depends on centre, radius and seed together; a later step that asks
    // about the same region, such as treeDensity for the swamp, must repeat all three.
    double wobble = 0.75 + 0.5 * fractalNoise(x, y, std::min(40.0, radius), seed, 3);
    return 1 - distance(x, y, centre) / (radius * wobble);
}

// ---------------------------------------------------------------------------------------------
// The lie of the land.

// Land inside a rounded square with a ragged coast, at least 55 cells of sea to every edge; it
// swells out where a building stands near the shore.
void shapeIsland(Land& land) {
    const std::array<std::array<int, 4>, 2> footings = {
        {{730, 90, 870, 250}, {425, 860, 460, 900}}};
    forEveryCell([&](int x, int y) {
        double dx = (x - 500) / 445.0, dy = (y - 500) / 445.0;
        // Fourth powers in place of squares give a square with rounded corners. Along an axis the
        // edge is reached at dx = 1, along a diagonal at dx = dy = 0.84, where a circle would stop
        // at 0.71.
        double roundness = std::sqrt(std::sqrt(dx * dx * dx * dx + dy * dy * dy * dy));
        double coast = 1.0 - 0.16 * fractalNoise(x, y, 150, 1, 5);
        bool footing = std::any_of(footings.begin(), footings.end(), [&](const auto& f) {
            // The distance from the point to the footing's rectangle in each axis, 0 when the
            // point is level with it. At x = 720 the first rectangle, starting at 730, gives 10.
            // Land is kept within a margin of 14 to 30 cells round it.
            int outX = std::max({f[0] - x, 0, x - f[2]}), outY = std::max({f[1] - y, 0, y - f[3]});
            return std::sqrt(outX * outX + outY * outY) < 14 + 16 * fractalNoise(x, y, 12, 2, 2);
        });
        land.set(x, y, roundness < coast || footing ? code::grass : code::water);
    });
}

// Sand along every shore of the sea, a few cells deep.
void addBeaches(Land& land) {
    // The number of steps to the nearest water: 0 on water, -1 where the search has not come. All
    // water cells start in the frontier together, so one search finds the nearest shore for every
    // cell.
    std::vector<int> depth(size_t(worldSize) * worldSize, -1);
    std::vector<Point> frontier;
    forEveryCell([&](int x, int y) {
        if (land.at(x, y) == code::water) {
            depth[size_t(y) * worldSize + x] = 0;
            frontier.push_back({x, y});
        }
    });
    for (int step = 1; step <= 7; ++step) {
        std::vector<Point> next;
        for (Point p : frontier) {
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int x = p.x + dx, y = p.y + dy;
                // Only untouched cells are entered, so the first and therefore shortest distance
                // stands, and no cell joins the frontier twice.
                if (Land::inside(x, y) && depth[size_t(y) * worldSize + x] < 0) {
                    depth[size_t(y) * worldSize + x] = step;
                    next.push_back({x, y});
                }
            }
        }
        frontier.swap(next);
    }
    forEveryCell([&](int x, int y) {
        int d = depth[size_t(y) * worldSize + x];
        // Noise below 1 makes the second term 0 to 3, so the beach is 3 to 6 cells deep. The seven
        // steps searched above cover that; a wider beach would need more of them.
        if (d > 0 && d <= 3 + int(4 * valueNoise(x, y, 16, 3))) {
            land.set(x, y, code::sand);
        }
    });
}

const Point villageCentre{500, 500};
const Point forestCentre{470, 235};
const Point mountainCentre{190, 330};
const Point desertCentre{810, 500};
const Point swampCentre{755, 800};
const Point volcanoCentre{230, 775};
const Point lakeCentre{470, 690};

void raiseMountains(Land& land) {
    forEveryCell([&](int x, int y) {
        // Only grass is raised, which spares the sea and the beaches. This step must therefore
        // follow both.
        if (land.at(x, y) != code::grass) {
            return;
        }
        double depth = regionDepth(x, y, mountainCentre, 230, 4);
        double ridges = fractalNoise(x, y, 36, 5, 4);
        // Depth lowers the bar for rock: at the region's centre ridges above 0.23 are enough, at
        // its rim they need 0.78. Outside, depth is negative and the bar soon passes 1, so the
        // range thins out into scattered crags.
        if (ridges + depth * 0.55 > 0.78) {
            land.set(x, y, code::rock);
        }
    });
}

void spreadDesert(Land& land) {
    forEveryCell([&](int x, int y) {
        char c = land.at(x, y);
        // Everything but water is replaced here, mountains and beaches included. Moving this step
        // before the mountains would change what remains where the regions meet.
        if (c == code::water || regionDepth(x, y, desertCentre, 175, 6) <= 0) {
            return;
        }
        double stones = fractalNoise(x, y, 18, 7, 3);
        bool boulder = unitHash(uint32_t(x), uint32_t(y), 8) < 0.012;
        land.set(x, y, stones > 0.74 || boulder ? code::rock : code::sand);
    });
}

void soakSwamp(Land& land) {
    forEveryCell([&](int x, int y) {
        if (land.at(x, y) != code::grass) {
            return;
        }
        double depth = regionDepth(x, y, swampCentre, 135, 9);
        if (depth <= 0) {
            return;
        }
        double wet = fractalNoise(x, y, 14, 10, 3);
        // The water line drops from 0.68 at the rim to 0.60 at the centre, so pools become more
        // common inward. Noise between 0.56 and that line makes mud, and the rest stays grass for
        // trees.
        if (wet > 0.68 - depth * 0.08) {
            land.set(x, y, code::water);
        } else if (wet > 0.56) {
            land.set(x, y, code::dirt);
        }
    });
}

// Visits every point of the straight line from a to b.
template <typename Visit>
void traceLine(Point a, Point b, Visit visit) {
    // The longer axis sets the number of steps, so neighbouring points differ by at most one cell
    // in each direction and the line has no holes. Both ends are visited; if they are the same
    // point it is visited once, with t set to 0 to avoid dividing by 0.
    int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i <= steps; ++i) {
        double t = steps ? double(i) / steps : 0;
        visit(int(std::lround(a.x + (b.x - a.x) * t)), int(std::lround(a.y + (b.y - a.y) * t)));
    }
}

// Bends a line into a meander: each half is displaced sideways, again and again.
std::vector<Point> meander(Point a, Point b, double roughness, uint32_t seed, int depth = 5) {
    // Recursion ends after five halvings, on stretches shorter than 6 cells, or at once for a
    // roughness of 0, which gives a perfectly straight line. The length test also ensures that the
    // divisions by length below never meet 0.
    if (depth == 0 || chebyshev(a, b) < 6 || roughness == 0) {
        return {a, b};
    }
    double length = distance(a.x, a.y, b);
    // The shift is at most half of roughness * length to either side: up to 15 cells for a length
    // of 100 and a roughness of 0.3. It comes from a hash, not from a running sequence, so the
    // same arguments trace the same bends again.
    double shift = (unitHash(uint32_t(a.x), uint32_t(b.y), seed) - 0.5) * roughness * length;
    Point middle{int((a.x + b.x) / 2 - (b.y - a.y) / length * shift),
                 int((a.y + b.y) / 2 + (b.x - a.x) / length * shift)};
    std::vector<Point> left = meander(a, middle, roughness, seed + 1, depth - 1);
    std::vector<Point> right = meander(middle, b, roughness, seed + 2, depth - 1);
    // The middle point ends the left half and begins the right one; skipping the first point of
    // the right half keeps it from appearing twice.
    left.insert(left.end(), right.begin() + 1, right.end());
    return left;
}

// Visits every point of a course of waypoints, each leg bent into a meander.
template <typename Visit>
void traceCourse(const std::vector<Point>& course, double roughness, uint32_t seed, Visit visit) {
    // Each leg gets its own seed, so legs do not share their bends. Points where two pieces meet
    // are visited twice, so a visitor has to tolerate repeats. A course with a single waypoint
    // visits nothing.
    for (size_t i = 0; i + 1 < course.size(); ++i) {
        std::vector<Point> bends =
            meander(course[i], course[i + 1], roughness, seed + uint32_t(i) * 17);
        for (size_t j = 0; j + 1 < bends.size(); ++j) {
            traceLine(bends[j], bends[j + 1], visit);
        }
    }
}

template <typename Paint>
void strokeCourse(const std::vector<Point>& course, double radius, double roughness, uint32_t seed,
                  Paint paint) {
    // Stamps a disc at every point of the course, so neighbouring discs overlap heavily and the
    // same cell is painted many times. The paint must give the same result each time.
    traceCourse(course, roughness, seed, [&](int x, int y) { forDisc({x, y}, radius, paint); });
}

void fillLake(Land& land, Point centre, double radius, uint32_t seed) {
    // The search disc has to contain the whole shore. Sand reaches a depth of -0.08, and the rim
    // lies at up to 1.25 times the radius, so the shore ends at 1.35 times the radius at most,
    // within the 1.4 used here.
    forDisc(centre, radius * 1.4, [&](int x, int y) {
        double depth = regionDepth(x, y, centre, radius, seed);
        if (depth > 0.12) {
            land.set(x, y, code::water);
        } else if (depth > -0.08 && land.at(x, y) != code::water) {
            land.set(x, y, code::sand);
        }
    });
}

// The river: from a spring lake in the northern forest, past the village, through the great
// lake and out into the southern sea.
void runRiver(Land& land) {
    fillLake(land, {585, 110}, 11, 12);
    fillLake(land, lakeCentre, 40, 13);
    std::vector<Point> upper = {{585, 112}, {590, 230}, {605, 380},
                                {592, 560}, {530, 655}, {490, 680}};
    std::vector<Point> lower = {{465, 720}, {470, 800}, {492, 880}, {500, 990}};
    // Banks skip water, so the sand cannot silt up the lakes or the upper river where the lower
    // course begins, and they leave rock standing so that the river can pass through a gorge.
    auto banks = [&](int x, int y) {
        if (land.at(x, y) != code::water && land.at(x, y) != code::rock) {
            land.set(x, y, code::sand);
        }
    };
    auto stream = [&](int x, int y) { land.set(x, y, code::water); };
    // Banks and stream must share waypoints, roughness and seed: only then do both follow the same
    // bends. The radii 3.6 and 2.1 leave a strip of sand about 1.5 cells wide on each side.
    strokeCourse(upper, 3.6, 0.35, 14, banks);
    strokeCourse(upper, 2.1, 0.35, 14, stream);
    strokeCourse(lower, 3.6, 0.35, 15, banks);
    strokeCourse(lower, 2.1, 0.35, 15, stream);
}

// The volcano: a cone of rock round a crater of lava, an island at its heart reached only by
// stepping stones, and streams of lava running down its slopes.
void raiseVolcano(Land& land) {
    const Point c = volcanoCentre;
    forDisc(c, 125, [&](int x, int y) {
        if (land.at(x, y) == code::water || regionDepth(x, y, c, 112, 16) <= 0) {
            return;
        }
        double d = distance(x, y, c);
        double rough = fractalNoise(x, y, 10, 17, 3);
        // Rings from the inside out: lava to 36 cells, a wall of rock to between 58 and 68, then
        // loose slopes. Crater and wall are built, so no road can cut through them, while the
        // slopes are only set and stay open to roads and streams.
        if (d < 36) {
            land.build(x, y, code::lava);
        } else if (d < 58 + rough * 10) {
            land.build(x, y, code::rock);
        } else if (rough > 0.6) {
            land.set(x, y, code::rock);
        } else if (rough > 0.38) {
            land.set(x, y, code::dirt);
        }
    });
    // Laid over the finished lava, so it has to come after the crater. Its radius of 9.5 ends at
    // column c.x + 9, next to the first stepping stone at c.x + 10.
    forDisc(c, 9.5, [&](int x, int y) {
        land.build(x, y, fractalNoise(x, y, 4, 18, 2) > 0.6 ? code::dirt : code::paving);
    });
    // Not reserved: the road over the north-eastern stream leaves one row of it to jump.
    auto stream = [&](int x, int y) {
        if (land.at(x, y) != code::water) {
            land.set(x, y, code::lava);
        }
    };
    // All three streams begin inside the crater. They are drawn after the rim and with set(),
    // which ignores reservations, so they break through the rock on their way out; the same call
    // before the rim would leave them walled in.
    strokeCourse({{252, 752}, {300, 700}, {348, 652}}, 1.5, 0.15, 19, stream);
    strokeCourse({{c.x, c.y + 30}, {215, 850}, {200, 905}}, 1.5, 0.3, 20, stream);
    strokeCourse({{c.x - 30, c.y}, {130, 790}, {95, 760}}, 1.5, 0.3, 21, stream);
    forDisc({348, 652}, 5, stream);
    // The canyon from the eastern slope to the crater's rim, then one stone in every other cell.
    land.buildRect(c.x + 35, c.y - 1, c.x + 75, c.y + 1, code::paving);
    // Even offsets are stone and odd ones lava: 10 stone, 11 lava, up to 34 stone and 35 lava. The
    // last one overwrites the middle of the canyon's end, so leaving the rim already takes a jump.
    // That makes 13 jumps, each noted heading west toward the island.
    for (int x = c.x + 10; x <= c.x + 35; ++x) {
        bool stone = (x - c.x) % 2 == 0;
        land.build(x, c.y, stone ? code::paving : code::lava);
        if (!stone) {
            land.gaps.push_back({{x, c.y}, -1, 0});
        }
    }
    land.lairs.push_back(
        {"the fire island", {c.x - 10, c.y - 10}, {c.x + 10, c.y + 10}, {{imp, 24}}});
    land.lairs.push_back({"the volcano's slopes",
                          {c.x - 110, c.y - 110},
                          {c.x + 110, c.y + 110},
                          {{imp, 16}, {golem, 6}}});
    land.sights.push_back({"the fire island", c});
}

// A solid block of wall, hollowed out one cell in from each side, then opened at the door. The
// order matters, and the door has to be a cell of the outer wall, or the house stays shut.
void buildHouse(Land& land, int x0, int y0, int x1, int y1, Point door, char floor = code::planks) {
    land.buildRect(x0, y0, x1, y1, code::wall);
    land.buildRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, floor);
    land.build(door.x, door.y, floor);
}

// Builds a drawn plan with its top-left corner at a point: each character is a tile code, and
// a space leaves the land as it was.
void stampPlan(Land& land, Point topLeft, const std::vector<std::string>& plan) {
    // Rows may differ in length, since each is walked to its own end. Stamped cells are reserved,
    // so roads stop at the plan's edge and no tree grows on its lawns.
    for (size_t row = 0; row < plan.size(); ++row) {
        for (size_t column = 0; column < plan[row].size(); ++column) {
            char c = plan[row][column];
            if (c != ' ') {
                land.build(topLeft.x + int(column), topLeft.y + int(row), c);
            }
        }
    }
}

// The village where the journey starts: a paved square with a fountain, four houses round it,
// gardens, and a road out to each side.
void buildVillage(Land& land) {
    // clang-format off
    const std::vector<std::string> plan = {
        "  0000000000000000002200000000000000000  ",
        " 000500000000000005022005000000000000005 ",
        "00000009999999900000220000099999999000000",
        "02222009333333900000220000093333339000000",
        "00000009333333900000220000093333339000000",
        "02222009333333900500220000093333339005000",
        "00000009333333900000220050093333339000000",
        "02222009333333900000220000093333339000000",
        "00000009999399900000220000099939999000000",
        "00000000000200000000220000000020000000000",
        "00050000000200000444444440000020000000000",
        "00000000000200004444444444000020005000000",
        "00000000000200544444444444400020000000500",
        "00000000000200044448888444400020000000000",
        "22222222222222244448888444422222222222222",
        "22222222222222244448888444422222222222222",
        "00000000000000044444444444400000000000000",
        "05000000000000044444444444450000000000000",
        "00000000000000004444444444000000000000050",
        "00000500000000000444444440000000000000000",
        "00000000000022222222222222222200000000000",
        "00000000999939990000220009999499999000000",
        "00000000933333390000220009444444449022220",
        "00000000933333390000220009444444449000000",
        "00000000933333390500220009444444449022220",
        "00000050933333390000220509444444449000000",
        "00500000933333390000220009444444449022220",
        " 000000099999999500022000944444444900000 ",
        " 00000000000000000002200099999999990000  ",
    };
    // clang-format on
    forDisc(villageCentre, 34, [&](int x, int y) {
        if (land.at(x, y) != code::water) {
            land.set(x, y, code::grass);
        }
    });
    // The plan is 41 columns by 29 rows, so a corner 20 left and 14 up puts its middle character
    // on the village's centre. The grass round it was only set, not built, so the roads can still
    // cross it.
    stampPlan(land, {villageCentre.x - 20, villageCentre.y - 14}, plan);
    // Four cells below the centre lies paving, just south of the fountain. This has to be set
    // before the reachable cells are searched or enemies placed, as both begin from it.
    land.start = {villageCentre.x, villageCentre.y + 4};
    land.sights.push_back({"the village square", land.start});
}

// Carves a perfect maze of one-cell corridors between walls two cells thick (no jump cuts
// through a wall that thick). Corridor cell (i, j) lies at (x0 + 3i, y0 + 3j).
void carveMaze(Land& land, int x0, int y0, int columns, int rows, Chance& chance) {
    // Corridors lie 3 cells apart, leaving two cells of wall between them, and the block extends
    // two cells beyond the outermost ones. For the castle's 45 columns from x = 734 the last
    // corridor is at 866 and the wall ends at 868, against the outer wall.
    land.buildRect(x0 - 2, y0 - 2, x0 + 3 * (columns - 1) + 2, y0 + 3 * (rows - 1) + 2, code::wall);
    std::vector<uint8_t> seen(size_t(columns) * rows, 0);
    // A depth-first walk with its own stack, so a long corridor cannot exhaust the call stack. The
    // stack holds the way back to the start, and the walk ends when it is empty, by which time all
    // cells have been visited.
    std::vector<Point> stack = {{0, 0}};
    seen[0] = 1;
    land.build(x0, y0, code::paving);
    static constexpr int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        Point here = stack.back();
        std::vector<Point> open;
        for (const auto& s : steps) {
            Point next{here.x + s[0], here.y + s[1]};
            if (next.x >= 0 && next.x < columns && next.y >= 0 && next.y < rows &&
                !seen[size_t(next.y) * columns + next.x]) {
                open.push_back(next);
            }
        }
        if (open.empty()) {
            stack.pop_back();
            continue;
        }
        // One of the unvisited neighbours is drawn at random. As each cell is entered only once,
        // there are no loops and exactly one way between any two cells.
        Point next = open[size_t(chance.below(int(open.size())))];
        seen[size_t(next.y) * columns + next.x] = 1;
        // Opens the two wall cells between the corridors and then the next corridor cell itself:
        // from cell (0, 0) to (1, 0) that is x0 + 1, x0 + 2 and x0 + 3.
        for (int k = 1; k <= 3; ++k) {
            land.build(x0 + 3 * here.x + k * (next.x - here.x),
                       y0 + 3 * here.y + k * (next.y - here.y), code::paving);
        }
        stack.push_back(next);
    }
}

// Puts a one-cell pit of lava across straight stretches of the maze's corridors.
void digMazePits(Land& land, int x0, int y0, int columns, int rows, int count, Chance& chance) {
    int placed = 0;
    // The limit on attempts ends the loop even where few places qualify, in which case fewer pits
    // are dug than asked for.
    for (int attempt = 0; attempt < 4000 && placed < count; ++attempt) {
        // The braces fix the order of the two draws, column before row. As ordinary function
        // arguments they could be evaluated in either order, and builds could then differ.
        Point cell{x0 + 3 * chance.below(columns), y0 + 3 * chance.below(rows)};
        int dx = chance.below(2), dy = 1 - dx;
        Point pit{cell.x + dx, cell.y + dy};
        bool straight = true;
        // Two free cells are needed on each side: one to take off from or land on, and one to run
        // up. gapHolds demands the same at the end. Earlier pits read as blocked here, so two pits
        // cannot come too close in one corridor.
        for (int k : {-2, -1, 1, 2}) {
            straight = straight && walkable(land.at(pit.x + k * dx, pit.y + k * dy));
        }
        // The corridor must be shut on both sides of the pit, so that it cannot be walked round.
        bool shut = !walkable(land.at(pit.x + dy, pit.y + dx)) &&
                    !walkable(land.at(pit.x - dy, pit.y - dx));
        if (straight && shut && land.at(pit) == code::paving) {
            land.build(pit.x, pit.y, code::lava);
            land.gaps.push_back({pit, dx, dy});
            ++placed;
        }
    }
}

// The ruined castle: a great maze fills its northern half; its treasure room, seen through a
// wall of glass from the courtyard, opens only from the maze.
void buildCastle(Land& land, Chance& chance) {
    const int left = 730, top = 90, right = 870, bottom = 250;
    land.buildRect(left, top, right, bottom, code::paving);
    land.buildFrame(left, top, right, bottom, 2, code::wall);
    const int mazeX = 734, mazeY = 94, columns = 45, rows = 26;
    // The maze needs its walls before pits can be judged, and the openings to the courtyard and
    // the treasure room are cut only afterwards, through the two rows of wall below it.
    carveMaze(land, mazeX, mazeY, columns, rows, chance);
    digMazePits(land, mazeX, mazeY, columns, rows, 9, chance);
    const int mazeBottom = mazeY + 3 * (rows - 1);
    // Entrance at the courtyard's north-west, exit down into the treasure room.
    land.buildRect(mazeX + 6, mazeBottom + 1, mazeX + 6, mazeBottom + 2, code::paving);
    // The third corridor from the right: 734 + 3 * 42 = 860. It must fall within the treasure
    // room's floor, columns 844 to 868, for the opening below it to lead anywhere.
    const int exitX = mazeX + 3 * (columns - 3);
    land.buildRect(exitX, mazeBottom + 1, exitX, mazeBottom + 2, code::paving);
    const int roomLeft = 842, roomBottom = 204;
    // First a block of wall, then the floor two cells in from the left and the bottom. The maze's
    // lower wall closes the top and the castle's outer wall the right side, so no wall is built
    // there.
    land.buildRect(roomLeft, mazeBottom + 3, right - 2, roomBottom, code::wall);
    land.buildRect(roomLeft + 2, mazeBottom + 3, right - 2, roomBottom - 2, code::planks);
    // Replaces part of the room's left wall, through its full thickness of two cells. The barrier
    // code blocks like the wall it replaces, so the maze remains the way in.
    land.buildRect(roomLeft, mazeBottom + 8, roomLeft + 1, roomBottom - 6, code::barrier);
    land.buildRect(853, 184, 857, 186, code::water);
    // Lawns with trees in rows, paved walks between them.
    const int lawns[][4] = {{736, 178, 790, 194},
                            {808, 208, 838, 222},
                            {736, 206, 790, 222},
                            {736, 232, 790, 246},
                            {808, 232, 866, 246}};
    for (const auto& l : lawns) {
        land.buildRect(l[0], l[1], l[2], l[3], code::grass);
        // Trees stand 4 cells apart, starting 2 in from the lawn's edge, so each is surrounded by
        // grass. That gives the overlay a walkable ground to be drawn on, and settleTrees leaves
        // them standing.
        for (int y = l[1] + 2; y <= l[3] - 2; y += 4) {
            for (int x = l[0] + 2; x <= l[2] - 2; x += 4) {
                land.build(x, y, code::tree);
            }
        }
    }
    land.buildRect(760, 212, 766, 216, code::water);
    // The south gate goes through both rows of the outer wall. The road from the crossroads ends
    // just below it at 800,252.
    land.buildRect(798, bottom - 1, 802, bottom, code::paving);
    land.lairs.push_back({"the maze",
                          {mazeX, mazeY},
                          {mazeX + 3 * columns, mazeBottom},
                          {{skeleton, 32}, {ghost, 6}}});
    land.lairs.push_back({"the treasure room",
                          {roomLeft + 2, mazeBottom + 3},
                          {right - 2, roomBottom - 2},
                          {{ghost, 5}}});
    land.sights.push_back({"the treasure room", {860, mazeBottom + 4}});
    land.sights.push_back({"the castle courtyard", {800, 240}});
}

// The old graveyard below the castle: stones in rows and a crypt, within a low wall.
void buildGraveyard(Land& land) {
    const int left = 648, top = 194, right = 708, bottom = 246;
    land.buildRect(left, top, right, bottom, code::grass);
    land.buildFrame(left, top, right, bottom, 1, code::wall);
    for (int y = top + 4; y <= bottom - 5; y += 5) {
        for (int x = left + 4; x <= right - 4; x += 4) {
            // The area left free is larger than the crypt, two cells at the sides and more below
            // it, so no gravestone blocks its walls or the door at 678,214.
            bool crypt = x >= 668 && x <= 688 && y <= 218;
            if (!crypt) {
                land.build(x, y, code::rock);
                land.buildRect(x, y + 1, x, y + 2, code::dirt);
            }
        }
    }
    buildHouse(land, 670, 202, 686, 214, {678, 214}, code::paving);
    // An opening in the one-cell wall, placed after the frame so that it is not closed again. The
    // short road at column 678 meets it from below.
    land.buildRect(676, bottom, 680, bottom, code::grass);
    land.lairs.push_back({"the graveyard",
                          {left + 1, top + 1},
                          {right - 1, bottom - 1},
                          {{skeleton, 22}, {ghost, 14}}});
    land.sights.push_back({"the crypt", {678, 208}});
}

// The sunken temple in the desert: a hall of pillars round a sanctum ringed by a lava moat.
void buildTemple(Land& land) {
    const int left = 755, top = 575, right = 825, bottom = 635;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            bool drift = fractalNoise(x, y, 9, 26, 2) > 0.6;
            land.build(x, y, drift ? code::sand : code::paving);
        }
    }
    land.buildFrame(left, top, right, bottom, 2, code::wall);
    // The entrance cuts both rows of the north wall, in line with the road that ends at 789,574.
    land.buildRect(788, top, 792, top + 1, code::paving);
    for (int y = top + 6; y <= bottom - 6; y += 8) {
        for (int x = left + 6; x <= right - 6; x += 8) {
            // Pillars are left out round the sanctum, including a margin outside the moat, so none
            // can stand on the run-up to the jump.
            bool nearSanctum = x >= 770 && x <= 810 && y >= 588 && y <= 624;
            if (!nearSanctum) {
                land.buildRect(x, y, x + 1, y + 1, code::wall);
            }
        }
    }
    land.buildFrame(775, 593, 805, 619, 1, code::lava);
    land.buildFrame(778, 596, 802, 616, 2, code::wall);
    // The door goes through the two-cell wall at column 790, straight behind the moat cell
    // 790,593. The jump leads from row 592 over the lava to row 594, and the way on is open from
    // there.
    land.buildRect(790, 596, 790, 597, code::paving);
    land.gaps.push_back({{790, 593}, 0, 1});
    land.lairs.push_back({"the temple hall",
                          {left + 2, top + 2},
                          {right - 2, bottom - 2},
                          {{scorpion, 22}, {viper, 8}}});
    land.lairs.push_back({"the sanctum", {780, 598}, {800, 614}, {{scorpion, 9}}});
    land.sights.push_back({"the sanctum", {790, 606}});
}

void buildOasis(Land& land) {
    const Point c{858, 432};
    // The grass is only set, so plantTrees may fill it with the oasis's own density, while the
    // pool is built and stays clear. treeDensity repeats this centre and radius, so a move has to
    // be made in both places.
    forDisc(c, 13, [&](int x, int y) { land.set(x, y, code::grass); });
    forDisc(c, 6.5, [&](int x, int y) { land.build(x, y, code::water); });
}

// The caves under the western mountains: chambers joined by tunnels, a crack of lava on the
// way to the golems' hall.
void buildCaves(Land& land) {
    forDisc({235, 420}, 95, [&](int x, int y) {
        if (regionDepth(x, y, {235, 420}, 80, 22) > 0 && !land.reserved(x, y)) {
            land.set(x, y, code::rock);
        }
    });
    const std::vector<std::pair<Point, double>> chambers = {
        {{300, 412}, 3}, {{272, 404}, 6}, {{244, 388}, 8}, {{214, 418}, 7},
        {{236, 448}, 6}, {{205, 460}, 7}, {{180, 418}, 9}};
    auto tunnel = [&](int x, int y) { land.build(x, y, code::dirt); };
    // Pairs of chambers to connect. The last chamber, the golems' hall, is missing on purpose: its
    // only link is the straight tunnel dug below, with the lava across it.
    const int joins[][2] = {{0, 1}, {1, 2}, {2, 3}, {2, 4}, {4, 5}};
    for (const auto& j : joins) {
        strokeCourse({chambers[size_t(j[0])].first, chambers[size_t(j[1])].first}, 1.2, 0.3,
                     30 + uint32_t(j[0]), tunnel);
    }
    for (const auto& [centre, radius] : chambers) {
        forDisc(centre, radius, tunnel);
    }
    forDisc(chambers.back().first, 6, [&](int x, int y) { land.build(x, y, code::paving); });
    // The last tunnel runs straight west, three wide, cut by a crack of lava.
    land.buildRect(189, 417, 207, 419, code::dirt);
    // All three rows of the tunnel are cut, so the crack cannot be walked round. It must follow
    // the digging of the tunnel, and each row is noted as a jump of its own, heading west.
    land.buildRect(198, 417, 198, 419, code::lava);
    for (int y = 417; y <= 419; ++y) {
        land.gaps.push_back({{198, y}, -1, 0});
    }
    land.lairs.push_back({"the bat caves", {220, 380}, {285, 470}, {{bat, 40}, {golem, 4}}});
    land.lairs.push_back({"the golems' hall", {170, 408}, {190, 428}, {{golem, 10}, {bat, 6}}});
    land.sights.push_back({"the golems' hall", {180, 418}});
}

// The spiders' hollow in the forest: a ring of boulders with one way in from the south.
void buildSpiderHollow(Land& land) {
    const Point c{420, 195};
    forDisc(c, 19, [&](int x, int y) {
        double d = distance(x, y, c);
        char ground = fractalNoise(x, y, 6, 23, 2) > 0.55 ? code::dirt : code::grass;
        land.build(x, y, d > 16.5 ? code::rock : ground);
    });
    // The boulder ring begins at row 212 below the centre. This path runs from row 210 to 215 and
    // so pierces it completely, three cells wide.
    land.buildRect(419, 210, 421, 215, code::dirt);
    land.lairs.push_back({"the spiders' hollow", {404, 179}, {436, 211}, {{spider, 40}}});
    land.sights.push_back({"the spiders' hollow", c});
}

// The goblins' camp: huts in a palisade, round a fire pit.
void buildGoblinCamp(Land& land) {
    const Point c{365, 300};
    forDisc(c, 24, [&](int x, int y) {
        double d = distance(x, y, c);
        // The band is one cell wide, between distances 19.5 and 20.5. The strip of grass outside
        // it up to 24 is built too, which keeps trees away from the fence.
        bool fence = d >= 19.5 && d < 20.5;
        land.build(x, y, fence ? code::wall : (d < 19.5 ? code::dirt : code::grass));
    });
    // The gate in the east side crosses the fence at distance 20, and the road from the crossroads
    // arrives at 387,300 right outside it.
    land.buildRect(384, 298, 386, 302, code::dirt);
    buildHouse(land, 352, 286, 358, 291, {355, 291});
    buildHouse(land, 372, 286, 378, 291, {375, 291});
    buildHouse(land, 352, 309, 358, 314, {355, 309});
    buildHouse(land, 372, 309, 378, 314, {375, 309});
    land.build(c.x, c.y, code::lava);
    // Rocks on the four sides of the fire keep a single step from leading into it.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        land.build(c.x + dx, c.y + dy, code::rock);
    }
    land.lairs.push_back({"the goblins' camp", {346, 281}, {384, 319}, {{goblin, 38}}});
    land.sights.push_back({"the goblins' camp", {365, 296}});
}

// The fishing hamlet on the south shore, with a pier out into the sea whose last boards carry a
// rail nobody can see: the player stops short of the end. Returns where the road arrives.
Point buildHamlet(Land& land) {
    const int pierX = 440;
    int shore = 860;
    // Looks for the first water below row 860 at the pier's column. The coast is noisy, so the
    // hamlet is placed relative to the shore that was actually found; the footing in shapeIsland
    // makes sure that there is land here to build on.
    while (shore < worldSize && land.at(pierX, shore) != code::water) {
        ++shore;
    }
    // The pier starts three rows inland, to join the square, and ends 18 rows out. The barrier in
    // the row after that closes it across its full width.
    land.buildRect(pierX - 1, shore - 3, pierX + 1, shore + 18, code::planks);
    land.buildRect(pierX - 1, shore + 19, pierX + 1, shore + 19, code::barrier);
    land.buildRect(pierX - 5, shore - 17, pierX + 9, shore - 4, code::paving);
    buildHouse(land, pierX - 14, shore - 18, pierX - 6, shore - 11, {pierX - 6, shore - 14});
    buildHouse(land, pierX + 10, shore - 18, pierX + 18, shore - 11, {pierX + 10, shore - 14});
    buildHouse(land, pierX - 3, shore - 26, pierX + 6, shore - 18, {pierX + 1, shore - 18});
    land.sights.push_back({"the end of the pier", {pierX, shore + 18}});
    land.sights.push_back({"the hamlet", {pierX + 2, shore - 10}});
    return {pierX + 8, shore - 17};
}

void fillMeadowPonds(Land& land) {
    const std::array<std::array<int, 3>, 6> ponds = {{{380, 560, 8},
                                                      {655, 415, 10},
                                                      {600, 760, 12},
                                                      {660, 355, 7},
                                                      {405, 455, 6},
                                                      {330, 880, 9}}};
    for (const auto& p : ponds) {
        // The seed is derived from the radius, so ponds get different outlines only as long as
        // their radii differ. They do now: 8, 10, 12, 7, 6 and 9.
        fillLake(land, {p[0], p[1]}, p[2], 27 + uint32_t(p[2]));
    }
}

// Ploughed fields by the village, furrows running east to west.
void ploughFields(Land& land) {
    const std::array<std::array<int, 4>, 3> fields = {
        {{545, 518, 575, 540}, {428, 452, 462, 474}, {432, 528, 466, 548}}};
    for (const auto& f : fields) {
        for (int y = f[1]; y <= f[3]; ++y) {
            // Odd rows are grass and even rows dirt. Both are built, so neither trees nor roads
            // appear in a field.
            land.buildRect(f[0], y, f[2], y, y % 2 ? code::grass : code::dirt);
        }
    }
}

// A watchtower fallen to its footings: a square of wall with breaches and rubble, its floor
// half grown over.
void buildRuin(Land& land, Point c, uint32_t seed) {
    for (int y = c.y - 5; y <= c.y + 5; ++y) {
        for (int x = c.x - 5; x <= c.x + 5; ++x) {
            double roll = unitHash(uint32_t(x), uint32_t(y), seed);
            // The outer ring, five cells from the centre, is wall with a 70 % chance per cell; the
            // gaps get floor. Inside, 5 % of the cells are rubble. The hash depends on the
            // position, so a ruin looks the same whenever it is built.
            bool wall = chebyshev({x, y}, c) == 5;
            char floor = fractalNoise(x, y, 4, seed, 2) > 0.5 ? code::paving : code::grass;
            land.build(
                x, y,
                wall ? (roll < 0.7 ? code::wall : floor) : (roll < 0.05 ? code::rock : floor));
        }
    }
}

// Standing stones in a ring on the western downs.
void raiseStoneRing(Land& land) {
    const Point c{255, 600};
    forDisc(c, 9, [&](int x, int y) { land.build(x, y, code::grass); });
    forDisc(c, 2.5, [&](int x, int y) { land.build(x, y, code::paving); });
    // Offsets from the centre, about 7 cells out in every direction. The stones are placed after
    // the grass and the paving, which would otherwise cover them.
    static constexpr int stones[12][2] = {{0, -7}, {4, -6}, {6, -3}, {7, 0},  {6, 4},   {3, 6},
                                          {0, 7},  {-4, 6}, {-6, 3}, {-7, 0}, {-6, -4}, {-3, -6}};
    for (const auto& s : stones) {
        land.build(c.x + s[0], c.y + s[1], code::rock);
    }
}

void buildCountryside(Land& land) {
    ploughFields(land);
    const std::array<Point, 6> ruins = {
        {{640, 395}, {385, 615}, {625, 860}, {300, 570}, {560, 150}, {880, 700}}};
    for (size_t i = 0; i < ruins.size(); ++i) {
        buildRuin(land, ruins[i], 70 + uint32_t(i));
    }
    raiseStoneRing(land);
}

// The slimes' island in the swamp, ringed by a ditch one cell wide.
void buildSlimeIsland(Land& land) {
    const Point c = swampCentre;
    for (int y = c.y - 17; y <= c.y + 17; ++y) {
        for (int x = c.x - 17; x <= c.x + 17; ++x) {
            // Ring 12 of the square is the ditch, rings 0 to 11 are the island, and rings 13 to 17
            // are a firm bank. The bank replaces swamp pools and so guarantees a run-up for the
            // two jumps.
            int ring = chebyshev({x, y}, c);
            char ground = fractalNoise(x, y, 5, 24, 2) > 0.6 ? code::dirt : code::grass;
            land.build(x, y, ring == 12 ? code::water : ground);
        }
    }
    land.gaps.push_back({{c.x, c.y - 12}, 0, 1});
    land.gaps.push_back({{c.x - 12, c.y}, 1, 0});
    land.lairs.push_back(
        {"the slimes' island", {c.x - 11, c.y - 11}, {c.x + 11, c.y + 11}, {{slime, 42}}});
    land.sights.push_back({"the slimes' island", c});
}

// ---------------------------------------------------------------------------------------------
// Roads, trees and the finishing touches.

// Paints a road two cells wide: bridges of planks over water, causeways over lava, and a
// cleared way through rock and woods. Buildings are left as they stand.
void paveRoad(Land& land, int x, int y) {
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        int px = x + dx, py = y + dy;
        // Skips buildings, cells off the map and also road already laid. The last is essential:
        // the brush visits a cell several times, and without this test a plank bridge would be
        // seen as not water on the second visit and turn into dirt.
        if (land.reserved(px, py)) {
            continue;
        }
        land.build(px, py, land.at(px, py) == code::water ? code::planks : code::dirt);
    }
}

void layRoad(Land& land, const std::vector<Point>& course, double roughness, uint32_t seed) {
    traceCourse(course, roughness, seed, [&](int x, int y) { paveRoad(land, x, y); });
}

// A straight road from a to b (in a line across or down) over a stream of lava or water, with
// the stream's middle row left open to be jumped.
void layJumpingRoad(Land& land, Point a, Point b) {
    // The sign of each difference, so one is 0 and the other 1 or -1 on a straight road.
    int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
    std::vector<Point> stream;
    traceLine(a, b, [&](int x, int y) {
        char c = land.at(x, y);
        if (c == code::lava || c == code::water) {
            stream.push_back({x, y});
        }
    });
    // Both the stream's cells and its kind have to be read before the road is laid, because the
    // paving replaces them.
    char kind = stream.empty() ? code::lava : land.at(stream[stream.size() / 2]);
    layRoad(land, {a, b}, 0, 0);
    if (stream.empty()) {
        return;
    }
    // The middle cell found on the way: for a stream of three cells it is the second. The rest
    // remains a bridge, which provides the run-up and the landing.
    Point gap = stream[stream.size() / 2];
    for (int side = 0; side <= 1; ++side) {
        // The road is two cells wide, so the gap needs a second cell beside the first: one to the
        // right on a road that runs down, one below on a road that runs across. Otherwise the gap
        // could be walked round.
        Point cell{gap.x + side * std::abs(dy), gap.y + side * std::abs(dx)};
        land.build(cell.x, cell.y, kind);
        land.gaps.push_back({cell, dx, dy});
    }
}

// A stream one cell wide through the forest, from the mountains to the river.
void runForestCreek(Land& land) {
    // Set rather than built, so that the roads laid later can bridge it. The jumping road at
    // column 420 depends on finding this water on its way.
    traceCourse({{330, 252}, {420, 236}, {500, 230}, {586, 222}}, 0.2, 25, [&](int x, int y) {
        if (!land.reserved(x, y) && land.at(x, y) != code::rock) {
            land.set(x, y, code::water);
        }
    });
}

void layRoads(Land& land, Point hamlet) {
    const Point crossroads{500, 305};
    layRoad(land, {{500, 485}, {505, 430}, {490, 360}, crossroads}, 0.3, 40);
    layRoad(land, {crossroads, {455, 262}, {420, 250}}, 0.3, 41);
    // Crosses the creek on the way to the spiders' hollow, whose path begins at 420,215. The
    // second such road, at column 300, crosses the volcano's north-eastern lava stream.
    layJumpingRoad(land, {420, 250}, {420, 216});
    layRoad(land, {crossroads, {560, 296}, {640, 284}, {700, 262}, {800, 262}, {800, 252}}, 0.25,
            42);
    layRoad(land, {{678, 262}, {678, 247}}, 0, 43);
    layRoad(land, {crossroads, {430, 312}, {387, 300}}, 0.3, 44);
    layRoad(land, {{521, 500}, {560, 498}, {650, 492}, {760, 470}, {842, 446}}, 0.3, 45);
    layRoad(land, {{842, 446}, {822, 520}, {790, 560}, {789, 574}}, 0.3, 46);
    layRoad(land, {{478, 500}, {420, 505}, {350, 470}, {300, 412}}, 0.3, 47);
    layRoad(land, {{500, 515}, {498, 580}, {440, 640}, {404, 700}, {430, 770}, {448, 840}, hamlet},
            0.3, 48);
    layRoad(land, {{480, 600}, {400, 640}, {300, 652}}, 0.3, 49);
    layJumpingRoad(land, {300, 652}, {300, 740});
    layRoad(land, {{300, 740}, {318, 760}, {318, 775}, {306, 775}}, 0.3, 50);
    layRoad(land, {{498, 560}, {560, 600}, {650, 700}, {722, 770}, {755, 786}}, 0.3, 51);
}

double treeDensity(int x, int y) {
    double groves = fractalNoise(x, y, 30, 60, 3);
    double density = groves > 0.62 ? 0.22 : 0.025;
    double forest = regionDepth(x, y, forestCentre, 175, 61);
    if (forest > 0) {
        // Inside the forest the density rises from 0.16 at the rim, reaching its full bonus at
        // half depth. With a depth of 0.25 and groves of 0.6 it is 0.16 + 0.3 * 0.5 * 0.6 = 0.25.
        density = std::max(density, 0.16 + 0.3 * std::min(forest * 2, 1.0) * groves);
    }
    if (regionDepth(x, y, swampCentre, 135, 9) > 0) {
        density = std::max(density, 0.12);
    }
    // This assigns outright, whereas the regions above only raise the value. The village's limit
    // comes last and can only lower it, so its surroundings stay open whatever groves the noise
    // puts there.
    if (distance(x, y, {858, 432}) < 13) {
        density = 0.3;
    }
    if (distance(x, y, villageCentre) < 40) {
        density = std::min(density, 0.03);
    }
    return density;
}

void plantTrees(Land& land) {
    forEveryCell([&](int x, int y) {
        // Each cell compares its own hash with the density: a density of 0.22 plants about 22 % of
        // the free grass. No sequence is involved, so a change in one region leaves the trees
        // elsewhere as they were.
        if (land.at(x, y) == code::grass && !land.reserved(x, y) &&
            unitHash(uint32_t(x), uint32_t(y), 62) < treeDensity(x, y)) {
            land.set(x, y, code::tree);
        }
    });
}

// The ground the game draws under an overlay cell: the digit from 0 to 7 that most of its
// eight neighbours hold, the lowest on a tie, 0 when none does. `held` tells which.
char groundUnder(const Land& land, int x, int y, bool* held = nullptr) {
    int counts[8] = {};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            char c = land.at(x + dx, y + dy);
            // The cell itself is left out, and water, walls and barriers are not counted. Beyond
            // the map at() answers with wall, so nothing there counts either.
            if ((dx || dy) && c >= '0' && c <= '7') {
                ++counts[c - '0'];
            }
        }
    }
    int best = 0;
    for (int d = 1; d < 8; ++d) {
        // Only a strictly larger count replaces the best, so the lowest digit wins a tie: three
        // grass and three sand neighbours give grass.
        if (counts[d] > counts[best]) {
            best = d;
        }
    }
    if (held) {
        *held = counts[best] > 0;
    }
    return char('0' + best);
}

// An overlay looks right when its ground is a walkable digit that a neighbour really holds.
bool overlaySits(const Land& land, int x, int y) {
    bool held = false;
    // groundUnder runs first and fills `held`; the && guarantees that order. Without `held`, a
    // cell with no countable neighbour would pass as standing on grass.
    return walkable(groundUnder(land, x, y, &held)) && held;
}

// A tree must stand on walkable ground: one whose neighbours would have it drawn over trees,
// rock or lava is felled. Felling can change a neighbour's ground, hence the passes.
void settleTrees(Land& land) {
    for (int pass = 0; pass < 8; ++pass) {
        int felled = 0;
        forEveryCell([&](int x, int y) {
            // Trees are felled during the pass, so cells further on already see the change, while
            // those behind need another pass. The loop ends early once nothing falls; if trees
            // still sat wrongly after eight passes, worldProblems would report them.
            if (land.at(x, y) == code::tree && !overlaySits(land, x, y)) {
                land.set(x, y, code::grass);
                ++felled;
            }
        });
        if (felled == 0) {
            return;
        }
    }
}

void wallBorder(Land& land) {
    forEveryCell([&](int x, int y) {
        // The distance to the nearest edge, so the wall is two cells thick on all sides, as one
        // cell could be jumped.
        if (std::min({x, y, worldSize - 1 - x, worldSize - 1 - y}) < 2) {
            land.build(x, y, code::wall);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// What the player can reach, and the enemies placed where they can be met.

constexpr int directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Cells reachable from the start by steps and two-cell jumps: a move lands only on a cell that
// does not block (the hazard blocks too, and kills), and a jump passes over anything.
std::vector<uint8_t> reachableCells(const Land& land) {
    std::vector<uint8_t> seen(size_t(worldSize) * worldSize, 0);
    std::vector<Point> queue = {land.start};
    seen[size_t(land.start.y) * worldSize + land.start.x] = 1;
    for (size_t next = 0; next < queue.size(); ++next) {
        // A copy, not a reference: push_back below may move the vector's storage while p is still
        // in use. The vector is the queue, and entries are read by index and never removed.
        Point p = queue[next];
        for (const auto& d : directions) {
            // The cell jumped over is not looked at, so walls one cell thick do not stop the
            // player, and neither does a one-cell gap. Marking a cell when it is queued keeps it
            // from being queued twice.
            for (int reach = 1; reach <= 2; ++reach) {
                int x = p.x + d[0] * reach, y = p.y + d[1] * reach;
                if (Land::inside(x, y) && walkable(land.at(x, y)) &&
                    !seen[size_t(y) * worldSize + x]) {
                    seen[size_t(y) * worldSize + x] = 1;
                    queue.push_back({x, y});
                }
            }
        }
    }
    return seen;
}

bool isReachable(const std::vector<uint8_t>& reach, Point p) {
    return Land::inside(p.x, p.y) && reach[size_t(p.y) * worldSize + p.x];
}

struct EnemyRecord {
    Point at;
    Kind kind;
};

// No enemy stands this near the start point, so the first moments are calm.
constexpr int calmRadius = 40;
// A target, not a promise: placeEnemies gives up after a fixed number of attempts.
constexpr int wandererCount = 200;

template <typename T>
void shuffle(std::vector<T>& items, Chance& chance) {
    // Fisher-Yates from the end: each item is swapped with one at or before its place. An empty or
    // single-item list is left alone and draws nothing. Writing it here keeps the result
    // independent of the standard library in use.
    for (size_t i = items.size(); i > 1; --i) {
        std::swap(items[i - 1], items[size_t(chance.below(int(i)))]);
    }
}

bool fitForEnemy(const Land& land, const std::vector<uint8_t>& reach, Point p) {
    // The comparison is strict, so an enemy may stand 41 cells away but not 40, measured as a
    // square round the start.
    return walkable(land.at(p)) && isReachable(reach, p) && chebyshev(p, land.start) > calmRadius;
}

void garrisonLair(const Land& land, const Lair& lair, const std::vector<uint8_t>& reach,
                  Chance& chance, std::vector<EnemyRecord>& out) {
    // All fitting cells of the rectangle, which may include corridors but no walls or unreachable
    // corners, so a lair's rectangle can be drawn generously.
    std::vector<Point> room;
    for (int y = lair.topLeft.y; y <= lair.bottomRight.y; ++y) {
        for (int x = lair.topLeft.x; x <= lair.bottomRight.x; ++x) {
            if (fitForEnemy(land, reach, {x, y})) {
                room.push_back({x, y});
            }
        }
    }
    shuffle(room, chance);
    // One counter runs through all troops, so no two enemies of this lair share a cell. If the
    // room runs out, the troops listed last go short.
    size_t taken = 0;
    for (const Troop& troop : lair.troops) {
        for (int i = 0; i < troop.count && taken < room.size(); ++i) {
            out.push_back({room[taken++], troop.kind});
        }
    }
}

// The kind met wandering in the open, by the lie of the land.
Kind wandererKind(int x, int y, Chance& chance) {
    // Drawn before the region is known, so every call uses exactly one draw.
    bool either = chance.chance(0.5);
    // The first match wins where regions overlap, so the order is part of the rule. The region
    // arguments repeat those that shaped the desert, swamp and mountains, so the kinds follow
    // their real outlines.
    if (regionDepth(x, y, desertCentre, 175, 6) > 0) {
        return either ? scorpion : viper;
    }
    if (regionDepth(x, y, swampCentre, 135, 9) > 0) {
        return either ? slime : viper;
    }
    if (distance(x, y, volcanoCentre) < 125) {
        return either ? imp : golem;
    }
    if (x > 630 && y < 300) {
        return either ? skeleton : ghost;
    }
    if (regionDepth(x, y, mountainCentre, 230, 4) > 0.25) {
        return either ? bat : golem;
    }
    if (regionDepth(x, y, forestCentre, 175, 61) > 0) {
        return either ? spider : goblin;
    }
    return either ? slime : goblin;
}

bool insideLair(const Land& land, Point p) {
    for (const Lair& lair : land.lairs) {
        if (p.x >= lair.topLeft.x && p.x <= lair.bottomRight.x && p.y >= lair.topLeft.y &&
            p.y <= lair.bottomRight.y) {
            return true;
        }
    }
    return false;
}

std::vector<EnemyRecord> placeEnemies(const Land& land, const std::vector<uint8_t>& reach) {
    // A sequence of its own, apart from the one used for the castle, so a change to the maze's
    // draws does not shift the sequence here.
    Chance chance(0x5eed0e4e);
    std::vector<EnemyRecord> out;
    for (const Lair& lair : land.lairs) {
        garrisonLair(land, lair, reach, chance, out);
    }
    // Wanderers are tried at random cells and kept only where they can be met and lie outside all
    // lairs. The limit on attempts ends the loop if too little land qualifies.
    for (int placed = 0, attempt = 0; placed < wandererCount && attempt < 200000; ++attempt) {
        Point p{chance.below(worldSize), chance.below(worldSize)};
        if (fitForEnemy(land, reach, p) && !insideLair(land, p)) {
            out.push_back({p, wandererKind(p.x, p.y, chance)});
            ++placed;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Checks on the finished world. A failure is the generator's own fault, so it stops the run.

bool gapHolds(const Land& land, const Gap& g) {
    auto cell = [&](int k) { return land.at(g.at.x + k * g.dx, g.at.y + k * g.dy); };
    auto isGap = [&](int k) {
        Point p{g.at.x + k * g.dx, g.at.y + k * g.dy};
        return std::any_of(land.gaps.begin(), land.gaps.end(),
                           [&](const Gap& o) { return o.at.x == p.x && o.at.y == p.y; });
    };
    // Take-off and landing free; each take-off reached by a step in line, or by the jump before.
    bool ends = walkable(cell(-1)) && walkable(cell(1)) && !walkable(cell(0));
    // Two cells out there must be firm ground or another listed gap. On the volcano's stones the
    // landing at offset 12 is followed by lava at 11, which is itself a jump, so the chain passes.
    bool runUps = (walkable(cell(-2)) || isGap(-2)) && (walkable(cell(2)) || isGap(2));
    return ends && runUps;
}

// Collects every problem rather than stopping at the first, so that one run shows them all. An
// empty list means that the world may be written.
std::vector<std::string> worldProblems(const Land& land, const std::vector<uint8_t>& reach,
                                       const std::vector<EnemyRecord>& enemies) {
    std::vector<std::string> problems;
    auto where = [](Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    for (const auto& [name, p] : land.sights) {
        if (!isReachable(reach, p)) {
            problems.push_back(std::string(name) + " cannot be reached (" + where(p) + ")");
        }
    }
    for (const Gap& g : land.gaps) {
        if (!gapHolds(land, g)) {
            problems.push_back("the jump at " + where(g.at) + " does not work");
        }
    }
    forEveryCell([&](int x, int y) {
        char c = land.at(x, y);
        if ((c == code::tree || c == code::barrier) && !overlaySits(land, x, y)) {
            problems.push_back("the overlay at " + where({x, y}) + " has no ground");
        }
        // The view reaches 10 columns right and 6 rows down of the player: keep it in the map.
        if (isReachable(reach, {x, y}) && (x > worldSize - 11 || y > worldSize - 7)) {
            problems.push_back("the view from " + where({x, y}) + " leaves the map");
        }
    });
    // With the troops as listed, the lairs hold at most 344 enemies, and 200 wanderers make 544,
    // so there is room for more before this check fails.
    if (enemies.size() > 1000) {
        problems.push_back("too many enemies: " + std::to_string(enemies.size()));
    }
    return problems;
}

// The order is part of the design. Broad terrain comes first, then water and the volcano, then
// buildings that reserve their cells, then the creek and the roads that go round them, and last
// the trees on the grass that is left.
Land makeWorld() {
    Land land;
    Chance chance(0xc0ffee);
    shapeIsland(land);
    // Beaches measure the distance to any water, so they must come while the sea is the only
    // water. After the river and ponds they would line those as well.
    addBeaches(land);
    raiseMountains(land);
    spreadDesert(land);
    soakSwamp(land);
    runRiver(land);
    fillMeadowPonds(land);
    raiseVolcano(land);
    buildVillage(land);
    buildCastle(land, chance);
    buildGraveyard(land);
    buildTemple(land);
    buildOasis(land);
    buildCaves(land);
    buildSpiderHollow(land);
    buildGoblinCamp(land);
    Point hamlet = buildHamlet(land);
    buildSlimeIsland(land);
    buildCountryside(land);
    runForestCreek(land);
    // Roads need finished buildings, whose reserved cells stop them, and the creek and lava
    // streams, which they bridge. Trees follow, so that they cannot grow on a road.
    layRoads(land, hamlet);
    plantTrees(land);
    settleTrees(land);
    wallBorder(land);
    return land;
}

// ---------------------------------------------------------------------------------------------
// Writing files.

void put16(std::string& out, uint32_t v) {
    // The low byte goes first, whatever the machine's own byte order: 0x1234 becomes 34 12. Bits
    // above the lowest 16 are dropped.
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
    // The low half goes first, to match the byte order within each half: 3126, or 0x0C36, becomes
    // 36 0C 00 00.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 24-bit BMP, stored bottom row first: the plainest form every reader takes.
std::string bmpBytes(const Picture& p) {
    const uint32_t pixelBytes = side * side * 3;  // rows of 96 bytes need no padding
    std::string out;
    out += "BM";
    // The pixels take 32 * 32 * 3 = 3072 bytes and the two headers 14 + 40 = 54, so the file is
    // 3126 bytes long. Fields have to be written in exactly this order and width, since the format
    // has no names or separators.
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, side);
    put32(out, side);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // The height in the header is positive, which in this format means that the bottom row comes
    // first, hence the loop from the last row up. Transparent pixels are written as plain magenta.
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            Colour c = p.get(x, y);
            // The format stores blue before green before red.
            out += char(c.b);
            out += char(c.g);
            out += char(c.r);
        }
    }
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps line ends as single bytes on Windows too, which both the pictures and
    // identical text files need. An existing file is replaced, and a file that could not be opened
    // makes the result false.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<Picture> tilePictures() {
    // The position is the tile's code, so the order must match the digits in namespace code: grass
    // first, wall last.
    return {grassTile(),   sandTile(), dirtTile(), plankTile(), cobbleTile(),
            treePicture(), rockTile(), lavaTile(), waterTile(), wallTile()};
}

bool writePictures(const std::filesystem::path& folder) {
    bool ok = true;
    std::vector<Picture> tiles = tilePictures();
    for (size_t i = 0; i < tiles.size(); ++i) {
        // The write stands before `&& ok`, so it still happens after an earlier failure; the other
        // way round, the first failure would skip all later pictures.
        ok = writeFile(folder / ("t" + std::to_string(i) + ".bmp"), bmpBytes(tiles[i])) && ok;
    }
    for (int k = 0; k < kindCount; ++k) {
        ok =
            writeFile(folder / (std::to_string(k) + ".bmp"), bmpBytes(kindRecords[k].draw())) && ok;
    }
    return writeFile(folder / "guy.bmp", bmpBytes(playerPicture())) && ok;
}

std::string mapText(const Land& land) {
    // The first line is the start point, column before row: 500,504 for the village as it stands.
    // Each map row follows as 1000 characters without separators, top row first.
    std::string out = std::to_string(land.start.x) + "," + std::to_string(land.start.y) + "\n";
    const std::vector<char>& cells = land.cells();
    for (int y = 0; y < worldSize; ++y) {
        out.append(cells.begin() + ptrdiff_t(y) * worldSize,
                   cells.begin() + ptrdiff_t(y + 1) * worldSize);
        out += '\n';
    }
    return out;
}

// One record a line; the file ends with the last record's line end, so no empty record follows.
std::string enemyText(const std::vector<EnemyRecord>& enemies) {
    std::string out;
    for (const EnemyRecord& e : enemies) {
        out += std::to_string(e.at.x) + "," + std::to_string(e.at.y) + "," +
               std::to_string(int(e.kind)) + "\n";
    }
    return out;
}

std::string kindText() {
    std::string out;
    for (const KindRecord& k : kindRecords) {
        // Two lines for each kind, the name and then its five numbers: "Bog Slime" followed by
        // 12,3,1,2,5.
        out += std::string(k.name) + "\n";
        for (int i = 0; i < 5; ++i) {
            out += std::to_string(k.stats[i]) + (i < 4 ? "," : "\n");
        }
    }
    return out;
}

Colour averageColour(const Picture& p, const Picture& under) {
    unsigned r = 0, g = 0, b = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Transparent pixels take the colour of the picture beneath, so the key colour does
            // not tint the average. The sums stay small, at most 1024 * 255, and the division cuts
            // off the fraction.
            Colour c = p.filled(x, y) ? p.get(x, y) : under.get(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    }
    const unsigned n = side * side;
    return {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)};
}

// The whole map at one pixel a cell, in each tile's average colour, enemies as red dots and the
// start point ringed in white.
std::string overviewPpm(const Land& land, const std::vector<EnemyRecord>& enemies) {
    std::vector<Picture> tiles = tilePictures();
    // Indexed by character code. Codes without a tile keep the default magenta, which would stand
    // out at once in the overview.
    std::array<Colour, 128> colours{};
    for (int d = 0; d < 10; ++d) {
        colours[size_t('0' + d)] = averageColour(tiles[size_t(d)], tiles[0]);
    }
    colours[size_t(code::tree)] = leafRamp[1];  // darker than its picture, so woods stand out
    std::vector<Colour> image(size_t(worldSize) * worldSize);
    forEveryCell([&](int x, int y) {
        char c = land.at(x, y);
        // The barrier has no colour of its own, so it appears as the ground that would be drawn
        // under it. The mask on the next line keeps the index within the table.
        char shown = c == code::barrier ? groundUnder(land, x, y) : c;
        image[size_t(y) * worldSize + x] = colours[size_t(shown) & 127];
    });
    auto dot = [&](Point p, int radius, Colour c, bool ring) {
        for (int y = p.y - radius; y <= p.y + radius; ++y) {
            for (int x = p.x - radius; x <= p.x + radius; ++x) {
                // Only cells at exactly the given square distance form a ring; a plain dot fills
                // the whole square, so radius 1 gives 3 x 3 pixels.
                bool edge = chebyshev({x, y}, p) == radius;
                if (Land::inside(x, y) && (!ring || edge)) {
                    image[size_t(y) * worldSize + x] = c;
                }
            }
        }
    };
    for (const EnemyRecord& e : enemies) {
        dot(e.at, 1, eyeRed, false);
    }
    // Drawn after the enemies, so the start point stays visible. The dark ring just outside the
    // white one sets it off from light ground such as sand.
    dot(land.start, 6, Colour{255, 255, 255}, true);
    dot(land.start, 7, outlineColour, true);
    std::string out =
        "P6\n" + std::to_string(worldSize) + " " + std::to_string(worldSize) + "\n255\n";
    for (Colour c : image) {
        out += char(c.r);
        out += char(c.g);
        out += char(c.b);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // One or two arguments are accepted. Wrong usage ends with 2, whereas a faulty world or a
    // failed write ends with 1, so a calling script can tell them apart.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: worldgen OUTDIR [OVERVIEW.ppm]\n");
        return 2;
    }
    Land land = makeWorld();
    // Enemies are placed only on cells that this search has reached, and the checks use the same
    // result, so the land must not change from here on.
    std::vector<uint8_t> reach = reachableCells(land);
    std::vector<EnemyRecord> enemies = placeEnemies(land, reach);
    std::vector<std::string> problems = worldProblems(land, reach, enemies);
    for (const std::string& p : problems) {
        std::fprintf(stderr, "worldgen: %s\n", p.c_str());
    }
    // All problems have been printed by now, and no file has been touched yet, so a faulty world
    // never replaces a good one in the folder.
    if (!problems.empty()) {
        return 1;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    // This form reports through `error` and does not throw. The value is not examined, because a
    // missing folder makes the first write below fail and be reported.
    std::filesystem::create_directories(folder, error);
    // The && chain stops at the first text file that fails, and the pictures are written only
    // after all three have succeeded.
    bool written = writeFile(folder / "map.txt", mapText(land)) &&
                   writeFile(folder / "enemyloc.txt", enemyText(enemies)) &&
                   writeFile(folder / "enemy.txt", kindText()) && writePictures(folder);
    if (written && argc == 3) {
        written = writeFile(argv[2], overviewPpm(land, enemies));
    }
    if (!written) {
        std::fprintf(stderr, "worldgen: cannot write into %s\n", argv[1]);
        return 1;
    }
    std::printf("worldgen: %zu enemies, %zu reachable cells\n", enemies.size(),
                size_t(std::count(reach.begin(), reach.end(), 1)));
    return 0;
}
