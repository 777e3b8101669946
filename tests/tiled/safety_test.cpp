// tilewalker-tiled against careless and hostile input: import and export replace only what they
// wrote, whole or not at all, whatever step fails or is stopped; every file is read bounded and
// only as what it should be; numbers that are not whole are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "map_export.h"
#include "map_import.h"
#include "replacement.h"
#include "world_folder.h"
#include "world_text.h"

namespace fs = std::filesystem;
using harness::DataFolder;

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
    std::string printed;
};

std::string inQuotes(const fs::path& path) { return "'" + path.string() + "'"; }

// The tool with a time limit, so that a hang fails the test rather than holding it, and out of
// the sanitizer build a memory limit of 1 GiB, which the unbounded reads went far beyond.
Outcome run(const std::string& arguments, const std::string& environment = "") {
    fs::path stem = fs::temp_directory_path() / ("tiled-safety-" + std::to_string(getpid()));
    fs::path printed = stem.string() + ".out", errors = stem.string() + ".err";
#if defined(__SANITIZE_ADDRESS__)
    std::string limits = "";
#else
    std::string limits = "ulimit -v 1048576; ";
#endif
    std::string command = limits + environment + " timeout 60 " + TILED_TOOL + " " + arguments +
                          " >" + inQuotes(printed) + " 2>" + inQuotes(errors);
    int raw = std::system(command.c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readWholeFile(errors).value_or(""),
                    readWholeFile(printed).value_or("")};
    fs::remove(printed);
    fs::remove(errors);
    return outcome;
}

int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Every file under `folder` with its bytes; links as "-> target", folders as "/".
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink()) {
            files[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            files[name] = "/";
        } else {
            files[name] = readWholeFile(it->path()).value_or("<unreadable>");
        }
    }
    return files;
}

std::map<std::string, std::string> under(const std::map<std::string, std::string>& files,
                                         const std::string& prefix) {
    std::map<std::string, std::string> part;
    for (const auto& [name, bytes] : files) {
        if (name.compare(0, prefix.size(), prefix) == 0) {
            part[name] = bytes;
        }
    }
    return part;
}

// A small world: a few rows of digits, pictures for the tiles, the player and one kind.
void writeWorld(DataFolder& folder, const std::string& rows) {
    folder.file("map.txt", "1,1\n" + rows);
    folder.file("enemyloc.txt", "2,1,0\n");
    folder.file("enemy.txt", "Bat\n1,2,3,4,5\n");
    for (int n = 0; n < 10; ++n) {
        folder.picture(harness::numbered("t", n) + ".bmp", 0xFF000000 | uint32_t(n * 0x151515));
    }
    folder.picture("guy.bmp", 0xFFFFFF40);
    folder.picture("0.bmp", 0xFF0000C0);
}

class TiledSafety : public ::testing::Test {
protected:
    void SetUp() override {
        writeWorld(folder, "0123\n4567\n");
        ASSERT_EQ(run("export " + inQuotes(data()) + " " + inQuotes(root() / "world.tmx")).status,
                  0);
    }
    fs::path root() const { return folder.path().parent_path(); }
    fs::path data() const { return folder.path(); }

    // The map of another world, beside the first one's: what an import then brings in.
    fs::path otherMap() {
        fs::path other = root() / "other";
        fs::create_directories(other / "data");
        for (const fs::path& file : fs::directory_iterator(data())) {
            fs::copy(file, other / "data" / file.filename());
        }
        harness::writeFile(other / "data" / "map.txt", std::string("2,0\n9999\n8888\n7777\n"));
        harness::writeFile(other / "data" / "t9.bmp",
                           harness::bmpFile(harness::solidPicture(0xFF406080), 32, 32));
        EXPECT_EQ(
            run("export " + inQuotes(other / "data") + " " + inQuotes(other / "world.tmx")).status,
            0);
        return other / "world.tmx";
    }

    DataFolder folder;
};

