// What one frame costs on a busy view, walking, standing still, drawn whole, with the caches
// emptied and in a crowd of 1000 enemies, beside the floor (one plain copy of a page, warm and
// cold) and beside the same frame composed with SDL2's own colour-keyed blits in their fastest
// mode.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "display/frame.h"
#include "platform/testing.h"
#include "scratch_folder.h"
#include "world/loaders.h"
#include "world/world.h"

namespace {

using platform::Pixel;

constexpr int side = 32;
constexpr int pagePixelCount = platform::screenWidth * platform::screenHeight;
constexpr int enemiesInView = 20;

// The two ways a third of a sprite's pixels may be key colour: round its edges only (one run a
// row), or also through a hole in every row (about two runs a row, the harder case); or none, as
// the shipped world's grounds.
enum class Shape { edges, holes, opaque };

std::vector<Pixel> busyPicture(std::mt19937& random, Shape shape) {
    std::vector<Pixel> pixels(side * side);
    Pixel colour = 0xFF000000 | (random() & 0x7F7F7F);
    for (int y = 0; y < side; ++y) {
        int margin = shape == Shape::edges ? 11 : 7;
        int left = int(random() % margin);
        int right = int(random() % margin);
        int holeAt = 10 + int(random() % 12);
        int holeEnd = shape == Shape::holes ? holeAt + int(random() % 8) : holeAt;
        for (int x = 0; x < side; ++x) {
            bool keyed = shape != Shape::opaque &&
                         (x < left || x >= side - right || (x >= holeAt && x < holeEnd));
            pixels[y * side + x] = keyed ? platform::keyColour : colour + Pixel(x + y);
        }
    }
    return pixels;
}

void writeBmp(const std::filesystem::path& path, const std::vector<Pixel>& pixels) {
    std::vector<unsigned char> file = bmptest::bmpOfPixels(pixels, side, side);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

SDL_Surface* keyedSurface(const std::vector<Pixel>& pixels) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < side; ++y) {
        std::memcpy(static_cast<char*>(surface->pixels) + y * surface->pitch, &pixels[y * side],
                    side * sizeof(Pixel));
    }
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(surface, SDL_TRUE, platform::keyColour);
    SDL_SetSurfaceRLE(surface, 1);
    return surface;
}

// One set of the game's pictures with their SDL twins (by picture handle), and how the two
// compositions compared on a first frame.
struct Scene {
    std::array<Image, tileSlots> tiles;
    std::array<Image, kindSlots> kinds;
    Image player;
    std::vector<SDL_Surface*> surfaceById;
    double keyedShare = 0;
    bool framesAgree = false;
};

SDL_Surface* sdlPage = nullptr;
SDL_Surface* sdlShown = nullptr;

void use(const Scene& scene) {
    tileImages = scene.tiles;
    for (int k = 0; k < kindSlots; ++k) {
        enemyTypes[k].image = scene.kinds[k];
    }
    playerImage = scene.player;
}

