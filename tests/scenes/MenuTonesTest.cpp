#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MatchFixture.h"

namespace vaults {
namespace {

// Buttons tapped in the menu, each followed by the slide-in, and the tones the last tap plays.
struct ToneCase {
    std::vector<const char*> taps;
    std::vector<std::string> tones;
};

std::ostream& operator<<(std::ostream& os, const ToneCase& c) {
    for (const char* t : c.taps) os << t << ' ';
    return os;
}

const ToneCase kCases[] = {
    {{"PlayButton"}, {"click"}},
    // The click comes first, so the handler's own tone is the one that is heard out.
    {{"ProfileButton", "EditNameButton", "NameSaveButton"}, {"click", "success"}},
    // A choice of avatar answers with its tone alone; quitting plays nothing.
    {{"ProfileButton", "AvatarShopButton", "AvatarButton1"}, {"success"}},
    {{"ProfileButton", "AvatarShopButton", "AvatarButton3"}, {"error"}},
    {{"SettingsButton", "QuitButton"}, {}},
};

struct MenuTonesTest : testing::MatchFixture, ::testing::WithParamInterface<ToneCase> {};

TEST_P(MenuTonesTest, ATapPlaysTheClickBeforeItsHandlersTone) {
    const ToneCase& c = GetParam();
    ASSERT_TRUE(run.Start(SceneCatalog::kSplash));  // the music object lives from the splash on
    ASSERT_TRUE(run.RunUntil([&] { return run.scene()->name() == SceneCatalog::kStart; }, 10));
    run.RunFor(1.2);  // past the fade from black
    for (std::size_t i = 0; i < c.taps.size(); ++i) {
        const bool last = i + 1 == c.taps.size();
        if (last) run.backend().ClearPlays();
        ASSERT_TRUE(run.Tap(c.taps[i])) << c.taps[i];
        if (!last) run.RunFor(0.6);
    }
    std::vector<std::string> tones;
    for (const auto& p : run.backend().plays()) tones.push_back(p.clip);
    EXPECT_EQ(tones, c.tones);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuTonesTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace vaults