// A world maker names the world as the game does; import writes its data folder and nothing
// else, and refuses a folder whose contents it did not make.
TEST_F(TiledSafety, ImportWritesOnlyTheDataFolderOfTheWorldItIsGiven) {
    fs::path map = otherMap();
    std::string fresh = "2,0\n9999\n8888\n7777\n";
    for (const fs::path& target : {root(), data()}) {
        SCOPED_TRACE(target);
        harness::writeFile(data() / "map.txt", std::string("1,1\n0123\n"));
        auto before = snapshot(root());
        Outcome outcome = run("import " + inQuotes(map) + " " + inQuotes(target));
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
        auto after = snapshot(root());
        EXPECT_EQ(readWholeFile(data() / "map.txt").value_or(""), fresh);
        EXPECT_TRUE(after["data/t9.bmp"] == after["other/data/t9.bmp"]);
        for (auto* files : {&before, &after}) {
            for (auto it = files->begin(); it != files->end();) {
                it = it->first.compare(0, 5, "data/") == 0 ? files->erase(it) : std::next(it);
            }
        }
        EXPECT_TRUE(before == after) << "import changed more than the data folder";
    }
}

TEST_F(TiledSafety, ImportRefusesATargetItMayNotReplace) {
    fs::path map = otherMap();
    struct Case {
        const char* what;
        std::function<fs::path()> prepare;  // makes the target, returns what to name
        const char* needle;
    };
    const Case cases[] = {
        {"a stray file in the data folder",
         [&] {
             harness::writeFile(data() / "notes.txt", std::string("mine"));
             return root();
         },
         "notes.txt"},
        {"a folder in the data folder",
         [&] {
             fs::create_directories(data() / "t0.bmp.d");
             return data();
         },
         "t0.bmp.d"},
        {"the map to import inside the data folder",
         [&] {
             fs::copy(map, data() / "world.json");
             return data();
         },
         "world.json"},
        {"a folder that is neither a world nor a data folder to make",
         [&] { return root() / "nowhere" / "deeper"; }, "no folder"},
        {"a file named data where the data folder would go",
         [&] {
             fs::rename(data(), root() / "real");
             harness::writeFile(data(), std::string("mine"));
             return root();
         },
         "not a folder"},
        {"the data folder a link to another",
         [&] {
             fs::rename(data(), root() / "real");
             fs::create_directory_symlink(root() / "real", data());
             return root();
         },
         "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path target = c.prepare();
        auto before = snapshot(root());
        Outcome outcome = run("import " + inQuotes(map) + " " + inQuotes(target));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lines(outcome.errors), 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.needle), std::string::npos) << outcome.errors;
        EXPECT_EQ(before, snapshot(root())) << "a refused import changed something";
        // Put the world back for the next case.
        if (fs::exists(root() / "real")) {
            fs::remove(data());
            fs::rename(root() / "real", data());
        }
        fs::remove(data() / "notes.txt");
        fs::remove_all(data() / "t0.bmp.d");
        fs::remove(data() / "world.json");
    }
}

