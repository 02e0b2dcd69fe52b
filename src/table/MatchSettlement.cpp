/*
 * Books a finished match into the player's record as one saved change. The event from Open is
 * handed through Synchronize and into Close, and both open one themselves when they are given an
 * event without a store. Settle and the two Record methods begin transactions of their own, which
 * join the event already open, so they also work when called alone. Close has to come last, since
 * it commits the event.
 */
#include "table/MatchSettlement.h"

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/record/Saturating.h"
#include "rules/core/Scoring.h"
#include "scores/ScoreKeeper.h"
#include "table/EndGame.h"
#include "table/Manager.h"
#include "table/MatchKeeper.h"

namespace vaults {

MatchResults::Event MatchSettlement::Open() { return PlayerPrefsManager::BeginTransaction(); }

void MatchSettlement::Synchronize(Event& matchEnd, int playerScore, int dealerScore) {
    if (!matchEnd.store()) matchEnd = Open();
    ScoreKeeper::Synchronize(matchEnd, {std::to_string(playerScore), std::to_string(dealerScore)});
}

void MatchSettlement::Settle(rules::Outcome outcome) {
    // The result and its payout land together or not at all.
    auto tx = PlayerPrefsManager::BeginTransaction();
    // The stake was taken when the match began, so a loss moves no money, a tie gives the bet back
    // once and a win pays it kWinPays times over. With a bet of 50, a tie returns 50.
    switch (outcome) {
        case rules::Outcome::Win:
            Manager::p_gameWons = Saturating::Add(Manager::p_gameWons, 1, "player's wins");
            RecordWin();
            break;
        case rules::Outcome::Lose:
            Manager::d_gameWons = Saturating::Add(Manager::d_gameWons, 1, "dealer's wins");
            RecordLoss();
            break;
        case rules::Outcome::Tie: PlayerPrefsManager::AddMoney(PlayerPrefsManager::GetCurrentBet()); break;
    }
}

// Counts the win and pays it. It leaves Manager's own win counters alone; Settle raises those
// before calling here.
void MatchSettlement::RecordWin() {
    auto tx = PlayerPrefsManager::BeginTransaction();
    const int won = Saturating::Add(PlayerPrefsManager::GetGamesWon(), 1, "games won");
    const int played = Saturating::Add(PlayerPrefsManager::GetGamesPlayed(), 1, "games played");
    const int streak = Saturating::Add(PlayerPrefsManager::GetWinStreak(), 1, "win streak");
    PlayerPrefsManager::SetGamesWon(won);
    PlayerPrefsManager::SetGamesPlayed(played);
    // Whole division gives one level for two wins: 5 wins make level 2. A first win leaves the
    // stored level as it is rather than writing 0.
    if (won >= 2) PlayerPrefsManager::SetPlayerLevel(won / 2);
    PlayerPrefsManager::SetWinStreak(streak);
    // The new streak is compared, not the stored one, so the longest streak grows in the same
    // event as the win that extends it.
    if (streak > PlayerPrefsManager::GetLongestWinStreak()) PlayerPrefsManager::SetLongestWinStreak(streak);
    // The product in 64 bits: twice a huge stake must not wrap before it is added.
    const std::int64_t payout = std::int64_t{rules::kWinPays} * PlayerPrefsManager::GetCurrentBet();
    PlayerPrefsManager::SetMoney(Saturating::Add(PlayerPrefsManager::GetMoney(), payout, "cash"));
    UpdateSuccessRate();
}

// Touches the record only, no money, so a match given up can be counted here without going through
// Settle.
void MatchSettlement::RecordLoss() {
    auto tx = PlayerPrefsManager::BeginTransaction();
    PlayerPrefsManager::SetGamesLost(Saturating::Add(PlayerPrefsManager::GetGamesLost(), 1, "games lost"));
    PlayerPrefsManager::SetGamesPlayed(Saturating::Add(PlayerPrefsManager::GetGamesPlayed(), 1, "games played"));
    // Only the running streak ends; the longest one stays.
    PlayerPrefsManager::SetWinStreak(0);
    UpdateSuccessRate();
}

// Works from the stored counts, so callers must write games won and games played before calling
// it. With no games played there is nothing to divide by, and the stored rate stays.
void MatchSettlement::UpdateSuccessRate() {
    const int played = PlayerPrefsManager::GetGamesPlayed();
    if (played <= 0) return;
    PlayerPrefsManager::SetSuccessRate(rules::SuccessRate(PlayerPrefsManager::GetGamesWon(), played));
}

void MatchSettlement::SetLastScore(int playerScore, int dealerScore) {
    PlayerPrefsManager::SetLastScore(std::to_string(playerScore) + " - " + std::to_string(dealerScore));
}

void MatchSettlement::Close(Event matchEnd, const std::string& message, int playerScore, int dealerScore) {
    const std::string path = engine().persistentDataPath() + EndGame::kFileName;
    // Three lines: the message, the player's score, the dealer's score.
    const std::string content = message + "\n" + std::to_string(playerScore) + "\n" + std::to_string(dealerScore) + "\n";
    // The log and the discarded save need an event to join, so one is opened when the caller
    // brought none.
    if (!matchEnd.store()) matchEnd = Open();
    (void)TextFile::Replace(matchEnd, path, content, console());  // part of the event; its commit below says the rest
    // A kill after this event finds the match paid and nothing to resume.
    MatchKeeper::Discard(matchEnd, engine());
    // A failed save logs itself, is kept and tried again, and the save banner tells the player.
    (void)matchEnd.Commit();
}

}  // namespace vaults
