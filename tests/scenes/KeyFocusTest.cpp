#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/ObjectShaker.h"
#include "platform/core/Culture.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/Slider.h"
#include "profile/record/PlayerPrefsManager.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

struct FocusFixture : testing::MatchFixture {
    // The menu, from the splash as a player gets there, with the buttons tapped and each window slid in.
    void Menu(const std::vector<const char*>& taps = {}) {
        run.engine().ShowFocus(false);
        ASSERT_TRUE(run.Start(SceneCatalog::kSplash));
        ASSERT_TRUE(run.RunUntil([&] { return run.scene()->name() == SceneCatalog::kStart; }, 10));
        run.RunFor(1.2);  // past the fade from black
        for (const char* t : taps) {
            ASSERT_TRUE(run.Tap(t)) << t;
            run.RunFor(0.8);
        }
    }
    std::string Focused() {
        SceneObject* f = run.engine().focusedObject();
        return f ? f->name() : "";
    }
    // The focus's way round under Tab, from where it stands back to it.
    std::vector<std::string> Cycle() {
        std::vector<std::string> seen{Focused()};
        for (int i = 0; i < 40; ++i) {
            run.Press(Key::Tab);
            if (Focused() == seen.front()) break;
            seen.push_back(Focused());
        }
        return seen;
    }
    // Moves the focus onto a control by Tab, as a player would.
    void TabTo(const std::string& name) {
        for (int i = 0; i < 40 && Focused() != name; ++i) run.Press(Key::Tab);
        ASSERT_EQ(Focused(), name);
    }
    std::vector<std::string> Tones() {
        std::vector<std::string> tones;
        for (const auto& p : run.backend().plays()) tones.push_back(p.clip);
        return tones;
    }
};

// A window of the menu, where the focus starts in it, and every control Tab goes through from there.
struct OrderCase {
    std::vector<const char*> taps;
    std::vector<std::string> cycle;  // the first is where the focus starts
};

std::ostream& operator<<(std::ostream& os, const OrderCase& c) {
    os << "menu";
    for (const char* t : c.taps) os << " > " << t;
    return os;
}

const OrderCase kOrders[] = {
    {{}, {"PlayButton", "SettingsButton", "ProfileButton", "ScoreboardButton", "HowToPlayButton", "DailyRewardButton", "RewardButton0"}},
    {{"SettingsButton"},
     {"MusicSlider", "SfxSlider", "FourColourToggle", "OptionsSaveButton", "OptionsDefaultButton", "QuitButton", "SettingsCloseButton"}},
    {{"ProfileButton"}, {"EditNameButton", "AvatarShopButton", "ProfileCloseButton"}},
    // A popup is the one window in use: the profile around it takes no focus.
    {{"ProfileButton", "EditNameButton"}, {"NameInput", "NameSaveButton", "NameCancelButton"}},
    {{"ProfileButton", "AvatarShopButton"},
     {"AvatarButton0", "AvatarButton1", "AvatarButton2", "AvatarButton3", "AvatarButton4", "AvatarButton5", "AvatarButton6",
      "AvatarButton7", "AvatarButton8", "AvatarButton9", "AvatarSaveButton", "AvatarShopCloseButton"}},
    {{"ScoreboardButton"}, {"ScoreboardCloseButton"}},
    {{"PlayButton"}, {"BetPlayButton", "BetCloseButton", "BetMinusButton", "BetPlusButton"}},
    // The chest of the first day is open: collected, it can no longer be pressed and the focus leaves it.
    {{"DailyRewardButton"}, {"Chest", "DailyRewardCloseButton"}},
    {{"DailyRewardButton", "Chest"}, {"DailyRewardCloseButton"}},
    // On the first page BACK is off.
    {{"HowToPlayButton"}, {"HowToNextButton", "HowToPlayCloseButton"}},
    {{"HowToPlayButton", "HowToNextButton"}, {"HowToNextButton", "HowToPlayCloseButton", "HowToPrevButton"}},
};

struct FocusOrderTest : FocusFixture, ::testing::WithParamInterface<OrderCase> {};

TEST_P(FocusOrderTest, StartsOnTheMainActionAndGoesThroughTheTopmostWindowOnly) {
    const OrderCase& c = GetParam();
    run.engine().clock().Set(*Culture::FromLocal({2027, 1, 31, 11, 0, 0}));  // the first day's chest is open
    Menu(c.taps);
    run.Press(Key::Tab);  // the first key shows the ring where the focus starts
    EXPECT_EQ(Cycle(), c.cycle);
}

