// The game's only doorway to the machine: screen pages, text, pictures, input, clock,
// randomness and data files. Nothing here names the window library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Pixel = uint32_t;  // 0xAARRGGBB

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

constexpr Pixel keyColour = 0xFFFF00FF;  // colour-keyed drawing skips its red, green and blue
constexpr Pixel white = 0xFFFFFFFF;
constexpr Pixel black = 0xFF000000;

constexpr int scanEscape = 1;

// Key texts as the key queue gives them: a typed character, or for a key that types nothing
// byte 255 and a code character.
inline const std::string keyUp = "\xFFH";
inline const std::string keyDown = "\xFFP";
inline const std::string keyLeft = "\xFFK";
inline const std::string keyRight = "\xFFM";
inline const std::string keySpace = " ";
inline const std::string keyCloseRequest = "\xFFk";  // the window's close button, Alt+F4

// A picture held by the platform; id 0 is the empty handle, which draws nothing.
struct Image {
    int32_t id = 0;
};

struct MouseState {
    int x = -1;
    int y = -1;
    int buttons = -1;  // bits: 1 left, 2 right, 4 middle, 8 and 16 the extra two; -1 when inactive
};

// The screen the game opens: in a window, at the display's own refresh rate. Any other size,
// depth or page count is refused.
struct ScreenMode {
    int width = screenWidth;
    int height = screenHeight;
    int bitsPerPixel = 32;
    int pages = 2;
};

// A rectangle of a page, in pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Screen. Opens both pages black with page 0 shown and drawn on; returns 0 on success.
int openScreen(const ScreenMode& mode = {});
void setPages(int drawPage, int shownPage);
void copyPage();  // the drawing page onto the shown page, whole, under the page lock
// The drawing page onto the shown page in these rectangles only, under the page lock, as one
// change of the shown page; with none, no pixel changes but the window side still hears of it.
void copyPageRects(const Rect* rects, int count);
void printLine(const std::string& text);  // console text at the cursor, then the next text row
void drawText(int x, int y, const std::string& text, Pixel colour = white);  // glyph pixels only
void fillRect(int x1, int y1, int x2, int y2, Pixel colour);  // both corners included

// Pictures.
Image createImage(int width, int height);  // filled with the key colour; empty without a screen
int loadBmp(const std::string& path, Image image);  // 0 when the file filled the picture
void releaseImage(Image image);
int drawImage(Image image, double x, double y);  // colour-keyed, clipped to the page
int imageWidth(Image image);                     // 0 for a handle that holds no picture
int imageHeight(Image image);

// Pictures drawn one after another at one place, and the rectangle copied afterwards.
struct PictureStack {
    static constexpr int capacity = 16;
    Rect area;  // the pictures' top-left corner is its own
    int count = 0;
    Image images[capacity];
};
// Each stack in turn: its pictures drawn at its area's corner as drawImage draws them, then its
// area copied from the drawing page onto the shown page as copyPageRects copies it. When every
// picture lies inside its stack's area, all of it goes in one pass over the page rows, as one
// change of the shown page; with no stacks the window side still hears of that change.
void drawStacksAndCopy(const PictureStack* stacks, int count);

// What a drawing may keep from an earlier one. Each count only grows: with every draw, fill,
// text or copy onto that page (and every reset), and with every picture made, filled, released
// or reset. Equal readings mean that nothing changed in between.
uint64_t pageWrites(int page);
uint64_t pictureChanges();

// Input, kept by the window side; every read is one consistent value.
bool keyHeld(int scanCode);
std::string readKey();  // empty when the queue is empty; byte 255 + code for keys that type nothing
MouseState readMouse();

// Time.
double clockSeconds();            // monotonic, high resolution
void waitUntil(double deadline);  // returns once clockSeconds() >= deadline, without holding a core
void pause(double seconds);       // a short rest between polls

// The widest moves, in bytes, that this processor and build copy with: 32 where the processor
// has AVX2, else 16 where the build has SSE2, else 8.
int widestMoves();

