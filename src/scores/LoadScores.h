#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "scores/ScoreData.h"

namespace vaults {

class Label;

// Lists the score history in the main menu, one row per label.
class LoadScores : public ComponentBase<LoadScores> {
public:
    std::vector<Label*> Scores;
    ScoreData data;

    void Start() override;
    bool Load();
    void PopulateGrid();
    void PlayClick();
};

}  // namespace vaults