INSTANTIATE_TEST_SUITE_P(Table, FocusOrderTest, ::testing::ValuesIn(kOrders));

// From a control, an arrow, and the neighbour on screen it goes to ("" stays put).
struct ArrowCase {
    std::vector<const char*> taps;
    const char* from;
    Key key;
    const char* to;
};

std::ostream& operator<<(std::ostream& os, const ArrowCase& c) {
    return os << c.from << ' ' << KeyBindings::NameOf(c.key) << " -> " << c.to;
}

const ArrowCase kArrows[] = {
    {{}, "PlayButton", Key::Down, "ProfileButton"},
    {{}, "ProfileButton", Key::Left, "SettingsButton"},
    {{}, "SettingsButton", Key::Up, "PlayButton"},  // the wide button above, not the ladder beyond it
    {{}, "PlayButton", Key::Up, "RewardButton0"},
    {{}, "RewardButton0", Key::Up, "HowToPlayButton"},
    {{}, "HowToPlayButton", Key::Right, "DailyRewardButton"},
    {{}, "ScoreboardButton", Key::Right, "ScoreboardButton"},
    {{}, "ScoreboardButton", Key::Down, "ScoreboardButton"},
    {{"PlayButton"}, "BetMinusButton", Key::Right, "BetPlusButton"},
    {{"PlayButton"}, "BetPlusButton", Key::Down, "BetPlayButton"},
    {{"PlayButton"}, "BetPlayButton", Key::Up, "BetMinusButton"},
    {{"SettingsButton"}, "MusicSlider", Key::Down, "SfxSlider"},
    {{"SettingsButton"}, "OptionsSaveButton", Key::Right, "OptionsDefaultButton"},
    {{"SettingsButton"}, "OptionsDefaultButton", Key::Down, "QuitButton"},
    {{"ProfileButton", "AvatarShopButton"}, "AvatarButton2", Key::Down, "AvatarButton7"},
    {{"ProfileButton", "AvatarShopButton"}, "AvatarButton7", Key::Down, "AvatarSaveButton"},
};

