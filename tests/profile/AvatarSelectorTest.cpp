#include "profile/AvatarSelector.h"

#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "profile/record/PlayerPrefsManager.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// The shop: ten avatar buttons with their lock overlays, and the save button.
struct AvatarSelectorTest : testing::ProfileFixture {
    AvatarSelectorTest() {
        build = [this](Scene& s) {
            auto& shop = s.CreateObject("AvatarShop").AddComponent<AvatarSelector>();
            AvatarSelector* a = &shop;
            for (int i = 0; i < 10; ++i) {
                const std::string n = std::to_string(i);
                ButtonAt(s, "AvatarButton" + n, [a, i] { a->OnSelect(i); });
                shop.unlockText[i] = &s.CreateObject("UnlockText" + n).AddComponent<Label>();
                shop.amountText[i] = &s.CreateObject("AmountText" + n).AddComponent<Label>();
                shop.halfCircle[i] = &s.CreateObject("HalfCircle" + n).AddComponent<Image>();
                shop.coin[i] = &s.CreateObject("Coin" + n).AddComponent<Image>();
                shop.mask[i] = &s.CreateObject("Mask" + n);
                if (i < 2)  // the free ones have no overlay to show
                    for (const char* part : {"UnlockText", "AmountText", "HalfCircle", "Coin", "Mask"})
                        s.FindIncludingInactive(part + n)->SetActive(false);
            }
            ButtonAt(s, "AvatarSaveButton", [a] { a->OnSave(); });
            shop_ = a;
        };
    }
    // All five overlay parts agree; tells whether they show.
    bool Locked(int i) {
        const std::string n = std::to_string(i);
        const bool mask = run.Find("Mask" + n) != nullptr;
        for (const char* part : {"UnlockText", "AmountText", "HalfCircle", "Coin"})
            EXPECT_EQ(run.Find(part + n) != nullptr, mask) << part << n;
        return mask;
    }
    void TapAvatar(int i) { ASSERT_TRUE(run.Tap("AvatarButton" + std::to_string(i))); }
    AvatarSelector* shop_ = nullptr;
};

TEST_F(AvatarSelectorTest, FreshInstallOwnsTheFirstTwo) {
    Open();
    EXPECT_EQ(Read("/avt.dat"), "0\n1\n");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Locked(i), i >= 2) << i;
    EXPECT_TRUE(run.console().Contains("i = 9"));
}

