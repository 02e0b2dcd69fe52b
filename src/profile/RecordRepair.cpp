#include "profile/RecordRepair.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "profile/FirstRunRecord.h"
#include "profile/Init.h"
#include "profile/record/PlayerPrefsManager.h"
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

// The keys the repair kept and the ones it gave back their first-run values, in the order it met them.
struct Outcome {
    std::vector<std::string_view> kept, reset;

    void Fill(std::string_view key, const std::function<void()>& write) {
        if (P::HasKey(key)) {
            kept.push_back(key);
            return;
        }
        write();
        reset.push_back(key);
    }
};

// The dealer's avatar is the index of the dealer's name: a survivor decides the other.
void SettleDealer(Init& init, Outcome& out) {
    const int byName = P::HasKey(P::DEALER_NAME_KEY) ? DealerIndexOf(P::GetDealerName()) : -1;
    const int byAvatar = P::HasKey(P::DEALER_AVATAR_INDEX_KEY) ? P::GetDealerAvatar() : -1;
    const int dealers = static_cast<int>(std::size(Init::kDealerNames));
    if (byName >= 0 && byName == byAvatar) {
        out.kept.push_back(P::DEALER_NAME_KEY);
        out.kept.push_back(P::DEALER_AVATAR_INDEX_KEY);
    } else if (byName >= 0) {
        out.kept.push_back(P::DEALER_NAME_KEY);
        P::SetDealerAvatar(byName);
        out.reset.push_back(P::DEALER_AVATAR_INDEX_KEY);
    } else if (byAvatar >= 0 && byAvatar < dealers && !P::HasKey(P::DEALER_NAME_KEY)) {
        out.kept.push_back(P::DEALER_AVATAR_INDEX_KEY);
        P::SetDealerName(Init::kDealerNames[byAvatar]);
        out.reset.push_back(P::DEALER_NAME_KEY);
    } else if (P::HasKey(P::DEALER_NAME_KEY) && P::HasKey(P::DEALER_AVATAR_INDEX_KEY)) {
        // A name of the table's and an avatar index out of range: the name wins.
        out.kept.push_back(P::DEALER_NAME_KEY);
        out.kept.push_back(P::DEALER_AVATAR_INDEX_KEY);
    } else {
        FirstRunRecord::Of(P::DEALER_NAME_KEY).write(init);
        FirstRunRecord::Of(P::DEALER_AVATAR_INDEX_KEY).write(init);
        out.reset.push_back(P::DEALER_NAME_KEY);
        out.reset.push_back(P::DEALER_AVATAR_INDEX_KEY);
    }
}

// A lost best comes back from the history's best entry, never as a 0 that would be published
// over a real best; then "posted", which speaks of that best.
void SettleBest(const std::optional<ScoreData>& history, Outcome& out) {
    std::optional<int> best;
    if (history)
        for (const auto& entry : history->Scores)
            if (const auto m = ScoreData::Margin(entry); m && (!best || *m > *best)) best = m;
    const bool highestLost = !P::HasKey(P::HIGHEST_SCORE_KEY);
    out.Fill(P::HIGHEST_SCORE_KEY, [&] { P::SetHighestScore(std::to_string(best.value_or(0))); });
    // Posted 0 asks for the best to be published; a 0 we do not know to be real is not.
    out.Fill(P::IS_POSTED_KEY, [&] { P::SetPosted(highestLost && best.value_or(0) <= 0 ? 1 : 0); });
}

}  // namespace

bool RecordRepair::Restore(Init& init, const std::string& historyPath) {
    // The history is read at every launch, so a damaged one is mended before anything uses it.
    const std::optional<ScoreData> history = ScoreKeeper::ReadHistory(historyPath, init.console());

    // "ad_flag" is not among the first run's keys: it is written at every start anyway.
    const auto& entries = FirstRunRecord::Entries();
    if (std::all_of(entries.begin(), entries.end(), [](const FirstRunRecord::Entry& e) { return P::HasKey(e.key); })) return true;

    const bool highestLost = !P::HasKey(P::HIGHEST_SCORE_KEY);
    Outcome out;
    auto transaction = P::BeginTransaction();
    for (const FirstRunRecord::Entry& entry : entries) {
        switch (entry.repair) {
            case FirstRunRecord::Repair::Own: out.Fill(entry.key, [&] { entry.write(init); }); break;
            case FirstRunRecord::Repair::Dealer: SettleDealer(init, out); break;
            case FirstRunRecord::Repair::Best: SettleBest(history, out); break;
            case FirstRunRecord::Repair::WithDealer:
            case FirstRunRecord::Repair::WithBest: break;  // settled with the key they follow
        }
    }

    const bool saved = transaction.Commit();
    std::string line = "Player record was damaged: kept ";
    line += Joined(out.kept);
    line += "; reset ";
    line += Joined(out.reset);
    line += " to their first-run values";
    if (highestLost) line += " (highest_score " + P::GetHighestScore() + " from the score history)";
    if (!saved) line += ", but the repair could not be saved";
    init.console().Alert(line);
    return saved;
}

}  // namespace vaults
