/*
 * Builds the four displays side by side over one player record and checks the text and pictures
 * they show. The fixture fills the record before the scene opens; a test then changes it through
 * the static accessors and runs a frame to see which displays follow. Covered as well are an
 * avatar index without a picture, the reward countdown and a name far longer than a label can
 * hold.
 */
#include "profile/ProfileManager.h"

#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "profile/AssetsHandler.h"
#include "profile/AvatarHandler.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/TopStatsSync.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// The main menu's displays of the record: profile window, header, top bar and the avatar display.
struct ProfileScreensTest : testing::ProfileFixture {
    ProfileScreensTest() {
        build = [this](Scene& s) {
            auto& pm = s.CreateObject("ProfileWindow").AddComponent<ProfileManager>();
            pm.nameField = &LabelAt(s, "ProfileName");
            pm.gamesWonStat = &LabelAt(s, "ProfileGamesWon");
            pm.winRateStat = &LabelAt(s, "ProfileWinRate");
            pm.rankText = &LabelAt(s, "ProfileRank");
            pm.highestScoreStat = &LabelAt(s, "ProfileHighestScore");
            pm.winStreak = &LabelAt(s, "ProfileWinStreak");
            pm.moneyAmount = &LabelAt(s, "ProfileCash");
            // The profile window and the header both get the fixture's ten sprites, so the same
            // index must lead to the same picture in each.
            pm.avatars = Avatars();
            pm.avatar = &ImageAt(s, "ProfileAvatar");

            auto& header = s.CreateObject("Header").AddComponent<AssetsHandler>();
            header.readyText = &LabelAt(s, "ReadyText");
            header.moneyInAcc = &LabelAt(s, "HeaderCash");
            header.goldInAcc = &LabelAt(s, "HeaderGold");
            header.avatars = Avatars();
            header.avatar = &ImageAt(s, "HeaderAvatar");

            auto& bar = s.CreateObject("TopBar").AddComponent<TopStatsSync>();
            bar.coins = &LabelAt(s, "TopBarCash");
            bar.gems = &LabelAt(s, "TopBarGold");

            auto& shown = s.CreateObject("AvatarDisplay").AddComponent<AvatarHandler>();
            shown.Avatar = &ImageAt(s, "ShopAvatar");
            shown.name = &LabelAt(s, "ShopName");
            shown.name1 = &LabelAt(s, "ShopName1");
        };
        P::SetGamesWon(7);
        P::SetGamesLost(3);
        P::SetGamesPlayed(10);
        // The rate is stored as a number of its own, and the profile shows it as it stands,
        // without a percent sign.
        P::SetSuccessRate(70);
        P::SetPlayerLevel(4);
        P::SetHighestScore("120");
        P::SetWinStreak(2);
        // 1999 is 1.999 thousand and rounds up to "2K", while 1949 is 1.949 thousand and rounds
        // down to "1.9K"; plain truncation would show 1.9K for both.
        P::SetMoney(1999);
        P::SetGold(1949);
        P::SetAvatar(3);
        P::SetName("player1234");
    }
};

TEST_F(ProfileScreensTest, ShowTheRecord) {
    // An hour before the stored moment, so the countdown reads "1:0:0"; its parts are not padded
    // with zeros.
    SetClock(2021, 3, 7, 9, 0);
    P::SetNextRewardDate("3/7/2021 10:00:00 AM");
    Open();
    const std::vector<std::pair<const char*, const char*>> labels = {
        {"ProfileName", "Player1234"},  {"ProfileGamesWon", "7 of 10"}, {"ProfileWinRate", "70"}, {"ProfileRank", "4"},
        {"ProfileHighestScore", "120"}, {"ProfileWinStreak", "2"},      {"ProfileCash", "2K"},    {"HeaderCash", "2K"},
        {"HeaderGold", "1.9K"},         {"TopBarCash", "2K"},           {"TopBarGold", "1.9K"},   {"ReadyText", "1:0:0"},
        {"ShopName", "player1234"},     {"ShopName1", "player1234"},
    };
    // The profile capitalises the first letter of the name, while the avatar display shows it as
    // stored.
    for (const auto& [name, text] : labels) EXPECT_EQ(run.LabelText(name), text) << name;
    for (const char* image : {"ProfileAvatar", "HeaderAvatar", "ShopAvatar"}) EXPECT_EQ(SpriteOf(image), "avatar_3") << image;
}

