// "/match.dat": the match in progress, read by the splash at launch to lead back to its table.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "menus/LevelManager.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/MatchSave.h"
#include "table/MatchResume.h"

using namespace vaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SceneHarness harness(fuzz::Record::InMemory, [](Scene& s) {
        s.CreateObject("LevelManager").AddComponent<LevelManager>();
        s.CreateObject("MatchResume").AddComponent<MatchResume>();
    });
    const std::string bytes(fuzz::Bytes(data, size));
    fuzz::ClearDataFolder();
    const std::string path = fuzz::WriteDataFile(MatchSave::kFileName, bytes);
    constexpr int kCash = 1000, kStake = 250;
    PlayerPrefsManager::SetMoney(kCash);
    PlayerPrefsManager::SetCurrentBet(kStake);
    PlayerPrefsManager::SetStakeHeld(kStake);
    const auto decoded = MatchSave::Decode(bytes);
    auto loaded = harness.Load();
    const auto* level = loaded.scene().FindObjectOfType<LevelManager>();
    std::error_code ec;
    if (decoded) {
        // One way to write each save: what was read is what the game would write.
        VAULTS_FUZZ_CHECK(decoded->Encode() == bytes);
        VAULTS_FUZZ_CHECK(level->autoLoadScene == MatchResume::kMatchScene);
        VAULTS_FUZZ_CHECK(PlayerPrefsManager::GetMoney() == kCash);
        VAULTS_FUZZ_CHECK(PlayerPrefsManager::GetStakeHeld() == kStake);
        VAULTS_FUZZ_CHECK(std::filesystem::exists(path, ec));
    } else {
        // Set aside, the held stake back once, and the splash goes on to the menu.
        VAULTS_FUZZ_CHECK(level->autoLoadScene.empty());
        VAULTS_FUZZ_CHECK(PlayerPrefsManager::GetMoney() == kCash + kStake);
        VAULTS_FUZZ_CHECK(PlayerPrefsManager::GetStakeHeld() == 0);
        VAULTS_FUZZ_CHECK(!std::filesystem::exists(path, ec));
    }
    return 0;
}
