/*
 * Checks the small script language that drives a game: first its parsing, then its running against
 * a headless scene with a counter. ParseText turns text into steps, or logs the bad lines and
 * returns nothing; Run takes the steps in order, calls back for frames and screenshots, and
 * returns passed or failed. Play joins the two and adds the bad-script result. The engine and its
 * console last for a whole test, so a later Play sees the labels and log lines left by an earlier
 * one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/ScriptRunner.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

// A bad line names its line number and what is wrong; nothing of the script is kept.
struct BadLine {
    const char* script;
    const char* message;
};

class ScriptParseErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseErrors, NameTheLine) {
    Console console;
    // No value at all, even when other lines are good: in the first case 'frames 3' is valid, yet
    // no step may come back.
    EXPECT_FALSE(ScriptRunner::ParseText(GetParam().script, console).has_value());
    // Stops the test when nothing was logged, since front() on an empty list is undefined.
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_EQ(console.Lines().front().text, GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptParseErrors,
    ::testing::Values(BadLine{"frames 3\nbogus 1\n", "script:2: unknown step 'bogus'"},
                      BadLine{"# a comment\n\n   \ntap\n", "script:4: tap: missing object name"},
                      BadLine{"tap-card\n", "script:1: tap-card: missing card index"},
                      BadLine{"tap-card seven\n", "script:1: tap-card: 'seven' is not a card index"},
                      BadLine{"wait\n", "script:1: wait: missing seconds"},
                      BadLine{"wait 0.5s\n", "script:1: wait: '0.5s' is not a number of seconds"},
                      BadLine{"wait -1\n", "script:1: wait: '-1' is not a number of seconds"},
                      BadLine{"frames 2.5\n", "script:1: frames: '2.5' is not a frame count"},
                      BadLine{"screenshot   \n", "script:1: screenshot: missing file name"},
                      BadLine{"log\n", "script:1: log: missing file name"},
                      BadLine{"expect-label\n", "script:1: expect-label: missing object name"},
                      BadLine{"quit now\n", "script:1: quit: takes nothing, got 'now'"},
                      BadLine{"Tap play\n", "script:1: unknown step 'Tap'"},
                      BadLine{"key\n", "script:1: key: missing key name"},
                      BadLine{"key F1\n", "script:1: key: 'F1' is not a key (Escape, Back, Enter, Space, 1 to 5, U, H, Tab, Shift+Tab, Up, Down, Left, Right)"},
                      BadLine{"type\n", "script:1: type: missing text"},
                      BadLine{"expect-focus\n", "script:1: expect-focus: missing object name"},
                      BadLine{"background\n", "script:1: background: missing seconds"},
                      BadLine{"background soon\n", "script:1: background: 'soon' is not a number of seconds"},
                      BadLine{"click\n", "script:1: click: missing object name"},
                      BadLine{"wait 1e308\n", "script:1: wait: '1e308' seconds is longer than a year (31536000 s)"},
                      BadLine{"wait-label Title 1e308 Hi\n", "script:1: wait-label: '1e308' seconds is longer than a year (31536000 s)"},
                      BadLine{"background 1e308\n", "script:1: background: '1e308' seconds is longer than a year (31536000 s)"},
                      BadLine{"wait-real 31536001\n", "script:1: wait-real: '31536001' seconds is longer than a year (31536000 s)"},
                      BadLine{"wait-real\n", "script:1: wait-real: missing seconds"}));
// clang-format on

TEST(ScriptParse, ReportsEveryBadLineAtOnce) {
    Console console;
    EXPECT_FALSE(ScriptRunner::ParseText("tap a\nfly\nwait x\r\ntap b\n", console));
    std::vector<std::string> lines;
    for (const auto& l : console.Lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"script:2: unknown step 'fly'", "script:3: wait: 'x' is not a number of seconds"}));
}

TEST(ScriptParse, ExpectedTextIsTheRestOfTheLineAndCardsAreNamed) {
    Console console;
    // For expect-label the name ends at the first space and the rest is kept, double space
    // included. tap takes the whole rest as its name, so 'Button Play' is one object.
    auto script = ScriptRunner::ParseText("expect-label title Best  of three\r\ntap-card 12\ntap Button Play\n", console);
    ASSERT_TRUE(script);
    ASSERT_EQ(script->steps().size(), 3u);
    EXPECT_EQ(script->steps()[0].name, "title");
    EXPECT_EQ(script->steps()[0].text, "Best  of three");
    // tap-card becomes an object name at parsing, which is why a failed one is reported as 'tap
    // card_3'.
    EXPECT_EQ(script->steps()[1].name, "card_12");
    EXPECT_EQ(script->steps()[2].name, "Button Play");
}

TEST(ScriptParse, MissingFileIsAnError) {
    Console console;
    EXPECT_FALSE(ScriptRunner::Parse("/nonexistent/dir/script.txt", console));
    // The empty result does not say why, so the console must hold an error too.
    EXPECT_TRUE(console.HasErrors());
}

// A counter: "add" adds one to the label "count"; "later" only becomes active after a second.
class Counter : public ComponentBase<Counter> {
public:
    // Neither pointer is owned or checked; the scene builder must set both before Start and Update
    // use them.
    Label* label = nullptr;
    SceneObject* later = nullptr;
    int n = 0;
    // Set here and not on construction, because label is still null while AddComponent makes the
    // counter.
    void Start() override { label->text = "0"; }
    void Update() override {
        // The clock counts from the scene's load, so time used by earlier steps of a script counts
        // towards the second.
        if (time().timeSinceLevelLoad() >= 1.0) later->SetActive(true);
    }
    void Add() {
        // Raised before it is written, so the first tap shows 1 and logs 'added 1', the line the
        // log test looks for.
        label->text = std::to_string(++n);
        console().Log("added " + label->text);
    }
};

struct ScriptRun : ::testing::Test {
    HeadlessRunner run{[](Engine& e) {
        e.RegisterScene("Counter", [](Scene& s) {
            auto& counter = s.CreateObject("counter").AddComponent<Counter>();
            counter.label = &s.CreateObject("count").AddComponent<Label>();
            auto& add = s.CreateObject("add").AddComponent<Button>();
            // Holds the counter by reference, so it must live as long as the button does; both
            // belong to the same scene.
            add.AddListener([&counter] { counter.Add(); });
            // The name is what 'tap-card 3' looks for.
            SceneObject& later = s.CreateObject("card_3");
            later.AddComponent<Button>().AddListener([&counter] { counter.Add(); });
            later.SetActive(false);
            counter.later = &later;
            // Gives the scripts a button that is present but cannot be tapped.
            s.CreateObject("locked").AddComponent<Button>().interactable = false;
        });
    }};
    int frames = 0;
    std::vector<std::string> shots;
    // What the screenshot callback returns, so a test can act out a failed save.
    bool shotsSucceed = true;

    void SetUp() override { ASSERT_TRUE(run.Start("Counter")); }

    int Play(const std::string& text) {
        // Parse errors go to the game's own console, so Logged finds them beside the game's lines.
        auto script = ScriptRunner::ParseText(text, run.console());
        if (!script) return ScriptRunner::kBadScript;
        return script->Run(
            run.engine(),
            [this](float dt) {
                // Run decides how many frames there are and how long each is; the callback counts
                // them and moves the game on.
                ++frames;
                run.Step(dt);
            },
            [this](const std::string& path) {
                shots.push_back(path);
                return shotsSucceed;
            });
    }
    bool Logged(const std::string& line) { return run.console().Contains(line); }
};

TEST_F(ScriptRun, TapsAndExpectationsPass) {
    // 'wait 1' takes the scene past its first second, when card_3 turns active and tap-card can
    // reach it. Two taps on add and one on the card make 3.
    EXPECT_EQ(Play("frames 1\nexpect-label count 0\ntap add\ntap add\nexpect-label count 2\nwait 1\ntap-card 3\nexpect-label count 3\n"),
              ScriptRunner::kPassed);
    EXPECT_FALSE(run.console().HasErrors());
}

TEST_F(ScriptRun, FailuresAreReportedByLineAndTheScriptGoesOn) {
    EXPECT_EQ(Play("frames 1\ntap nothing\ntap locked\ntap count\nexpect-label count 5\ntap add\nexpect-label count 1\ntap-card 3\n"),
              ScriptRunner::kFailed);
    EXPECT_TRUE(Logged("script:2: tap nothing: no such active object"));
    EXPECT_TRUE(Logged("script:3: tap locked: the button is not tappable"));
    EXPECT_TRUE(Logged("script:4: tap count: not a button"));
    EXPECT_TRUE(Logged("script:5: expect-label count: expected \"5\", got \"0\""));
    EXPECT_TRUE(Logged("script:8: tap card_3: no such active object"));  // not active before a second
    EXPECT_EQ(run.LabelText("count"), "1");                              // line 6 still ran
}

TEST_F(ScriptRun, WaitLabelWaitsForTheTextOrFailsAtItsLimit) {
    // card_3 appears after a second; tapping it adds one.
    EXPECT_EQ(Play("frames 1\ntap add\nwait-label count 0.1 1\nwait 1\ntap-card 3\nwait-label count 2 2\n"), ScriptRunner::kPassed);
    // The arguments are the name, the limit in seconds and the text. The label still says 2 from
    // the run before, so the wait for 9 uses up its half second and fails.
    EXPECT_EQ(Play("wait-label count 0.5 9\n"), ScriptRunner::kFailed);
    EXPECT_TRUE(Logged("script:1: wait-label count: \"9\" did not show within 0.500000 s (last \"2\")"));
    // A missing or unreadable limit is found in parsing, so Play returns before any frame runs.
    EXPECT_EQ(Play("wait-label count\n"), ScriptRunner::kBadScript);
    EXPECT_EQ(Play("wait-label count soon 2\n"), ScriptRunner::kBadScript);
}

TEST_F(ScriptRun, WaitAndFramesRunWholeFramesOfOneSixtieth) {
    struct Case {
        const char* script;
        int frames;
    };
    // Seconds become frames rounded up: 0.5 × 60 is 30, 0.01 × 60 = 0.6 gives 1, and 0 gives none.
    // The last case adds 60 and 2.
    for (const Case& c :
         {Case{"wait 0.5", 30}, Case{"wait 0.01", 1}, Case{"wait 0", 0}, Case{"frames 7", 7}, Case{"wait 1\nframes 2", 62}}) {
        // The fixture's counter runs on from one Play to the next, so each case starts it again at
        // 0.
        frames = 0;
        EXPECT_EQ(Play(c.script), ScriptRunner::kPassed) << c.script;
        EXPECT_EQ(frames, c.frames) << c.script;
    }
}

TEST_F(ScriptRun, WaitRealKeepsTheGameRunningForThatLongOnTheWallClock) {
    frames = 0;
    // A steady clock does not jump when the system time is set, so the difference below is true
    // elapsed time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Play("wait-real 0.3\n"), ScriptRunner::kPassed);
    // However fast the frames run, the step lasts its time; frames come all along.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_GE(frames, 1);
    // 0.3 s holds 18 frames of 1/60 s, and one more is allowed.
    EXPECT_LE(frames, 19);  // never faster than one frame per 1/60 s
}

TEST_F(ScriptRun, LogWritesTheConsoleSoFar) {
    const test::TempDir folder;  // its own: other build trees run this test at the same time
    const std::string file = folder.File("log.txt");
    // The second tap comes after the log step, so its line must not be in the file.
    EXPECT_EQ(Play("frames 1\ntap add\nlog " + file + "\ntap add\n"), ScriptRunner::kPassed);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"added 1"}));
    // An unwritable file shows up when the step runs, not in parsing, so the result is kFailed and
    // not kBadScript.
    EXPECT_EQ(Play("log /nonexistent/dir/log.txt\n"), ScriptRunner::kFailed);
}

TEST_F(ScriptRun, ScreenshotsGoToTheCallbackAndAFailedOneFailsTheRun) {
    EXPECT_EQ(Play("screenshot a.png\n"), ScriptRunner::kPassed);
    // The callback still gets the path, so b.png is in the list below although its save counts as
    // failed.
    shotsSucceed = false;
    EXPECT_EQ(Play("screenshot b.png\n"), ScriptRunner::kFailed);
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(ScriptRun, QuitEndsTheGameAndTheScript) {
    // Quitting by a step is a pass: 'tap add' is dropped without an error and the count stays 0.
    EXPECT_EQ(Play("frames 1\nquit\ntap add\n"), ScriptRunner::kPassed);
    EXPECT_TRUE(run.engine().quitRequested());
    EXPECT_EQ(run.LabelText("count"), "0");
}

TEST_F(ScriptRun, AGameThatQuitsMidScriptFailsTheStepsLeft) {
    // Here the quit comes from the game during a tap and not from a quit step, so the step left
    // over is reported as failed and not quietly dropped.
    run.Find("add")->GetComponent<Button>()->AddListener([this] { run.engine().Quit(); });
    EXPECT_EQ(Play("frames 1\ntap add\nexpect-label count 1\n"), ScriptRunner::kFailed);
    EXPECT_TRUE(Logged("script:3: the game quit before this step"));
}

}  // namespace
}  // namespace vaults
