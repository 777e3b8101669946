// The ground tiles: opaque, seamless, low in contrast so that a field of one tile shows no grid.
#include <algorithm>
#include <cmath>

#include "art.h"

namespace worldgen {

namespace {

// A texture brightness around `base`: broad patches and fine grain, both wrapping at 32.
double groundNoise(int x, int y, uint32_t seed, double base, double spread) {
    // The cell size times the last argument is 32 in both calls, 8 x 4 and 4 x 8. That product has
    // to stay equal to the side, or the texture breaks at the tile's edge.
    double broad = valueNoise(x, y, 8, seed, 4);
    double fine = valueNoise(x, y, 4, seed + 7, 8);
    // The weights add up to 1 and 0.5 is taken off, so base is the middle. With base 0.5 and
    // spread 0.3, a noise of 0 gives 0.35 and a noise of 1 gives 0.65.
    return base + (broad * 0.65 + fine * 0.35 - 0.5) * spread;
}

// Sets every pixel, so it must run before any detail is drawn on the tile.
void fillGround(Picture& p, const Ramp& ramp, uint32_t seed, double base, double spread) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            p.set(x, y, shadeOf(ramp, groundNoise(x, y, seed, base, spread), x, y));
        }
    }
}

// The tuft reaches one pixel to each side of x and down to y + 2. Callers place it anywhere on the
// tile and rely on the wrapping that tilePicture turns on.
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

}  // namespace

Picture grassTile() {
    Picture p = tilePicture();
    fillGround(p, grassRamp, 11, 0.5, 0.3);
    for (uint32_t i = 0; i < 14; ++i) {
        // The second argument of hashOf separates the uses: 1 for x, 2 for y, 3 for the height.
        // The tufts look scattered yet land in the same places on every run.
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
            // Ripples repeat every 8 rows, which divides 32, so they meet across the top and
            // bottom edges. With a noise of 0.5 the shift is 3: row 5 gives 8 and is darkened, row
            // 6 gives 9 and is lit, and the next dark row is 13.
            if (int(std::floor(wave)) % 8 == 0) {
                b -= 0.2;
            } else if (int(std::floor(wave)) % 8 == 1) {
                b += 0.1;
            }
            // Strength 0.6 narrows the dither thresholds to about 0.22 to 0.78, so shades blend
            // with less speckle.
            p.set(x, y, shadeOf(sandRamp, b, x, y, 0.6));
        }
    }
    // Of the 18 specks, every third is dark and the others are light.
    for (uint32_t i = 0; i < 18; ++i) {
        int x = int(hashOf(i, 1, 29) % side), y = int(hashOf(i, 2, 29) % side);
        p.set(x, y, i % 3 == 0 ? sandRamp[1] : sandRamp[5]);
    }
    return p;
}

namespace {

// A light row, a middle row and a shadow row. The shadow always comes from the dirt ramp, whatever
// the pebble is made of, because it falls on the ground.
void drawPebble(Picture& p, int x, int y, int width, const Ramp& ramp) {
    for (int i = 0; i < width; ++i) {
        p.set(x + i, y, ramp[4]);
        p.set(x + i, y + 1, ramp[2]);
        p.set(x + i, y + 2, dirtRamp[0]);
    }
    // The corner highlight must follow the loop, which paints the same pixel at i = 0.
    p.set(x, y, ramp[5]);
}

}  // namespace

