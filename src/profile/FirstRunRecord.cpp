/*
 * Holds the first-run value of each record key as a table of key, writer and repair rule. Write
 * runs the writers from top to bottom, and the dealer depends on that order: the name's writer
 * calls Init::GetRandomName, which leaves its draw in init.d_av, and the avatar's writer further
 * down stores that number. A draw of 2 gives "Aladin" and avatar 2.
 */
#include "profile/FirstRunRecord.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "profile/Init.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/RewardClock.h"

namespace vaults {

using P = PlayerPrefsManager;
using Repair = FirstRunRecord::Repair;

namespace {

// The name is drawn before the dealer, the dealer's avatar is the index drawn with its name.
constexpr std::array<FirstRunRecord::Entry, 17> kEntries = {{
    {P::MASTER_VOLUME_KEY, [](Init&) { P::SetMasterVolume(1.0f); }},
    {P::SFX_VOLUME_KEY, [](Init&) { P::SetSfxVolume(1.0f); }},
    {P::IS_POSTED_KEY, [](Init&) { P::SetPosted(0); }, Repair::WithBest},
    {P::COUNTER_KEY, [](Init&) { P::SetCounter(0); }},
    {P::NAME_KEY, [](Init& init) { P::SetName("player" + std::to_string(init.GetRandomNumber(0, 9999))); }},
    {P::DEALER_NAME_KEY, [](Init& init) { P::SetDealerName(init.GetRandomName()); }, Repair::Dealer},
    {P::PLAYER_LEVEL_KEY, [](Init&) { P::SetPlayerLevel(1); }},
    {P::AVATAR_INDEX_KEY, [](Init&) { P::SetAvatar(0); }},
    {P::DEALER_AVATAR_INDEX_KEY, [](Init& init) { P::SetDealerAvatar(init.d_av); }, Repair::WithDealer},
    {P::GAMES_WON_KEY, [](Init&) { P::SetGamesWon(0); }},
    {P::GAMES_LOST_KEY, [](Init&) { P::SetGamesLost(0); }},
    {P::GAMES_PLAYED_KEY, [](Init&) { P::SetGamesPlayed(0); }},
    {P::SUCCESS_RATE_KEY, [](Init&) { P::SetSuccessRate(100); }},
    {P::MONEY_IN_ACC_KEY, [](Init&) { P::SetMoney(5000); }},
    {P::GOLD_IN_ACC_KEY, [](Init&) { P::SetGold(80); }},
    {P::HIGHEST_SCORE_KEY, [](Init&) { P::SetHighestScore("0"); }, Repair::Best},
    {P::NEXT_REWARD_KEY, [](Init& init) { P::SetNextRewardDate(RewardClock::Today(init.engine().clock().Now())); }},
}};

}  // namespace

const std::array<FirstRunRecord::Entry, 17>& FirstRunRecord::Entries() { return kEntries; }

// The key must be one of the table's, since the search result is dereferenced as it is.
const FirstRunRecord::Entry& FirstRunRecord::Of(std::string_view key) {
    return *std::find_if(kEntries.begin(), kEntries.end(), [key](const Entry& e) { return e.key == key; });
}

// Opens no transaction of its own; Init::SetPlayerPrefs holds one around the call so that the
// entries land together.
void FirstRunRecord::Write(Init& init) {
    for (const Entry& entry : kEntries) entry.write(init);
}

}  // namespace vaults
