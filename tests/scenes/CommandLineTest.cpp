#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace vaults {
namespace {

TEST(CommandLineTest, FlagsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // "" when it parses
    };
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
        {{"--frame-stats", "stats.tsv"}, ""},
        {{"--frame-stats"}, "--frame-stats needs a value"},
    };
    for (const auto& c : cases) {
        const CommandLine cl = CommandLine::Parse(c.args);
        EXPECT_EQ(cl.error, c.error) << ::testing::PrintToString(c.args);
    }
    const CommandLine sim = CommandLine::Parse({"simulate", "--matches", "10", "--seed", "1", "--player", "random"});
    EXPECT_EQ(sim.mode, CommandLine::Mode::Simulate);
    EXPECT_EQ(sim.matches, 10);
    EXPECT_EQ(sim.seed, 1u);
    EXPECT_EQ(CommandLine::Parse({"--data", "d", "--help"}).mode, CommandLine::Mode::Help);
    EXPECT_TRUE(CommandLine::Parse({"--headless", "--verbose"}).verbose);
    EXPECT_TRUE(CommandLine::Parse({"simulate", "--verbose"}).verbose);
    EXPECT_FALSE(CommandLine::Parse({"--headless"}).verbose);
    const CommandLine window = CommandLine::Parse({"--window", "1080x2400"});
    EXPECT_EQ(window.windowWidth, 1080);
    EXPECT_EQ(window.windowHeight, 2400);
}

}  // namespace
}  // namespace vaults
