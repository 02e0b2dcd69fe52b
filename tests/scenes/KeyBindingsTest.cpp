/*
 * Checks that a key does what a tap on one particular button would do, or nothing. A table of
 * scenes, earlier taps and keys drives one test that listens to the buttons of the scene and
 * compares the clicks. Further tests play cards with the digit keys in a real match and look at
 * the back key and at typing into the name field; the last one turns key names into keys and back.
 * The match has to reach the right turn, and listeners have to be added, before a key is pressed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/KeyBindings.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

// Where the game stands, a key, and the button a tap would have pressed ("" for none).
struct KeyCase {
    const char* scene;
    std::vector<const char*> taps;  // buttons tapped first, each followed by the slide-in
    Key key;
    const char* presses;
};

// GoogleTest prints a test parameter through this operator, so a failing case can be recognised
// from its text; without it the raw bytes would be shown.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) {
    os << c.scene << " after";
    for (const char* t : c.taps) os << ' ' << t;
    // An empty presses string starts with its end mark, so *c.presses is false when no button is
    // expected.
    return os << ": " << KeyBindings::NameOf(c.key) << " -> " << (*c.presses ? c.presses : "nothing");
}

// The same key means different things depending on what is open. Escape does nothing on the bare
// menu, closes the profile window after one tap, and with the name editor on top of it cancels the
// editor instead.
const KeyCase kCases[] = {
    {"01 Start", {}, Key::Escape, ""},
    {"01 Start", {}, Key::Enter, ""},
    {"01 Start", {"SettingsButton"}, Key::Escape, "SettingsCloseButton"},
    {"01 Start", {"ProfileButton"}, Key::Back, "ProfileCloseButton"},
    {"01 Start", {"ProfileButton", "EditNameButton"}, Key::Escape, "NameCancelButton"},
    {"01 Start", {"ProfileButton", "EditNameButton"}, Key::Enter, "NameSaveButton"},
    {"01 Start", {"ProfileButton", "AvatarShopButton"}, Key::Escape, "AvatarShopCloseButton"},
    {"01 Start", {"ScoreboardButton"}, Key::Escape, "ScoreboardCloseButton"},
    {"01 Start", {"PlayButton"}, Key::Escape, "BetCloseButton"},
    {"01 Start", {"PlayButton"}, Key::Enter, "BetPlayButton"},
    {"01 Start", {"PlayButton"}, Key::Space, "BetPlayButton"},
    {"01 Start", {"PlayButton"}, Key::Digit1, ""},
    {"01 Start", {"DailyRewardButton"}, Key::Enter, "Chest"},
    {"01 Start", {"DailyRewardButton"}, Key::Back, "DailyRewardCloseButton"},
    {"02 Match", {}, Key::Escape, "PauseButton"},
    {"02 Match", {}, Key::Enter, ""},
    {"02 Match", {}, Key::U, "UndoButton"},
    {"02 Match", {}, Key::H, "HintButton"},
    {"02 Match", {"PauseButton"}, Key::Escape, "ResumeButton"},
    {"02 Match", {"PauseButton"}, Key::Space, "ResumeButton"},
    {"02 Match", {"PauseButton"}, Key::U, ""},
    {"02 Match", {"PauseButton"}, Key::H, ""},
    {"03 End", {}, Key::Escape, "HomeButton"},
    {"03 End", {}, Key::Back, "HomeButton"},
    {"03 End", {}, Key::Enter, "ReplayButton"},
};

// MatchFixture is already a test fixture, so the parameter is added with WithParamInterface;
// TestWithParam would bring in a second test base.
struct KeysTest : testing::MatchFixture, ::testing::WithParamInterface<KeyCase> {
    // Counts the clicks of every button of the scene, so a key is seen to press exactly one.
    std::vector<std::string> clicked;
    void Watch() {
        for (const auto& o : run.scene()->objects())
            if (auto* b = o->GetComponent<Button>()) {
                const std::string name = o->name();
                // The name is copied into the listener, which runs long after this loop step has
                // ended.
                b->AddListener([this, name] { clicked.push_back(name); });
            }
    }
};

TEST_P(KeysTest, AKeyPressesWhatATapWouldPress) {
    const KeyCase& c = GetParam();
    if (std::string(c.scene) == "02 Match") {
        StartMatch(5);
        // Waits up to 30 s for the player's turn, so a key is not tried while the cards are still
        // being dealt.
        ASSERT_TRUE(run.RunUntil([&] { return game->AwaitingPlayer(); }, 30));
    } else {
        ASSERT_TRUE(run.Start(c.scene));
        run.RunFor(1.2);  // past the fade from black
    }
    for (const char* t : c.taps) {
        ASSERT_TRUE(run.Tap(t)) << t;
        run.RunFor(0.6);
    }
    // Comes after the taps that lead up to the case, so that their clicks are not recorded as the
    // key's.
    Watch();
    run.Press(c.key);
    if (*c.presses) {
        // Comparing with a list of one also fails when the button is pressed twice or another one
        // is pressed along with it.
        EXPECT_EQ(clicked, std::vector<std::string>{c.presses});
    } else {
        // The message is built only on failure, when clicked has an entry, so front is not called
        // on an empty list.
        EXPECT_TRUE(clicked.empty()) << clicked.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeysTest, ::testing::ValuesIn(kCases));

struct KeysInPlay : testing::MatchFixture {
    // The player's turn, with the drawn card landed and face up.
    void ToPlayersTurn() {
        StartMatch(5);
        ASSERT_TRUE(run.RunUntil(
            [&] {
                // The turn can begin before the drawn card has turned over. A card is face up once
                // its button shows the card's own sprite.
                if (!game->AwaitingPlayer()) return false;
                for (const Card* c : hands->g_playerCards)
                    if (c->_button->image()->sprite != c->_sprite) return false;
                return true;
            },
            30));
    }
    // The digits count places on the screen, so the hand is sorted by x instead of being taken in
    // the order of the pile.
    std::vector<Card*> HandFromLeft() {
        std::vector<Card*> hand(hands->g_playerCards.begin(), hands->g_playerCards.end());
        std::sort(hand.begin(), hand.end(), [](Card* a, Card* b) {
            return a->_button->gameObject().transform().position().x < b->_button->gameObject().transform().position().x;
        });
        return hand;
    }
};

TEST_F(KeysInPlay, DigitsPlayTheHandCountedFromTheLeft) {
    // Tries both ends of a hand of five. Each round starts a new match, because the play before it
    // took a card away.
    for (int slot : {0, 4}) {
        ToPlayersTurn();
        std::vector<Card*> hand = HandFromLeft();
        ASSERT_EQ(hand.size(), 5u);
        Card* expected = hand[static_cast<std::size_t>(slot)];
        // Relies on the digit keys following one another in Key: slot 4 is four places after
        // Digit1.
        run.Press(static_cast<Key>(static_cast<int>(Key::Digit1) + slot));
        EXPECT_EQ(std::count(hands->g_playerCards.begin(), hands->g_playerCards.end(), expected), 0) << "slot " << slot;
        EXPECT_EQ(hands->g_playerCards.size(), 4u);
    }
}

TEST_F(KeysInPlay, ARepeatedDigitIsRefusedLikeARepeatedTap) {
    ToPlayersTurn();
    run.Press(Key::Digit1);
    // Taken after the first press and compared after the second, so just the repeated press is
    // judged.
    const std::size_t after = hands->g_playerCards.size();
    run.Press(Key::Digit1);  // the move is still flying: the tap guard holds
    EXPECT_EQ(hands->g_playerCards.size(), after);
}

TEST_F(KeysInPlay, DigitsDoNothingOnTheDealersTurn) {
    StartMatch(5);
    // Also waits until at least four cards are dealt; an empty hand would stay unchanged whatever
    // the key did.
    ASSERT_TRUE(run.RunUntil([&] { return game->g_state == GameStates::DealerTurn && hands->g_playerCards.size() >= 4; }, 30));
    const auto before = testing::Indices(hands->g_playerCards);
    run.Press(Key::Digit1);
    EXPECT_EQ(testing::Indices(hands->g_playerCards), before);
}

TEST_F(KeysInPlay, BackOnTheMainMenuIsLeftToTheSystem) {
    ASSERT_TRUE(run.Start("01 Start"));
    run.RunFor(1.2);
    run.Press(Key::Escape);
    // Escape and Back part ways here: on the bare menu Escape asks for nothing, while Back makes
    // one request to leave.
    EXPECT_EQ(run.backend().leaveRequests(), 0);
    run.Press(Key::Back);
    EXPECT_EQ(run.backend().leaveRequests(), 1);
    ASSERT_TRUE(run.Tap("SettingsButton"));
    run.RunFor(0.6);
    run.Press(Key::Back);  // closes the window instead
    EXPECT_EQ(run.backend().leaveRequests(), 1);
}

TEST_F(KeysInPlay, SpacesAndDigitsTypedIntoTheNameAreText) {
    ASSERT_TRUE(run.Start("01 Start"));
    run.RunFor(1.2);
    ASSERT_TRUE(run.Tap("ProfileButton"));
    run.RunFor(0.6);
    ASSERT_TRUE(run.Tap("EditNameButton"));
    ASSERT_TRUE(run.Tap("NameInput"));
    bool saved = false;
    // Adds a listener beside the button's own action, so saving is noticed the moment a key
    // triggers it.
    run.Find("NameSaveButton")->GetComponent<Button>()->AddListener([&] { saved = true; });
    run.Press(Key::Space);
    run.Press(Key::Digit1);
    // In other windows Space presses the main button, but with the name field in use it must not
    // save. Enter still does, as checked next.
    EXPECT_FALSE(saved);
    run.Press(Key::Enter);
    EXPECT_TRUE(saved);
}

TEST(KeyNames, ScriptNamesReadInAnyCaseAndRoundTrip) {
    // Walks the values from 0 up to Right, so it needs Key to have no gaps; a key added after
    // Right would not be covered.
    for (int k = 0; k <= static_cast<int>(Key::Right); ++k) {
        const Key key = static_cast<Key>(k);
        EXPECT_EQ(KeyBindings::FromName(KeyBindings::NameOf(key)), key);
    }
    EXPECT_EQ(KeyBindings::FromName("escape"), Key::Escape);
    EXPECT_EQ(KeyBindings::FromName("u"), Key::U);
    // A name that fits no key, the empty one included, gives an empty result and not some default
    // key.
    EXPECT_FALSE(KeyBindings::FromName("6"));
    EXPECT_FALSE(KeyBindings::FromName(""));
}

}  // namespace
}  // namespace vaults
