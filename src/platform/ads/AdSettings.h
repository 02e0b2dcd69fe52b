#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vaults {

class Console;

// How the advertising layer is configured on this machine. Read from "settings.json" in the
// data folder, section "ads", with the environment on top:
//   VAULTS_AD_GAME_ID    the game identifier, seven digits       ("gameId": "1234567")
//   VAULTS_AD_TEST_MODE  1/0, true/false, on/off, yes/no         ("testMode": true)
//   VAULTS_AD_FILL       on (default), off (no video to show), fail (videos fail to load)
//                                                                 ("fill": "on")
// With no game identifier the built-in test identifier is used, in test mode, so the local ad
// service plays from the first launch; VAULTS_AD_FILL=off still leaves it with nothing to show.
struct AdSettings {
    enum class Fill { On, Off, Fail };

    // A setting default, not a secret: it only ever reaches our own local ad service.
    static constexpr const char* kTestGameId = "1000001";

    std::string gameId;
    std::optional<bool> testMode;  // unset: the scene's choice stands
    Fill fill = Fill::On;

    static AdSettings Load(const std::string& dataDir, Console& console);
    static bool IsValidGameId(std::string_view id);
    static std::optional<bool> ParseFlag(std::string_view text);
    static std::optional<Fill> ParseFill(std::string_view text);
};

}  // namespace vaults
