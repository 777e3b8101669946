// The pictures drawn over other cells, on the key colour: the tree, the player and every
// enemy kind.
#include <algorithm>
#include <cmath>
#include <vector>

#include "art.h"

namespace worldgen {

namespace {

// A circle in picture coordinates: centre and radius, where pixel n covers n to n + 1.
struct Blob {
    double x, y, r;
};

// A leafy crown made of round clusters: lit as one ball, each cluster bulging on its own.
void drawCrown(Picture& p, const std::vector<Blob>& blobs, double cx, double cy, double rx,
               double ry) {
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // sphereLight never goes below 0, so -1 can only mean that no cluster covers this
            // pixel. Where clusters overlap, the brightest wins, so the result does not depend on
            // their order in the list.
            double local = -1;
            for (const Blob& b : blobs) {
                double nx = (x + 0.5 - b.x) / b.r, ny = (y + 0.5 - b.y) / b.r;
                if (nx * nx + ny * ny <= 1.0) {
                    local = std::max(local, sphereLight(nx, ny));
                }
            }
            if (local < 0) {
                continue;
            }
            // Clusters may stick out of the large ellipse, so the position is clamped to its box.
            // The factor 0.9 below keeps the light off the extreme rim, where the crown would turn
            // flat and dark.
            double gx = std::clamp((x + 0.5 - cx) / rx, -1.0, 1.0);
            double gy = std::clamp((y + 0.5 - cy) / ry, -1.0, 1.0);
            double whole = sphereLight(gx * 0.9, gy * 0.9);
            double leaves = valueNoise(x, y, 2, 101, 16) - 0.5;
            // The weights 0.55 and 0.45 add up to 1, so the mix stays in the range of the two
            // lights before the leaf noise, centred on 0, roughens it.
            p.set(x, y, shadeOf(leafRamp, whole * 0.55 + local * 0.45 + leaves * 0.18, x, y));
        }
    }
}

}  // namespace

Picture treePicture() {
    Picture p;
    // The trunk is a flat middle shade with a lighter strip on the left and a darker one on the
    // right, to agree with the upper-left light of sphereLight. The wider foot below it is built
    // the same way.
    fillRect(p, 13, 19, 18, 28, woodRamp[2]);
    fillRect(p, 13, 19, 14, 28, woodRamp[3]);
    fillRect(p, 18, 19, 18, 28, woodRamp[1]);
    fillRect(p, 11, 28, 20, 29, woodRamp[2]);
    fillRect(p, 11, 28, 12, 29, woodRamp[3]);
    fillRect(p, 19, 28, 20, 29, woodRamp[1]);
    p.set(15, 24, woodRamp[1]);
    p.set(16, 25, woodRamp[1]);
    p.set(16, 22, woodRamp[4]);
    // The last cluster reaches down to y = 23.5 and covers the trunk through row 22, which is why
    // the shade below the crown is painted on row 23.
    std::vector<Blob> crown = {{16, 12, 9},  {9.5, 14.5, 6}, {22.5, 14.5, 6}, {11, 8, 5.5},
                               {21, 8, 5.5}, {16, 5.5, 5},   {16, 18, 5.5}};
    drawCrown(p, crown, 15, 11, 13, 11);
    // The crown's shade falling on the top of the trunk.
    fillRect(p, 14, 23, 17, 23, woodRamp[0]);
    // The outline goes on last: it marks empty pixels beside filled ones, so a shape added
    // afterwards would have no rim of its own.
    addOutline(p);
    return p;
}

