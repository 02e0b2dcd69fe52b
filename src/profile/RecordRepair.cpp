#include "profile/RecordRepair.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "profile/Init.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/RewardClock.h"
#include "scores/ScoreKeeper.h"

namespace vaults {

using P = PlayerPrefsManager;

namespace {

std::string Joined(const std::vector<std::string_view>& keys) {
    std::string out;
    for (const auto key : keys) {
        if (!out.empty()) out += ", ";
        out += key;
    }
    return out.empty() ? std::string("nothing") : out;
}

int DealerIndexOf(const std::string& name) {
    const auto* begin = std::begin(Init::kDealerNames);
    const auto* end = std::end(Init::kDealerNames);
    const auto* it = std::find(begin, end, name);
    return it == end ? -1 : static_cast<int>(it - begin);
}

}  // namespace

bool RecordRepair::Restore(Init& init, const std::string& historyPath) {
    // The history is read at every launch, so a damaged one is mended before anything uses it.
    const std::optional<ScoreData> history = ScoreKeeper::ReadHistory(historyPath, init.console());

    // The keys the first run writes ("ad_flag" is written at every start anyway).
    static constexpr std::string_view kFirstRunKeys[] = {
        P::MASTER_VOLUME_KEY, P::SFX_VOLUME_KEY,    P::IS_POSTED_KEY,     P::COUNTER_KEY,     P::NAME_KEY,
        P::DEALER_NAME_KEY,   P::PLAYER_LEVEL_KEY,  P::AVATAR_INDEX_KEY,  P::DEALER_AVATAR_INDEX_KEY,
        P::GAMES_WON_KEY,     P::GAMES_LOST_KEY,    P::GAMES_PLAYED_KEY,  P::SUCCESS_RATE_KEY,
        P::MONEY_IN_ACC_KEY,  P::GOLD_IN_ACC_KEY,   P::HIGHEST_SCORE_KEY, P::NEXT_REWARD_KEY};
    if (std::all_of(std::begin(kFirstRunKeys), std::end(kFirstRunKeys), [](std::string_view k) { return P::HasKey(k); }))
        return true;

    std::vector<std::string_view> kept, reset;
    auto transaction = P::BeginTransaction();
    auto fill = [&](std::string_view key, const std::function<void()>& firstRun) {
        if (P::HasKey(key)) {
            kept.push_back(key);
            return;
        }
        firstRun();
        reset.push_back(key);
    };
    fill(P::MASTER_VOLUME_KEY, [] { P::SetMasterVolume(1.0f); });
    fill(P::SFX_VOLUME_KEY, [] { P::SetSfxVolume(1.0f); });
    fill(P::COUNTER_KEY, [] { P::SetCounter(0); });
    fill(P::NAME_KEY, [&] { P::SetName("player" + std::to_string(init.GetRandomNumber(0, 9999))); });

    // The dealer's avatar is the index of the dealer's name: a survivor decides the other.
    const int byName = P::HasKey(P::DEALER_NAME_KEY) ? DealerIndexOf(P::GetDealerName()) : -1;
    const int byAvatar = P::HasKey(P::DEALER_AVATAR_INDEX_KEY) ? P::GetDealerAvatar() : -1;
    const int dealers = static_cast<int>(std::size(Init::kDealerNames));
    if (byName >= 0 && byName == byAvatar) {
        kept.push_back(P::DEALER_NAME_KEY);
        kept.push_back(P::DEALER_AVATAR_INDEX_KEY);
    } else if (byName >= 0) {
        kept.push_back(P::DEALER_NAME_KEY);
        P::SetDealerAvatar(byName);
        reset.push_back(P::DEALER_AVATAR_INDEX_KEY);
    } else if (byAvatar >= 0 && byAvatar < dealers && !P::HasKey(P::DEALER_NAME_KEY)) {
        kept.push_back(P::DEALER_AVATAR_INDEX_KEY);
        P::SetDealerName(Init::kDealerNames[byAvatar]);
        reset.push_back(P::DEALER_NAME_KEY);
    } else if (P::HasKey(P::DEALER_NAME_KEY) && P::HasKey(P::DEALER_AVATAR_INDEX_KEY)) {
        // A name of the table's and an avatar index out of range: the name wins.
        kept.push_back(P::DEALER_NAME_KEY);
        kept.push_back(P::DEALER_AVATAR_INDEX_KEY);
    } else {
        P::SetDealerName(init.GetRandomName());
        P::SetDealerAvatar(init.d_av);
        reset.push_back(P::DEALER_NAME_KEY);
        reset.push_back(P::DEALER_AVATAR_INDEX_KEY);
    }

    fill(P::PLAYER_LEVEL_KEY, [] { P::SetPlayerLevel(1); });
    fill(P::AVATAR_INDEX_KEY, [] { P::SetAvatar(0); });
    fill(P::GAMES_WON_KEY, [] { P::SetGamesWon(0); });
    fill(P::GAMES_LOST_KEY, [] { P::SetGamesLost(0); });
    fill(P::GAMES_PLAYED_KEY, [] { P::SetGamesPlayed(0); });
    fill(P::SUCCESS_RATE_KEY, [] { P::SetSuccessRate(100); });
    fill(P::MONEY_IN_ACC_KEY, [] { P::SetMoney(5000); });
    fill(P::GOLD_IN_ACC_KEY, [] { P::SetGold(80); });

    // A lost best comes back from the history's best entry, never as a 0 that would be
    // published over a real best.
    std::optional<int> best;
    if (history)
        for (const auto& entry : history->Scores)
            if (const auto m = ScoreData::Margin(entry); m && (!best || *m > *best)) best = m;
    const bool highestLost = !P::HasKey(P::HIGHEST_SCORE_KEY);
    fill(P::HIGHEST_SCORE_KEY, [&] { P::SetHighestScore(std::to_string(best.value_or(0))); });
    // Posted 0 asks for the best to be published; a 0 we do not know to be real is not.
    fill(P::IS_POSTED_KEY, [&] { P::SetPosted(highestLost && best.value_or(0) <= 0 ? 1 : 0); });
    fill(P::NEXT_REWARD_KEY, [&] { P::SetNextRewardDate(RewardClock::Today(init.engine().clock().Now())); });

    const bool saved = transaction.Commit();
    std::string line = "Player record was damaged: kept ";
    line += Joined(kept);
    line += "; reset ";
    line += Joined(reset);
    line += " to their first-run values";
    if (highestLost) line += " (highest_score " + P::GetHighestScore() + " from the score history)";
    if (!saved) line += ", but the repair could not be saved";
    init.console().Alert(line);
    return saved;
}

}  // namespace vaults