// With `opaqueGrounds` every tile but the overlay "5" has no key colour, as in the shipped world.
void loadPictures(Scene& scene, std::mt19937& random, Shape shape, bool opaqueGrounds = false) {
    std::vector<std::pair<std::string, std::vector<Pixel>>> files;
    for (int n = 0; n < 10; ++n) {
        files.emplace_back(std::string("t") += std::to_string(n) + ".bmp",
                           busyPicture(random, opaqueGrounds && n != 5 ? Shape::opaque : shape));
    }
    for (int k = 0; k < kindSlots; ++k) {
        files.emplace_back(std::to_string(k) + ".bmp", busyPicture(random, shape));
    }
    files.emplace_back("guy.bmp", busyPicture(random, shape));

    fixtures::ScratchFolder scratch("frame-bench");
    const auto& root = scratch.path();
    std::filesystem::create_directories(root / "data");
    size_t keyed = 0;
    for (const auto& [name, pixels] : files) {
        writeBmp(root / "data" / name, pixels);
        for (Pixel p : pixels) {
            keyed += p == platform::keyColour;
        }
    }
    scene.keyedShare = double(keyed) / double(files.size() * side * side);

    {
        std::ofstream kindFile(root / "data" / "enemy.txt", std::ios::binary);
        for (int k = 0; k < kindSlots; ++k) {
            kindFile << "kind " << k << "\n0,0,0,0,0\n";
        }
    }
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    loadWorld();
    std::filesystem::current_path(previous);

    scene.tiles = tileImages;
    for (int k = 0; k < kindSlots; ++k) {
        scene.kinds[k] = enemyTypes[k].image;
    }
    scene.player = playerImage;
    auto twin = [&](Image image) {
        if (scene.surfaceById.size() <= size_t(image.id)) {
            scene.surfaceById.resize(image.id + 1, nullptr);
        }
        const Pixel* pixels = platform::imagePixels(image);
        std::vector<Pixel> copy(pixels, pixels + side * side);
        scene.surfaceById[image.id] = keyedSurface(copy);
    };
    for (int n = 0; n < 10; ++n) {
        twin(scene.tiles[n]);
    }
    for (Image kind : scene.kinds) {
        twin(kind);
    }
    twin(scene.player);
}

// Every cell with a picture, about 15% of them overlays; 20 enemies in view, the rest of the
// 1000 far from it.
void fillWorld(std::mt19937& random) {
    const char grounds[] = "012346789";
    for (int x = 0; x < mapSize; ++x) {
        for (int y = 0; y < mapSize; ++y) {
            int roll = int(random() % 100);
            char code = roll < 8 ? '5' : roll < 15 ? 'r' : grounds[random() % 9];
            worldMap[x][y] = tileCode(code);
        }
    }
    playerX = playerY = 500;
    ViewWindow view = viewWindow();
    for (int i = 0; i < enemySlots; ++i) {
        Enemy& enemy = enemies[i];
        enemy.active = 1;
        enemy.typeIndex = int8_t(random() % kindSlots);
        if (i % (enemySlots / enemiesInView) == 0) {
            enemy.x = view.left + int32_t(random() % 20);
            enemy.y = view.top + int32_t(random() % 13);
        } else {
            do {
                enemy.x = int32_t(random() % mapSize);
                enemy.y = int32_t(random() % mapSize);
            } while (view.contains(enemy.x, enemy.y));
        }
    }
}

void blit(const Scene& scene, Image image, int64_t x, int64_t y) {
    if (image.id <= 0 || size_t(image.id) >= scene.surfaceById.size()) {
        return;
    }
    SDL_Rect at{int(x), int(y), side, side};
    SDL_BlitSurface(scene.surfaceById[image.id], nullptr, sdlPage, &at);
}

// The frame as drawFrame builds it, cell for cell, with SDL's blits in place of the platform's.
void composeWithSdl(const Scene& scene) {
    ViewWindow view = viewWindow();
    for (int32_t c = view.left; c <= view.right; ++c) {
        for (int32_t r = view.top; r <= view.bottom; ++r) {
            int64_t px = int64_t(c - view.left) * side;
            int64_t py = int64_t(r - view.top) * side;
            TileCode code = cellAt(c, r);
            if (!code.empty() && (code.text[0] == '5' || code.text[0] == 'r')) {
                char ground = char('0' + groundDigitFor(c, r));
                blit(scene, tileImageFor(tileCode(ground)), px, py);
            }
            blit(scene, tileImageFor(code), px, py);
        }
    }
    blit(scene, playerImage, int64_t(playerX - view.left) * side,
         int64_t(playerY - view.top) * side);
    for (const Enemy& enemy : enemies) {
        if (enemy.active == 1 && enemy.typeIndex >= 0 && enemy.typeIndex < kindSlots &&
            view.contains(enemy.x, enemy.y)) {
            blit(scene, enemyTypes[enemy.typeIndex].image, int64_t(enemy.x - view.left) * side,
                 int64_t(enemy.y - view.top) * side);
        }
    }
    SDL_Rect strip{0, 416, platform::screenWidth, platform::screenHeight - 416};
    SDL_FillRect(sdlPage, &strip, platform::black);
    SDL_BlitSurface(sdlPage, nullptr, sdlShown, nullptr);
}

