/*
 * Fills the score labels from the stored history once, when the component starts; if no history
 * file exists, the labels keep the text they had.
 */
#include "scores/LoadScores.h"

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "scores/ScoreKeeper.h"

namespace vaults {

void LoadScores::Start() {
    if (Load()) PopulateGrid();
}

bool LoadScores::Load() {
    auto read = ScoreKeeper::ReadHistory(engine().persistentDataPath() + ScoreKeeper::kFileName, console());
    if (!read) return false;
    data = std::move(*read);
    return true;
}

void LoadScores::PopulateGrid() {
    // Stops at the shorter of history and labels, so surplus labels stay unchanged.
    for (std::size_t i = 0; i < data.Scores.size() && i < Scores.size(); ++i) {
        const auto& entry = data.Scores[i];
        if (Scores[i] && entry.size() == 2) Scores[i]->text = entry[0] + " - " + entry[1];
    }
}

void LoadScores::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
