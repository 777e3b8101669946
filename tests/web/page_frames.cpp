// The browser tests' other half: plays a scene's script through the headless harness, natively,
// and writes what page 0 should show after each step, for the page's canvas to be held to.
// Usage: web-page-frames SCENE OUTDIR, run in the folder that holds the world's data folder.
// Writes OUTDIR/step-N.rgba (640 x 480, the canvas's bytes: red, green, blue, alpha) and
// OUTDIR/steps.txt, one line a step: "N PICTURES ENDED", PICTURES the new pictures it showed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/startup.h"
#include "harness.h"

namespace {

using platform::Pixel;

constexpr double stepSeconds = 0.75;        // long against a frame: every step's effect has settled
constexpr double sampleSeconds = 1.0 / 24;  // twice a frame: no frame's picture is missed
constexpr double keyHeldSeconds = 0.1;

struct Key {
    std::string name;  // as the browser names the key (its `code`), or a touch button's id
    std::string text;
    int scanCode;
};

// The game's own texts and codes, not the browser half's translation, so that a fault in
// that translation shows as a difference.
const Key keys[] = {
    {"ArrowUp", platform::keyUp, 72},       {"ArrowDown", platform::keyDown, 80},
    {"ArrowLeft", platform::keyLeft, 75},   {"ArrowRight", platform::keyRight, 77},
    {"Space", platform::keySpace, 57},      {"Escape", "\x1b", platform::scanEscape},
    {"touch-up", platform::keyUp, 72},      {"touch-down", platform::keyDown, 80},
    {"touch-left", platform::keyLeft, 75},  {"touch-right", platform::keyRight, 77},
    {"touch-jump", platform::keySpace, 57}, {"touch-esc", "\x1b", platform::scanEscape},
};

const Key* keyNamed(const std::string& name) {
    for (const Key& key : keys) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

struct Step {
    std::vector<std::vector<Pixel>> pictures;  // each change of page 0 seen during the step
    bool ended = false;
};

std::vector<Pixel> pageNow() {
    const Pixel* page = platform::pagePixels(0);
    return {page, page + platform::screenWidth * platform::screenHeight};
}

void writeRgba(const std::string& path, const std::vector<Pixel>& page) {
    std::vector<unsigned char> bytes;
    bytes.reserve(page.size() * 4);
    for (Pixel p : page) {
        bytes.insert(bytes.end(),
                     {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                      static_cast<unsigned char>(p), 255});
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One script line as input at `time`; false when the line makes no sense.
bool schedule(harness::Script& script, double time, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::string name;
    int x = 0;
    int y = 0;
    if (verb == "key" || verb == "touch" || verb == "down" || verb == "touchdown") {
        words >> name;
        const Key* key = keyNamed(name);
        if (!key) {
            return false;
        }
        script.at(time, [key] {
            platform::postKey(key->text);
            platform::setKeyHeld(key->scanCode, true);
        });
        if (verb == "key" || verb == "touch") {
            script.at(time + keyHeldSeconds, [key] { platform::setKeyHeld(key->scanCode, false); });
        }
        return true;
    }
    if (verb == "click" || verb == "tap") {
        if (!(words >> x >> y)) {
            return false;
        }
        script.clickAt(time, x, y);
        return true;
    }
    if (verb == "up") {
        words >> name;
        const Key* key = keyNamed(name);
        if (key) {
            script.at(time, [key] { platform::setKeyHeld(key->scanCode, false); });
        }
        return key != nullptr;
    }
    // Another tab takes the page's focus: the browser half lets go of every key.
    if (verb == "away") {
        script.at(time, [] { platform::releaseAllKeys(); });
        return true;
    }
    // Tab takes the keyboard from the canvas: its text is queued, then every key let go.
    if (verb == "blur") {
        script.at(time, [] {
            platform::postKey("\t");
            platform::releaseAllKeys();
        });
        return true;
    }
    // "again" is the page's own, after the game ended.
    return verb == "wait" || verb == "back" || verb == "again";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: web-page-frames SCENE OUTDIR\n";
        return 2;
    }
    std::ifstream scene(argv[1]);
    std::vector<std::string> lines;
    for (std::string line; std::getline(scene, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    if (!scene.eof() && lines.empty()) {
        std::cerr << "web-page-frames: cannot read " << argv[1] << "\n";
        return 2;
    }

    harness::resetAll();
    std::vector<Step> steps(lines.size() + 1);  // step 0 is the start
    size_t current = 0;
    std::vector<Pixel> last;
    harness::Script script;
    double end = stepSeconds * double(lines.size() + 1);
    // Samples first at each time, so that a step's input comes after the picture before it.
    for (double t = sampleSeconds; t <= end; t += sampleSeconds) {
        script.at(t, [&] {
            std::vector<Pixel> page = pageNow();
            if (page != last) {
                steps[current].pictures.push_back(page);
                last = std::move(page);
            }
        });
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        double time = stepSeconds * double(i + 1);
        script.at(time, [&current, i] { current = i + 1; });
        if (!schedule(script, time, lines[i])) {
            std::cerr << "web-page-frames: cannot play \"" << lines[i] << "\"\n";
            return 2;
        }
    }
    script.at(end + sampleSeconds, [] { platform::setKeyHeld(platform::scanEscape, true); });
    script.install(end + 60);
    runGame();
    steps[current].ended = platform::virtualTime() < end;  // by the script's Esc, not ours

    std::ofstream list(std::string(argv[2]) + "/steps.txt");
    std::vector<Pixel> shown = steps[0].pictures.empty() ? pageNow() : steps[0].pictures.back();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].pictures.empty()) {
            shown = steps[i].pictures.back();
        }
        writeRgba(std::string(argv[2]) + "/step-" + std::to_string(i) + ".rgba", shown);
        list << i << " " << steps[i].pictures.size() << " " << (steps[i].ended ? 1 : 0) << "\n";
        if (steps[i].ended) {
            break;
        }
    }
    return 0;
}
