// Every path that adds to cash, gold or a counter, run with the value at the edge of its 32-bit range.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "profile/BetWindowHandler.h"
#include "profile/DailyRewardHandler.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/core/Scoring.h"
#include "scenes/SceneCatalog.h"
#include "services/AdController.h"
#include "support/MatchFixture.h"
#include "table/EndGame.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

struct RecordLimitTest : testing::MatchFixture {
    // The console handed to the store is the one LimitLines reads.
    RecordLimitTest() { store.OpenInMemory(&run.console()); }
    using MatchFixture::manager;  // for the cases' steps
    using MatchFixture::settlement;

    // Needs the running scene to hold a T, so a case must name the scene its component lives in.
    template <typename T>
    T& Only() {
        T* c = run.scene()->FindObjectOfType<T>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // Each match adds 1 to the count. Nothing is reset here, so callers clear the console just
    // before the action they measure.
    std::size_t LimitLines() {
        std::size_t n = 0;
        for (const auto& l : run.console().Lines()) n += l.text.find("is past the record's limit") != std::string::npos;
        return n;
    }
};

TEST_F(RecordLimitTest, EverySumStopsAtTheIntegerLimitWithOneLinePerValue) {
    // The value is read through a function because it must be fetched after the action has run,
    // not when the table is built.
    struct Value {
        const char* what;
        std::function<int()> read;
        int expected;
    };
    // One row of the table: `given` puts values near the limit, `act` runs the path under test,
    // and `lines` is the exact number of limit messages that action may write.
    struct Case {
        const char* path;
        const char* scene;
        std::function<void(RecordLimitTest&)> given;
        std::function<void(RecordLimitTest&)> act;
        std::vector<Value> values;
        std::size_t lines;
    };
    const auto cash = [] { return P::GetMoney(); };
    const auto gold = [] { return P::GetGold(); };
    // clang-format off
    const std::vector<Case> cases = {
        {"the chest, cash or gold", SceneCatalog::kStart,
         [](RecordLimitTest&) {
             // A date long past, so that the chest is due when it is collected.
             P::SetNextRewardDate("1/1/2000 10:00:00 AM");
             P::SetMoney(INT_MAX - 1000);  // every cash row passes the limit, and every gold row below
             P::SetGold(INT_MAX - 5);
         },
         [](RecordLimitTest& t) { t.Only<DailyRewardHandler>().CollectChest(); },
         // The draw decides which balance moves; that one stops at the limit, neither wraps.
         {{"cash or gold at the limit", [] { return int{P::GetMoney() == INT_MAX || P::GetGold() == INT_MAX}; }, 1},
          {"neither wrapped", [] { return int{P::GetMoney() > 0 && P::GetGold() > 0}; }, 1}},
         1},
        {"an ad reward", SceneCatalog::kStart,
         [](RecordLimitTest& t) {
             // The sum would be INT_MAX + 1000, so the balance must stop at INT_MAX while the ad
             // step still moves from 0 to 1.
             P::SetMoney(INT_MAX - 1000);
             t.Only<AdController>().flag = 0;  // the first step pays 2000 cash
         },
         [](RecordLimitTest& t) { t.Only<AdController>().RedeemReward(); },
         {{"cash", cash, INT_MAX}, {"ad step", [] { return P::GetAdFlag(); }, 1}},
         1},
        {"a win's payout and counts", SceneCatalog::kMatch,
         [](RecordLimitTest&) {
             P::SetCurrentBet(BetWindowHandler::kHighestBet);
             P::SetMoney(INT_MAX - BetWindowHandler::kHighestBet);  // one stake fits, twice it does not
             P::SetGamesWon(INT_MAX);
             P::SetGamesPlayed(INT_MAX);
             // The longest streak is not set here, yet it is expected to reach INT_MAX along with
             // this one. Six values are read afterwards but five messages are expected.
             P::SetWinStreak(INT_MAX);
             Manager::p_gameWons = INT_MAX;
         },
         [](RecordLimitTest& t) { t.settlement->Settle(rules::Outcome::Win); },
         {{"cash", cash, INT_MAX},
          {"games won", [] { return P::GetGamesWon(); }, INT_MAX},
          {"games played", [] { return P::GetGamesPlayed(); }, INT_MAX},
          {"win streak", [] { return P::GetWinStreak(); }, INT_MAX},
          {"longest streak", [] { return P::GetLongestWinStreak(); }, INT_MAX},
          {"player's wins", [] { return Manager::p_gameWons; }, INT_MAX}},
         5},
        {"a tie's stake back", SceneCatalog::kMatch,
         [](RecordLimitTest&) {
             P::SetCurrentBet(5000);
             // With the 5000 stake handed back the sum is 2147485000, which is 1353 past INT_MAX.
             P::SetMoney(2147480000);
         },
         [](RecordLimitTest& t) { t.settlement->Settle(rules::Outcome::Tie); },
         {{"cash", cash, INT_MAX}},
         1},
        {"a loss's counts", SceneCatalog::kMatch,
         [](RecordLimitTest&) {
             // A counter already at INT_MAX has no room for even one more, so each of the three
             // must stay put and report once.
             P::SetGamesLost(INT_MAX);
             P::SetGamesPlayed(INT_MAX);
             Manager::d_gameWons = INT_MAX;
         },
         [](RecordLimitTest& t) { t.settlement->Settle(rules::Outcome::Lose); },
         {{"games lost", [] { return P::GetGamesLost(); }, INT_MAX},
          {"games played", [] { return P::GetGamesPlayed(); }, INT_MAX},
          {"dealer's wins", [] { return Manager::d_gameWons; }, INT_MAX}},
         3},
        {"a spend from the lowest balance", SceneCatalog::kStart,
         [](RecordLimitTest&) {
             // The lower edge: taking 2000 from INT_MIN + 10 would land 1990 below the range, and
             // taking 2 gold from INT_MIN + 1 would land 1 below it.
             P::SetMoney(INT_MIN + 10);
             P::SetGold(INT_MIN + 1);
         },
         [](RecordLimitTest&) {
             P::SubMoney(2000);
             P::SubGold(2);
         },
         {{"cash", cash, INT_MIN}, {"gold", gold, INT_MIN}},
         2},
        {"the end screen's press count", SceneCatalog::kEnd,
         [](RecordLimitTest&) { P::SetCounter(INT_MAX); },
         [](RecordLimitTest& t) { t.Only<EndGame>().OnButton(1); },
         {{"counter", [] { return P::GetCounter(); }, INT_MAX}},
         1},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the case in any failure, since all of them share the expectations below.
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(run.Start(c.scene));
        // Each case starts a scene of its own, so the fixture is bound again before the steps use
        // its manager and settlement.
        Bind();
        run.Step();  // the scene's start (a first run's values) is behind us
        c.given(*this);
        // Cleared between setup and action, so messages caused by setting the values are not
        // counted.
        run.console().Clear();
        c.act(*this);
        // An exact count catches a value that stops silently as well as one that reports twice.
        EXPECT_EQ(LimitLines(), c.lines);
        for (const Value& v : c.values) EXPECT_EQ(v.read(), v.expected) << v.what;
    }
}

TEST_F(RecordLimitTest, TheUndoPriceStopsAtTheLimitAndNeverPaysThePlayer) {
    StartMatch(5);
    // Waits until the player holds five cards, the undo is on offer and the game is waiting for
    // the player, so that the undo has a draw to take back.
    ASSERT_TRUE(run.RunUntil([&] { return undo->undoAvailable && hands->g_playerCards.size() == 5 && game->AwaitingPlayer(); }, 30));
    // Doubled this is 3000000000, which wrapped to 32 bits would be -1294967296, a negative price
    // that would hand gold out on the next undo.
    manager->goldNeeded = 1500000000;  // doubled, it passes the limit
    P::SetGold(INT_MAX);
    run.console().Clear();
    undo->UndoDraw();
    // The undo is charged at the price before doubling, leaving 647483647. Only the new price
    // passes the limit, hence the single message below.
    EXPECT_EQ(P::GetGold(), INT_MAX - 1500000000);
    EXPECT_EQ(manager->goldNeeded, INT_MAX);
    EXPECT_EQ(LimitLines(), 1u);
}

}  // namespace
}  // namespace vaults