// The player: a young adventurer in a blue tunic, seen from the front.
Picture playerPicture() {
    // Parts are painted from back to front, each covering the joints of those before it: legs,
    // arms, tunic, head, hair and face.
    Picture p;
    // Legs and boots.
    fillRect(p, 12, 24, 15, 27, woodRamp[2]);
    // The right leg is a shade darker, being away from the light. Column 16 stays empty between
    // the legs and between the boots, and addOutline later fills it with the line that parts them.
    fillRect(p, 17, 24, 20, 27, woodRamp[1]);
    fillRect(p, 11, 28, 15, 30, woodRamp[0]);
    fillRect(p, 17, 28, 21, 30, woodRamp[0]);
    p.set(12, 28, woodRamp[2]);
    p.set(18, 28, woodRamp[2]);
    // Arms, then the tunic over them.
    shadeEllipse(p, 9.5, 20, 2.5, 4.5, waterRamp, 0.1);
    shadeEllipse(p, 22.5, 20, 2.5, 4.5, waterRamp, -0.05);
    shadeEllipse(p, 9.5, 24.5, 2, 1.8, skinRamp, 0.1);
    shadeEllipse(p, 22.5, 24.5, 2, 1.8, skinRamp, 0);
    for (int y = 16; y <= 25; ++y) {
        // The shoulders in rows 16 and 17 span x 12 to 19; from row 18 on the tunic spans 11 to
        // 20. The loop's upper bound is exclusive.
        int half = y < 18 ? 4 : 5;
        for (int x = 16 - half; x < 16 + half; ++x) {
            // The light comes from a ball of radii 6 and 9, wider than the tunic's half width of
            // 5, so the cloth looks rounded without reaching the ball's dark side edge.
            double nx = (x + 0.5 - 16) / 6.0, ny = (y + 0.5 - 19) / 9.0;
            p.set(x, y, shadeOf(waterRamp, sphereLight(nx, ny) + 0.05, x, y));
        }
    }
    // The belt has the full width of the lower tunic, 11 to 20, and must follow the loop that
    // would paint over it.
    fillRect(p, 11, 22, 20, 22, woodRamp[1]);
    fillRect(p, 15, 22, 16, 22, goldRamp[4]);
    p.set(16, 17, waterRamp[1]);
    p.set(16, 18, waterRamp[1]);
    p.set(16, 19, waterRamp[1]);
    // Head, hair and face.
    shadeEllipse(p, 16, 10.5, 6.5, 6.5, skinRamp, 0.12);
    // The hair is the top of an ellipse slightly wider than the head, 7.2 against 6.5, so it
    // overhangs at the sides.
    for (int y = 3; y <= 9; ++y) {
        for (int x = 9; x <= 22; ++x) {
            double nx = (x + 0.5 - 16) / 7.2, ny = (y + 0.5 - 9) / 6.2;
            // Rows 8 and 9 are only partly hair: the outer columns and every third pixel along a
            // diagonal. In row 8, x = 13 gives 21 and is hair, while x = 14 gives 22 and leaves
            // the forehead showing.
            bool fringe = y >= 8 && ((x + y) % 3 == 0 || x < 11 || x > 20);
            if (nx * nx + ny * ny <= 1.0 && (y < 8 || fringe)) {
                p.set(x, y, shadeOf(woodRamp, sphereLight(nx, ny) + 0.15, x, y));
            }
        }
    }
    // Paired face pixels add up to 31, as 13 and 18 do, which centres the face on the 32 pixel
    // width.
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
    // The ellipse is centred at y = 23 and would reach 35.5. Ending the loop at row 29 cuts it
    // flat, so the slime sits on the ground, and leaves row 30 free for the outline.
    for (int y = 10; y <= 29; ++y) {
        for (int x = 2; x < 30; ++x) {
            double nx = (x + 0.5 - 16) / 13.0, ny = (y + 0.5 - 23) / 12.5;
            if (nx * nx + ny * ny <= 1.0 && y <= 29) {
                // Scaling ny by 0.8 flattens the vertical curve in the lighting only, so the lower
                // body darkens less than a true ball would.
                p.set(x, y, shadeOf(slimeRamp, sphereLight(nx, ny * 0.8) + 0.05, x, y));
            }
        }
    }
    // In row 29 the ellipse covers x 5 to 26. This dark base widens it to 4 to 27, the width of
    // row 28, so the body does not taper at the ground.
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
    // Only the left wing is given, with x from 0 to 15; the scalloped lower edge comes from the
    // points alternating between y = 21 and y = 18.
    static constexpr double wing[][2] = {{15, 12}, {9, 7},  {3, 9},   {0, 15},  {1, 21},
                                         {4, 18},  {7, 21}, {10, 18}, {13, 21}, {15, 18}};
    fillPolygon(p, wing, purpleRamp[1]);
    drawLine(p, 14, 13, 3, 10, purpleRamp[3]);
    drawLine(p, 9, 9, 4, 18, purpleRamp[2]);
    drawLine(p, 9, 9, 10, 18, purpleRamp[2]);
    // This replaces the whole right half with the left one, so wing and finger lines must be
    // finished before it. The body and head come after it because their shading is lit from the
    // left and must not be mirrored.
    mirrorLeftToRight(p);
    shadeEllipse(p, 16, 16, 5, 6.5, purpleRamp, 0.05);
    static constexpr double leftEar[][2] = {{11.5, 12}, {12, 5}, {15, 10}};
    fillPolygon(p, leftEar, purpleRamp[3]);
    // The left ear reflected about x = 16, so 11.5 becomes 20.5. It is written out rather than
    // mirrored so that it can take a darker shade.
    static constexpr double rightEar[][2] = {{20.5, 12}, {20, 5}, {17, 10}};
    fillPolygon(p, rightEar, purpleRamp[2]);
    // Each eye is a 2 x 2 red block whose upper left pixel is then replaced by the glow.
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
    // Each row holds where a leg leaves the body and where its knee is, as x, y, x, y. The foot is
    // derived from the knee, 3 to the left and 4 down: the first leg runs from (13, 14) over (6,
    // 6) to (3, 10).
    static constexpr int legs[4][4] = {
        {13, 14, 6, 6}, {12, 16, 4, 13}, {12, 19, 4, 22}, {13, 21, 7, 28}};
    for (const auto& l : legs) {
        int kneeX = l[2], kneeY = l[3];
        drawLine(p, l[0], l[1], kneeX, kneeY, leg);
        drawLine(p, kneeX, kneeY, kneeX - 3, kneeY + 4, leg);
        p.set(kneeX, kneeY, joint);
    }
    // Turns the four left legs into eight. It has to come before the body, which hides the inner
    // ends of the legs and carries one-sided light.
    mirrorLeftToRight(p);
    shadeEllipse(p, 16, 21, 8, 7.5, purpleRamp, -0.15);
    fillRect(p, 14, 18, 17, 18, redRamp[3]);
    fillRect(p, 15, 19, 16, 21, redRamp[3]);
    fillRect(p, 14, 22, 17, 22, redRamp[2]);
    // The front part is drawn after the abdomen and overlaps it, from y = 13.5 to 16.5, so the two
    // read as joined.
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
    // The head is centred on x = 26.5, the middle of the shaft's pixel column 26, and overlaps the
    // shaft's top.
    static constexpr double spearHead[][2] = {{24.5, 5}, {26.5, 0}, {28.5, 5}};
    fillPolygon(p, spearHead, stoneRamp[4]);
    // Legs, ragged tunic, arms.
    fillRect(p, 12, 25, 14, 29, grassRamp[1]);
    // The legs start at row 25, above the lowest points of the tunic, so the tunic drawn next
    // covers their tops and no gap opens at the hem.
    fillRect(p, 17, 25, 19, 29, grassRamp[1]);
    // The lower points alternate between about y = 25 and y = 27, which makes the ragged hem.
    static constexpr double tunic[][2] = {{10, 16}, {22, 16}, {23, 26}, {20, 25},
                                          {18, 27}, {15, 25}, {12, 27}, {9, 26}};
    fillPolygon(p, tunic, woodRamp[2]);
    fillRect(p, 10, 16, 12, 26, woodRamp[3]);
    fillRect(p, 10, 21, 22, 21, woodRamp[0]);
    shadeEllipse(p, 8, 20, 2, 4, grassRamp, 0.1);
    // This arm reaches x = 25 and so touches the spear shaft in column 26 without covering it.
    shadeEllipse(p, 24, 20, 2, 4, grassRamp, 0);
    // Head with long ears.
    static constexpr double leftEar[][2] = {{10, 10}, {1, 6}, {9, 13}};
    fillPolygon(p, leftEar, grassRamp[3]);
    // The left ear reflected about x = 16, a shade darker. Both ears come before the head, whose
    // ellipse then hides their inner ends.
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
    // Thin bones are too narrow for a gradient, so the light is suggested by side: the left limbs
    // take the bright colour, the right limbs and the spine the dull one.
    Colour bone = boneRamp[4], shade = boneRamp[2];
    // Legs and pelvis.
    fillRect(p, 12, 24, 13, 29, bone);
    fillRect(p, 18, 24, 19, 29, shade);
    fillRect(p, 10, 29, 13, 30, bone);
    fillRect(p, 18, 29, 21, 30, shade);
    fillRect(p, 11, 22, 20, 23, bone);
    // Spine and ribs.
    fillRect(p, 15, 15, 16, 22, shade);
    // Ribs lie on rows 16, 18 and 20. On the rows between, only the ends and the spine are filled;
    // the empty pixels there touch a rib, so addOutline turns them dark and the cage looks hollow.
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
    // The sockets are centred at 13 and 19 but the pupils are pixels 13 and 18. Coordinates mirror
    // as 32 - x, whole pixels as 31 - x, because a pixel covers the unit to the right of its
    // number.
    p.set(13, 9, eyeRed);
    p.set(18, 9, eyeRed);
    p.set(15, 11, outlineColour);
    p.set(16, 11, outlineColour);
    // Dark pixels at x = 13, 15 and 17 split the jaw's middle row into teeth.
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
            // The dome's radius of 11 around x = 16 covers columns 5 to 26 at its widest, exactly
            // the width of the body below, so no step shows where they meet.
            double nx = (x + 0.5 - 16) / 11.0, ny = (y + 0.5 - 13) / 11.0;
            bool dome = nx * nx + ny * ny <= 1.0;
            // The hem: three soft waves along the bottom.
            int hem = 26 + ((x / 4) % 2 ? 2 : 0);
            // The hem lies at row 28 where x / 4 is odd and at 26 elsewhere, giving longer folds
            // at x 5 to 7, 12 to 15 and 20 to 23.
            bool body = y >= 13 && y <= hem && x >= 5 && x <= 26;
            if (dome || body) {
                // Holding ny at 0.6 stops the light from falling any further from row 20 down, so
                // the long body stays pale instead of darkening like the underside of a ball.
                double light = sphereLight(std::clamp(nx, -1.0, 1.0), std::clamp(ny, -1.0, 0.6));
                p.set(x, y, shadeOf(ghostRamp, light + 0.1, x, y));
            }
        }
    }
    // The hands span x 0 to 4 and 27 to 31, just touching the body's columns 5 and 26.
    fillEllipse(p, 2.5, 17, 2.5, 2, ghostRamp[3]);
    fillEllipse(p, 29.5, 17, 2.5, 2, ghostRamp[2]);
    fillEllipse(p, 12, 11, 2.2, 3, outlineColour);
    fillEllipse(p, 20, 11, 2.2, 3, outlineColour);
    fillEllipse(p, 16, 18.5, 2, 2.5, outlineColour);
    p.set(11, 10, ghostRamp[1]);
    p.set(19, 10, ghostRamp[1]);
    // The rim uses the ghost's own darkest shade in place of the default colour.
    addOutline(p, ghostRamp[0]);
    return p;
}