bool sameRgb(const Pixel* ours, const SDL_Surface* theirs) {
    for (int y = 0; y < platform::screenHeight; ++y) {
        const Pixel* row = reinterpret_cast<const Pixel*>(static_cast<const char*>(theirs->pixels) +
                                                          y * theirs->pitch);
        for (int x = 0; x < platform::screenWidth; ++x) {
            if ((ours[y * platform::screenWidth + x] ^ row[x]) & 0x00FFFFFF) {
                std::fprintf(stderr, "frames differ first at (%d, %d)\n", x, y);
                return false;
            }
        }
    }
    return true;
}

void blackenPages() {
    platform::setPages(1, 0);
    platform::fillRect(0, 0, platform::screenWidth - 1, platform::screenHeight - 1,
                       platform::black);
    platform::setPages(0, 0);
    SDL_FillRect(sdlPage, nullptr, platform::black);
}

Scene& scene(Shape shape) {
    static std::array<Scene, 3> scenes = [] {
        std::array<Scene, 3> built;
        std::mt19937 random(20240613);
        platform::openScreen();
        sdlPage = SDL_CreateRGBSurfaceWithFormat(0, platform::screenWidth, platform::screenHeight,
                                                 32, SDL_PIXELFORMAT_ARGB8888);
        sdlShown = SDL_CreateRGBSurfaceWithFormat(0, platform::screenWidth, platform::screenHeight,
                                                  32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SetSurfaceBlendMode(sdlPage, SDL_BLENDMODE_NONE);
        loadPictures(built[0], random, Shape::edges);
        loadPictures(built[1], random, Shape::holes);
        std::mt19937 ownRandom(7);  // leaves the other scenes and the world as they were
        loadPictures(built[2], ownRandom, Shape::holes, true);
        fillWorld(random);
        // From black pages both ways must give the same first frame, pixel for pixel.
        for (Scene& s : built) {
            use(s);
            blackenPages();
            drawFrame();
            composeWithSdl(s);
            s.framesAgree = sameRgb(platform::pagePixels(0), sdlShown);
        }
        return built;
    }();
    Scene& chosen = scenes[size_t(shape)];
    use(chosen);
    return chosen;
}

Scene& prepare(benchmark::State& state) {
    // 0 and 1: every picture keyed so; 2: the sprites with holes over opaque grounds.
    static const char* const labels[] = {"key at the edges", "key at the edges and a hole",
                                         "opaque grounds, sprites with holes"};
    int shape = int(std::clamp<int64_t>(state.range(0), 0, 2));
    Scene& chosen = scene(Shape(shape));
    state.SetLabel(labels[shape]);
    state.counters["keyed%"] = 100 * chosen.keyedShare;
    if (!chosen.framesAgree) {
        state.SkipWithError("drawFrame and the SDL composition give different frames");
    }
    return chosen;
}

// A walk round a square of four cells a side, one cell a frame, so that the view moves in
// every frame and comes back where it started.
struct Step {
    int32_t dx, dy;
};
constexpr Step walk[] = {{1, 0},  {1, 0},  {1, 0},  {1, 0},  {0, 1},  {0, 1},  {0, 1},  {0, 1},
                         {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {0, -1}, {0, -1}};

void takeStep(size_t& at) {
    playerX += walk[at].dx;
    playerY += walk[at].dy;
    at = (at + 1) % std::size(walk);
}

// Writes through more memory than the last-level cache holds, so nothing of the pages, the
// pictures or the map is left in any cache.
void emptyCaches() {
    static std::vector<uint64_t> sweep((48u << 20) / sizeof(uint64_t), 1);
    for (size_t i = 0; i < sweep.size(); i += 8) {
        sweep[i] += 1;
    }
    benchmark::ClobberMemory();
}

// All 1000 enemies on cells that every view of the walk shows on screen, in every kind.
std::array<Enemy, enemySlots> crowdInView(std::mt19937& random) {
    std::array<Enemy, enemySlots> crowd{};
    for (Enemy& enemy : crowd) {
        enemy.active = 1;
        enemy.typeIndex = int8_t(random() % kindSlots);
        enemy.x = 494 + int32_t(random() % 16);
        enemy.y = 498 + int32_t(random() % 9);
    }
    return crowd;
}

void BM_stillView(benchmark::State& state) {
    prepare(state);
    playerX = playerY = 500;
    for (auto _ : state) {
        drawFrame();
        benchmark::ClobberMemory();
    }
}

void BM_walkingView(benchmark::State& state) {
    prepare(state);
    playerX = playerY = 500;
    size_t at = 0;
    for (auto _ : state) {
        takeStep(at);
        drawFrame();
        benchmark::ClobberMemory();
    }
    playerX = playerY = 500;
}

// A frame that cannot reuse the last one: a pixel drawn on page 1 in between makes every cell
// count as changed, as after the death screen or a picture filled anew.
void BM_wholeFrame(benchmark::State& state) {
    prepare(state);
    playerX = playerY = 500;
    for (auto _ : state) {
        platform::setPages(1, 0);
        platform::fillRect(0, 0, 0, 0, platform::black);
        platform::setPages(0, 0);
        drawFrame();
        benchmark::ClobberMemory();
    }
}

void BM_walkingViewCold(benchmark::State& state) {
    prepare(state);
    playerX = playerY = 500;
    size_t at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        takeStep(at);
        emptyCaches();
        state.ResumeTiming();
        drawFrame();
        benchmark::ClobberMemory();
    }
    playerX = playerY = 500;
}

void BM_walkingCrowd(benchmark::State& state) {
    prepare(state);
    std::mt19937 random(7);
    auto kept = enemies;
    enemies = crowdInView(random);
    playerX = playerY = 500;
    size_t at = 0;
    for (auto _ : state) {
        takeStep(at);
        drawFrame();
        benchmark::ClobberMemory();
    }
    enemies = kept;
    playerX = playerY = 500;
}

void BM_sdlComposition(benchmark::State& state) {
    const Scene& chosen = prepare(state);
    for (auto _ : state) {
        composeWithSdl(chosen);
        benchmark::ClobberMemory();
    }
}

// The black strip under the view, as a whole frame fills it.
void BM_stripFill(benchmark::State& state) {
    scene(Shape::edges);
    platform::setPages(1, 0);
    for (auto _ : state) {
        platform::fillRect(0, 416, platform::screenWidth - 1, platform::screenHeight - 1,
                           platform::black);
        benchmark::ClobberMemory();
    }
    platform::setPages(0, 0);
}

void BM_pageCopyFloor(benchmark::State& state) {
    std::vector<Pixel> from(pagePixelCount, platform::black);
    std::vector<Pixel> to(pagePixelCount);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pagePixelCount * sizeof(Pixel));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_pageCopyCold(benchmark::State& state) {
    std::vector<Pixel> from(pagePixelCount, platform::black);
    std::vector<Pixel> to(pagePixelCount);
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        state.ResumeTiming();
        std::memcpy(to.data(), from.data(), pagePixelCount * sizeof(Pixel));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_pageCopyFloor);
BENCHMARK(BM_pageCopyCold);
BENCHMARK(BM_walkingView)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_stillView)->Arg(0)->Arg(1);
BENCHMARK(BM_wholeFrame)->Arg(1);
BENCHMARK(BM_walkingViewCold)->Arg(1)->Arg(2);
BENCHMARK(BM_walkingCrowd)->Arg(1);
BENCHMARK(BM_sdlComposition)->Arg(0)->Arg(1);
BENCHMARK(BM_stripFill);
BENCHMARK_MAIN();