TEST_F(AvatarSelectorTest, Purchases) {
    struct Case {
        int cash, tap;
        int cashAfter;
        bool selected;
        const char* tone;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {12000, 3, 2000, true, "success"},    // bought and selected
        {10000, 3, 0, true, "success"},       // the exact price is affordable
        {9999, 3, 9999, false, "error"},      // one short
        {0, 1, 0, true, "success"},           // owned: free
        {1000000, 9, 0, true, "success"},
        {999999, 9, 999999, false, "error"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE("cash " + std::to_string(c.cash) + ", avatar " + std::to_string(c.tap));
        store.DeleteAll();
        std::filesystem::remove(DataFile("/avt.dat"));
        P::SetMoney(c.cash);
        P::SetAvatar(0);
        Open();
        ClearTones();
        run.console().Clear();
        TapAvatar(c.tap);
        EXPECT_EQ(P::GetMoney(), c.cashAfter);
        EXPECT_EQ(shop_->index, c.selected ? c.tap : 0);
        EXPECT_EQ(Tones(), std::vector<std::string>{c.tone});
        EXPECT_EQ(Locked(c.tap), !c.selected);
        const bool bought = c.selected && c.tap >= 2;
        EXPECT_EQ(Read("/avt.dat"), bought ? "0\n1\n" + std::to_string(c.tap) + "\n" : std::string("0\n1\n"));
        if (!c.selected) {
            EXPECT_TRUE(run.console().Contains("Not Enogh Cash"));
            EXPECT_TRUE(run.console().Contains("Can't Select : " + std::to_string(c.tap)));
        }
        EXPECT_EQ(P::GetAvatar(), 0);  // nothing is the player's avatar before saving
    }
}

TEST_F(AvatarSelectorTest, BuyThenSaveOrLeave) {
    P::SetMoney(12000);
    Open();
    TapAvatar(3);
    TapAvatar(4);  // 20000: refused, the selection stays
    EXPECT_EQ(P::GetMoney(), 2000);
    EXPECT_EQ(shop_->index, 3);
    run.Tap("AvatarSaveButton");
    EXPECT_EQ(P::GetAvatar(), 3);

    // Buy 5 and leave without saving: owned, not chosen.
    P::SetMoney(50000);
    TapAvatar(5);
    EXPECT_EQ(P::GetMoney(), 0);
    Open();
    EXPECT_EQ(P::GetAvatar(), 3);
    EXPECT_EQ(shop_->index, 3);
    EXPECT_FALSE(Locked(5));
    EXPECT_FALSE(Locked(3));
    EXPECT_TRUE(Locked(4));
    TapAvatar(5);
    EXPECT_EQ(P::GetMoney(), 0);
    EXPECT_EQ(shop_->index, 5);
    EXPECT_EQ(Read("/avt.dat"), "0\n1\n3\n5\n");
}

// Lines that are not an avatar index are passed over, each with a log line; the rest still count.
TEST_F(AvatarSelectorTest, DamagedOwnershipFile) {
    ASSERT_TRUE(TextFile::ReplaceNow(DataFile("/avt.dat"), "0\n1\nabc\n12\n-1\n7\n\n 3\n7\n10", run.console()));
    P::SetMoney(0);
    Open();
    EXPECT_FALSE(Locked(7));
    for (int i : {2, 3, 4, 5, 6, 8, 9}) EXPECT_TRUE(Locked(i)) << i;
    EXPECT_EQ(shop_->availableAvtars, (std::vector<std::string>{"0", "1", "7"}));
    std::size_t ignored = 0;
    for (const auto& line : run.console().Lines()) ignored += line.text.find("ignored line") != std::string::npos;
    EXPECT_EQ(ignored, 6u);
    TapAvatar(7);
    EXPECT_EQ(shop_->index, 7);
    EXPECT_EQ(P::GetMoney(), 0);
}

// Something at "/avt.dat" that no purchase could be added to (a link to nowhere, a folder) is
// kept aside and the file starts again from the free avatars, so the shop goes on selling.
TEST_F(AvatarSelectorTest, AnOwnershipFileThatLeadsNowhereStartsAgain) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "a dangling link");
        std::filesystem::remove_all(DataFile("/avt.dat"));
        if (folder)
            std::filesystem::create_directory(DataFile("/avt.dat"));
        else
            std::filesystem::create_symlink("missing/avt.dat", DataFile("/avt.dat"));
        P::SetMoney(12000);
        run.console().Clear();
        Open();
        EXPECT_EQ(shop_->availableAvtars, (std::vector<std::string>{"0", "1"}));
        EXPECT_EQ(Read("/avt.dat"), "0\n1\n");
        EXPECT_EQ(test::LinesMentioning(run.console(), "moved it aside"), 1u);
        TapAvatar(3);
        EXPECT_EQ(P::GetMoney(), 2000);
        EXPECT_EQ(Read("/avt.dat"), "0\n1\n3\n");
    }
}

// A file that lost its lines still leaves the free avatars owned: choosing one buys nothing.
TEST_F(AvatarSelectorTest, EmptiedOwnershipFileKeepsTheFreeAvatars) {
    ASSERT_TRUE(TextFile::ReplaceNow(DataFile("/avt.dat"), "abc\n", run.console()));
    Open();
    EXPECT_EQ(shop_->availableAvtars, (std::vector<std::string>{"0", "1"}));
    TapAvatar(1);
    EXPECT_EQ(shop_->index, 1);
    EXPECT_EQ(Read("/avt.dat"), "abc\n");
}

}  // namespace
}  // namespace vaults