TEST_F(TiledSafety, ExportRefusesAFolderWithoutADataFolder) {
    fs::create_directories(root() / "empty");
    Outcome outcome =
        run("export " + inQuotes(root() / "empty") + " " + inQuotes(root() / "e.tmx"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.errors.find("no data folder"), std::string::npos) << outcome.errors;
    EXPECT_FALSE(fs::exists(root() / "e.tmx"));
    EXPECT_FALSE(fs::exists(root() / "e-pictures"));
}

// Export replaces a pictures folder that is a link by a folder of its own; what the link led to,
// here a real data folder, keeps every file.
TEST_F(TiledSafety, ExportNeverDeletesThroughALink) {
    fs::remove_all(root() / "world-pictures");
    fs::create_directory_symlink(data(), root() / "world-pictures");
    auto before = snapshot(data());
    Outcome outcome = run("export " + inQuotes(root()) + " " + inQuotes(root() / "world.tmx"));
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(before, snapshot(data()));
    EXPECT_FALSE(fs::is_symlink(root() / "world-pictures"));
    EXPECT_TRUE(fs::exists(root() / "world-pictures" / "codes.bmp"));

    harness::writeFile(root() / "world-pictures" / "sketch.txt", std::string("mine"));
    outcome = run("export " + inQuotes(root()) + " " + inQuotes(root() / "world.tmx"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.errors.find("sketch.txt"), std::string::npos) << outcome.errors;
    EXPECT_TRUE(fs::exists(root() / "world-pictures" / "sketch.txt"));
}

// With TMPDIR unusable a run writes nothing into the working folder: a scratch folder, where one
// is needed, goes to /tmp, and one left by a killed run is taken away by the next.
TEST_F(TiledSafety, ScratchFoldersStayOutOfTheWorkingFolderAndDoNotPileUp) {
    auto before = snapshot(root());
    Outcome outcome = run("export " + inQuotes(data()) + " " + inQuotes(root() / "world.tmx"),
                          "cd " + inQuotes(root()) + " && TMPDIR=not-a-folder");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    auto after = snapshot(root());
    for (const auto& [name, bytes] : after) {
        EXPECT_TRUE(before.count(name)) << name << " appeared in the working folder";
    }

    fs::path stale = fs::path("/tmp") / "tilewalker-tiled-2147483000-0";
    fs::remove(stale / "data");
    fs::create_directories(stale);
    fs::create_directory_symlink(data(), stale / "data");
    const char* previous = std::getenv("TMPDIR");
    std::string kept = previous ? previous : "";
    setenv("TMPDIR", "not-a-folder", 1);
    {
        ScratchWorkingFolder scratch(data(), "tilewalker-tiled");
        EXPECT_TRUE(scratch.ready());
        EXPECT_EQ(fs::current_path().parent_path(), fs::path("/tmp"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(stale))) << "a killed run's scratch stayed";
    }
    previous ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(fs::current_path(), root());
    EXPECT_EQ(before.size(), snapshot(root()).size());
}

// A step of a replacement that fails, or a run stopped at it, leaves the old world or the new
// one, whole, and a next run clears what the stopped one left. Stopped in a child process at
// every step, with the exchange and with the two renames of systems without one.
class ReplacementSteps : public TiledSafety {
protected:
    // The steps an import or export takes, in order, as the seam sees them.
    std::vector<std::string> stepsOf(const std::function<bool()>& replace) {
        std::vector<std::string> steps;
        setReplacementSeam([&](const std::string& step) {
            steps.push_back(step);
            return true;
        });
        EXPECT_TRUE(replace());
        setReplacementSeam(nullptr);
        return steps;
    }

    // Runs `replace` with step `at` made to fail (stop false) or stopped dead (stop true); the
    // child's exit status: 0 replaced, 1 refused, 3 stopped.
    int interrupt(const std::function<bool()>& replace, size_t at, bool stop) {
        pid_t child = fork();
        if (child == 0) {
            size_t step = 0;
            setReplacementSeam([&](const std::string&) {
                if (step++ == at) {
                    if (stop) {
                        _exit(3);
                    }
                    return false;
                }
                return true;
            });
            _exit(replace() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }

    void checkEveryStep(const std::function<bool()>& replace, const std::string& watched,
                        const std::function<void()>& next) {
        for (bool exchange : {true, false}) {
            allowExchange(exchange);
            next();
            auto old = under(snapshot(root()), watched);
            std::vector<std::string> steps = stepsOf(replace);
            auto fresh = under(snapshot(root()), watched);
            ASSERT_TRUE(old != fresh);
            ASSERT_GE(steps.size(), 3u);
            for (size_t at = 0; at < steps.size(); ++at) {
                for (bool stop : {false, true}) {
                    SCOPED_TRACE(steps[at] + (stop ? ", stopped" : ", failed") +
                                 (exchange ? "" : ", without an exchange"));
                    next();  // the old world back in place
                    old = under(snapshot(root()), watched);
                    int status = interrupt(replace, at, stop);
                    EXPECT_EQ(status == 3, stop) << status;
                    cleanStaleScratch(root());  // what any next run does first
                    auto now = snapshot(root());
                    auto part = under(now, watched);
                    if (status == 3) {
                        EXPECT_TRUE(part == old || part == fresh) << "neither the old nor the new";
                    } else {
                        // Refused: the old one; done (only the clearing up failed): the new.
                        EXPECT_TRUE(part == (status == 0 ? fresh : old)) << status;
                    }
                    for (const auto& [name, bytes] : now) {
                        EXPECT_EQ(name.find(".tilewalker-tiled-"), std::string::npos)
                            << name << " left behind";
                    }
                }
            }
        }
        allowExchange(true);
    }
};

TEST_F(ReplacementSteps, ImportIsWholeOrNotAtAll) {
    fs::path map = otherMap();
    std::string error;
    auto replace = [&] { return importMap(map, root(), error); };
    auto previous = snapshot(data());
    auto putBack = [&] {
        fs::remove_all(data());
        fs::create_directories(data());
        for (const auto& [name, bytes] : previous) {
            harness::writeFile(data() / name, bytes);
        }
    };
    checkEveryStep(replace, "data", putBack);
}

TEST_F(ReplacementSteps, ExportIsWholeOrNotAtAll) {
    std::string error;
    fs::path other = otherMap().parent_path();
    auto replace = [&] {
        std::optional<LoadedWorld> world = loadDataFolder(other / "data", error);
        return world && exportMap(*world, root() / "world.tmx", error);
    };
    auto putBack = [&] {
        ASSERT_EQ(run("export " + inQuotes(root()) + " " + inQuotes(root() / "world.tmx")).status,
                  0);
    };
    checkEveryStep(replace, "world", putBack);
}

// Pipes, devices and huge files where a map, a tileset or a picture should be: each refused or
// read in bounded time and memory (the run's limits), never waited on or copied whole.
TEST_F(TiledSafety, FilesAreReadBoundedAndOnlyAsWhatTheyShouldBe) {
    fs::path map = otherMap();
    fs::path pictures = map.parent_path() / "world-pictures";
    fs::path into = root() / "into";
    struct Case {
        const char* what;
        std::function<fs::path()> prepare;  // returns the map to import
        const char* needle;                 // in the refusal; empty when it is imported
    };
    auto fifo = [](const fs::path& path) {
        fs::remove(path);
        mkfifo(path.c_str(), 0644);
    };
    auto zeroLink = [](const fs::path& path) {
        fs::remove(path);
        fs::create_symlink("/dev/zero", path);
    };
    fs::path saved = root() / "saved";
    fs::copy(pictures, saved, fs::copy_options::recursive);
    fs::copy(map, root() / "saved.tmx");
    const Case cases[] = {
        {"a map that is a pipe",
         [&] {
             fifo(map);
             return map;
         },
         "not a file"},
        {"a map linked to /dev/zero",
         [&] {
             zeroLink(map);
             return map;
         },
         "not a file"},
        {"a picture that is a pipe",
         [&] {
             fifo(pictures / "t3.bmp");
             return map;
         },
         "not a file"},
        {"a picture linked to /dev/zero",
         [&] {
             zeroLink(pictures / "t3.bmp");
             return map;
         },
         "not a file"},
        {"a picture that is not a BMP",
         [&] {
             harness::writeFile(pictures / "t3.bmp", std::string("\x89PNG\r\n\x1a\n"));
             return map;
         },
         "does not read it"},
        {"a 2 GiB sparse picture",
         [&] {
             fs::resize_file(pictures / "t3.bmp", uint64_t(2) << 30);
             return map;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(pictures);
        fs::copy(saved, pictures, fs::copy_options::recursive);
        fs::remove(map);
        fs::copy(root() / "saved.tmx", map);
        fs::remove_all(into);
        fs::create_directories(into);
        fs::path from = c.prepare();
        Outcome outcome = run("import " + inQuotes(from) + " " + inQuotes(into));
        if (*c.needle) {
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.errors.find(c.needle), std::string::npos) << outcome.errors;
            EXPECT_FALSE(fs::exists(into / "data"));
        } else {
            ASSERT_EQ(outcome.status, 0) << outcome.errors;
            EXPECT_LE(fs::file_size(into / "data" / "t3.bmp"), pictureFileLimit);
            // The game shows the same picture from the small file as from the huge one.
            std::string error;
            std::optional<LoadedWorld> huge = loadDataFolder(map.parent_path() / "data", error);
            std::optional<LoadedWorld> small = loadDataFolder(into / "data", error);
            ASSERT_TRUE(huge && small) << error;
            EXPECT_TRUE(huge->tilePixels == small->tilePixels);
        }
    }
}

// A hand-written JSON map of one row; `gid` is its second cell, `header` more map keys.
std::string jsonMap(const std::string& gid, const std::string& header = "",
                    const std::string& tilesets = "", const std::string& pictures = "pics") {
    std::string codes = R"({"firstgid":1,"name":"codes","tiles":[{"id":0,"properties":)"
                        R"([{"name":"code","type":"int","value":48}]}]})";
    return R"({"orientation":"orthogonal","width":2,"height":1,)" +
           (header.empty() ? std::string(R"("tilewidth":32,"tileheight":32,"infinite":false)")
                           : header) +
           R"(,"properties":[{"name":"pictures","type":"file","value":")" + pictures +
           R"("}],"tilesets":[)" + (tilesets.empty() ? codes : tilesets) +
           R"(],"layers":[{"type":"tilelayer","name":"cells","width":2,"height":1,"data":[1,)" +
           gid +
           R"(]},{"type":"objectgroup","name":"figures","objects":[{"id":1,"type":"start",)"
           R"("x":0,"y":0}]}]})";
}

TEST_F(TiledSafety, JsonNumbersThatAreNotTileNumbersAreRefused) {
    fs::create_directories(root() / "pics");
    fs::create_directories(root() / "into");
    std::string size = R"("tilewidth":32,"tileheight":32)";
    struct Case {
        const char* what;
        std::string map;
    };
    const Case cases[] = {
        {"a gid of 1e30", jsonMap("1e30")},
        {"a gid of 4294967296", jsonMap("4294967296")},
        {"a gid as text", jsonMap("\"7\"")},
        {"a null gid", jsonMap("null")},
        {"a gid of 3.7", jsonMap("3.7")},
        {"a negative gid", jsonMap("-1")},
        {"infinite as text", jsonMap("1", size + R"(,"infinite":"yes")")},
        {"a tile width of 32.9", jsonMap("1", R"("tilewidth":32.9,"tileheight":32)")},
        {"a firstgid of 1e30", jsonMap("1", "", R"({"firstgid":1e30,"name":"codes"})")},
    };
    harness::writeFile(root() / "good.json", jsonMap("1"));
    Outcome good =
        run("import " + inQuotes(root() / "good.json") + " " + inQuotes(root() / "into"));
    ASSERT_EQ(good.status, 0) << good.errors;
    fs::remove_all(root() / "into" / "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::writeFile(root() / "bad.json", c.map);
        Outcome outcome =
            run("import " + inQuotes(root() / "bad.json") + " " + inQuotes(root() / "into"));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lines(outcome.errors), 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find("not a whole number"), std::string::npos) << outcome.errors;
        EXPECT_FALSE(fs::exists(root() / "into" / "data"));
    }
}

// A JSON array of `count` zeros.
std::string manyValues(size_t count) {
    std::string text = "[0";
    text.reserve(2 * count + 2);
    for (size_t i = 1; i < count; ++i) {
        text += ",0";
    }
    return text + "]";
}

// Maps that ran the reader off its stack or into a huge table, or are far larger than a world's:
// each refused at once, in one line.
TEST_F(TiledSafety, DeepNestingAndHugeTileIdsAreRefusedAtOnce) {
    fs::create_directories(root() / "pics");
    fs::create_directories(root() / "into");
    std::string groups;
    for (int i = 0; i < 10600; ++i) {
        groups += "<group>";
    }
    for (int i = 0; i < 10600; ++i) {
        groups += "</group>";
    }
    std::string deep(66000, '[');
    deep += std::string(66000, ']');
    std::string deepProperty = jsonMap("1");
    deepProperty.insert(deepProperty.find("\"properties\":[") + 14,
                        R"({"name":"deep","value":)" + deep + "},");
    struct Case {
        const char* what;
        const char* file;
        std::string map;
        const char* needle;
    };
    const Case cases[] = {
        {"groups 10,600 deep", "deep.tmx",
         R"(<map orientation="orthogonal" width="2" height="1" tilewidth="32" tileheight="32">)" +
             groups + "</map>",
         "nest"},
        {"a property 66,000 deep", "deep.json", deepProperty, "nests"},
        {"a tile id of 268435455", "huge.json", jsonMap("268435455"), "\"code\""},
        {"a map of 33 MiB", "big.tmx", std::string(33 << 20, ' '), "32 MiB"},
        {"four million and one JSON values", "many.json", manyValues(4'000'001), "JSON values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::writeFile(root() / c.file, c.map);
        Outcome outcome =
            run("import " + inQuotes(root() / c.file) + " " + inQuotes(root() / "into"));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lines(outcome.errors), 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.needle), std::string::npos) << outcome.errors;
    }
}

