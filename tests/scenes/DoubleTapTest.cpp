/*
 * Presses each listed control once, then twice at three different spacings, and requires the game
 * to end in the same state. Each press starts from a fresh install: the control's reach function
 * brings the game to the button, Press taps it and waits for the effects to land, and Observe
 * packs money, counters, a saved file, videos played, a label and the scene into one tuple.
 * Comparing whole tuples catches a second press that changes any of these. The runs are comparable
 * because seed, clock and settings are the same in each.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Culture.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"
#include "profile/record/PlayerPrefsManager.h"
#include "scenes/SceneCatalog.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// A fresh install of the whole game, booted through the splash into the main menu.
struct Install {
    // install is built from store, so store has to be declared first. Members are destroyed in
    // reverse, so run goes before both.
    PreferencesStore store;
    PlayerPrefs::Install install{store};
    std::filesystem::path dataDir;
    HeadlessRunner run{[](Engine& e) { SceneCatalog::RegisterAll(e); }};

    // n separates the folders of one process, the process id those of different processes.
    explicit Install(int n) {
        // Values inherited from the shell could steer the game under test, so they are removed
        // before it starts.
        for (const char* name : {"VAULTS_AD_GAME_ID", "VAULTS_AD_TEST_MODE", "VAULTS_AD_FILL", "VAULTS_SETTINGS"}) ::unsetenv(name);
        store.OpenInMemory();
        dataDir = std::filesystem::temp_directory_path() / ("vaults-taps-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir / "settings.json") << R"({"ads": {"gameId": "1234567", "fill": "on"}})";
        run.engine().SetPersistentDataPath(dataDir.string());
        // With a fixed seed and clock, a difference between two runs comes from the presses and
        // not from chance or the time of day.
        run.engine().random().Seed(11);
        // Late morning: the first run's chest is open.
        run.engine().clock().Set(*Culture::FromLocal({2026, 12, 23, 11, 0, 0}));
        EXPECT_TRUE(run.Start(SceneCatalog::kSplash));
        EXPECT_TRUE(run.RunUntil([&] { return run.scene()->name() == SceneCatalog::kStart; }, 10));
        run.RunFor(0.5);
    }
    ~Install() {
        // With an error_code a failed removal is reported instead of thrown; an exception leaving
        // a destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // ASSERT_TRUE returns from this helper alone: the failure is recorded, but the caller carries
    // on.
    void Tap(const char* name) { ASSERT_TRUE(run.Tap(name)) << name; }
    void Open(const char* scene) {
        ASSERT_TRUE(run.Start(scene));
        run.RunFor(0.5);
    }
};

// Everything a press may change that the player owns or sees counted.
using Effects = std::tuple<int, int, int, int, int, int, int, std::string, std::string, int, std::string, std::string>;

Effects Observe(Install& g) {
    // Videos are counted from the console, as lines that begin with "Ads: playing"; rfind with
    // position 0 tests just the start of the line.
    int videos = 0;
    for (const auto& line : g.run.console().Lines())
        if (line.text.rfind("Ads: playing", 0) == 0) ++videos;
    // The values must follow the order of Effects. Seven ints come first, so the compiler would
    // not notice two of them swapped. An unreadable avt.dat becomes "", so its first writing with
    // content shows as a change.
    return {P::GetMoney(),
            P::GetGold(),
            P::GetGamesPlayed(),
            P::GetGamesLost(),
            P::GetCurrentBet(),
            P::GetAdFlag(),
            P::GetCounter(),
            P::GetNextRewardDate(),
            TextFile::ReadAll(g.dataDir.string() + "/avt.dat").value_or(""),
            videos,
            g.run.LabelText("summary"),
            g.run.scene()->name()};
}

enum class Gap { Once, SameFrame, NextFrame, ThreeTenths };

// first and second name the same button except in RestartThenExit. There the single press is
// Restart alone, so the double press passes when the Exit that follows it adds nothing.
struct Control {
    const char* name;
    std::function<void(Install&)> reach;  // brings the game to the control
    const char* first;
    const char* second;
    double settle;  // long enough for every effect of the press to have landed
};

// The bet is written straight to the preferences, without going through the bet window. Restart,
// Exit and RestartThenExit all start from the pause window this opens.
void IntoMatch(Install& g) {
    P::SetCurrentBet(2000);
    g.Open(SceneCatalog::kMatch);
    g.run.RunFor(5.0);  // dealt and playing
    g.Tap("PauseButton");
    g.run.RunFor(0.8);  // the pause window is in
}

// Lays out by hand what a finished match would leave, so no match has to be played. The bet, the
// counter and game.dat must be in place before Open starts the scene.
void IntoEnd(Install& g, int counter) {
    P::SetCurrentBet(2000);
    P::SetCounter(counter);
    std::ofstream(g.dataDir / "game.dat") << "You Lose!\n40\n90\n";
    g.Open(SceneCatalog::kEnd);
}

void IntoLadder(Install& g, int step) {
    P::SetAdFlag(step);
    g.Open(SceneCatalog::kStart);
}

std::vector<Control> Controls() {
    std::vector<Control> list = {
        {"Play",
         [](Install& g) {
             g.Tap("PlayButton");
             g.run.RunFor(0.8);
         },
         "BetPlayButton", "BetPlayButton", 2.5},
        {"Replay", [](Install& g) { IntoEnd(g, 0); }, "ReplayButton", "ReplayButton", 2.5},
        {"PlainVideo", [](Install& g) { IntoEnd(g, 4); }, "HomeButton", "HomeButton", 2.5},
        {"Restart", IntoMatch, "RestartButton", "RestartButton", 5.0},
        {"Exit", IntoMatch, "ExitButton", "ExitButton", 2.5},
        {"RestartThenExit", IntoMatch, "RestartButton", "ExitButton", 5.0},
        {"Chest",
         [](Install& g) {
             g.Tap("DailyRewardButton");
             g.run.RunFor(0.8);
         },
         "Chest", "Chest", 1.0},
        {"Avatar",
         [](Install& g) {
             g.Tap("ProfileButton");
             g.run.RunFor(0.8);
             g.Tap("AvatarShopButton");
             g.run.RunFor(0.5);
         },
         "AvatarButton2", "AvatarButton2", 1.0},
    };
    // Control keeps bare pointers, so a name built inside the loop would dangle once its string
    // was gone. These arrays are static and outlive the list.
    static const char* const kRewardButtons[] = {"RewardButton0", "RewardButton1", "RewardButton2",
                                                 "RewardButton3", "RewardButton4", "RewardButton5"};
    static const char* const kRewardNames[] = {"Video0", "Video1", "Video2", "Video3", "Video4", "Video5"};
    // step is captured by value because the lambda runs long after the loop variable has ended.
    for (int step = 0; step < 6; ++step)
        list.push_back({kRewardNames[step], [step](Install& g) { IntoLadder(g, step); }, kRewardButtons[step], kRewardButtons[step], 8.0});
    return list;
}

// Builds its own install, so nothing carries over between presses. If before is given, it receives
// the state at the control just ahead of the press. Each branch ends about 0.3 s after the first
// tap, which lets the settle time start from the same point.
Effects Press(const Control& c, Gap gap, int n, Effects* before = nullptr) {
    Install g(n);
    c.reach(g);
    if (before) *before = Observe(g);
    HeadlessRunner& run = g.run;
    const float dt = HeadlessRunner::kDefaultFrame;
    switch (gap) {
        case Gap::Once:
            EXPECT_TRUE(run.Tap(c.first)) << c.name;
            run.RunFor(0.3);
            break;
        // run.Tap spends a frame on its press, so two of them cannot share one. Posting both
        // clicks and then stepping once delivers them together. The second result goes unchecked,
        // since a refused second click is a fine outcome.
        case Gap::SameFrame: {
            Button* a = run.Find(c.first)->GetComponent<Button>();
            Button* b = run.Find(c.second)->GetComponent<Button>();
            auto tapped = UiInput::PostClick(run.engine(), *a);
            UiInput::PostClick(run.engine(), *b);
            run.Step(dt);
            EXPECT_TRUE(*tapped) << c.name;
            run.RunFor(0.3);
            break;
        }
        case Gap::NextFrame:
            EXPECT_TRUE(run.Tap(c.first)) << c.name;
            run.Tap(c.second);  // may be gone already; then the player's tap lands on nothing
            run.RunFor(0.3);
            break;
        case Gap::ThreeTenths:
            EXPECT_TRUE(run.Tap(c.first)) << c.name;
            // The first Tap has already used one frame of dt, so waiting 0.3 - dt puts the second
            // tap 0.3 s after the first.
            run.RunFor(0.3 - dt);
            run.Tap(c.second);
            break;
    }
    run.RunFor(c.settle);
    return Observe(g);
}

// Every control that moves cash, pressed twice, has the effect of one press.
TEST(DoubleTapTest, EveryControlThatMovesCashActsOncePerPress) {
    // Eight listed controls and six videos make 14; at four presses each they use the folders 0 to
    // 55.
    int n = 0;
    for (const Control& c : Controls()) {
        Effects before;
        const Effects once = Press(c, Gap::Once, n++, &before);
        // Guards against an empty pass: if one press did nothing, equal tuples after two presses
        // would prove nothing.
        EXPECT_NE(once, before) << c.name << ": one press changes nothing";
        for (Gap gap : {Gap::SameFrame, Gap::NextFrame, Gap::ThreeTenths}) {
            const char* when = gap == Gap::SameFrame ? "in one frame" : gap == Gap::NextFrame ? "in consecutive frames" : "0.3 s apart";
            EXPECT_EQ(Press(c, gap, n++), once) << c.name << " pressed twice " << when;
        }
    }
}

}  // namespace
}  // namespace vaults
