/*
 * Checks the command line from both sides: in process, by parsing argument lists and comparing the
 * error text and parsed fields, and from outside, by starting the built game and reading its exit
 * status and output. The outside tests share a fixture that gives a run its own scratch folder,
 * writes script files into it and sends what the game prints to out.txt there. Run has to come
 * before Read or Said, which look at what the latest run left behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace vaults {
namespace {

TEST(CommandLineTest, FlagsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // "" when it parses
    };
    // Messages are compared whole, so a reworded error fails here. Some flags belong to one mode:
    // "--matches 3" without "simulate" is unknown, and so is "--headless" after it.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"--scene", "01 Start", "--data", "/tmp/x", "--headless", "--seed", "4"}, ""},
        {{"simulate", "--matches", "10", "--seed", "1", "--player", "random", "--transcript", "t.jsonl"}, ""},
        {{"--bogus"}, "unknown argument \"--bogus\""},
        {{"--scene"}, "--scene needs a value"},
        {{"simulate", "--matches", "0"}, "--matches needs a whole number of at least 1, not \"0\""},
        {{"simulate", "--matches", "x"}, "--matches needs a whole number of at least 1, not \"x\""},
        {{"simulate", "--player", "cheater"}, "--player is dealer or random, not \"cheater\""},
        {{"--matches", "3"}, "unknown argument \"--matches\""},
        {{"--clock", "1/31/2027 9:30:00 AM"}, ""},
        {{"--clock", "tomorrow"}, "--clock needs a date and time like \"1/31/2027 9:30:00 AM\", not \"tomorrow\""},
        {{"simulate", "--headless"}, "unknown argument \"--headless\""},
        {{"--window", "1280x720"}, ""},
        {{"--window", "1280"}, "--window needs a size like 1280x720, not \"1280\""},
        {{"--window", "0x720"}, "--window needs a size like 1280x720, not \"0x720\""},
        {{"--window-pos", "-540,0"}, ""},
        {{"--window-pos", "100"}, "--window-pos needs a place like 0,0, not \"100\""},
        {{"--window-pos", "1,2,3"}, "--window-pos needs a place like 0,0, not \"1,2,3\""},
        {{"simulate", "--window-pos", "0,0"}, "unknown argument \"--window-pos\""},
        {{"--frame-stats", "stats.tsv"}, ""},
        {{"--frame-stats"}, "--frame-stats needs a value"},
        {{"simulate", "--jobs", "8", "--stake", "1250000", "--report", "r.html"}, ""},
        {{"simulate", "--jobs", "0"}, "--jobs needs a whole number from 1 to 256, not \"0\""},
        {{"simulate", "--stake", "3000"},
         "--stake needs one of the bet ladder's stakes (2000, 10000, 50000, 250000, 1250000), not \"3000\""},
        {{"simulate", "--stake", "0"}, "--stake needs one of the bet ladder's stakes (2000, 10000, 50000, 250000, 1250000), not \"0\""},
        {{"simulate", "--one-stream", "--jobs", "2"}, "--one-stream plays the matches one after another, so it takes one job, not 2"},
        {{"--stake", "2000"}, "unknown argument \"--stake\""},
    };
    for (const auto& c : cases) {
        const CommandLine cl = CommandLine::Parse(c.args);
        // An expected "" doubles as the check that parsing succeeded. The arguments are printed
        // because a failure in any case points at this same line.
        EXPECT_EQ(cl.error, c.error) << ::testing::PrintToString(c.args);
    }
    const CommandLine sim = CommandLine::Parse({"simulate", "--matches", "10", "--seed", "1", "--player", "random"});
    EXPECT_EQ(sim.mode, CommandLine::Mode::Simulate);
    EXPECT_EQ(sim.matches, 10);
    EXPECT_EQ(sim.seed, 1u);
    // Asking for help sets the mode even after another flag and its value have been read.
    EXPECT_EQ(CommandLine::Parse({"--data", "d", "--help"}).mode, CommandLine::Mode::Help);
    // Both the game and simulate accept --verbose; the last of these three parses shows that it
    // stays off unless given.
    EXPECT_TRUE(CommandLine::Parse({"--headless", "--verbose"}).verbose);
    EXPECT_TRUE(CommandLine::Parse({"simulate", "--verbose"}).verbose);
    EXPECT_FALSE(CommandLine::Parse({"--headless"}).verbose);
    const CommandLine window = CommandLine::Parse({"--window", "1080x2400"});
    EXPECT_EQ(window.windowWidth, 1080);
    EXPECT_EQ(window.windowHeight, 2400);
    // A place may be negative where a size may not be zero: "-540,20" becomes the pair (-540, 20),
    // while "0x720" is refused above.
    EXPECT_EQ(CommandLine::Parse({"--window-pos", "-540,20"}).windowPos, std::make_pair(-540, 20));
}

// The game itself, headless, in a folder of its own: what it prints and how it ends.
struct GameRun : ::testing::Test {
    // The process id keeps test processes that run side by side out of each other's folders. Tests
    // in one process share the path, which is why SetUp clears it first.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vaults-cli-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::remove_all(dir);
        // Makes dir on the way to dir/data, the folder that Run hands to --data.
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Returns the full path so that a call can sit inside an argument string. The stream is a
    // temporary, closed at the end of its statement, so the text is in the file before the game
    // starts.
    std::string File(const std::string& name, const std::string& text) const {
        const auto path = dir / name;
        std::ofstream(path) << text;
        return path.string();
    }
    // A file that cannot be opened reads as "", so its absence shows up as a failed comparison in
    // the caller.
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The whole line has to match; extra text before or after the message counts as not said.
    bool Said(const std::string& line) const {
        std::istringstream out(Read("out.txt"));
        for (std::string l; std::getline(out, l);)
            if (l == line) return true;
        return false;
    }
    // The exit status; 124 when it had not ended after a minute.
    int Run(const std::string& args) const {
        // The shell runs this, so the quotes keep '01 Start' one argument, and callers must quote
        // the paths they put in args. The variables go through env and leave the test process
        // untouched. 2>&1 comes after the redirect to bring error output into out.txt too, which
        // the next run overwrites.
        const std::string cmd = "env VAULTS_NOTIFY=record VAULTS_AD_GAME_ID=1234567 VAULTS_AD_TEST_MODE=1 timeout 60 '" +
                                std::string(VAULTS_BINARY) + "' --headless --scene '01 Start' --data '" + (dir / "data").string() + "' " +
                                args + " > '" + (dir / "out.txt").string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        // std::system gives a wait status, not an exit code, so it is decoded first. The -1 for a
        // shell that did not exit normally can match none of the statuses expected here, 0, 1 and
        // 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(GameRun, ScriptsAndFrameFiguresItCannotUseEndTheRunWithAnError) {
    const std::string pipe = (dir / "pipe.script").string();
    // Opening a pipe that has no writer blocks the reader, so a game that tried to read this one
    // would hang until the timeout and end with 124 instead of 2.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "folder.script");
    struct Case {
        const char* what;
        std::string args;
        // The refused scripts expect 2; the run whose figures cannot be written expects 1.
        int status;
        std::string said;  // a line of the terminal
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a pipe as the script", "--script '" + pipe + "'", 2,
         "error: script: '" + pipe + "' is not a file (a pipe); nothing was run"},
        {"a folder as the script", "--script '" + (dir / "folder.script").string() + "'", 2,
         "error: script: '" + (dir / "folder.script").string() + "' is not a file (a folder); nothing was run"},
        {"a wait past a year", "--script '" + File("long.script", "wait 1e308\nquit\n") + "'", 2,
         "error: script:1: wait: '1e308' seconds is longer than a year (31536000 s)"},
        {"a label wait past a year", "--script '" + File("label.script", "wait-label Title 1e308 Hello\nquit\n") + "'", 2,
         "error: script:1: wait-label: '1e308' seconds is longer than a year (31536000 s)"},
        {"figures that cannot be written", "--frame-stats /nonexistent/dir/stats.tsv --script '" + File("quit.script", "wait 0.5\nquit\n") + "'",
         1, "error: Frame statistics could not be written to '/nonexistent/dir/stats.tsv'"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // This check has to stay ahead of the next one, which reads the out.txt this run writes.
        EXPECT_EQ(Run(c.args), c.status) << c.what << ":\n" << Read("out.txt");
        EXPECT_TRUE(Said(c.said)) << c.what << ":\n" << Read("out.txt");
    }
}

TEST_F(GameRun, AHeadlessRunWritesItsFrameFigures) {
    const std::string stats = (dir / "stats.tsv").string();
    // Asserted, not just expected: after a failed run stats.tsv may not exist, and the checks
    // below would be comparing empty strings.
    ASSERT_EQ(Run("--frame-stats '" + stats + "' --script '" + File("quit.script", "wait 0.5\nquit\n") + "'"), 0) << Read("out.txt");
    std::istringstream lines(Read("stats.tsv"));
    std::string header, scene;
    std::getline(lines, header);
    std::getline(lines, scene);
    EXPECT_EQ(header, "scene\tframes\tpresented\tskipped\tp50_ms\tp99_ms\tmax_ms");
    // The scene name is the text before the first tab. Without a tab, find gives npos and the
    // whole line is compared, which fails visibly.
    EXPECT_EQ(scene.substr(0, scene.find('\t')), "01 Start");
}

}  // namespace
}  // namespace vaults
