/*
 * Runs the end screen headless, from the result log on disk to labels, tune, stars and the scene
 * that follows. A test first prepares preferences, ad settings and the log, then calls OpenEnd,
 * which loads a boot scene for the music once and then the end scene built by BuildEnd. After that
 * it taps buttons and lets time run so that fades and videos can finish. The screen takes its
 * input while opening, so changes to the log or settings belong before OpenEnd.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "menus/MusicManager.h"
#include "support/MusicObject.h"
#include "platform/ads/LocalAdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneTransition.h"
#include "profile/record/PlayerPrefsManager.h"
#include "services/AdPlayer.h"
#include "table/EndGame.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// The colour every star is built with. A win must leave it alone, while any other result turns the
// stars grey.
constexpr Color kStarGold = Color::FromBytes(255, 214, 92);

// Keeps the machine's ad settings out of a test and puts them back after it.
class AdEnvCleared {
public:
    // Saves one entry per name in the order of kNames, which the destructor relies on. An empty
    // optional means the variable was unset, which is different from set to an empty string.
    AdEnvCleared() {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~AdEnvCleared() {
        // A variable that was unset before is skipped and so stays unset.
        for (std::size_t i = 0; i < saved_.size(); ++i)
            if (saved_[i]) ::setenv(kNames[i], saved_[i]->c_str(), 1);
    }
    // A copy would restore the environment a second time, at a moment of its own.
    AdEnvCleared(const AdEnvCleared&) = delete;
    AdEnvCleared& operator=(const AdEnvCleared&) = delete;

private:
    static constexpr const char* kNames[] = {"VAULTS_AD_GAME_ID", "VAULTS_AD_TEST_MODE", "VAULTS_AD_FILL"};
    std::vector<std::optional<std::string>> saved_;
};

// The end screen between stand-ins for the menu and the match, with the music component for
// its tunes and a data folder of its own holding the result log.
struct EndGameFixture : ::testing::Test {
    // The store has to be open before SetAvatar writes to it, and the settings file goes into the
    // folder the engine has just been given.
    EndGameFixture() {
        store.OpenInMemory();
        dataDir = std::filesystem::temp_directory_path() / ("vaults-endgame-" + std::to_string(::getpid()) + "-" + std::to_string(n()++));
        std::filesystem::create_directories(dataDir);
        run.engine().SetPersistentDataPath(dataDir.string());
        Settings("on");
        P::SetAvatar(3);
        for (int i = 0; i < 10; ++i) avatarSprites.push_back(Sprite{"avatar_" + std::to_string(i), "", 256, 256});
    }
    ~EndGameFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    static int& n() {
        static int k = 0;
        return k;
    }

    // Replaces the whole file, so the last call counts. With "on" the ads object ends in "fill":
    // "on".
    void Settings(const char* fill) {
        std::ofstream(dataDir / "settings.json", std::ios::trunc) << R"({"ads": {"gameId": "1234567", "fill": ")" << fill << R"("}})";
    }
    // No value means no file at all, while an empty string leaves an empty file; the two are
    // separate cases below.
    void Log(std::optional<std::string> text) {
        std::filesystem::remove(dataDir / "game.dat");
        if (text) std::ofstream(dataDir / "game.dat", std::ios::binary) << *text;
    }

    void BuildEnd(Scene& s) {
        auto label = [&s](const char* name, const char* text) {
            auto& l = s.CreateObject(name).AddComponent<Label>();
            l.text = text;
            return &l;
        };
        SceneObject& o = s.CreateObject("EndGame");
        auto& end = o.AddComponent<EndGame>();
        o.AddComponent<AdPlayer>();
        o.AddComponent<SceneTransition>().scene = "02 Match";
        end.gameMsg = label("gameMsg", "Result");
        end.p_score = label("p_score", "0");
        end.d_score = label("d_score", "0");
        end.avatar = &s.CreateObject("avatar").AddComponent<Image>();
        // Stores addresses of vector elements, so avatarSprites must not grow once a scene has
        // been built.
        for (const Sprite& sprite : avatarSprites) end.avatars.push_back(&sprite);
        for (int i = 0; i < starCount; ++i) {
            auto& star = s.CreateObject("star" + std::to_string(i)).AddComponent<Image>();
            star.color = kStarGold;
            end.stars.push_back(&star);
        }
        EndGame* e = &end;
        // Replay is button 0 and home is button 1; the listeners hold the component itself, which
        // lives in the same scene.
        s.CreateObject("ReplayButton").AddComponent<Button>().AddListener([e] { e->OnButton(0); });
        s.CreateObject("HomeButton").AddComponent<Button>().AddListener([e] { e->OnButton(1); });
    }

    void OpenEnd() {
        // Boot supplies the music object, which the end scene does not create. Loading it once per
        // test keeps repeated calls from adding another.
        if (!booted) {
            ASSERT_TRUE(run.Start("Boot"));
            run.Step();
            booted = true;
        }
        ASSERT_TRUE(run.Start("03 End"));
        run.Step();
        endGame = run.scene()->FindObjectOfType<EndGame>();
    }
    // Adds up since the start of the test or the last ClearPlays, not per scene.
    std::size_t Plays(const char* clip) {
        std::size_t k = 0;
        for (const auto& p : run.backend().plays()) k += p.clip == clip;
        return k;
    }
    std::string SceneName() { return run.scene()->name(); }

    // Declared first, so the variables are gone before the engine is built and come back only
    // after it is destroyed.
    AdEnvCleared env;
    PreferencesStore store;
    PlayerPrefs::Install install{store};
    std::filesystem::path dataDir;
    std::vector<Sprite> avatarSprites;
    int starCount = 3;
    bool booted = false;
    EndGame* endGame = nullptr;
    // In the boot scene, win and loss fill music slots 4 and 5 behind four null entries, and
    // click, error and success become tones 0 to 2.
    std::vector<AudioClip> clips{{"win", "", 3}, {"loss", "", 3}, {"click", "", 0.1f}, {"error", "", 0.2f}, {"success", "", 0.3f}};
    HeadlessRunner run{[this](Engine& e) {
        e.RegisterScene("Boot", [this](Scene& s) {
            testing::AddMusicObject(s, {nullptr, nullptr, nullptr, nullptr, &clips[0], &clips[1]}, {&clips[2], &clips[3], &clips[4]});
        });
        e.RegisterScene("01 Start", [](Scene& s) { s.CreateObject("StartMarker"); });
        e.RegisterScene("02 Match", [](Scene& s) { s.CreateObject("MatchMarker"); });
        e.RegisterScene("03 End", [this](Scene& s) { BuildEnd(s); });
    }};
};

// One log text and what the screen must make of it. An incomplete log keeps the built label texts
// for the missing lines: "You Win!" followed by 220 alone shows 220 and 0, and counts as no win.
struct Presentation {
    const char* name;
    std::optional<std::string> log;
    const char *msg, *player, *dealer;
    bool win;
    int stars = 3;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Presentation. Failures then show the case name instead of raw bytes.
void PrintTo(const Presentation& p, std::ostream* os) { *os << p.name; }

struct EndGamePresentationTest : EndGameFixture, ::testing::WithParamInterface<Presentation> {};

TEST_P(EndGamePresentationTest, ShowsTheLogWithTheTuneAndStarsOfTheResult) {
    const Presentation& c = GetParam();
    // BuildEnd reads starCount while the scene loads, so it is set before OpenEnd.
    starCount = c.stars;
    Log(c.log);
    OpenEnd();
    EXPECT_EQ(run.LabelText("gameMsg"), c.msg);
    EXPECT_EQ(run.LabelText("p_score"), c.player);
    EXPECT_EQ(run.LabelText("d_score"), c.dealer);
    // The constructor stored avatar 3, and comparing addresses proves that this very sprite was
    // chosen.
    EXPECT_EQ(run.ImageOf("avatar")->sprite, &avatarSprites[3]);
    EXPECT_EQ(Plays("win"), c.win ? 1u : 0u);
    EXPECT_EQ(Plays("loss"), c.win ? 0u : 1u);
    const Color grey = Color::FromBytes(183, 183, 183, 140);
    // With no stars the loop checks nothing; those cases show that the screen copes with an empty
    // list.
    for (const Image* star : endGame->stars) EXPECT_EQ(star->color, c.win ? kStarGold : grey);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Logs, EndGamePresentationTest,
    ::testing::Values(Presentation{"Win", "You Win!\n220\n160\n", "You Win!", "220", "160", true},
                      Presentation{"Tie", "Tie\n190\n190\n", "Tie", "190", "190", false},
                      Presentation{"Loss", "You Lose!\n95\n240\n", "You Lose!", "95", "240", false},
                      Presentation{"WinInOtherCase", "you win!\n200\n100\n", "you win!", "200", "100", false},
                      Presentation{"WinWithoutStars", "You Win!\n220\n160\n", "You Win!", "220", "160", true, 0},
                      Presentation{"LossWithoutStars", "Tie\n5\n5\n", "Tie", "5", "5", false, 0},
                      Presentation{"OneLine", "You Win!\n", "You Win!", "0", "0", false},
                      Presentation{"TwoLines", "You Win!\n220", "You Win!", "220", "0", false},
                      Presentation{"Empty", "", "Result", "0", "0", false},
                      Presentation{"NoLog", std::nullopt, "Result", "0", "0", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(EndGameFixture, EveryFifthPressPlaysAPlainVideo) {
    P::SetCounter(0);
    P::SetMoney(1000);
    P::SetCurrentBet(100);
    Log("You Lose!\n95\n240\n");
    for (int press = 1; press <= 5; ++press) {
        SCOPED_TRACE(press);
        OpenEnd();
        // Odd presses go home and even ones replay, so both buttons are seen to feed the same
        // counter.
        const char* button = press % 2 ? "HomeButton" : "ReplayButton";
        ASSERT_TRUE(run.Tap(button));
        // Gives 1, 2, 3, 4 and then 0, since the press that shows the video also resets the count.
        const int expected = press % 5;
        EXPECT_EQ(P::GetCounter(), expected);
        EXPECT_TRUE(run.console().Contains("Ad Counter : " + std::to_string(expected)));
        EXPECT_EQ(run.Find("AdOverlay") != nullptr, press == 5);
        run.RunFor(0.6);
        EXPECT_EQ(SceneName(), press % 2 ? "01 Start" : "02 Match");
    }
    // The video did not hold the scene change up, and goes on over the new scene.
    EXPECT_NE(run.scene()->Find("AdOverlay"), nullptr);
    run.RunFor(LocalAdService::kVideoSeconds);
    EXPECT_EQ(run.Find("AdOverlay"), nullptr);
    // Two replays at a stake of 100 take 1000 down to 800; going home costs nothing.
    EXPECT_EQ(P::GetMoney(), 800);  // presses 2 and 4 replayed
}

TEST_F(EndGameFixture, WithNoVideoTheFifthPressOnlyLogsAndStillResets) {
    Settings("off");
    // One short of the fifth press, so the single tap below is the one that asks for a video.
    P::SetCounter(4);
    Log("You Lose!\n95\n240\n");
    OpenEnd();
    ASSERT_TRUE(run.Tap("HomeButton"));
    EXPECT_TRUE(run.console().Contains("Ad couldn't be loaded"));
    EXPECT_EQ(P::GetCounter(), 0);
    EXPECT_EQ(run.Find("AdOverlay"), nullptr);
}

TEST_F(EndGameFixture, ReplayChargesTheStakeOnceOrGoesBackWhenShort) {
    struct Case {
        int money, bet, presses, moneyAfter;
        const char* scene;
        std::size_t errorTones;
        int counter;
    };
    // Money equal to the stake is enough: 100 minus 100 leaves 0. With 99 nothing is charged, the
    // error tone sounds and the start scene follows, yet the press still counts. Two presses with
    // 300 charge and count only once, leaving 200.
    const Case cases[] = {{100, 100, 1, 0, "02 Match", 0, 1},
                          {99, 100, 1, 99, "01 Start", 1, 1},
                          {300, 100, 2, 200, "02 Match", 0, 1}};  // the second press lands during the fade
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.money) + " for " + std::to_string(c.bet) + " x" + std::to_string(c.presses));
        // The second case plays one error tone, which would otherwise still be counted in the
        // third, where none is expected.
        run.backend().ClearPlays();
        P::SetMoney(c.money);
        P::SetCurrentBet(c.bet);
        P::SetCounter(0);
        Log("You Lose!\n95\n240\n");
        OpenEnd();
        // No time passes between the taps, so the second one reaches the end screen before the
        // scene has changed.
        for (int i = 0; i < c.presses; ++i) ASSERT_TRUE(run.Tap("ReplayButton"));
        EXPECT_EQ(P::GetMoney(), c.moneyAfter);
        EXPECT_EQ(Plays("error"), c.errorTones);
        EXPECT_EQ(P::GetCounter(), c.counter);
        // Long enough for the fade to end, so the name checked next is that of the new scene.
        run.RunFor(0.6);
        EXPECT_EQ(SceneName(), c.scene);
    }
}

}  // namespace
}  // namespace vaults
