#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/storage/PreferencesStore.h"
#include "scores/ScoreData.h"

namespace vaults {

// Keeps the five best matches by margin in "/score.dat"; fed once per finished match.
class ScoreKeeper : public ComponentBase<ScoreKeeper> {
public:
    static constexpr const char* kFileName = "/score.dat";

    ScoreData data;
    int currScore = 0;
    std::vector<std::string> currScores;
    std::string destination;

    static ScoreKeeper* sk;

    void Awake() override;
    void OnDestroy() override;

    // The history as an event of its own.
    static void Synchronize(std::vector<std::string> currScores);
    // The history and a new best as part of event (the match end's).
    static void Synchronize(PreferencesStore::Transaction& event, std::vector<std::string> currScores);
    void Sync(PreferencesStore::Transaction& event, std::vector<std::string> scores);
    bool Load();
    void PopulateFile(PreferencesStore::Transaction& event);

    // Reads a history file: nothing when it is missing (logged "File not found"); a damaged
    // file is logged, kept aside under another name, and the first-run history stands in.
    static std::optional<ScoreData> ReadHistory(const std::string& path, Console& console);

private:
    void Evaluate();
    int GetPosition() const;
    void SetHigh();
    void RemoveRedundant();
    void Save(PreferencesStore::Transaction& event);
};

}  // namespace vaults
