/*
 * Checks how the window's size, place and full-screen setting are read from JSON and written back.
 * The first test feeds texts straight to Parse and compares both the values kept and the lines
 * logged; the second goes through a real file in a temporary directory. The console matters in
 * both, since a sound or absent file must leave it empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowPlacement.h"
#include "platform/core/Console.h"
#include "platform/storage/TextFile.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

// Puts each logged line on its own row, so a test can search the whole log at once or compare it
// with nothing.
std::string Joined(const Console& console) {
    std::string all;
    for (const auto& l : console.Lines()) all += l.text + "\n";
    return all;
}

TEST(WindowPlacementTest, EachDamagedValueIsPassedOverWithALineAndTheRestKept) {
    struct Case {
        std::string text;
        bool size, position;
        std::optional<bool> fullscreen;
        std::string line;  // "" when none is written
    };
    // The three settings are judged apart: a height of 99999 loses the size but keeps fullscreen
    // false. Size needs both its numbers, so a width alone is damaged, while a setting wholly
    // absent is passed over silently. A text cut short, or an array in place of an object, loses
    // everything.
    const std::vector<Case> cases = {
        {R"({"width": 600, "height": 900, "x": -40, "y": 30, "fullscreen": true})", true, true, true, ""},
        {R"({})", false, false, std::nullopt, ""},
        {R"({"width": 600})", false, false, std::nullopt, "the size is damaged"},
        {R"({"width": 0, "height": 900, "x": 1, "y": 2})", false, true, std::nullopt, "the size is damaged"},
        {R"({"width": 600, "height": 99999, "fullscreen": false})", false, false, false, "the size is damaged"},
        {R"({"width": 600.5, "height": 900})", false, false, std::nullopt, "the size is damaged"},
        {R"({"width": 600, "height": 900, "x": "left", "y": 2})", true, false, std::nullopt, "the place is damaged"},
        {R"({"width": 600, "height": 900, "fullscreen": 1})", true, false, std::nullopt, "the full-screen setting is damaged"},
        {R"({"width": 600, "height": 9)", false, false, std::nullopt, "window.json is damaged"},
        {R"([600, 900])", false, false, std::nullopt, "window.json is damaged"},
        {"", false, false, std::nullopt, "window.json is damaged"},
    };
    for (const Case& c : cases) {
        // A new console for each case keeps one case's lines out of the next one's check.
        Console console;
        const WindowPlacement p = WindowPlacement::Parse(c.text, console);
        EXPECT_EQ(p.size.has_value(), c.size) << c.text;
        EXPECT_EQ(p.position.has_value(), c.position) << c.text;
        // Compares optionals, so a setting that was read as false differs from one that was never
        // there.
        EXPECT_EQ(p.fullscreen, c.fullscreen) << c.text;
        const std::string lines = Joined(console);
        if (c.line.empty())
            EXPECT_EQ(lines, "") << c.text;
        else
            EXPECT_NE(lines.find(c.line), std::string::npos) << c.text << " logged: " << lines;
    }
}

TEST(WindowPlacementTest, WhatIsWrittenIsReadBackAndNoFileIsAFirstLaunchWithoutALine) {
    const test::TempDir dir;
    Console console;
    // Nothing has been written to the directory yet, so this is the first launch: no size, and no
    // complaint either.
    EXPECT_FALSE(WindowPlacement::Read(dir.path(), console).size);
    EXPECT_EQ(Joined(console), "");
    WindowPlacement p;
    p.size = WindowPlacement::Size{720, 1280};
    p.position = WindowPlacement::Point{-1920, 40};  // a display left of the main one
    p.fullscreen = true;
    ASSERT_TRUE(p.Write(dir.path(), console));
    const WindowPlacement back = WindowPlacement::Read(dir.path(), console);
    // Stops the test here if either is missing, since the lines below read through both.
    ASSERT_TRUE(back.size && back.position);
    EXPECT_EQ(back.size->width, 720);
    EXPECT_EQ(back.size->height, 1280);
    EXPECT_EQ(back.position->x, -1920);
    EXPECT_EQ(back.position->y, 40);
    EXPECT_EQ(back.fullscreen, true);
    // The same console served the first read, the write and the second read, so none of them
    // logged anything.
    EXPECT_EQ(Joined(console), "");
}

}  // namespace
}  // namespace vaults
