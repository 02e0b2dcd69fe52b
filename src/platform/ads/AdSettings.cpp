/*
 * Builds the ad configuration in layers: the defaults, then the "ads" section of the settings
 * file, then the environment variables, then the test identifier if none was given. A flag or fill
 * value that cannot be read is reported to the console and leaves the layer below in force. The
 * parse helpers return nothing for text they do not know, so a caller can tell a bad value from a
 * plain "off".
 */
#include "platform/ads/AdSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/Console.h"
#include "platform/storage/SettingsFile.h"

namespace vaults {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // Takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to empty text counts as unset, so it does not override the file.
    return v && *v ? v : nullptr;
}

void ReadFile(const std::string& dataDir, AdSettings& s, Console& console) {
    std::vector<std::string> problems;
    const auto doc = SettingsFile::Read(dataDir, problems);
    const nlohmann::json* section = doc ? SettingsFile::Section(*doc, "ads", problems) : nullptr;
    // Reported before the early return, so problems show even when there is no section to read.
    for (const auto& p : problems) console.Alert("Ads: " + p);
    if (!section) return;
    const std::string path = "the settings";
    const auto& ads = *section;
    if (auto id = ads.find("gameId"); id != ads.end()) {
        // Text and an unsigned number are both accepted: "1234567" and 1234567 end up as the same
        // string.
        if (id->is_string())
            s.gameId = id->get<std::string>();
        else if (id->is_number_unsigned())
            s.gameId = std::to_string(id->get<unsigned long long>());
        else
            console.Alert("Ads: \"gameId\" in " + path + " is neither text nor a number; ignored");
    }
    if (auto t = ads.find("testMode"); t != ads.end()) {
        if (t->is_boolean())
            s.testMode = t->get<bool>();
        else
            console.Alert("Ads: \"testMode\" in " + path + " is not true or false; ignored");
    }
    if (auto f = ads.find("fill"); f != ads.end()) {
        std::optional<AdSettings::Fill> fill;
        if (f->is_string()) fill = AdSettings::ParseFill(f->get<std::string>());
        // JSON true and false stand for On and Off; Fail can only be given as text.
        if (f->is_boolean()) fill = f->get<bool>() ? AdSettings::Fill::On : AdSettings::Fill::Off;
        if (fill)
            s.fill = *fill;
        else
            console.Alert("Ads: \"fill\" in " + path + " is not on, off or fail; ignored");
    }
}

}  // namespace

bool AdSettings::IsValidGameId(std::string_view id) {
    return id.size() == 7 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<bool> AdSettings::ParseFlag(std::string_view text) {
    const std::string t = Lower(text);
    if (t == "1" || t == "true" || t == "on" || t == "yes") return true;
    if (t == "0" || t == "false" || t == "off" || t == "no") return false;
    return std::nullopt;
}

std::optional<AdSettings::Fill> AdSettings::ParseFill(std::string_view text) {
    const std::string t = Lower(text);
    // Tested first because ParseFlag does not know this word. The rest follows the flag words:
    // "yes" gives On and "0" gives Off.
    if (t == "fail") return Fill::Fail;
    if (auto flag = ParseFlag(t)) return *flag ? Fill::On : Fill::Off;
    return std::nullopt;
}

AdSettings AdSettings::Load(const std::string& dataDir, Console& console) {
    AdSettings s;
    ReadFile(dataDir, s, console);
    // Taken as it stands; the seven digits are checked in LocalAdService::Initialize, not here.
    if (const char* id = Env("VAULTS_AD_GAME_ID")) s.gameId = id;
    if (const char* t = Env("VAULTS_AD_TEST_MODE")) {
        if (auto flag = ParseFlag(t))
            s.testMode = *flag;
        else
            console.Alert(std::string("Ads: VAULTS_AD_TEST_MODE=") + t + " is not a yes or no; ignored");
    }
    if (const char* f = Env("VAULTS_AD_FILL")) {
        if (auto fill = ParseFill(f))
            s.fill = *fill;
        else
            console.Alert(std::string("Ads: VAULTS_AD_FILL=") + f + " is not on, off or fail; ignored");
    }
    if (s.gameId.empty()) {
        s.gameId = kTestGameId;
        // Tests whether the optional is set, not its value: an explicit false from the file or the
        // environment stays false.
        if (!s.testMode) s.testMode = true;
    }
    return s;
}

}  // namespace vaults
