// The generator's drawing kit: chance and noise that give the same numbers on every build, the
// palette, the 32 x 32 picture and the shapes drawn on it, and every picture the world ships.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "world/view.h"

namespace worldgen {

// A sequence of draws from a fixed seed (splitmix64).
class Chance {
public:
    explicit Chance(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }  // both included
    double unit() { return (next() >> 11) / 9007199254740992.0; }
    bool chance(double p) { return unit() < p; }

private:
    uint64_t state_;
};

uint32_t hashOf(uint32_t a, uint32_t b, uint32_t c);
double unitHash(uint32_t a, uint32_t b, uint32_t c);  // in [0, 1)
// Value noise in [0, 1] with lattice points `cell` apart; with period > 0 the lattice repeats
// every `period` points, which makes a tile's texture wrap seamlessly.
double valueNoise(double x, double y, double cell, uint32_t seed, int period = 0);
// Several octaves of value noise, in [0, 1].
double fractalNoise(double x, double y, double cell, uint32_t seed, int octaves);

// The palette. Every picture takes its colours from these ramps, darkest first.
struct Colour {
    uint8_t r = 255, g = 0, b = 255;
    bool operator==(const Colour&) const = default;
};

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

// A 32 x 32 picture, one cell of the map. Tile textures wrap at the edges (so they tile); sprites
// are clipped.

constexpr int side = cellPixels;
static_assert((side & (side - 1)) == 0, "wrapping masks the coordinates");

struct Picture {
    std::array<Colour, side * side> pixels;
    bool wraps = false;

    Picture() { pixels.fill(keyColour); }

    bool holds(int x, int y) const { return wraps || (x >= 0 && x < side && y >= 0 && y < side); }
    int indexOf(int x, int y) const { return (y & (side - 1)) * side + (x & (side - 1)); }
    Colour get(int x, int y) const { return holds(x, y) ? pixels[indexOf(x, y)] : keyColour; }
    void set(int x, int y, Colour c) {
        if (holds(x, y)) {
            pixels[indexOf(x, y)] = c;
        }
    }
    bool filled(int x, int y) const { return get(x, y) != keyColour; }
};
Picture tilePicture();  // one that wraps at its edges
// An ordered dither threshold in [0, 1) for a pixel: blends two shades without noise.
double ditherAt(int x, int y);
// The shade of a ramp for a brightness in [0, 1], dithered between neighbouring shades.
Colour shadeOf(const Ramp& ramp, double brightness, int x, int y, double ditherStrength = 1.0);
// Brightness of a sphere's surface at a point of its disc (nx, ny in [-1, 1]) lit from the
// upper left, in [0, 1].
double sphereLight(double nx, double ny);
void fillRect(Picture& p, int x0, int y0, int x1, int y1, Colour c);
bool insideEllipse(double px, double py, double cx, double cy, double rx, double ry);
void fillEllipse(Picture& p, double cx, double cy, double rx, double ry, Colour c);
// An ellipse shaded as a lit ball; `lift` brightens (or darkens, below 0) the whole of it.
void shadeEllipse(Picture& p, double cx, double cy, double rx, double ry, const Ramp& ramp,
                  double lift = 0);
void drawLine(Picture& p, int x0, int y0, int x1, int y1, Colour c);
// Rings every filled shape with a dark line on the transparent pixels next to it.
void addOutline(Picture& p, Colour c = outlineColour);
void mirrorLeftToRight(Picture& p);

// A filled polygon, by the even-odd rule at pixel centres.
template <size_t N>
void fillPolygon(Picture& p, const double (&points)[N][2], Colour c) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (size_t i = 0, j = N - 1; i < N; j = i++) {
                double xi = points[i][0], yi = points[i][1], xj = points[j][0], yj = points[j][1];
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

// The pictures of the world, each drawn afresh on every call.
Picture grassTile();
Picture sandTile();
Picture dirtTile();
Picture plankTile();
Picture cobbleTile();
Picture rockTile();
Picture lavaTile();
Picture waterTile();
Picture wallTile();
Picture treePicture();  // drawn over the ground of its cell
Picture playerPicture();
Picture slimePicture();
Picture batPicture();
Picture spiderPicture();
Picture goblinPicture();
Picture skeletonPicture();
Picture ghostPicture();
Picture impPicture();
Picture scorpionPicture();
Picture snakePicture();
Picture golemPicture();

}  // namespace worldgen
