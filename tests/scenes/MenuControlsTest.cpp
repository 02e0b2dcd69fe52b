#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Image.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

// The main menu's controls say what they cost and what a key will do.
struct MenuControlsTest : testing::MatchFixture {
    void SetUp() override {
        ASSERT_TRUE(run.Start(SceneCatalog::kStart));
        run.RunFor(1.5);
    }
    const Image* ImageIncludingHidden(const std::string& name) {
        SceneObject* o = run.scene()->FindIncludingInactive(name);
        return o ? o->GetComponent<Image>() : nullptr;
    }
};

TEST_F(MenuControlsTest, AvatarPricesCarryTheCashIcon) {
    const Image* cash = ImageIncludingHidden("HeaderCashIcon");
    ASSERT_TRUE(cash && cash->sprite);
    for (int i = 2; i < 10; ++i) {
        const Image* coin = ImageIncludingHidden("Coin" + std::to_string(i));
        ASSERT_TRUE(coin) << i;
        EXPECT_EQ(coin->sprite, cash->sprite) << "avatar " << i;
    }
}

}  // namespace
}  // namespace vaults
