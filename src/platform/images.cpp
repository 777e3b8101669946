// Pictures held by handle. Each keeps, beside its pixels, the runs of pixels that are not the
// key colour, so colour-keyed drawing copies whole runs instead of testing every pixel.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

namespace {

struct Run {
    int16_t row;
    int16_t start;
    int16_t length;
    int32_t source;  // offset of the run's first pixel in the picture
    int32_t target;  // offset of it on a page, from the picture's top-left corner
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    std::vector<Run> runs;
    bool opaque = false;  // no pixel of the key colour: drawn row by row
};

// Slot i holds handle i + 1; a released slot stays empty, so a stale handle draws nothing.
std::vector<std::unique_ptr<Picture>> pictures;
uint64_t changes = 0;  // never set back: see pictureChanges()

Picture* pictureFor(Image image) {
    if (image.id < 1 || size_t(image.id) > pictures.size()) {
        return nullptr;
    }
    return pictures[image.id - 1].get();
}

bool isKey(Pixel p) { return (p & 0x00FFFFFF) == (keyColour & 0x00FFFFFF); }

// Every change to a picture's pixels ends here, so this is where it counts as changed.
void findRuns(Picture& picture) {
    ++changes;
    picture.runs.clear();
    for (int y = 0; y < picture.height; ++y) {
        const Pixel* row = &picture.pixels[size_t(y) * picture.width];
        int x = 0;
        while (x < picture.width) {
            while (x < picture.width && isKey(row[x])) {
                ++x;
            }
            int start = x;
            while (x < picture.width && !isKey(row[x])) {
                ++x;
            }
            if (x > start) {
                picture.runs.push_back({int16_t(y), int16_t(start), int16_t(x - start),
                                        y * picture.width + start, y * screenWidth + start});
            }
        }
    }
    picture.opaque = std::all_of(picture.runs.begin(), picture.runs.end(),
                                 [&](const Run& run) { return run.length == picture.width; }) &&
                     int(picture.runs.size()) == picture.height;
}

// Copies in fixed 8- and 4-pixel blocks, the last one overlapping: most runs are short, and a
// copy of variable length pays a start-up cost on every one of them.
inline void copyRun(Pixel* to, const Pixel* from, long count) {
    if (count >= 8) {
        long last = count - 8;
        for (long i = 0; i < last; i += 8) {
            std::memcpy(to + i, from + i, 32);
        }
        std::memcpy(to + last, from + last, 32);
    } else if (count >= 4) {
        std::memcpy(to, from, 16);
        std::memcpy(to + count - 4, from + count - 4, 16);
    } else {
        for (long i = 0; i < count; ++i) {
            to[i] = from[i];
        }
    }
}

// Rounds as lround does; a whole number, which is every position the game draws at, takes no
// call (the range test also sends NaN to lround).
long toPixel(double position) {
    if (position > -1e15 && position < 1e15) {
        long whole = long(position);
        if (double(whole) == position) {
            return whole;
        }
    }
    return std::lround(position);
}

bool wholeOnPage(const Picture& picture, long left, long top) {
    return left >= 0 && top >= 0 && left + picture.width <= screenWidth &&
           top + picture.height <= screenHeight;
}

// A stack as it lies on the pages, its pictures looked up once, and what the SIMD drawer reads
// for every row set out ready, so that a row of a stack costs it as few loads as it can.
struct PlacedStack {
    size_t corner;  // the area's top-left pixel on either page
    int count;
    int cover;            // the last picture that is opaque and as large as the area, or -1
    bool allTall;         // every picture as tall as the area
    bool blended;         // the area and every picture 32 pixels wide: rows are blended whole
    const Pixel* bottom;  // the cover's pixels, or null
    int width;
    const Pixel* pixels[PictureStack::capacity];  // each picture's pixels
    const Picture* pictures[PictureStack::capacity];
};

// False when some area does not lie whole on the page or some picture reaches out of its area:
// then rows of one stack may touch another's, and the stacks go one by one.
// `placed` only grows: its entries are written over, never cleared, as clearing them cost more
// than the rest of the placing.
bool placeStacks(const PictureStack* stacks, int count, std::vector<PlacedStack>& placed) {
    if (placed.size() < size_t(count)) {
        placed.resize(size_t(count));
    }
    for (int s = 0; s < count; ++s) {
        const PictureStack& stack = stacks[s];
        const Rect& area = stack.area;
        if (area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0 ||
            area.x > screenWidth - area.width || area.y > screenHeight - area.height ||
            stack.count < 0 || stack.count > PictureStack::capacity) {
            return false;
        }
        PlacedStack& out = placed[size_t(s)];
        out.corner = size_t(area.y) * screenWidth + size_t(area.x);
        out.width = area.width;
        out.count = 0;
        out.blended = area.width == 32;
        out.cover = -1;
        out.allTall = true;
        out.bottom = nullptr;
        for (int i = 0; i < stack.count; ++i) {
            const Picture* picture = pictureFor(stack.images[i]);
            if (!picture) {
                continue;  // draws nothing, as drawImage does
            }
            if (picture->width > area.width || picture->height > area.height) {
                return false;
            }
            out.blended = out.blended && picture->width == 32;
            if (picture->opaque && picture->width == area.width && picture->height == area.height) {
                out.cover = out.count;
                out.bottom = picture->pixels.data();
            }
            out.allTall = out.allTall && picture->height == area.height;
            out.pixels[out.count] = picture->pixels.data();
            out.pictures[out.count++] = picture;
        }
    }
    return true;
}

// A band of stacks that share their rows (a row of cells): every picture drawn by its runs, as
// drawImage draws it, then the band's areas copied row after row while they are still in the
// cache. Blending row by row, as with the wider moves, measured slower here: without them a row
// of 32 pixels takes more work than copying its runs. The pictures under an opaque one that
// covers the area are hidden whole, and not drawn.
void drawBand(const PlacedStack* first, const PlacedStack* end, int height, Pixel* page,
              Pixel* shown) {
    for (const PlacedStack* stack = first; stack != end; ++stack) {
        Pixel* corner = page + stack->corner;
        for (int i = std::max(stack->cover, 0); i < stack->count; ++i) {
            const Picture& picture = *stack->pictures[i];
            const Pixel* source = picture.pixels.data();
            for (const Run& run : picture.runs) {
                copyRun(corner + run.target, source + run.source, run.length);
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (const PlacedStack* stack = first; stack != end; ++stack) {
            size_t at = stack->corner + size_t(y) * screenWidth;
            copyRun(shown + at, page + at, stack->width);
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The band row after row with SIMD (AVX2) blends, where the processor has them: each 32-pixel
// row of a stack is held in four registers while all of its pictures are blended in by the key
// colour, and stored once to each page, so both pages are walked in order and each row is read
// and written once for all the pictures drawn on it. A busy view drawn anew every frame took
// 35 us a frame against 58 us without it (bench/wasm_frame_bench natively, and with --narrow).
// Where an opaque picture covers the area, the row starts as that picture's row: what the page
// held there and the pictures under it are hidden, so they are neither read nor blended.
// With `streamShown` the shown page's rows go out in streaming stores: nothing in the frame
// reads them back, so they need not be fetched first nor push page 1 and the pictures out of the
// caches (a walking frame 31 against 36 us, and faster with the caches emptied too).
template <bool streamShown>
__attribute__((target("avx2"))) void drawBandRows(const PlacedStack* first, const PlacedStack* end,
                                                  int height, Pixel* page, Pixel* shown) {
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i key = _mm256_set1_epi32(int(keyColour & 0x00FFFFFF));
    for (int y = 0; y < height; ++y) {
        Pixel* rowStart = page + size_t(y) * screenWidth;
        Pixel* shownStart = shown + size_t(y) * screenWidth;
        size_t down = size_t(y) * 32;  // the row's offset in a picture
        for (const PlacedStack* stack = first; stack != end; ++stack) {
            Pixel* row = rowStart + stack->corner;
            const Pixel* bottom = stack->bottom ? stack->bottom + down : row;
            __m256i block[4];
            for (int b = 0; b < 4; ++b) {
                block[b] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom) + b);
            }
            for (int i = stack->cover + 1; i < stack->count; ++i) {
                if (!stack->allTall && y >= stack->pictures[i]->height) {
                    continue;
                }
                auto* source = reinterpret_cast<const __m256i*>(stack->pixels[i] + down);
                for (int b = 0; b < 4; ++b) {
                    __m256i from = _mm256_loadu_si256(source + b);
                    // Held in a register for the test and the blend: left to itself the compiler
                    // loads it twice, and loads are what this loop waits on.
                    asm("" : "+x"(from));
                    __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(from, rgb), key);
                    block[b] = _mm256_blendv_epi8(from, block[b], keyed);
                }
            }
            auto* shownRow = reinterpret_cast<__m256i*>(shownStart + stack->corner);
            for (int b = 0; b < 4; ++b) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(row) + b, block[b]);
                if constexpr (streamShown) {
                    _mm256_stream_si256(shownRow + b, block[b]);
                } else {
                    _mm256_storeu_si256(shownRow + b, block[b]);
                }
            }
        }
    }
    if constexpr (streamShown) {
        _mm_sfence();  // the streamed rows are in memory before the page lock is let go
    }
}

// Streaming stores need rows on 32-byte boundaries, as every cell of the game's is.
__attribute__((target("avx2"))) void drawBandWide(const PlacedStack* first, const PlacedStack* end,
                                                  int height, Pixel* page, Pixel* shown) {
    bool aligned = std::all_of(first, end, [&](const PlacedStack& stack) {
        return reinterpret_cast<uintptr_t>(shown + stack.corner) % 32 == 0;
    });
    if (aligned) {
        drawBandRows<true>(first, end, height, page, shown);
    } else {
        drawBandRows<false>(first, end, height, page, shown);
    }
}
#endif

// Why this gives the pixels of stack after stack: every picture lies inside its stack's area,
// so a pixel is drawn only by the stacks whose areas hold it, in their order either way, and
// each of those stacks copies it afterwards; its last copy therefore comes after its last draw,
// and the shown page ends up holding what the drawing page holds there. Row by row the same
// holds row for row, as no draw or copy reaches from one row into another.
void drawPlacedStacks(const PictureStack* stacks, const PlacedStack* placed, int count, Pixel* page,
                      Pixel* shown) {
    [[maybe_unused]] bool wide = widestMoves() >= 32;
    int first = 0;
    while (first < count) {
        const Rect& band = stacks[first].area;
        int end = first + 1;
        bool blended = placed[first].blended;
        while (end < count && stacks[end].area.y == band.y &&
               stacks[end].area.height == band.height) {
            blended = blended && placed[end].blended;
            ++end;
        }
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        if (blended && wide) {
            drawBandWide(placed + first, placed + end, band.height, page, shown);
            first = end;
            continue;
        }
#endif
        drawBand(placed + first, placed + end, band.height, page, shown);
        first = end;
    }
}

}  // namespace