struct ArrowTest : FocusFixture, ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowTest, AnArrowGoesToTheNearestControlThatWay) {
    const ArrowCase& c = GetParam();
    Menu(c.taps);
    run.Press(Key::Tab);
    TabTo(c.from);
    run.Press(c.key);
    EXPECT_EQ(Focused(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Table, ArrowTest, ::testing::ValuesIn(kArrows));

TEST_F(FocusFixture, AKeyPressesWhatATapPresses) {
    // A refused PLAY: no cash for the stake. Tapped or pressed by Enter or Space, the same tones and line.
    std::vector<std::vector<std::string>> tones;
    for (int way = 0; way < 3; ++way) {
        Menu({"PlayButton"});
        PlayerPrefsManager::SetMoney(0);
        run.Press(Key::Tab);
        ASSERT_EQ(Focused(), "BetPlayButton");
        run.backend().ClearPlays();
        const std::size_t lines = run.engine().console().Lines().size();
        if (way == 0) {
            ASSERT_TRUE(run.Tap("BetPlayButton"));
        } else {
            run.Press(way == 1 ? Key::Enter : Key::Space);
        }
        tones.push_back(Tones());
        int refusals = 0;
        const auto& all = run.engine().console().Lines();
        for (std::size_t i = lines; i < all.size(); ++i) refusals += all[i].text == "Take me to the store";
        EXPECT_EQ(refusals, 1) << "way " << way;
        EXPECT_EQ(run.scene()->name(), SceneCatalog::kStart);
    }
    EXPECT_EQ(tones[0], (std::vector<std::string>{"click", "error"}));
    EXPECT_EQ(tones[1], tones[0]);
    EXPECT_EQ(tones[2], tones[0]);
}

TEST_F(FocusFixture, EnterOnTheEndScreenCountsTowardsTheAdAsATapDoes) {
    PlayerPrefsManager::SetCounter(2);
    ASSERT_TRUE(run.Start(SceneCatalog::kEnd));
    run.RunFor(1);
    run.Press(Key::Tab);
    ASSERT_EQ(Focused(), "ReplayButton");
    run.Press(Key::Down);
    ASSERT_EQ(Focused(), "HomeButton");
    run.Press(Key::Enter);
    EXPECT_EQ(PlayerPrefsManager::GetCounter(), 3);
}

TEST_F(FocusFixture, ClosingAWindowBringsTheFocusBackToWhatOpenedIt) {
    Menu();
    run.Press(Key::Tab);
    TabTo("SettingsButton");
    run.Press(Key::Enter);
    run.RunFor(0.8);
    EXPECT_EQ(Focused(), "MusicSlider");
    run.Press(Key::Escape);
    run.RunFor(0.8);
    EXPECT_EQ(Focused(), "SettingsButton");
}

TEST_F(FocusFixture, ThePointerHidesTheRingAndTheFirstKeyOnlyShowsIt) {
    Menu();
    run.Press(Key::Tab);
    run.Press(Key::Tab);
    ASSERT_EQ(Focused(), "SettingsButton");
    ASSERT_TRUE(run.engine().focusShown());
    const Vec3 at = run.Find("ScoreboardButton")->transform().position();
    run.engine().QueueInput(InputEvent{InputEvent::Kind::Tap, at.x + 400, at.y - 700, {}, {}});  // felt, no button
    run.Step();
    EXPECT_FALSE(run.engine().focusShown());
    run.Press(Key::Right);
    EXPECT_TRUE(run.engine().focusShown());
    EXPECT_EQ(Focused(), "SettingsButton");
    // Enter with the ring hidden presses nothing unseen.
    run.engine().ShowFocus(false);
    run.Press(Key::Enter);
    run.RunFor(0.8);
    EXPECT_EQ(run.Find("SettingsWindow")->transform().position().x, run.Find("SettingsWinPanel")->transform().position().x);
}

TEST_F(FocusFixture, LeftAndRightStepAFocusedSliderAsATapWould) {
    Menu({"SettingsButton"});
    run.Press(Key::Tab);
    ASSERT_EQ(Focused(), "MusicSlider");
    Slider* music = run.Find("MusicSlider")->GetComponent<Slider>();
    music->SetValue(0.5f);
    run.Press(Key::Right);
    EXPECT_NEAR(music->value(), 0.6f, 1e-5);
    run.Press(Key::Left);
    run.Press(Key::Left);
    EXPECT_NEAR(music->value(), 0.4f, 1e-5);
    EXPECT_EQ(Focused(), "MusicSlider");
}

TEST_F(FocusFixture, TheNameFieldTakesTypingAndEnterSavesWhileItHasTheFocus) {
    Menu({"ProfileButton", "EditNameButton"});
    run.Press(Key::Tab);
    ASSERT_EQ(Focused(), "NameInput");
    EXPECT_EQ(run.engine().selectedObject(), run.Find("NameInput"));
    bool saved = false;
    run.Find("NameSaveButton")->GetComponent<Button>()->AddListener([&] { saved = true; });
    run.Press(Key::Enter);
    EXPECT_TRUE(saved);
}

struct ShakeCase {
    int w, h;
};

std::ostream& operator<<(std::ostream& os, const ShakeCase& c) { return os << c.w << 'x' << c.h; }

struct ShakenFocusTest : FocusFixture, ::testing::WithParamInterface<ShakeCase> {
    void SetUp() override { run.backend().SetWindowSize(GetParam().w, GetParam().h); }
    bool Shaking() { return run.scene()->FindObjectOfType<ObjectShaker>()->shaking; }
    // The Tab order, then where each arrow goes from each control.
    std::vector<std::string> Ways() {
        std::vector<std::string> ways;
        std::vector<SceneObject*> from;
        for (Button* b : KeyFocus::Candidates(run.engine())) {
            ways.push_back(b->gameObject().name());
            from.push_back(&b->gameObject());
        }
        for (SceneObject* o : from)
            for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right}) {
                run.engine().SetFocusedObject(o);
                run.Press(key);
                ways.push_back(o->name() + " " + KeyBindings::NameOf(key) + " -> " + Focused());
            }
        return ways;
    }
};

