#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/storage/PlayerPrefs.h"

namespace vaults {

// The player record: the only way into the saved profile values. Setters store their
// argument as given and getters return what is stored, or 0 / 0.0 / "" when absent;
// rules about valid values belong to the callers.
class PlayerPrefsManager {
public:
    // clang-format off
    static constexpr std::string_view MASTER_VOLUME_KEY       = "master_volume";
    static constexpr std::string_view SFX_VOLUME_KEY          = "sfx_volume";
    static constexpr std::string_view NAME_KEY                = "name";
    static constexpr std::string_view GAMES_WON_KEY           = "games_won";
    static constexpr std::string_view GAMES_LOST_KEY          = "games_lost";
    static constexpr std::string_view GAMES_PLAYED_KEY        = "games_played";
    static constexpr std::string_view SUCCESS_RATE_KEY        = "success_rate";
    static constexpr std::string_view AVATAR_INDEX_KEY        = "avatar_index";
    static constexpr std::string_view PLAYER_LEVEL_KEY        = "player_level";
    static constexpr std::string_view HIGHEST_SCORE_KEY       = "highest_score";
    static constexpr std::string_view WIN_STREAK_KEY          = "win_streak";
    static constexpr std::string_view LONGEST_WIN_STREAK_KEY  = "long_win_streak";
    static constexpr std::string_view LAST_SCORE_KEY          = "last_score";
    static constexpr std::string_view MONEY_IN_ACC_KEY        = "money_in_acc";
    static constexpr std::string_view GOLD_IN_ACC_KEY         = "gold_in_acc";
    static constexpr std::string_view CURR_BET_KEY            = "curr_bet";
    static constexpr std::string_view NEXT_REWARD_KEY         = "next_reward";
    static constexpr std::string_view AD_FLAG_KEY             = "ad_flag";
    static constexpr std::string_view DEALER_NAME_KEY         = "dealer_name";
    static constexpr std::string_view DEALER_AVATAR_INDEX_KEY = "dealer_avatar";
    static constexpr std::string_view COUNTER_KEY             = "counter";
    static constexpr std::string_view IS_POSTED_KEY           = "posted";
    static constexpr std::string_view FOUR_COLOUR_DECK_KEY    = "four_colour_deck";
    static constexpr std::string_view STAKE_HELD_KEY          = "stake_held";
    // clang-format on

    static void SetMasterVolume(float value);
    static float GetMasterVolume();

    static void SetSfxVolume(float value);
    static float GetSfxVolume();

    static void SetName(std::string_view value);
    static std::string GetName();
    // The stored name without a copy, for displays that poll it every frame; valid until the
    // name is next written.
    static const std::string& GetNameRef() { return PlayerPrefs::GetStringRef(NAME_KEY); }

    static void SetGamesWon(int value);
    static int GetGamesWon();

    static void SetGamesLost(int value);
    static int GetGamesLost();

    static void SetGamesPlayed(int value);
    static int GetGamesPlayed();

    static void SetSuccessRate(int value);
    static int GetSuccessRate();

    static void SetAvatar(int value);
    static int GetAvatar();

    static void SetPlayerLevel(int value);
    static int GetPlayerLevel();

    static void SetHighestScore(std::string_view value);
    static std::string GetHighestScore();

    static void SetWinStreak(int value);
    static int GetWinStreak();

    static void SetLongestWinStreak(int value);
    static int GetLongestWinStreak();

    static void SetLastScore(std::string_view value);
    static std::string GetLastScore();

    static void SetMoney(int value);
    static int GetMoney();
    static void AddMoney(int amount);
    static void SubMoney(int amount);

    static void SetGold(int value);
    static int GetGold();
    static void AddGold(int amount);
    static void SubGold(int amount);

    static void SetCurrentBet(int value);
    static int GetCurrentBet();

    static void SetNextRewardDate(std::string_view value);
    static std::string GetNextRewardDate();

    static void SetAdFlag(int value);
    static int GetAdFlag();

    static void SetDealerName(std::string_view value);
    static std::string GetDealerName();

    static void SetDealerAvatar(int value);
    static int GetDealerAvatar();

    static void SetCounter(int value);
    static int GetCounter();

    static void SetPosted(int value);
    static int GetPosted();

    // Green clubs and blue diamonds at the table; off when never chosen.
    static void SetFourColourDeck(bool on);
    static bool GetFourColourDeck();

    // The stake taken for the match in play and not settled yet; 0 once it is paid out, counted
    // as lost or returned. A record from before this key has none.
    static void SetStakeHeld(int value);
    static int GetStakeHeld();

    // Whether the record holds the key at all: a damaged record may have lost it.
    static bool HasKey(std::string_view key) { return PlayerPrefs::HasKey(key); }

    // Groups record writes (the match-end update) so they land together or not at all.
    static PreferencesStore::Transaction BeginTransaction() { return PlayerPrefs::BeginTransaction(); }

    // Whether the record reaches the disk: why not, now; a ticket of the changes made so far,
    // saved once the record holds them all; and a call (on another thread) when the first changes.
    static DataWriter::Trouble SaveTrouble() { return PlayerPrefs::Installed().saveTrouble(); }
    static std::uint64_t LastChange() { return PlayerPrefs::Installed().lastChange(); }
    static bool IsSaved(std::uint64_t change) { return PlayerPrefs::Installed().IsSaved(change); }
    static PreferencesStore::SaveWatch WatchSaves(std::function<void()> onChange) {
        return PlayerPrefs::Installed().WatchSaves(std::move(onChange));
    }
};

}  // namespace vaults
