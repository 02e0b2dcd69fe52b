#include "profile/Init.h"

#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "profile/FirstRunRecord.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/RecordRepair.h"
#include "ranking/ScoreboardFile.h"
#include "scores/ScoreData.h"
#include "scores/ScoreKeeper.h"

namespace vaults {

using P = PlayerPrefsManager;

// At load, before the scene-loaded callbacks: the splash music already reads the first-run volume.
void Init::Awake() {
    CheckInit();
    P::SetAdFlag(0);
}

std::string Init::PathOf(std::string_view file) const {
    std::string path = engine().persistentDataPath();
    path += file;
    return path;
}

void Init::CheckInit() {
    const std::string scorePath = PathOf(ScoreKeeper::kFileName);
    if (TextFile::Exists(scorePath)) {
        RecordRepair::Restore(*this, scorePath);  // damage is never a first launch
        return;
    }
    // The files and the record land as one change: a launch cut short anywhere in it finds
    // no "/score.dat" and simply runs the first run again.
    auto firstRun = P::BeginTransaction();
    PopulateFile(firstRun, scorePath);
    CreateGlobalScores(firstRun);
    SetPlayerPrefs();
    if (!firstRun.Commit()) console().Error("First run: the player record could not be saved; it is tried again at the next launch");
}

bool Init::PopulateFile(PreferencesStore::Transaction& event, const std::string& destination) {
    scores.assign(5, std::vector<std::string>{"0", "0"});
    const ScoreData data(scores);
    if (!TextFile::Replace(event, destination, data.Serialize(), console())) {
        console().Error("First run: could not write " + destination);
        return false;
    }
    console().Log("File Created at " + destination);
    return true;
}

std::string Init::FirstRunGlobalScores() {
    std::string content;
    for (int i = 0; i < 10; ++i) {
        content += std::to_string(i);
        content += "-Not Found-0\n";
    }
    content += "Never";
    return content;
}

bool Init::CreateGlobalScores(PreferencesStore::Transaction& event) {
    const std::string path = PathOf(ScoreboardFile::kFileName);
    if (!TextFile::Replace(event, path, FirstRunGlobalScores(), console())) {
        console().Error("First run: could not write " + path);
        return false;
    }
    return true;
}

bool Init::SetPlayerPrefs() {
    // All of the first-run record lands, or none of it.
    auto transaction = P::BeginTransaction();
    FirstRunRecord::Write(*this);
    // Read back from the record: inside the open batch nothing has logged since the date was set.
    console().Log("DATE : " + P::GetNextRewardDate());
    return transaction.Commit();
}

std::string Init::GetRandomName() {
    d_av = GetRandomNumber(0, 5);
    return std::string(kDealerNames[d_av]);
}

int Init::GetRandomNumber(int min, int max) { return engine().random().Range(min, max); }

}  // namespace vaults