Picture impPicture() {
    Picture p;
    // A body of flame, brightest at its heart.
    static constexpr double flame[][2] = {{16, 1},  {19, 8},  {23, 4}, {24, 12}, {27, 9},
                                          {27, 20}, {24, 28}, {8, 28}, {5, 20},  {5, 9},
                                          {8, 12},  {9, 4},   {13, 8}};
    // The flat colour is only a mask: the loop below repaints every filled pixel. Feet, eyes and
    // mouth must therefore wait until after the loop, or it would turn them into flame.
    fillPolygon(p, flame, lavaRamp[2]);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (p.filled(x, y)) {
                double nx = (x + 0.5 - 16) / 10, ny = (y + 0.5 - 20) / 11;
                // Heat is 1 at the heart (16, 20), 0 on an ellipse of radii 10 and 11, and
                // negative beyond. Brightness thus runs from 1.1, clamped to 1, through 0.4, down
                // to about -0.08 in row 1, which shadeOf clamps to 0.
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
    // Legs leave the body at x = 9, 13, 17 and 21, slant 2 pixels to the left and then drop
    // straight to row 29.
    for (int i = 0; i < 4; ++i) {
        int x = 9 + i * 4;
        drawLine(p, x, 24, x - 2, 27, woodRamp[1]);
        drawLine(p, x - 2, 27, x - 2, 29, woodRamp[1]);
    }
    // Two parallel lines one pixel apart make an arm two pixels thick, lighter on its right side.
    drawLine(p, 7, 21, 4, 16, shell[1]);
    drawLine(p, 8, 21, 5, 16, shell[2]);
    shadeEllipse(p, 4.5, 12.5, 3.5, 3, shell, 0.05);
    // Setting the key colour takes pixels away again: it cuts a notch into the left of the claw,
    // which spans x 1 to 7, so that the claw looks open.
    fillRect(p, 1, 11, 3, 12, keyColour);
    shadeEllipse(p, 15, 22, 9, 4, shell, 0);
    shadeEllipse(p, 6.5, 22, 3.5, 3, shell, 0.05);
    for (int x = 11; x <= 21; x += 3) {
        drawLine(p, x, 19, x, 24, shell[1]);
    }
    // Each row is a ball's centre and radius, from the root to the tip. Neighbours lie closer than
    // the sum of their radii, about 5.4 against 5.8 for the first two, so the tail has no gaps;
    // keep that when moving one.
    static constexpr double tail[6][3] = {{23.5, 19, 3}, {26.5, 14.5, 2.8}, {27, 9.5, 2.6},
                                          {25, 5, 2.5},  {21, 3, 2.3},      {17.5, 4.5, 2}};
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
    // A dark ellipse inside the lit one makes the coil look hollow; the upper coil then covers its
    // back part.
    fillEllipse(p, 16, 25, 6, 2, grassRamp[0]);
    shadeEllipse(p, 16, 19, 9, 4.5, grassRamp, 0.08);
    fillEllipse(p, 16, 19.5, 4, 1.5, grassRamp[1]);
    for (int y = 8; y <= 17; ++y) {
        // The dither position is fixed at x = 15, so each row of the neck has a single shade.
        // Brightness falls from 0.62 in row 8 to 0.44 in row 17, towards the coils.
        fillRect(p, 14, y, 19, y, shadeOf(grassRamp, 0.62 - (y - 8) * 0.02, 15, y));
        p.set(19, y, grassRamp[1]);
    }
    // The head reaches down to y = 11 and hides the top of the neck, which starts at row 8. The
    // tongue must follow it, since its first pixel is in row 11.
    shadeEllipse(p, 16.5, 7, 5.5, 4, grassRamp, 0.12);
    fillRect(p, 13, 6, 13, 7, eyeGlow);
    fillRect(p, 19, 6, 19, 7, eyeGlow);
    p.set(13, 7, outlineColour);
    p.set(19, 7, outlineColour);
    p.set(16, 11, redRamp[3]);
    p.set(15, 12, redRamp[3]);
    p.set(17, 12, redRamp[3]);
    // Five marks on each coil, at x = 7, 11, 15, 19 and 23 on the lower one and one pixel further
    // right on the upper.
    for (int x = 7; x <= 25; x += 4) {
        p.set(x, 24, goldRamp[2]);
        p.set(x + 1, 18, goldRamp[2]);
    }
    addOutline(p);
    return p;
}

Picture golemPicture() {
    Picture p;
    // Painted from back to front, so the torso covers the tops of the feet and the inner sides of
    // the arms, and the head overlaps the torso. The right foot and arm get a lower lift than the
    // left ones, matching the light.
    shadeEllipse(p, 11, 27, 4.5, 3.5, rockRamp, -0.05);
    shadeEllipse(p, 21, 27, 4.5, 3.5, rockRamp, -0.1);
    shadeEllipse(p, 5.5, 18, 4.5, 6, rockRamp, 0);
    shadeEllipse(p, 26.5, 18, 4.5, 6, rockRamp, -0.1);
    shadeEllipse(p, 16, 18, 9.5, 8.5, rockRamp, 0.05);
    shadeEllipse(p, 16, 7.5, 6, 5, rockRamp, 0.1);
    // The first two strokes share the point (15, 19) and form one bent crack; the third stands
    // alone.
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

}  // namespace worldgen
