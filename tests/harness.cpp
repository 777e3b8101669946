// The headless harness: fresh state per case, page 0 read back, fixtures and scripted input.
#include "harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "bmp_writer.h"

namespace harness {

namespace {

// Each case starts from the world and platform a new program finds, as it does when ctest runs
// it in a process of its own, so that a case never depends on the ones run before it in one.
class FreshStartForEachCase : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        resetWorld();
        platform::resetPlatform();
    }
};

// The initialiser runs before main, so linking this file is enough to register the listener and no
// test has to ask for it. Append hands ownership to GoogleTest, which deletes the listener at the
// end; it must not be deleted here.
const bool freshStartListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStartForEachCase);
    return true;
}();

}  // namespace

void resetAll() {
    resetWorld();
    platform::resetPlatform();
    platform::useVirtualClock(0);
    platform::openScreen();
}

// Page 0 is stored row by row, so the index is y whole rows plus x. There is no range check: both
// coordinates must lie on the screen.
Pixel pixel(int x, int y) { return platform::pagePixels(0)[y * platform::screenWidth + x]; }

uint32_t rgb(int x, int y) { return pixel(x, y) & 0x00FFFFFF; }

uint64_t pageHash() {
    const Pixel* page = platform::pagePixels(0);
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < platform::screenWidth * platform::screenHeight; ++i) {
        // The multiplication wraps modulo 2^64 and makes the order count, so the same colours in
        // other places give another hash. The mask drops alpha, as in rgb().
        hash = (hash ^ (page[i] & 0x00FFFFFF)) * 1099511628211ull;
    }
    return hash;
}

std::vector<unsigned char> bmpFile(const std::vector<Pixel>& pixels, int width, int height) {
    return bmptest::bmpOfPixels(pixels, width, height);
}

void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    // Binary mode keeps line ends as given; text mode on Windows would write a CR before each LF
    // and spoil both pictures and line-end fixtures.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void writePage(const std::string& path) {
    const Pixel* page = platform::pagePixels(0);
    writeFile(path, bmpFile(std::vector<Pixel>(
                                page, page + platform::screenWidth * platform::screenHeight),
                            platform::screenWidth, platform::screenHeight));
}

std::string dumpPage() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "page";
    for (char& c : name) {
        // Parameterised tests have slashes in their names, which a path would take for folders:
        // "All/Draw.Line/0" becomes "All_Draw.Line_0".
        if (c == '/') {
            c = '_';
        }
    }
    auto path = std::filesystem::temp_directory_path() / (name + ".bmp");
    writePage(path.string());
    return "page 0 written to " + path.string();
}

// Joined by appending: g++ 12 warns falsely (-Wrestrict) on a literal added to a temporary.
std::string numbered(std::string prefix, int64_t number) {
    prefix += std::to_string(number);
    return prefix;
}

std::vector<Pixel> solidPicture(Pixel colour) { return std::vector<Pixel>(32 * 32, colour); }

// The old working directory is saved before the move, for the destructor to restore. Relative
// paths starting with "data" then lead into the scratch folder.
DataFolder::DataFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(root_.path() / "data");
    std::filesystem::current_path(root_.path());
}

// The scratch folder goes after this, once the working directory has left it.
DataFolder::~DataFolder() { std::filesystem::current_path(previous_); }

void DataFolder::file(const std::string& name, const std::string& content) {
    writeFile(path() / name, content);
}

void DataFolder::kinds(int count) {
    std::string records;
    for (int k = 0; k < count; ++k) {
        // Each record is a name line and five numbers, so kinds(2) writes "kind 0" and "kind 1",
        // each with a line of zeros below.
        records += numbered("kind ", k) + "\n0,0,0,0,0\n";
    }
    file("enemy.txt", records);
}

void DataFolder::picture(const std::string& name, Pixel colour) {
    picture(name, solidPicture(colour));
}

void DataFolder::picture(const std::string& name, const std::vector<Pixel>& pixels, int width,
                         int height) {
    writeFile(path() / name, bmpFile(pixels, width, height));
}

Script& Script::at(double time, std::function<void()> action) {
    // A multimap keeps entries of equal time in the order they were added, so two actions set for
    // the same moment run in script order.
    events_.emplace(time, std::move(action));
    return *this;
}

Script& Script::keyAtFrame(int frame, const std::string& text) {
    return at(frameTime(frame), [text] { platform::postKey(text); });
}

Script& Script::holdKeyAtFrame(int frame, int scanCode, bool down) {
    return at(frameTime(frame), [scanCode, down] { platform::setKeyHeld(scanCode, down); });
}

Script& Script::escAtFrame(int frame) { return holdKeyAtFrame(frame, platform::scanEscape); }

Script& Script::mouseAt(double time, platform::MouseState mouse) {
    return at(time, [mouse] { platform::setMouse(mouse); });
}

Script& Script::clickAt(double time, int x, int y, int buttons) {
    mouseAt(time, {x, y, buttons});
    return mouseAt(time + 0.05, {x, y, 0});
}

Script& Script::atFrame(int frame, std::function<void()> action) {
    return at(frameTime(frame), std::move(action));
}

Script::~Script() {
    // The hook holds a pointer to this object and must go before it does. A script that was never
    // installed leaves the hook alone, since it may belong to another.
    if (installed_) {
        platform::setPollHook(nullptr);
    }
}

void Script::install(double limit) {
    // The limit counts from the script's start: a start of 10 and a limit of 600 stop the run
    // after 610.
    limit_ = start_ + limit;
    installed_ = true;
    platform::setPollHook([this] { apply(); });
}

void Script::apply() {
    double now = platform::virtualTime();
    while (!events_.empty() && events_.begin()->first <= now) {
        // Taken out of the map before it runs, so an action may add events or poll again without
        // being run twice. One added for a time already reached runs in this same loop.
        auto action = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        action();
    }
    if (now > limit_ && !overran_) {
        // Set first, so that later polls do not report the failure again.
        overran_ = true;
        ADD_FAILURE() << "the game ran past its script's time limit";
        platform::setKeyHeld(platform::scanEscape, true);
        platform::setMouse({50, 104, 1});
    }
}

}  // namespace harness
