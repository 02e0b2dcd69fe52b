#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "scores/ScoreData.h"

namespace vaults {

// Keeps the five best matches by margin in "/score.dat"; fed once per finished match.
class ScoreKeeper : public ComponentBase<ScoreKeeper> {
public:
    ScoreData data;
    int currScore = 0;
    std::vector<std::string> currScores;
    std::string destination;

    static ScoreKeeper* sk;

    void Awake() override;
    void OnDestroy() override;

    static void Synchronize(std::vector<std::string> currScores);
    void Sync(std::vector<std::string> scores);
    bool Load();
    void PopulateFile();

    // Reads a history file: nothing when it is missing (logged "File not found"); a damaged
    // file is logged, kept aside under another name, and the first-run history stands in.
    static std::optional<ScoreData> ReadHistory(const std::string& path, Console& console);

private:
    void Evaluate();
    int GetPosition() const;
    void SetHigh();
    void RemoveRedundant();
    void Save();
};

}  // namespace vaults
