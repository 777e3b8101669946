// The shapes every picture is drawn with: dithered shades of the palette, lit balls, lines,
// polygons and outlines on a 32 x 32 picture.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace worldgen {

Picture tilePicture() {
    Picture p;
    p.wraps = true;
    return p;
}

// An ordered dither threshold in [0, 1) for a pixel: blends two shades without noise.
double ditherAt(int x, int y) {
    static constexpr int bayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (bayer[y & 3][x & 3] + 0.5) / 16.0;
}

// The shade of a ramp for a brightness in [0, 1], dithered between neighbouring shades.
Colour shadeOf(const Ramp& ramp, double brightness, int x, int y, double ditherStrength) {
    double level = std::clamp(brightness, 0.0, 1.0) * (ramp.size() - 1);
    int base = int(level);
    double rest = level - base;
    double threshold = 0.5 + (ditherAt(x, y) - 0.5) * ditherStrength;
    int index = rest > threshold ? base + 1 : base;
    return ramp[size_t(std::clamp(index, 0, int(ramp.size()) - 1))];
}

// Brightness of a sphere's surface at a point of its disc (nx, ny in [-1, 1]) lit from the
// upper left, in [0, 1].
double sphereLight(double nx, double ny) {
    double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    double lit = -0.48 * nx - 0.56 * ny + 0.67 * nz;
    return std::clamp(0.5 + 0.55 * lit, 0.0, 1.0);
}

void fillRect(Picture& p, int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            p.set(x, y, c);
        }
    }
}

bool insideEllipse(double px, double py, double cx, double cy, double rx, double ry) {
    double dx = (px - cx) / rx, dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

void fillEllipse(Picture& p, double cx, double cy, double rx, double ry, Colour c) {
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
                  double lift) {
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
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        p.set(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            return;
        }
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

// Rings every filled shape with a dark line on the transparent pixels next to it.
void addOutline(Picture& p, Colour c) {
    Picture before = p;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (!before.filled(x, y) && (before.filled(x - 1, y) || before.filled(x + 1, y) ||
                                         before.filled(x, y - 1) || before.filled(x, y + 1))) {
                p.set(x, y, c);
            }
        }
    }
}

void mirrorLeftToRight(Picture& p) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side / 2; ++x) {
            p.set(side - 1 - x, y, p.get(x, y));
        }
    }
}

}  // namespace worldgen
