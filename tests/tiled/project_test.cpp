// The Tiled project file that export writes beside a map: made new, or the command added to a
// world maker's own project with everything else in it kept, and a file that is no project
// left alone.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scratch_folder.h"
#include "tiled_project.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string readText(const fs::path& path) {
    // Binary mode keeps line ends as they are, which the byte for byte comparison in the last test
    // needs. A file that can't be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // code under test opens it.
    std::ofstream(path, std::ios::binary) << text;
}

// The result points into `project`, so it holds only while that object lives unchanged; don't pass
// a temporary. It is null when no command has the name, and a project without "commands" throws.
// Only the first match is returned, so a doubled command has to be caught by counting.
const json* playCommand(const json& project) {
    for (const json& command : project.at("commands")) {
        if (command.value("name", "") == "Play in tilewalker") {
            return &command;
        }
    }
    return nullptr;
}

TEST(TiledProject, NewProjectHoldsThePlayCommand) {
    fixtures::ScratchFolder folder("project-test");
    // Only the path is used: no map file is ever created here.
    fs::path map = folder.path() / "world.tmx";
    std::string error;
    ASSERT_TRUE(writeProjectFile(map, error)) << error;
    EXPECT_EQ(projectFileFor(map), folder.path() / "world.tiled-project");
    json project = json::parse(readText(folder.path() / "world.tiled-project"));
    const json* command = playCommand(project);
    ASSERT_NE(command, nullptr) << project.dump(2);
    EXPECT_EQ(command->at("command"), "tilewalker-tiled");
    EXPECT_EQ(command->at("arguments"), "play %mapfile --watch");
    EXPECT_EQ(command->at("shortcut"), "F5");
    EXPECT_EQ(command->at("enabled"), true);
    EXPECT_EQ(command->at("saveBeforeExecute"), true);
    EXPECT_EQ(project.at("folders"), json::array({"."}));
}

// Run twice over a project of the world maker's: their settings and commands stay, and the
// play command is there once.
TEST(TiledProject, OwnProjectKeepsItsSettingsAndGetsTheCommandOnce) {
    fixtures::ScratchFolder folder("project-test");
    fs::path map = folder.path() / "world.tmx";
    // The project already holds a play command with an old program, so the test tells replacing it
    // from adding a second one.
    json own = {{"folders", {"levels", "art"}},
                {"extensionsPath", "mine"},
                {"commands",
                 {{{"name", "Open in editor"}, {"command", "ed"}, {"arguments", "%mapfile"}},
                  {{"name", "Play in tilewalker"}, {"command", "old"}, {"arguments", ""}}}}};
    writeText(projectFileFor(map), own.dump());
    std::string error;
    ASSERT_TRUE(writeProjectFile(map, error)) << error;
    // The second run starts from what the first one wrote; a command added each time would show in
    // the count below.
    ASSERT_TRUE(writeProjectFile(map, error)) << error;
    json project = json::parse(readText(projectFileFor(map)));
    EXPECT_EQ(project.at("folders"), own.at("folders"));
    EXPECT_EQ(project.at("extensionsPath"), "mine");
    ASSERT_EQ(project.at("commands").size(), 2u) << project.dump(2);
    // The world maker's own command must keep its place as well as its content.
    EXPECT_EQ(project.at("commands")[0], own.at("commands")[0]);
    ASSERT_NE(playCommand(project), nullptr);
    EXPECT_EQ(playCommand(project)->at("command"), "tilewalker-tiled");
}

TEST(TiledProject, FileThatIsNoProjectIsLeftAlone) {
    // Each text fails at a different depth: no JSON at all, JSON that is an array and not an
    // object, and an object whose "commands" is not a list.
    for (const char* text : {"not json {", "[1, 2]", R"({"commands": "none"})"}) {
        fixtures::ScratchFolder folder("project-test");
        fs::path map = folder.path() / "world.tmx";
        writeText(projectFileFor(map), text);
        std::string error;
        // Leaving such a file alone counts as success, so the caller gets true here too.
        EXPECT_TRUE(writeProjectFile(map, error)) << error;
        EXPECT_EQ(readText(projectFileFor(map)), text);
    }
}

}  // namespace
