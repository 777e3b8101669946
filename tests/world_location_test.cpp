// Finding a world's data folder from a name on a command line: the folder the game would read
// once it runs there, whichever form the world is named in, and one line saying why when none.
#include "world/world_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// The rule must be the game's own: for each layout the folder found is the one the game's data
// file names reach when it runs in that folder.
TEST(WorldLocation, FindsTheDataFolderTheGameReads) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        std::string expected;  // empty: none
    };
    const Case cases[] = {
        {"plain", {"data"}, {}, "data"},
        {"capitals", {"DATA"}, {}, "DATA"},
        {"mixed", {"dAtA"}, {}, "dAtA"},
        {"smallest of two spellings", {"Data", "DATA"}, {}, "DATA"},
        {"exact beats the smallest", {"Data", "data"}, {}, "data"},
        {"a file named data is no folder", {"Data"}, {"data"}, "Data"},
        {"only files", {}, {"data", "DATA"}, ""},
        {"near names", {"data2", "dat", "the data"}, {}, ""},
        {"nothing", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ScratchFolder scratch("world-location");
        fs::create_directories(scratch.path() / "world");
        fs::path world = fs::canonical(scratch.path() / "world");
        for (const std::string& folder : c.folders) {
            fs::create_directories(world / folder);
        }
        for (const std::string& file : c.files) {
            harness::writeFile(world / file, std::string("x"));
        }
        std::vector<std::string> present;
        for (const auto& entry : fs::directory_iterator(world)) {
            present.push_back(entry.path().filename().string());
        }
        if (present.size() != c.folders.size() + c.files.size()) {
            GTEST_SKIP() << "the file system ignores letter case";
        }
        EXPECT_EQ(dataFolderIn(world), c.expected);
        fs::path previous = fs::current_path();
        fs::current_path(world);
        platform::resetPlatform();
        EXPECT_EQ(platform::dataFolder(), c.expected) << "the game's own rule";
        fs::current_path(previous);

        WorldLocation byFolder = locateWorld(world);
        EXPECT_EQ(byFolder.dataFolder, c.expected.empty() ? fs::path() : world / c.expected);
        EXPECT_EQ(byFolder.why.empty(), !c.expected.empty()) << byFolder.why;
        if (!c.expected.empty()) {
            EXPECT_EQ(locateWorld(world / c.expected).dataFolder, world / c.expected);
        }
    }
    platform::resetPlatform();
}

TEST(WorldLocation, SaysWhyInOneLineNamingTheWorld) {
    fixtures::ScratchFolder scratch("world-location");
    fs::path root = scratch.path();
    fs::create_directories(root / "plain");
    fs::create_directories(root / "twins/data");
    fs::create_directories(root / "twins/DATA");
    harness::writeFile(root / "afile", std::string("x"));
    struct Case {
        fs::path world;
        const char* says;
    };
    const Case cases[] = {
        {root / "missing", "there is no folder "},
        {root / "afile", " is not a folder"},
        {root / "plain", " holds no data folder and is not one"},
        {"", "an empty name"},
    };
    for (const Case& c : cases) {
        WorldLocation found = locateWorld(c.world);
        EXPECT_EQ(found.dataFolder, fs::path()) << c.world;
        EXPECT_NE(found.why.find(c.says), std::string::npos) << found.why;
        EXPECT_NE(found.why.find(c.world.string()), std::string::npos) << found.why;
        EXPECT_EQ(found.why.find('\n'), std::string::npos) << found.why;
    }
    if (!fs::equivalent(root / "twins/data", root / "twins/DATA")) {
        WorldLocation twin = locateWorld(root / "twins/DATA");
        EXPECT_EQ(twin.dataFolder, fs::path());
        EXPECT_NE(twin.why.find("which is data"), std::string::npos) << twin.why;
    }
}

// A data folder kept elsewhere and linked into the world is still the world's, named either way;
// a world folder named data that holds its own data folder is taken as the folder that holds it.
TEST(WorldLocation, LinksAndNestedDataFolders) {
    fixtures::ScratchFolder scratch("world-location");
    fs::path root = scratch.path();
    fs::create_directories(root / "kept/pictures");
    fs::create_directories(root / "linked");
    fs::create_directory_symlink(root / "kept/pictures", root / "linked/data");
    fs::create_directories(root / "data/data");
    fs::path real = fs::canonical(root);
    EXPECT_EQ(locateWorld(root / "linked").dataFolder, real / "linked/data");
    EXPECT_EQ(locateWorld(root / "linked/data").dataFolder, real / "linked/data");
    EXPECT_EQ(locateWorld(root / "linked/data/").dataFolder, real / "linked/data");
    EXPECT_EQ(locateWorld(root / "data").dataFolder, real / "data/data");
    EXPECT_EQ(locateWorld(root / "data/data").dataFolder, real / "data/data");
}

}  // namespace