// Files a map names outside its folder: read only as what they must be (a tileset, a world's
// BMP pictures under its own names), and each one named in the output.
TEST_F(TiledSafety, FilesOutsideTheMapsFolderAreReadOnlyAsWhatTheyAreAndNamed) {
    fs::path away = root() / "away";
    fs::create_directories(away / "pics");
    fs::copy(data() / "t0.bmp", away / "pics" / "t0.bmp");
    harness::writeFile(away / "pics" / "notes.txt", std::string("not a picture"));
    fs::create_directories(root() / "maps");
    fs::create_directories(root() / "into");
    std::string tileset = R"({"type":"tileset","name":"codes","tiles":[{"id":0,"properties":)"
                          R"([{"name":"code","type":"int","value":48}]}]})";
    harness::writeFile(away / "codes.json", tileset);
    harness::writeFile(
        root() / "maps" / "far.json",
        jsonMap("1", "", R"({"firstgid":1,"source":"../away/codes.json"})", "../away/pics"));
    Outcome outcome =
        run("import " + inQuotes(root() / "maps" / "far.json") + " " + inQuotes(root() / "into"));
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.printed.find("away/codes.json"), std::string::npos) << outcome.printed;
    EXPECT_NE(outcome.printed.find("away/pics/t0.bmp"), std::string::npos) << outcome.printed;
    EXPECT_EQ(lines(outcome.printed), 2) << outcome.printed;
    EXPECT_FALSE(fs::exists(root() / "into" / "data" / "notes.txt"));

    struct Case {
        const char* what;
        std::string source;
        const char* needle;
    };
    const Case cases[] = {
        {"a map given as a tileset", "../maps/far.json", "not a readable tileset"},
        {"a device given as a tileset", "/dev/zero", "not a file"},
        {"a folder given as a tileset", "../away", "not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root() / "into" / "data");
        harness::writeFile(root() / "maps" / "bad.json",
                           jsonMap("1", "", R"({"firstgid":1,"source":")" + c.source + "\"}"));
        Outcome refused = run("import " + inQuotes(root() / "maps" / "bad.json") + " " +
                              inQuotes(root() / "into"));
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.errors.find(c.needle), std::string::npos) << refused.errors;
        EXPECT_FALSE(fs::exists(root() / "into" / "data"));
    }
}

