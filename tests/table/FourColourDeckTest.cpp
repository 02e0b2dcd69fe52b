#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "profile/CardFaces.h"
#include "profile/record/PlayerPrefsManager.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

struct FourColourDeckTest : testing::MatchFixture {};

// The match deals its cards from the deck the record chooses, falls back to the classic faces when
// the chosen ones are not all there, and takes the player's taps on either.
TEST_F(FourColourDeckTest, TheMatchDealsTheChosenFaces) {
    struct Case {
        const char* what;
        bool chosen;
        int fourColourFaces;  // how many four-colour faces the assets hold
        const char* dealtFrom;
        bool warned;
    };
    const Case cases[] = {
        {"off", false, 52, CardFaces::kClassic, false},
        {"on", true, 52, CardFaces::kFourColour, false},
        {"on, the four-colour faces incomplete", true, 51, CardFaces::kClassic, true},
    };
    Resources& res = run.engine().resources();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (int i = 0; i < c.fourColourFaces; ++i) names.push_back("card_" + std::to_string(i));
        res.DefineSprites(CardFaces::kFourColour, names, 150, 210);
        PlayerPrefsManager::SetFourColourDeck(c.chosen);
        run.console().Clear();
        StartMatch(5);
        run.Step();

        const Deck* deck = run.scene()->FindObjectOfType<Deck>();
        ASSERT_EQ(deck->_Deck.size(), 52u);
        const auto& faces = res.LoadAll(c.dealtFrom);
        for (const Card* card : deck->_Deck) ASSERT_EQ(card->_sprite, faces[static_cast<std::size_t>(card->_index)]) << card->_index;
        EXPECT_EQ(run.console().Contains("Four-colour deck: 51 of its 52 faces under \"Sprites/FourColourDeck\"; "
                                         "the classic deck is dealt"),
                  c.warned);

        ASSERT_TRUE(run.RunUntil([&] { return game->AwaitingPlayer(); }, 30));
        const std::size_t held = hands->g_playerCards.size();
        ASSERT_TRUE(TapCard(hands->g_playerCards.front()));
        ASSERT_TRUE(run.RunUntil([&] { return hands->g_playerCards.size() < held; }, 10));
        EXPECT_FALSE(run.console().HasErrors());
    }
}

}  // namespace
}  // namespace vaults
