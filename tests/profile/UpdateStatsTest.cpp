/*
 * Checks how a match header turns the stored profile into two names, two win lines and two
 * pictures. The fixture is given a scene builder that wires one UpdateStats to named labels and
 * images; each test stores its preferences first, then calls Open and reads the widgets back
 * through the run.
 */
#include "profile/UpdateStats.h"

#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

struct UpdateStatsTest : testing::ProfileFixture {
    UpdateStatsTest() {
        build = [this](Scene& s) {
            auto& u = s.CreateObject("MatchHeader").AddComponent<UpdateStats>();
            u.p_name = &LabelAt(s, "PlayerName");
            u.d_name = &LabelAt(s, "DealerName");
            u.p_win = &LabelAt(s, "PlayerWins");
            u.d_win = &LabelAt(s, "DealerWins");
            u.p_avatar = &ImageAt(s, "PlayerAvatar");
            u.d_avatar = &ImageAt(s, "DealerAvatar");
            u.p_av_sprites = Avatars();
            u.d_av_sprites = DealerAvatars();
        };
    }
};

TEST_F(UpdateStatsTest, BothSidesAndTheirWins) {
    P::SetName("player1234");
    P::SetDealerName("Grim_Tusk");
    P::SetAvatar(6);
    P::SetDealerAvatar(1);
    P::SetGamesWon(7);
    // The record is kept from the player's side, so the dealer's wins are the player's losses: 7
    // won, 3 lost and 10 played give "Won 7 of 10" and "Won 3 of 10".
    P::SetGamesLost(3);
    P::SetGamesPlayed(10);
    Open();
    EXPECT_EQ(run.LabelText("PlayerName"), "Player1234");
    EXPECT_EQ(run.LabelText("DealerName"), "Grim_Tusk");
    EXPECT_EQ(run.LabelText("PlayerWins"), "Won 7 of 10");
    EXPECT_EQ(run.LabelText("DealerWins"), "Won 3 of 10");
    EXPECT_EQ(SpriteOf("PlayerAvatar"), "avatar_6");
    EXPECT_EQ(SpriteOf("DealerAvatar"), "dealer_1");

    // The match end updates the record; the lines follow at the next frame.
    P::SetGamesLost(4);
    P::SetGamesPlayed(11);
    run.Step();
    EXPECT_EQ(run.LabelText("PlayerWins"), "Won 7 of 11");
    EXPECT_EQ(run.LabelText("DealerWins"), "Won 4 of 11");
}

TEST_F(UpdateStatsTest, OddNamesAndIndices) {
    P::SetName("");
    // A leading underscore leaves the dealer's label empty, while the one inside "Grim_Tusk"
    // passes unchanged.
    P::SetDealerName("_rex");
    P::SetAvatar(10);
    P::SetDealerAvatar(5);
    Open();
    EXPECT_EQ(run.LabelText("PlayerName"), "");
    EXPECT_EQ(run.LabelText("DealerName"), "");
    EXPECT_EQ(SpriteOf("PlayerAvatar"), "<none>");
    EXPECT_EQ(SpriteOf("DealerAvatar"), "<none>");
    EXPECT_TRUE(run.console().Contains("Match header: dealer_avatar 5 has no picture; the scene's picture stays"));
}

}  // namespace
}  // namespace vaults
