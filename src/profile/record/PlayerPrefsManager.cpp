/*
 * Gives each profile value one fixed key in PlayerPrefs and a typed pair of calls to write and
 * read it. The class holds no state of its own, so every call goes to the installed store. Cash
 * and gold can also be changed by an amount, which reads the balance, sums it through
 * Saturating::Add and writes it back. No setter updates a related value, so a caller that changes
 * several together should group them with BeginTransaction.
 */
#include "profile/record/PlayerPrefsManager.h"

#include <cstdint>

#include "profile/record/Saturating.h"

namespace vaults {

void PlayerPrefsManager::SetMasterVolume(float value) { PlayerPrefs::SetFloat(MASTER_VOLUME_KEY, value); }
float PlayerPrefsManager::GetMasterVolume() { return PlayerPrefs::GetFloat(MASTER_VOLUME_KEY); }

void PlayerPrefsManager::SetSfxVolume(float value) { PlayerPrefs::SetFloat(SFX_VOLUME_KEY, value); }
float PlayerPrefsManager::GetSfxVolume() { return PlayerPrefs::GetFloat(SFX_VOLUME_KEY); }

void PlayerPrefsManager::SetName(std::string_view value) { PlayerPrefs::SetString(NAME_KEY, value); }
std::string PlayerPrefsManager::GetName() { return PlayerPrefs::GetString(NAME_KEY); }

void PlayerPrefsManager::SetGamesWon(int value) { PlayerPrefs::SetInt(GAMES_WON_KEY, value); }
int PlayerPrefsManager::GetGamesWon() { return PlayerPrefs::GetInt(GAMES_WON_KEY); }

void PlayerPrefsManager::SetGamesLost(int value) { PlayerPrefs::SetInt(GAMES_LOST_KEY, value); }
int PlayerPrefsManager::GetGamesLost() { return PlayerPrefs::GetInt(GAMES_LOST_KEY); }

// Kept apart from the won and lost counts: changing either of those leaves this total as it was,
// so whoever records a match must write it too.
void PlayerPrefsManager::SetGamesPlayed(int value) { PlayerPrefs::SetInt(GAMES_PLAYED_KEY, value); }
int PlayerPrefsManager::GetGamesPlayed() { return PlayerPrefs::GetInt(GAMES_PLAYED_KEY); }

// A stored number, not worked out from the games won and played, so it goes stale unless it is
// written after they change.
void PlayerPrefsManager::SetSuccessRate(int value) { PlayerPrefs::SetInt(SUCCESS_RATE_KEY, value); }
int PlayerPrefsManager::GetSuccessRate() { return PlayerPrefs::GetInt(SUCCESS_RATE_KEY); }

// Not checked against the number of pictures; UpdateStats tests the range when it shows one.
void PlayerPrefsManager::SetAvatar(int value) { PlayerPrefs::SetInt(AVATAR_INDEX_KEY, value); }
int PlayerPrefsManager::GetAvatar() { return PlayerPrefs::GetInt(AVATAR_INDEX_KEY); }

void PlayerPrefsManager::SetPlayerLevel(int value) { PlayerPrefs::SetInt(PLAYER_LEVEL_KEY, value); }
int PlayerPrefsManager::GetPlayerLevel() { return PlayerPrefs::GetInt(PLAYER_LEVEL_KEY); }

// Scores are kept as text, so an absent one reads as "" and not as "0"; a caller that converts it
// to a number must allow for that.
void PlayerPrefsManager::SetHighestScore(std::string_view value) { PlayerPrefs::SetString(HIGHEST_SCORE_KEY, value); }
std::string PlayerPrefsManager::GetHighestScore() { return PlayerPrefs::GetString(HIGHEST_SCORE_KEY); }

void PlayerPrefsManager::SetWinStreak(int value) { PlayerPrefs::SetInt(WIN_STREAK_KEY, value); }
int PlayerPrefsManager::GetWinStreak() { return PlayerPrefs::GetInt(WIN_STREAK_KEY); }

// SetWinStreak does not raise this value; the caller compares the two and writes the longer.
void PlayerPrefsManager::SetLongestWinStreak(int value) { PlayerPrefs::SetInt(LONGEST_WIN_STREAK_KEY, value); }
int PlayerPrefsManager::GetLongestWinStreak() { return PlayerPrefs::GetInt(LONGEST_WIN_STREAK_KEY); }

void PlayerPrefsManager::SetLastScore(std::string_view value) { PlayerPrefs::SetString(LAST_SCORE_KEY, value); }
std::string PlayerPrefsManager::GetLastScore() { return PlayerPrefs::GetString(LAST_SCORE_KEY); }

void PlayerPrefsManager::SetMoney(int value) { PlayerPrefs::SetInt(MONEY_IN_ACC_KEY, value); }
int PlayerPrefsManager::GetMoney() { return PlayerPrefs::GetInt(MONEY_IN_ACC_KEY); }
// One read and one write; the sign is not checked, only the 32-bit range is kept.
void PlayerPrefsManager::AddMoney(int amount) { SetMoney(Saturating::Add(GetMoney(), amount, "cash")); }
// The amount is widened before it is negated, because the lowest int has no positive counterpart
// in 32 bits. Taking 80 from 50 stores -30: whether the player can afford it is for the caller to
// check first.
void PlayerPrefsManager::SubMoney(int amount) { SetMoney(Saturating::Add(GetMoney(), -std::int64_t{amount}, "cash")); }

void PlayerPrefsManager::SetGold(int value) { PlayerPrefs::SetInt(GOLD_IN_ACC_KEY, value); }
int PlayerPrefsManager::GetGold() { return PlayerPrefs::GetInt(GOLD_IN_ACC_KEY); }
// A balance of 2147483600 plus 100 stops at 2147483647.
void PlayerPrefsManager::AddGold(int amount) { SetGold(Saturating::Add(GetGold(), amount, "gold")); }
void PlayerPrefsManager::SubGold(int amount) { SetGold(Saturating::Add(GetGold(), -std::int64_t{amount}, "gold")); }

void PlayerPrefsManager::SetCurrentBet(int value) { PlayerPrefs::SetInt(CURR_BET_KEY, value); }
int PlayerPrefsManager::GetCurrentBet() { return PlayerPrefs::GetInt(CURR_BET_KEY); }

// Any text is accepted here; RewardClock parses it later and counts one it cannot read as passed.
void PlayerPrefsManager::SetNextRewardDate(std::string_view value) { PlayerPrefs::SetString(NEXT_REWARD_KEY, value); }
std::string PlayerPrefsManager::GetNextRewardDate() { return PlayerPrefs::GetString(NEXT_REWARD_KEY); }

void PlayerPrefsManager::SetAdFlag(int value) { PlayerPrefs::SetInt(AD_FLAG_KEY, value); }
int PlayerPrefsManager::GetAdFlag() { return PlayerPrefs::GetInt(AD_FLAG_KEY); }

void PlayerPrefsManager::SetDealerName(std::string_view value) { PlayerPrefs::SetString(DEALER_NAME_KEY, value); }
std::string PlayerPrefsManager::GetDealerName() { return PlayerPrefs::GetString(DEALER_NAME_KEY); }

// The index of the dealer's name in Init::kDealerNames. Neither setter touches the other's key, so
// a change of dealer must write both.
void PlayerPrefsManager::SetDealerAvatar(int value) { PlayerPrefs::SetInt(DEALER_AVATAR_INDEX_KEY, value); }
int PlayerPrefsManager::GetDealerAvatar() { return PlayerPrefs::GetInt(DEALER_AVATAR_INDEX_KEY); }

void PlayerPrefsManager::SetCounter(int value) { PlayerPrefs::SetInt(COUNTER_KEY, value); }
int PlayerPrefsManager::GetCounter() { return PlayerPrefs::GetInt(COUNTER_KEY); }

// An absent key also reads as 0, the value that asks for the best score to be published; HasKey
// tells the two apart.
void PlayerPrefsManager::SetPosted(int value) { PlayerPrefs::SetInt(IS_POSTED_KEY, value); }
int PlayerPrefsManager::GetPosted() { return PlayerPrefs::GetInt(IS_POSTED_KEY); }

void PlayerPrefsManager::SetFourColourDeck(bool on) { PlayerPrefs::SetInt(FOUR_COLOUR_DECK_KEY, on ? 1 : 0); }
// Any stored number other than 0 reads as on, though the setter writes only 0 or 1.
bool PlayerPrefsManager::GetFourColourDeck() { return PlayerPrefs::GetInt(FOUR_COLOUR_DECK_KEY) != 0; }

// Only notes the stake and moves no cash. Taking it from the balance is a separate write, so one
// transaction around both keeps them from being saved one without the other.
void PlayerPrefsManager::SetStakeHeld(int value) { PlayerPrefs::SetInt(STAKE_HELD_KEY, value); }
int PlayerPrefsManager::GetStakeHeld() { return PlayerPrefs::GetInt(STAKE_HELD_KEY); }

}  // namespace vaults
