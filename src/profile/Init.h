#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/storage/PreferencesStore.h"

namespace vaults {

// Creates the player record and the data files on the first launch, recognised by a missing
// "/score.dat"; resets the ad ladder each time its scene starts.
class Init : public ComponentBase<Init> {
public:
    std::vector<std::vector<std::string>> scores;
    int d_av = 0;

    static constexpr std::string_view kDealerNames[] = {"RoboCop", "Grim_Tusk", "Aladin", "Sup_Leader", "Rex"};

    void Awake() override;

    void CheckInit();
    bool PopulateFile(PreferencesStore::Transaction& event, const std::string& destination);
    bool CreateGlobalScores(PreferencesStore::Transaction& event);
    bool SetPlayerPrefs();
    std::string GetRandomName();
    int GetRandomNumber(int min, int max);

    // The scoreboard file as the first run writes it: ten placeholder ranks, then "Never".
    static std::string FirstRunGlobalScores();

private:
    std::string PathOf(std::string_view file) const;
};

}  // namespace vaults