// The menu shakes after every close, tilting the controls far from its middle: the keyboard
// sees the menu at rest all the while.
TEST_P(ShakenFocusTest, TheMenusShakeChangesNoNeighbourNoOrderAndNoReach) {
    run.engine().clock().Set(*Culture::FromLocal({2027, 1, 31, 11, 0, 0}));  // the first day's chest is open
    Menu();
    run.Press(Key::Tab);
    const std::vector<std::string> atRest = Ways();
    // The chest's window, from its button, collected and closed: the focus comes back to the button.
    TabTo("DailyRewardButton");
    run.Press(Key::Enter);
    run.RunFor(0.8);
    ASSERT_EQ(Focused(), "Chest");
    run.Press(Key::Enter);
    ASSERT_EQ(Focused(), "DailyRewardCloseButton");
    run.Press(Key::Enter);
    for (int f = 0; f < 48; ++f) {
        run.Step();
        ASSERT_TRUE(Shaking());
        // Nothing while the window slides off and the dim fades, then the button.
        ASSERT_TRUE(Focused() == "DailyRewardCloseButton" || Focused().empty() || Focused() == "DailyRewardButton")
            << "frame " << f << ": " << Focused();
    }
    EXPECT_EQ(Focused(), "DailyRewardButton");
    // Early in the shake, at full strength and dying away.
    for (double at : {0.0, 1.5, 2.0}) {
        run.RunFor(at);
        ASSERT_TRUE(Shaking());
        EXPECT_EQ(Ways(), atRest) << at << " s further in";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ShakenFocusTest, ::testing::Values(ShakeCase{1280, 720}, ShakeCase{720, 1280}));

struct MatchFocus : FocusFixture {
    std::vector<std::string> Hand() {
        std::vector<Card*> hand(hands->g_playerCards.begin(), hands->g_playerCards.end());
        std::sort(hand.begin(), hand.end(), [](Card* a, Card* b) {
            return a->_button->gameObject().transform().position().x < b->_button->gameObject().transform().position().x;
        });
        std::vector<std::string> names;
        for (Card* c : hand) names.push_back(c->_button->gameObject().name());
        return names;
    }
};

TEST_F(MatchFocus, OnlyThePlayersHandAndTheControlsTakeTheFocusAndEnterPlaysTheCard) {
    StartMatch(5);
    ASSERT_TRUE(run.RunUntil([&] { return game->AwaitingPlayer(); }, 30));
    run.Press(Key::Tab);
    const std::vector<std::string> hand = Hand();
    ASSERT_EQ(hand.size(), 5u);
    EXPECT_EQ(Focused(), hand.front());
    std::vector<std::string> expected{hand.front()};
    expected.insert(expected.end(), hand.begin() + 1, hand.end());
    expected.insert(expected.end(), {"PauseButton", "UndoButton", "HintButton"});
    EXPECT_EQ(Cycle(), expected);
    run.Press(Key::Enter);  // on the first card again
    const std::vector<std::string> after = Hand();
    EXPECT_EQ(std::count(after.begin(), after.end(), hand.front()), 0);
    EXPECT_EQ(hands->g_playerCards.size(), 4u);
}

struct DealtCase {
    ShakeCase window;
    std::uint64_t seed;
};

std::ostream& operator<<(std::ostream& os, const DealtCase& c) { return os << c.window << ", seed " << c.seed; }

struct DealtFocusTest : MatchFocus, ::testing::WithParamInterface<DealtCase> {};

// The ring shown as the match starts (a key took the player there): dealt cards fly over the
// hand's first card for a moment, and PAUSE stands in only until the card shows again.
TEST_P(DealtFocusTest, TheHandsFirstCardHasTheFocusOnceDealt) {
    run.backend().SetWindowSize(GetParam().window.w, GetParam().window.h);
    StartMatch(GetParam().seed);
    run.engine().ShowFocus(true);
    ASSERT_TRUE(run.RunUntil([&] { return game->AwaitingPlayer() && run.engine().tweens().activeCount() == 0; }, 30));
    EXPECT_EQ(Focused(), Hand().front());
}

INSTANTIATE_TEST_SUITE_P(Windows, DealtFocusTest,
                         ::testing::Values(DealtCase{{720, 1280}, 1}, DealtCase{{720, 1280}, 2}, DealtCase{{720, 1280}, 3},
                                           DealtCase{{1280, 720}, 1}, DealtCase{{1280, 720}, 2}, DealtCase{{1280, 720}, 3}));

TEST_F(MatchFocus, PausedOnlyThePauseWindowTakesTheFocus) {
    StartMatch(5);
    ASSERT_TRUE(run.RunUntil([&] { return game->AwaitingPlayer(); }, 30));
    run.Press(Key::Escape);
    run.RunFor(0.8);
    EXPECT_EQ(Focused(), "ResumeButton");
    EXPECT_EQ(Cycle(), (std::vector<std::string>{"ResumeButton", "RestartButton", "ExitButton"}));
}

}  // namespace
}  // namespace vaults