// Randomness: a 32-bit seed, outputs 0 to 32767.
void seedRandom(int32_t seed);
int nextRandom();

// Data files, named as the game names them ("data\\map.txt", "Data\\t0.bmp"): every such name
// reaches the one data folder in the working directory, whatever the letter case. The folder is
// listed once per run. A name that is there but cannot be read as a file gets a line on
// standard error when the game opens it, and reads as missing.
std::string dataPath(const std::string& name);  // empty when the name does not lie in that folder
// The working directory's data folder as those names find it ("data", "Data"...); empty when
// there is none.
std::string dataFolder();
// The same rule in any folder: the name of the data folder the game would read there, or empty.
std::string dataFolderNameIn(const std::string& folder);

// Loading can be left: once Esc is seen held during a data file read, that read and every later
// one end early, and this says so from then on.
bool leftWhileLoading();

// Watching the data folder for a world maker who edits it while the game runs: the system tells
// of each change, and asking costs one read that never waits.
enum class DataChange {
    none,
    files,   // a file of the folder written, made, removed or renamed
    folder,  // last of all, a folder renamed into the data folder's place: it came whole
};

// Starts watching the data folder and the working directory that holds it; false, with the
// reason in `why`, when the system cannot watch (or this build does not know how).
bool watchDataFolder(std::string& why);
// What changed since the last call; none when nothing did. Whatever folder the data folder's
// name leads to after a change of the working directory is watched from then on.
DataChange takeDataChanges();
void stopWatchingData();
bool watchingData();

// The data folder is looked for again, and its files looked up afresh, from the next name on:
// after a change, the names may lead elsewhere.
void forgetDataFolder();
// While held, a data file that is there but cannot be read gets no line on standard error; the
// first such note is kept for takeHeldDataNote() instead, which empties it.
void holdDataNotes(bool held);
std::string takeHeldDataNote();

// Reads a data file in text mode: CR LF comes out as LF, and a byte 26 ends the readable text.
class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    bool open(const std::string& name);
    bool isOpen() const { return fd_ >= 0 || inMemory_; }
    // The next byte, or -1 at the end of the readable text. Inline: the loaders call it per byte.
    int get() { return position_ < length_ ? buffer_[position_++] : getAfterFill(); }
    // The next byte without taking it, or -1.
    int peek() { return position_ < length_ ? buffer_[position_] : peekAfterFill(); }
    // The text read ahead and not yet taken, for readers that scan many bytes at once; empty
    // only at the end of the text. skip() takes the first `count` bytes of it.
    std::string_view buffered() {
        if (position_ == length_) {
            fill();
        }
        return {reinterpret_cast<const char*>(buffer_) + position_, length_ - position_};
    }
    void skip(size_t count) { position_ += count; }
    // The text read ahead and not yet taken, without reading more: empty once it is all taken.
    // It stays where it is until the next read from the file.
    std::string_view readAhead() const {
        return {reinterpret_cast<const char*>(buffer_) + position_, length_ - position_};
    }
    // False when the text read ahead holds no CR (the usual case: CR LF came out as LF), so
    // that a reader looking for line ends need only look for LF.
    bool bufferedMayHoldReturn() const { return returnsKept_; }
    void close();

private:
    bool fill();
    size_t readRaw(unsigned char* into, size_t room);
    int getAfterFill();
    int peekAfterFill();

    int fd_ = -1;
    bool inMemory_ = false;    // reading a file that a test or fuzzer holds in memory
    std::string_view memory_;  // what is left of it
    size_t memoryReadSize_ = 0;
    unsigned char buffer_[65536];  // text already in text mode: CR LF as LF, nothing past a 26
    size_t length_ = 0;
    size_t position_ = 0;
    bool heldReturn_ = false;   // a CR at the end of a chunk, waiting to see whether LF follows
    bool returnsKept_ = false;  // a CR not before a LF stands in the buffer
    bool ended_ = false;        // nothing more will come from the file
};

}  // namespace platform
