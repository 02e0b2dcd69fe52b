#include "profile/FourColourOption.h"

#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "platform/core/Engine.h"
#include "profile/CardFaces.h"
#include "profile/OptionsController.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// The settings window's deck row: the state label, two sample faces, the toggle and Save.
struct FourColourOptionTest : testing::ProfileFixture {
    FourColourOptionTest() {
        build = [](Scene& s) {
            auto& options = s.CreateObject("SettingsWindow").AddComponent<OptionsController>();
            auto& deck = options.gameObject().AddComponent<FourColourOption>();
            deck.stateText = &LabelAt(s, "FourColourState");
            deck.samples = {&ImageAt(s, "SampleClubAce"), &ImageAt(s, "SampleDiamondAce")};
            deck.sampleCards = {38, 51};
            options.fourColour = &deck;
            FourColourOption* d = &deck;
            OptionsController* o = &options;
            ButtonAt(s, "FourColourToggle", [d] { d->Toggle(); });
            ButtonAt(s, "OptionsSaveButton", [o] { o->Save(); });
        };
    }
    // What the window shows: the label, and whether both samples come from the four-colour deck.
    void ExpectShown(bool on) {
        Resources& res = run.engine().resources();
        EXPECT_EQ(run.LabelText("FourColourState"), on ? "ON" : "OFF");
        EXPECT_EQ(run.ImageOf("SampleClubAce")->sprite, res.Load(CardFaces::Face(on, 38)));
        EXPECT_EQ(run.ImageOf("SampleDiamondAce")->sprite, res.Load(CardFaces::Face(on, 51)));
    }
};

TEST_F(FourColourOptionTest, OffUntilChosenAndStoredOnlyBySave) {
    Open();
    ExpectShown(false);
    EXPECT_FALSE(P::GetFourColourDeck());

    // A tap shows the other deck at once; the record waits for Save.
    ASSERT_TRUE(run.Tap("FourColourToggle"));
    ExpectShown(true);
    EXPECT_FALSE(P::HasKey(P::FOUR_COLOUR_DECK_KEY));
    ASSERT_TRUE(run.Tap("OptionsSaveButton"));
    EXPECT_TRUE(P::GetFourColourDeck());

    // The window opens on what was stored, not on a tap left unsaved.
    ASSERT_TRUE(run.Tap("FourColourToggle"));
    Open();
    ExpectShown(true);
    ASSERT_TRUE(run.Tap("FourColourToggle"));
    ASSERT_TRUE(run.Tap("OptionsSaveButton"));
    EXPECT_FALSE(P::GetFourColourDeck());
    EXPECT_EQ(PlayerPrefs::GetInt("four_colour_deck"), 0);
}

TEST_F(FourColourOptionTest, TheChoiceOutlivesTheGame) {
    ASSERT_TRUE(store.Open(DataFile("/prefs.db"), run.console()));
    Open();
    ASSERT_TRUE(run.Tap("FourColourToggle"));
    ASSERT_TRUE(run.Tap("OptionsSaveButton"));
    store.Close();

    store.OpenInMemory();
    EXPECT_FALSE(P::GetFourColourDeck());
    ASSERT_TRUE(store.Open(DataFile("/prefs.db"), run.console()));
    EXPECT_TRUE(P::GetFourColourDeck());
    Open();
    ExpectShown(true);
}

}  // namespace
}  // namespace vaults