Picture dirtTile() {
    Picture p = tilePicture();
    fillGround(p, dirtRamp, 31, 0.52, 0.36);
    // Mostly pebbles of the earth's own colour: grey stones would spot the tiling.
    for (uint32_t i = 0; i < 7; ++i) {
        int x = int(hashOf(i, 1, 37) % side), y = int(hashOf(i, 2, 37) % side);
        // Pebbles are 2 or 3 pixels wide, and only the first is grey.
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
    // One joint column for each of the four boards, indexed by y / 8.
    static constexpr int joints[4] = {5, 21, 13, 28};
    for (int y = 0; y < side; ++y) {
        int board = y / 8, row = y % 8;
        for (int x = 0; x < side; ++x) {
            // Multiplying y by 6 makes the noise change six times faster down than across, which
            // stretches it into long streaks along the board. It still wraps, as 32 x 6 is a
            // multiple of 32. The board number in the seed gives each board its own grain.
            double grain = valueNoise(x, y * 6, 8, 41 + board, 4);
            double b = 0.55 + (grain - 0.5) * 0.35 + (board % 2 ? -0.06 : 0.04);
            Colour c = shadeOf(woodRamp, b, x, y, 0.5);
            // Row 7 is the dark gap between boards, row 0 the lit upper edge and row 6 the shaded
            // lower one; the grain shows only on rows 1 to 5.
            if (row == 7) {
                c = woodRamp[0];
            } else if (row == 0) {
                c = woodRamp[4];
            } else if (row == 6) {
                c = woodRamp[2];
            }
            int joint = joints[board];
            // The joint is a dark column with a light one beside it and overrides the edge rows.
            // Row 7 is exempt so that the gap between boards runs through unbroken.
            if (x == joint && row != 7) {
                c = woodRamp[1];
            } else if (x == joint + 1 && row != 7) {
                c = woodRamp[4];
            }
            p.set(x, y, c);
        }
        // Two dark dots beside the joint, at x = 3 and 8 for the joint at 5. They are set after
        // the x loop, which would otherwise paint over them.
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
        // Seeds sit on a loose grid, four to a row, with odd rows moved 4 to the right and each
        // one jittered by its hash. Seed 5 is in column 1 of row 1: with both hashes at 0.5 it
        // lies at x = 8 + 4 + 4 = 16 and y = 10.7 + 5 = 15.7. The third row has only three seeds.
        centres[i] = {(i % 4) * 8 + 4 + unitHash(i, 1, 53) * 5 - 2.5 + (i / 4 % 2) * 4,
                      (i / 4) * 10.7 + 5 + unitHash(i, 2, 53) * 4 - 2};
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double nearest = 1e9, second = 1e9;
            size_t owner = 0;
            for (size_t i = 0; i < centres.size(); ++i) {
                // Each seed is also tried shifted by one tile in every direction, nine positions
                // in all, so that stones cut by an edge match on the opposite side.
                for (int oy = -side; oy <= side; oy += side) {
                    for (int ox = -side; ox <= side; ox += side) {
                        double dx = x + 0.5 - centres[i][0] - ox, dy = y + 0.5 - centres[i][1] - oy;
                        double d = std::sqrt(dx * dx + dy * dy);
                        if (d < nearest) {
                            // The old nearest becomes the runner-up, so it has to be saved before
                            // being overwritten.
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
            // The distance from the joint picks the band: up to 0.6 is mortar, up to 1.3 a dark
            // rim, up to 2.6 the bevel, and beyond that the plain face.
            if (edge > 1.3) {
                // One of four tints, 0 to 0.15, chosen by the stone's number so that a whole stone
                // shares it.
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
    // Whatever the boulders leave uncovered keeps this colour and forms the cracks.
    fillRect(p, 0, 0, side - 1, side - 1, outlineColour);
    struct Boulder {
        double x, y, rx, ry;
    };
    // Later boulders cover earlier ones, so the order shapes the picture. Some centres lie near or
    // on an edge: the one at x = 2 with radius 7 starts at -5, and its copy shifted by 32 supplies
    // columns 27 to 31.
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
                        // d is a squared distance, so the dark rim takes only the outer 5 percent
                        // or so of the radius. Scaling by 1.05 below brings the light close to the
                        // ball's horizon just where the rim begins.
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
            // Small wherever flow crosses 0.5, which happens along winding lines; these become the
            // veins. A flow of 0.52 gives 0.02, the darkest crust; 0.55 gives 0.05, its softer
            // border; 0.7 gives 0.2 and a brightness around 0.8.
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
        // A near-white glint at the upper left and a darker pixel at the lower right make each
        // bubble look round.
        p.set(b[0] - 1, b[1] - 1, Colour{255, 250, 220});
        p.set(b[0] + 1, b[1] + 1, lavaRamp[3]);
    }
    return p;
}

namespace {

// A bright crest two pixels wide with dimmer ends one row lower, longer on the right. It covers x
// - 1 to x + 3, so near an edge it needs the wrapping picture.
void drawWave(Picture& p, int x, int y) {
    p.set(x, y, waterRamp[5]);
    p.set(x + 1, y, waterRamp[5]);
    p.set(x - 1, y + 1, waterRamp[4]);
    p.set(x + 2, y + 1, waterRamp[4]);
    p.set(x + 3, y + 1, waterRamp[3]);
}

}  // namespace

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
            // Odd courses move by 8, half a block, so upright joints never line up between
            // neighbouring courses.
            int shiftedX = course % 2 ? x + 8 : x;
            int u = shiftedX % 16, v = y % 8;
            // Numbers the blocks 0 to 7, two to a course. The remainder joins the halves of a
            // block cut by the tile's edge: in course 1, x = 0 gives 8 / 16 = 0 and x = 24 gives
            // 32 / 16 = 2, and both become block 2.
            int block = (shiftedX / 16) % 2 + 2 * course;
            // The block's number picks one of five base shades from 0.5 to 0.66, so the tone is
            // even within a stone but varies between stones.
            double b =
                groundNoise(x, y, 91, 0.5 + (hashOf(uint32_t(block), 1, 97) % 5) * 0.04, 0.2);
            Colour c = shadeOf(stoneRamp, b, x, y, 0.5);
            // The joint is tested first so that it wins at the corners; otherwise the light left
            // edge would cut through the mortar at the foot of each block.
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

}  // namespace worldgen