Image createImage(int width, int height) {
    if (!screenIsOpen() || width < 1 || height < 1 || width > 4096 || height > 4096) {
        return {};
    }
    auto picture = std::make_unique<Picture>();
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(size_t(width) * height, keyColour);
    pictures.push_back(std::move(picture));
    ++changes;
    return Image{int32_t(pictures.size())};
}

int loadBmp(const std::string& path, Image image) {
    Picture* picture = pictureFor(image);
    if (!picture) {
        return -1;
    }
    int status = readPictureFile(path, picture->pixels.data(), picture->width, picture->height);
    findRuns(*picture);
    return status;
}

void releaseImage(Image image) {
    if (pictureFor(image)) {
        pictures[image.id - 1].reset();
        ++changes;
    }
}

int drawImage(Image image, double x, double y) {
    const Picture* picture = pictureFor(image);
    if (!picture || !screenIsOpen()) {
        return -1;
    }
    long left = toPixel(x);
    long top = toPixel(y);
    if (left >= screenWidth || top >= screenHeight || left + picture->width <= 0 ||
        top + picture->height <= 0) {
        return 0;
    }
    DrawingOn guard(
        Rect{int(std::max<long>(left, 0)), int(std::max<long>(top, 0)),
             int(std::min<long>(left + picture->width, screenWidth) - std::max<long>(left, 0)),
             int(std::min<long>(top + picture->height, screenHeight) - std::max<long>(top, 0))});
    Pixel* page = drawingPage();
    const Pixel* source = picture->pixels.data();
    if (wholeOnPage(*picture, left, top)) {
        Pixel* corner = page + top * screenWidth + left;
        if (picture->opaque) {
            for (int y = 0; y < picture->height; ++y) {
                std::memcpy(corner + y * screenWidth, source + y * picture->width,
                            sizeof(Pixel) * size_t(picture->width));
            }
            return 0;
        }
        for (const Run& run : picture->runs) {
            copyRun(corner + run.target, source + run.source, run.length);
        }
        return 0;
    }
    for (const Run& run : picture->runs) {
        long py = top + run.row;
        long from = std::max<long>(left + run.start, 0);
        long to = std::min<long>(left + run.start + run.length, screenWidth);
        if (py < 0 || py >= screenHeight || from >= to) {
            continue;
        }
        std::memcpy(page + py * screenWidth + from,
                    source + size_t(run.row) * picture->width + (from - left),
                    sizeof(Pixel) * size_t(to - from));
    }
    return 0;
}

