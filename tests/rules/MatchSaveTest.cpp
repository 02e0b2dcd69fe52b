/*
 * Checks that a saved match survives being written as text and read back, and that damaged or
 * impossible text is refused with a reason. Four builders make one table for each stage of a
 * match: paid for, dealt, in play and nearly over. Encode ends the text with a checksum line and
 * Decode checks it. Tests of the later rules therefore change the text and sign it again, so that
 * the checksum passes and the rule itself has to catch the error.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "rules/MatchSave.h"

namespace vaults {
namespace {

// A table some moves in: cards spread over every pile, a doubled undo price, a restart lost.
MatchSave MidMatch() {
    // All 52 cards are placed exactly once: 4 + 4 + 3 + 9 + 10 in hands, board and vaults, and 22
    // in the deck, numbered 51 down to 30. The refusal test searches the encoded text for these
    // very values, such as "board 8 9 10" and "undo 8", so a change here must be made there too.
    MatchSave s;
    s.phase = MatchSave::Phase::InPlay;
    s.closedMoves = 17;
    s.turn = GameStates::DealerTurn;
    std::vector<int> all(52);
    std::iota(all.begin(), all.end(), 0);
    s.playerHand = {all.begin(), all.begin() + 4};
    s.dealerHand = {all.begin() + 4, all.begin() + 8};
    s.board = {all.begin() + 8, all.begin() + 11};
    s.playerVault = {all.begin() + 11, all.begin() + 20};
    s.dealerVault = {all.begin() + 20, all.begin() + 30};
    s.deck = {all.rbegin(), all.rend() - 30};  // drawn from the back of the build order
    s.undoPrice = 8;
    s.playerRestartWins = 0;
    s.dealerRestartWins = 3;
    s.stake = 25000;
    s.random = Random::Stream{20261223, 41};
    return s;
}

MatchSave FreshDeal() {
    // Starts from the mid-match table, so whatever isn't set again, such as the stake, carries
    // over. A dealt table needs four cards in each hand and on the board, which leaves 40 in the
    // deck. Dropping the random stream covers a save without one.
    MatchSave s = MidMatch();
    s.phase = MatchSave::Phase::Dealt;
    s.closedMoves = 0;
    s.turn = GameStates::PlayerTurn;  // no side is to move yet; read back as the player's
    std::vector<int> order(52);
    std::iota(order.begin(), order.end(), 0);
    s.playerHand = {order.begin(), order.begin() + 4};
    s.dealerHand = {order.begin() + 4, order.begin() + 8};
    s.board = {order.begin() + 8, order.begin() + 12};
    s.deck = {order.begin() + 12, order.end()};
    s.playerVault.clear();
    s.dealerVault.clear();
    s.undoPrice = 2;
    s.random.reset();
    return s;
}

// Paid for on the way to the table: no card dealt yet.
MatchSave Staked() {
    // The piles stay empty, so the rule of 52 cards can't apply in this phase; instead, any card
    // at all is refused.
    MatchSave s;
    s.phase = MatchSave::Phase::Staked;
    s.stake = 2000;
    s.random = Random::Stream{5, 3};
    return s;
}

// The last moves: the deck is gone and the hands run down.
MatchSave EndGame() {
    // Cards are only moved, never added or dropped, so the total holds: the player's vault grows
    // from 9 to 9 + 22 + 1 = 32, the board to 7, and the dealer keeps 3 in hand and 10 in the
    // vault. Each pile is copied before it is cleared.
    MatchSave s = MidMatch();
    s.playerVault.insert(s.playerVault.end(), s.deck.begin(), s.deck.end());
    s.deck.clear();
    s.playerVault.push_back(s.dealerHand.back());
    s.dealerHand.pop_back();
    s.board.insert(s.board.end(), s.playerHand.begin(), s.playerHand.end());
    s.playerHand.clear();
    return s;
}

TEST(MatchSaveTest, EveryKindOfTableComesBackAsItWasSaved) {
    for (const MatchSave& saved : {MidMatch(), FreshDeal(), EndGame(), Staked()}) {
        std::string why;
        const auto back = MatchSave::Decode(saved.Encode(), &why);
        ASSERT_TRUE(back) << why << "\n" << saved.Encode();
        EXPECT_EQ(*back, saved);
    }
}

// Each shorter length and each single byte is tried, the checksum line included. Flipping the
// lowest bit often turns one digit into another, so a stake of 25000 becomes 35000: well formed,
// and caught only by the checksum.
TEST(MatchSaveTest, ATornOrFlippedFileIsNeverTakenForASave) {
    const std::string bytes = MidMatch().Encode();
    for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(MatchSave::Decode(bytes.substr(0, n))) << "cut after " << n << " bytes";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string flipped = bytes;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_FALSE(MatchSave::Decode(flipped)) << "byte " << i << " flipped";
    }
}

// Signed bodies the checksum lets through, each wrong in its own way.
TEST(MatchSaveTest, ASignedFileThatNoTableCouldHaveIsRefusedWithItsReason) {
    // Cuts off the old checksum line, replaces the first place where the text occurs and signs the
    // result. The text to replace must be present in the encoded save.
    auto edit = [](const MatchSave& save, std::string from, std::string to) {
        std::string body = save.Encode();
        body.erase(body.rfind("sum "));
        const auto at = body.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        body.replace(at, from.size(), to);
        return MatchSave::Signed(body);
    };
    struct Case {
        std::string from, to, reason;
    };
    // The newlines around a pile tie the match to its whole line. Card 51 is already in the deck,
    // so adding it puts it in two places; leaving out card 3 makes 51 cards; 52 is past the last
    // card number. Numbers must be written in their one plain form, so "08" is refused although
    // its value is fine.
    const Case cases[] = {
        {"VAULTS MATCH 1", "VAULTS MATCH 2", "another version"},
        {"\nplayer 0 1 2 3\n", "\nplayer 0 1 2 3 51\n", "two places"},
        {"\nplayer 0 1 2 3\n", "\nplayer 0 1 2\n", "not 52"},
        {"\nplayer 0 1 2 3\n", "\nplayer 0 1 2 3 52\n", "\"player\" holds \"52\""},
        {"\nplayer 0 1 2 3\n", "\nplayer 0  1 2 3\n", "stray spaces"},
        {"\nboard 8 9 10\n", "\nboard 8 9 10 51\n", "two places"},
        {"phase play", "phase over", "unknown phase"},
        {"turn dealer", "turn -", "no side to move"},
        {"phase play\nmoves 17\nturn dealer", "phase dealt\nmoves 17\nturn -", "four, four and four"},
        {"undo 8", "undo 6", "doubling"},
        {"undo 8", "undo 08", "\"undo\" holds"},
        {"stake 25000", "stake -1", "\"stake\" holds"},
        {"restarts 0 3", "restarts 0", "two values"},
        {"random 20261223 41", "random 20261223 99999999999", "\"random\" holds"},
        {"random 20261223 41\n", "random 20261223 41\nextra\n", "after the last field"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(MatchSave::Decode(edit(MidMatch(), c.from, c.to), &why)) << c.to;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.to << ": " << why;
    }
    std::string why;
    // An empty pile is written as its bare name, which is why the line to replace has nothing
    // after "board".
    EXPECT_FALSE(MatchSave::Decode(edit(Staked(), "\nboard\n", "\nboard 7\n"), &why));
    EXPECT_NE(why.find("not dealt yet"), std::string::npos) << why;
}

TEST(MatchSaveTest, ForeignAndOversizedBytesAreRefusedBeforeAnyParsing) {
    std::string why;
    EXPECT_FALSE(MatchSave::Decode("", &why));
    EXPECT_FALSE(MatchSave::Decode("You Win!\n40\n35\n", &why));
    EXPECT_EQ(why, "not a match save");
    // These bytes have no valid header either, yet the reason given is the size, so the length is
    // checked first.
    EXPECT_FALSE(MatchSave::Decode(std::string(MatchSave::kMaxBytes + 1, 'V'), &why));
    EXPECT_NE(why.find("larger"), std::string::npos);
}

}  // namespace
}  // namespace vaults
