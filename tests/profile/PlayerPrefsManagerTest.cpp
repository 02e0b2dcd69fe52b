/*
 * Tests the static accessors of the player record against a store that each test installs for
 * itself. One table covers behaviour at the edges, such as missing values, overspending and values
 * out of range. The other ties every listed key constant to its saved text, its setter and its
 * getter. Both tables turn results into one variant type, so a single loop can compare ints,
 * floats, texts and flags.
 */
#include "profile/record/PlayerPrefsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"

namespace vaults {
namespace {

using PPM = PlayerPrefsManager;
using Value = std::variant<int, float, std::string, bool>;

// Every test starts from an empty record of its own.
class PlayerPrefsManagerTest : public ::testing::Test {
protected:
    // The store is declared before the installation that refers to it, so it is built first and
    // destroyed last.
    PreferencesStore store;
    PlayerPrefs::Install install{store};
};

TEST_F(PlayerPrefsManagerTest, RecordEdgeCases) {
    // A case runs given, then read, and compares the result with expected. Two variants are equal
    // only if they hold the same type as well as the same value, so an int 0 does not match 0.0f.
    struct Case {
        const char* what;
        std::function<void()> given;
        std::function<Value()> read;
        Value expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"no name yet", [] {}, [] { return Value(PPM::GetName()); }, std::string()},
        {"no money yet", [] {}, [] { return Value(PPM::GetMoney()); }, 0},
        {"no volume yet", [] {}, [] { return Value(PPM::GetMasterVolume()); }, 0.0f},
        {"no last score before any write", [] {}, [] { return Value(PPM::GetLastScore()); }, std::string()},
        {"spending more than the balance goes negative",
         [] {
             // 5000 - 7000 = -2000: the balance is not stopped at zero.
             PPM::SetMoney(5000);
             PPM::SubMoney(7000);
         },
         [] { return Value(PPM::GetMoney()); }, -2000},
        {"adding no gold keeps the balance", [] {
             // Adding zero must leave 300 in place; the next case checks that the same call still
             // creates the key when there is none.
             PPM::SetGold(300);
             PPM::AddGold(0);
         },
         [] { return Value(PPM::GetGold()); }, 300},
        {"adding no gold to an empty record writes the balance", [] { PPM::AddGold(0); },
         [] { return Value(PlayerPrefs::HasKey(PPM::GOLD_IN_ACC_KEY)); }, true},
        {"a negative amount to add subtracts", [] {
             // 100 + (-150) = -50, so the sign of the amount is honoured and the result may fall
             // below zero.
             PPM::SetMoney(100);
             PPM::AddMoney(-150);
         },
         [] { return Value(PPM::GetMoney()); }, -50},
        {"the highest score is text, kept as written", [] { PPM::SetHighestScore("12,500"); },
         [] { return Value(PPM::GetHighestScore()); }, std::string("12,500")},
        {"setters do not clamp", [] { PPM::SetMasterVolume(1.5f); }, [] { return Value(PPM::GetMasterVolume()); },
         1.5f},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store, so it is emptied before each; otherwise the "yet" cases would
        // depend on their place in the table.
        store.DeleteAll();
        c.given();
        EXPECT_EQ(c.read(), c.expected);
    }
}

// Each constant has its saved text, and its setter and getter use that key with the
// key's type (a getter of another type would read nothing).
TEST_F(PlayerPrefsManagerTest, KeysAndTheirAccessors) {
    // The text is spelled out apart from the constant, so changing a constant fails here instead
    // of silently cutting players off from their saved values. The stored function reads by that
    // text and bypasses the getter, which lets the setter be judged on its own.
    struct Row {
        std::string_view constant;
        const char* text;
        std::function<void()> set;
        std::function<Value()> get;
        std::function<Value()> stored;
        Value sample;
    };
    // The lambdas outlive this call, so they copy the function pointers and the text pointer; the
    // text is a string literal and stays valid.
    auto intRow = [](std::string_view constant, const char* text, void (*set)(int), int (*get)()) {
        return Row{constant, text, [set] { set(42); }, [get] { return Value(get()); }, [text] { return Value(PlayerPrefs::GetInt(text)); },
                   42};
    };
    // 0.25 has an exact binary form, so the variant's exact comparison is sound here.
    auto floatRow = [](std::string_view constant, const char* text, void (*set)(float), float (*get)()) {
        return Row{
            constant, text, [set] { set(0.25f); }, [get] { return Value(get()); }, [text] { return Value(PlayerPrefs::GetFloat(text)); },
            0.25f};
    };
    // The sample is built as a std::string, since the variant has no alternative for a string
    // literal as such.
    auto textRow = [](std::string_view constant, const char* text, void (*set)(std::string_view), std::string (*get)()) {
        return Row{constant,
                   text,
                   [set] { set("Ann"); },
                   [get] { return Value(get()); },
                   [text] { return Value(PlayerPrefs::GetString(text)); },
                   std::string("Ann")};
    };
    const std::vector<Row> rows = {
        floatRow(PPM::MASTER_VOLUME_KEY, "master_volume", PPM::SetMasterVolume, PPM::GetMasterVolume),
        floatRow(PPM::SFX_VOLUME_KEY, "sfx_volume", PPM::SetSfxVolume, PPM::GetSfxVolume),
        textRow(PPM::NAME_KEY, "name", PPM::SetName, PPM::GetName),
        intRow(PPM::GAMES_WON_KEY, "games_won", PPM::SetGamesWon, PPM::GetGamesWon),
        intRow(PPM::GAMES_LOST_KEY, "games_lost", PPM::SetGamesLost, PPM::GetGamesLost),
        intRow(PPM::GAMES_PLAYED_KEY, "games_played", PPM::SetGamesPlayed, PPM::GetGamesPlayed),
        intRow(PPM::SUCCESS_RATE_KEY, "success_rate", PPM::SetSuccessRate, PPM::GetSuccessRate),
        intRow(PPM::AVATAR_INDEX_KEY, "avatar_index", PPM::SetAvatar, PPM::GetAvatar),
        intRow(PPM::PLAYER_LEVEL_KEY, "player_level", PPM::SetPlayerLevel, PPM::GetPlayerLevel),
        textRow(PPM::HIGHEST_SCORE_KEY, "highest_score", PPM::SetHighestScore, PPM::GetHighestScore),
        intRow(PPM::WIN_STREAK_KEY, "win_streak", PPM::SetWinStreak, PPM::GetWinStreak),
        intRow(PPM::LONGEST_WIN_STREAK_KEY, "long_win_streak", PPM::SetLongestWinStreak, PPM::GetLongestWinStreak),
        textRow(PPM::LAST_SCORE_KEY, "last_score", PPM::SetLastScore, PPM::GetLastScore),
        intRow(PPM::MONEY_IN_ACC_KEY, "money_in_acc", PPM::SetMoney, PPM::GetMoney),
        intRow(PPM::GOLD_IN_ACC_KEY, "gold_in_acc", PPM::SetGold, PPM::GetGold),
        intRow(PPM::CURR_BET_KEY, "curr_bet", PPM::SetCurrentBet, PPM::GetCurrentBet),
        textRow(PPM::NEXT_REWARD_KEY, "next_reward", PPM::SetNextRewardDate, PPM::GetNextRewardDate),
        intRow(PPM::AD_FLAG_KEY, "ad_flag", PPM::SetAdFlag, PPM::GetAdFlag),
        textRow(PPM::DEALER_NAME_KEY, "dealer_name", PPM::SetDealerName, PPM::GetDealerName),
        intRow(PPM::DEALER_AVATAR_INDEX_KEY, "dealer_avatar", PPM::SetDealerAvatar, PPM::GetDealerAvatar),
        intRow(PPM::COUNTER_KEY, "counter", PPM::SetCounter, PPM::GetCounter),
        intRow(PPM::IS_POSTED_KEY, "posted", PPM::SetPosted, PPM::GetPosted),
    };
    // Guards the size of the table, so a row dropped by accident is noticed. A new key needs both
    // a row and a higher number.
    ASSERT_EQ(rows.size(), 22u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Rows of one type share the same sample, so a value left by an earlier row could hide a
        // getter that reads the wrong key.
        store.DeleteAll();
        EXPECT_EQ(row.constant, row.text);
        row.set();
        EXPECT_EQ(row.stored(), row.sample);
        EXPECT_EQ(row.get(), row.sample);
        // Removing just this key must change what the getter returns, which shows that it reads
        // this key and no other. The check is for "not the sample", so it holds whatever the
        // default of the type is.
        store.DeleteKey(row.text);
        EXPECT_NE(row.get(), row.sample);
    }
}

}  // namespace
}  // namespace vaults
