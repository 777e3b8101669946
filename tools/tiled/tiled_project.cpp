// The project file in the form Tiled 1.8 keeps: a JSON object whose "commands" each hold an
// executable, its arguments (Tiled puts %mapfile in quotes itself), a shortcut and a few flags.
#include "tiled_project.h"

#include <nlohmann/json.hpp>

#include "regular_file.h"
#include "replacement.h"

namespace fs = std::filesystem;

namespace {

// writeProjectFile finds its own command by this text, so changing it leaves the old entry in
// existing projects and adds a second one beside it.
constexpr const char* commandName = "Play in tilewalker";
constexpr uint64_t largestProject = 16 << 20;

// The whole entry is built anew on each export, so a shortcut or argument changed by hand in this
// command goes back to these values.
nlohmann::json playCommand() {
    return {
        {"arguments", "play %mapfile --watch"},
        {"command", "tilewalker-tiled"},
        {"enabled", true},
        {"name", commandName},
        {"saveBeforeExecute", true},
        {"shortcut", "F5"},
        {"showOutput", true},
        {"workingDirectory", ""},
    };
}

// The empty lists are spelled json::array() because an empty pair of braces would not make a JSON
// array.
nlohmann::json newProject() {
    return {
        {"automappingRulesFile", ""},     {"commands", nlohmann::json::array()},
        {"extensionsPath", "extensions"}, {"folders", {"."}},
        {"objectTypesFile", ""},          {"propertyTypes", nlohmann::json::array()},
    };
}

}  // namespace

// Only the last extension is replaced: "a.b.tmx" gives "a.b.tiled-project".
fs::path projectFileFor(const fs::path& mapFile) {
    fs::path project = mapFile;
    return project.replace_extension(".tiled-project");
}

bool writeProjectFile(const fs::path& mapFile, std::string& error) {
    fs::path path = projectFileFor(mapFile);
    std::error_code failure;
    nlohmann::json project = newProject();
    // symlink_status looks at the link itself, so even a link that leads nowhere counts as there
    // and is not taken for a missing file.
    if (fs::exists(fs::symlink_status(path, failure))) {
        std::string readError;
        std::optional<std::string> text = readRegularFile(path, largestProject, readError);
        // With exceptions off, text that is not JSON parses to a discarded value; that and the
        // null of an unreadable file both fail is_object below.
        nlohmann::json there =
            text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!there.is_object() || (there.contains("commands") && !there["commands"].is_array())) {
            return true;  // the world maker's own file, which this does not understand
        }
        project = std::move(there);
    }
    // For a project without "commands" this adds the key as null, which the next step turns into
    // an empty list.
    nlohmann::json& commands = project["commands"];
    if (!commands.is_array()) {
        commands = nlohmann::json::array();
    }
    bool replaced = false;
    for (nlohmann::json& command : commands) {
        if (command.is_object() && command.value("name", "") == commandName) {
            command = playCommand();
            replaced = true;
        }
    }
    if (!replaced) {
        commands.push_back(playCommand());
    }
    fs::path scratch = scratchBeside(path);
    if (!writeNewFile(scratch, project.dump(4) + "\n", error)) {
        removeScratch(scratch);
        return false;
    }
    // putInPlace takes the scratch file away itself when it fails, unlike the failed write above.
    return putInPlace(scratch, path, error);
}