// Avatar, name and amounts follow the record every frame; the statistics keep their first values.
TEST_F(ProfileScreensTest, FollowTheRecordEveryFrame) {
    Open();
    P::SetAvatar(8);
    P::SetName("");
    P::SetMoney(999);
    P::SetGold(0);
    P::SetGamesWon(8);
    P::SetGamesPlayed(11);
    // A single frame must be enough for the new values to appear.
    run.Step();
    EXPECT_EQ(run.LabelText("ProfileName"), "");
    EXPECT_EQ(run.LabelText("ShopName"), "");
    EXPECT_EQ(run.LabelText("ProfileCash"), "999");
    EXPECT_EQ(run.LabelText("HeaderCash"), "999");
    EXPECT_EQ(run.LabelText("HeaderGold"), "0");
    EXPECT_EQ(run.LabelText("TopBarGold"), "0");
    for (const char* image : {"ProfileAvatar", "HeaderAvatar", "ShopAvatar"}) EXPECT_EQ(SpriteOf(image), "avatar_8") << image;
    // The record now says 8 of 11, yet the label keeps what it got when the scene opened.
    EXPECT_EQ(run.LabelText("ProfileGamesWon"), "7 of 10");
}

TEST_F(ProfileScreensTest, DamagedAvatarIndexKeepsThePicture) {
    Open();
    // The pictures end at index 9, so 42 must neither clear nor change what is shown.
    P::SetAvatar(42);
    // Several frames show that the old picture stays, not just through the first bad read.
    run.Frames(3);
    EXPECT_EQ(SpriteOf("ProfileAvatar"), "avatar_3");
    EXPECT_EQ(SpriteOf("HeaderAvatar"), "avatar_3");
    EXPECT_EQ(SpriteOf("ShopAvatar"), "avatar_3");
    EXPECT_TRUE(run.console().Contains("Header: avatar_index 42 has no picture; the avatar is left as it is"));
}

TEST_F(ProfileScreensTest, HeaderShowsReadyOnceTheMomentHasPassed) {
    // One second after the stored moment the countdown gives way to "Ready".
    SetClock(2021, 3, 7, 10, 0, 1);
    P::SetNextRewardDate("3/7/2021 10:00:00 AM");
    Open();
    EXPECT_EQ(run.LabelText("ReadyText"), "Ready");
    // From 10:00:01 to 10:00:00 the next day is one second short of 24 hours, hence "23:59:59".
    // The header returns from "Ready" to counting without a reload.
    P::SetNextRewardDate("3/8/2021 10:00:00 AM");
    run.Step();
    EXPECT_EQ(run.LabelText("ReadyText"), "23:59:59");
}

// A stored name of megabytes (a damaged or edited record) is shown as far as a label can show
// it, cut between characters, so no frame copies or lays out the whole of it.
TEST_F(ProfileScreensTest, AHugeStoredNameIsShownAsFarAsALabelGoes) {
    std::string huge = "\xC3\xA4";  // ä
    // 10u << 20 is 10,485,760 bytes. After the two bytes of the first letter, each round adds
    // four, a three-byte sign and one plain letter, so a cut at a fixed byte count can fall inside
    // a character.
    while (huge.size() < (10u << 20))
        huge +=
            "\xE2\x82\xAC"
            "b";  // € and b
    P::SetName(huge);
    Open();
    run.Step();
    for (const char* name : {"ProfileName", "ShopName", "ShopName1"}) {
        SCOPED_TRACE(name);
        const Label* label = run.LabelOf(name);
        // Stops before the pointer is used if the label was not found.
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->text.size(), Label::kMaxShownBytes);
        // Backing up to the start of a three-byte sign costs at most two bytes, so the shown text
        // must end very close to the limit; a much shorter one fails.
        EXPECT_GT(label->text.size(), Label::kMaxShownBytes - 4);
        // It ends with a whole character, and the rest is the stored name as it is.
        const std::string_view tail(label->text.data() + label->text.size() - 1, 1);
        EXPECT_TRUE(tail == "b" || label->text.substr(label->text.size() - 3) == "\xE2\x82\xAC");
        // The first two bytes are left out because the profile capitalises that letter; both forms
        // take two bytes, so the rest still lines up.
        EXPECT_EQ(label->text.substr(2), huge.substr(2, label->text.size() - 2));
    }
    // The capital and the small letter differ in the second byte alone, 0x84 against 0xA4. Only
    // the profile changes it.
    EXPECT_EQ(run.LabelOf("ProfileName")->text.substr(0, 2), "\xC3\x84");  // Ä
    EXPECT_EQ(run.LabelOf("ShopName")->text.substr(0, 2), "\xC3\xA4");
}

}  // namespace
}  // namespace vaults