void drawStacksAndCopy(const PictureStack* stacks, int count) {
    static std::vector<PlacedStack> placed;
    static std::vector<Rect> areas;
    if (count > 0 && pagesApart() && placeStacks(stacks, count, placed)) {
        areas.clear();
        for (int s = 0; s < count; ++s) {
            areas.push_back(stacks[s].area);
        }
        DrawingOn drawing(Rect{});  // the drawing page is not the shown one: this only counts
        CopyingToShown copying(areas.data(), count);
        drawPlacedStacks(stacks, placed.data(), count, drawingPage(), copying.shownPage());
        return;
    }
    for (int s = 0; s < count; ++s) {
        const PictureStack& stack = stacks[s];
        for (int i = 0; i < std::clamp(stack.count, 0, PictureStack::capacity); ++i) {
            drawImage(stack.images[i], stack.area.x, stack.area.y);
        }
        copyPageRects(&stack.area, 1);
    }
    if (count <= 0) {
        copyPageRects(nullptr, 0);
    }
}

int imageWidth(Image image) {
    const Picture* picture = pictureFor(image);
    return picture ? picture->width : 0;
}

int imageHeight(Image image) {
    const Picture* picture = pictureFor(image);
    return picture ? picture->height : 0;
}

uint64_t pictureChanges() { return changes; }

int liveImageCount() {
    return int(std::count_if(pictures.begin(), pictures.end(),
                             [](const auto& picture) { return picture != nullptr; }));
}

const Pixel* imagePixels(Image image) {
    const Picture* picture = pictureFor(image);
    return picture ? picture->pixels.data() : nullptr;
}

void resetImages() {
    pictures.clear();
    ++changes;
}

}  // namespace platform
