// The headless harness: the whole game against the in-memory screen, with scripted keys, mouse
// and a virtual clock, and page 0 read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "scratch_folder.h"
#include "world/world.h"

namespace harness {

using platform::Pixel;

using platform::keyCloseRequest, platform::keyDown, platform::keyLeft, platform::keyRight,
    platform::keySpace, platform::keyUp;

constexpr double frameSeconds = 1.0 / 12;

// World and platform back to a fresh start, the clock virtual at 0, the screen open.
void resetAll();

Pixel pixel(int x, int y);   // page 0, as 0xAARRGGBB
uint32_t rgb(int x, int y);  // page 0 without the alpha byte
uint64_t pageHash();         // of page 0's red, green and blue
// Writes page 0 as a 24-bit BMP, for a person to look at when a check fails.
void writePage(const std::string& path);
// Writes page 0 under the test's name in the temporary folder and returns a line saying where.
std::string dumpPage();

// A prefix and a number as one text ("t" and 3 give "t3").
std::string numbered(std::string prefix, int64_t number);

// A whole picture of one colour (or a function of x, y), as 32 x 32 pixels, for fixtures.
std::vector<Pixel> solidPicture(Pixel colour);
// A 24-bit bottom-up BMP file of the given pixels (width x height, top row first).
std::vector<unsigned char> bmpFile(const std::vector<Pixel>& pixels, int width, int height);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// A fresh data folder in a temporary working directory, put back when it goes out of scope.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    void file(const std::string& name, const std::string& content);
    // An enemy.txt of `count` kind records, so that loading makes pictures 0 to count - 1.
    void kinds(int count);
    void picture(const std::string& name, Pixel colour);  // a solid 32 x 32 BMP
    void picture(const std::string& name, const std::vector<Pixel>& pixels, int width = 32,
                 int height = 32);
    std::filesystem::path path() const { return root_.path() / "data"; }

private:
    std::filesystem::path previous_;
    fixtures::ScratchFolder root_{"game-test"};
};

// Events at virtual times, applied from the platform's poll hook as the clock passes them.
// The virtual clock moves only when the game waits or pauses, so the frame loop's frame n
// starts at exactly start + n / 12.
class Script {
public:
    explicit Script(double start = 0) : start_(start) {}
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    Script& at(double time, std::function<void()> action);
    // Queued during frame n - 1's closing wait, so that frame n's key read finds it.
    Script& keyAtFrame(int frame, const std::string& text);
    Script& holdKeyAtFrame(int frame, int scanCode, bool down = true);
    Script& escAtFrame(int frame);  // Esc held from just before frame n: the loop ends there
    Script& mouseAt(double time, platform::MouseState mouse);
    Script& clickAt(double time, int x, int y, int buttons = 1);  // down, then up 0.05 s later
    // Runs every frame, just before frame n reads the keys: checks, or changes to the world.
    Script& atFrame(int frame, std::function<void()> action);

    // Installs the hook; events past `limit` seconds end the run with Esc and a click on "Okay",
    // and fail the test, so a stuck game cannot hang the suite.
    void install(double limit = 600);
    double frameTime(int frame) const { return start_ + (frame - 0.5) * frameSeconds; }

private:
    void apply();

    double start_;
    std::multimap<double, std::function<void()>> events_;
    double limit_ = 600;
    bool overran_ = false;
    bool installed_ = false;
};

}  // namespace harness
