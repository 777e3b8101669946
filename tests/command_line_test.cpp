// The program's command line: help, version and errors with their statuses, and a world
// folder, given either way, made the working directory before the game starts.
#include "game/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 with both texts empty is how an accepted world shows itself; 0 and
// exitBadCommandLine come with something printed.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The program's name goes in front before any pointer is taken, because inserting moves the
// strings and would leave earlier c_str() pointers dangling. No null pointer closes argv, so the
// argument count alone marks its end.
Outcome start(std::vector<std::string> args) {
    args.insert(args.begin(), "tilewalker");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    int status = startFromCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

// Counts line feeds, so a last line without one is not counted: "a\nb" gives 1.
int lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    harness::DataFolder scratch;
    for (const char* help : {"--help", "-h"}) {
        Outcome o = start({help});
        EXPECT_EQ(o.status, 0) << help;
        // rfind with position 0 can match only at the very start, which makes it a test of the
        // prefix.
        EXPECT_EQ(o.out.rfind("Usage: tilewalker [WORLD]\n", 0), 0u) << o.out;
        for (const char* part : {"Esc, held", "F11, Alt+Enter", "Okay", "Exit status", "  2  "}) {
            EXPECT_NE(o.out.find(part), std::string::npos) << part;
        }
        EXPECT_EQ(o.err, "");
    }
    // The first list names its type so that the loop can deduce the element type; the bare braces
    // after it cannot supply one. Repeating the version request is accepted and still prints one
    // line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"-v"}, {"-v", "--version"}}) {
        Outcome o = start(args);
        EXPECT_EQ(o.status, 0) << args[0];
        EXPECT_EQ(o.out.rfind("tilewalker ", 0), 0u) << o.out;
        EXPECT_EQ(lines(o.out), 1);
        EXPECT_EQ(o.err, "");
    }
}

TEST(CommandLine, WrongCommandLinesGiveOneErrorLineAndStatusTwo) {
    harness::DataFolder scratch;
    // A folder with no data folder inside, against one that is a proper world: "plain" fails by
    // itself, while "other" fails only through what stands beside it.
    fs::create_directories("plain");
    fs::create_directories("other/data");
    harness::writeFile("afile", std::string("x"));
    // In {"data", "other"} each name would do alone, but two worlds are refused. After "--" an
    // argument is a folder's name, so "-x" is refused there as a folder that does not exist.
    const std::vector<std::string> cases[] = {
        {"--bogus"},
        {"-x"},
        {"--help=1"},
        {"missing"},
        {"plain"},
        {"afile"},
        {"data", "other"},
        {"--", "-x"},
        {""},
        // The help and the version come alone, wherever the other argument stands.
        {"--help", "other"},
        {"other", "-h"},
        {"--version", "missing"},
        {"data", "-v"},
        {"--help", "--version"},
        {"-v", "-h"},
        {"--help", "--", "data"},
        {"--help", "--", "--help"},
    };
    // The working directory belongs to the whole process: a refused command line that moved it
    // would also change what the next case's relative names mean.
    fs::path here = fs::current_path();
    for (const auto& args : cases) {
        Outcome o = start(args);
        std::string shown = args.empty() ? "" : args[0];
        EXPECT_EQ(o.status, exitBadCommandLine) << shown;
        EXPECT_EQ(o.out, "") << shown;
        EXPECT_EQ(lines(o.err), 1) << shown << ": " << o.err;
        EXPECT_EQ(o.err.rfind("tilewalker: ", 0), 0u) << o.err;
        EXPECT_EQ(fs::current_path(), here) << shown;
    }
}

TEST(CommandLine, AWorldIsEnteredByItsFolderOrItsDataFolder) {
    harness::DataFolder scratch;
    fs::path root = fs::current_path();
    fs::create_directories(root / "worlds/green/data");
    fs::create_directories(root / "worlds/Shouty/DATA");
    // These folders look like options. The cases reach "-dash" and "--help" after "--", while "-"
    // is also taken as a folder without it.
    fs::create_directories(root / "-dash/data");
    fs::create_directories(root / "-/data");
    fs::create_directories(root / "--help/data");
    struct Case {
        std::vector<std::string> args;
        fs::path folder;
    };
    // Naming the data folder itself enters its parent: "worlds/green/data" leads to worlds/green,
    // and plain "data" stays in root.
    const Case cases[] = {
        {{}, root},
        {{"worlds/green"}, root / "worlds/green"},
        {{(root / "worlds/green/").string()}, root / "worlds/green"},
        {{"worlds/green/data"}, root / "worlds/green"},
        {{"worlds/green/data/"}, root / "worlds/green"},
        {{"worlds/Shouty"}, root / "worlds/Shouty"},
        {{"worlds/Shouty/DATA"}, root / "worlds/Shouty"},
        {{"data"}, root},
        {{"."}, root},
        {{"--", "-dash"}, root / "-dash"},
        {{"-"}, root / "-"},
        {{"--", "--help"}, root / "--help"},
        {{"--", "-"}, root / "-"},
    };
    for (const Case& c : cases) {
        // An accepted world moves the working directory, so each case must return to root before
        // its relative names are resolved.
        fs::current_path(root);
        Outcome o = start(c.args);
        std::string shown = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(o.status, -1) << shown << ": " << o.err;
        EXPECT_EQ(o.out + o.err, "") << shown;
        // Paths compare by their text, so the expected ones are built on root, itself read from
        // current_path(), and carry no closing slash.
        EXPECT_EQ(fs::current_path(), c.folder) << shown;
        EXPECT_EQ(platform::dataFolder().empty(), false) << shown;
    }
}

// The game reads the exact spelling "data" first: a "DATA" beside it is not the world the
// game would play, so naming it is an error rather than a quiet switch to the other one.
TEST(CommandLine, ADataFolderTheGameWouldNotReadIsRefused) {
    harness::DataFolder scratch;
    fs::create_directories("twins/data");
    fs::create_directories("twins/DATA");
    // Where case is ignored, both calls above made one folder, and there is no twin to refuse.
    if (fs::equivalent("twins/data", "twins/DATA")) {
        GTEST_SKIP() << "the file system ignores letter case";
    }
    fs::path here = fs::current_path();
    // The refusal has to come first: once "twins/data" is accepted the working directory is twins,
    // and the same relative names would no longer lead to these folders.
    Outcome o = start({"twins/DATA"});
    EXPECT_EQ(o.status, exitBadCommandLine);
    EXPECT_EQ(fs::current_path(), here);
    EXPECT_EQ(start({"twins/data"}).status, -1);
    EXPECT_EQ(fs::current_path(), here / "twins");
}

}  // namespace