// A run-length picture of 1 GiB, sparse, for each picture the game reads from it: export takes
// what the game takes, and writes small pictures.
TEST_F(TiledSafety, ExportTakesFromAHugePictureOnlyWhatTheGameTakes) {
    std::vector<unsigned char> head(54 + 1024, 0);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) {
            head[at + b] = static_cast<unsigned char>(value >> (8 * b));
        }
    };
    head[0] = 'B';
    head[1] = 'M';
    put(10, 54 + 1024, 4);
    put(14, 40, 4);
    put(18, 32, 4);
    put(22, 32, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(30, 1, 4);  // run-length coded, 8 bits a pixel
    put(54 + 4, 0x00FF8000, 4);
    harness::writeFile(data() / "t4.bmp", head);
    fs::resize_file(data() / "t4.bmp", uint64_t(1) << 30);  // zeros: a line end after a line end
    for (const char* name : {"t5.bmp", "t6.bmp", "t7.bmp", "t8.bmp", "guy.bmp"}) {
        fs::remove(data() / name);
        fs::create_symlink(data() / "t4.bmp", data() / name);
    }
    Outcome outcome = run("export " + inQuotes(root()) + " " + inQuotes(root() / "big.tmx"));
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    for (const char* name : {"t4.bmp", "t5.bmp", "guy.bmp"}) {
        EXPECT_LE(fs::file_size(root() / "big-pictures" / name), pictureFileLimit) << name;
    }
}

}  // namespace
