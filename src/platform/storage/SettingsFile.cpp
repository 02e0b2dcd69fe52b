/*
 * Picks the settings file, parses it and hands out its named sections; a file or section of the
 * wrong shape adds a line to problems and yields nothing, so callers can carry on without it.
 */
#include "platform/storage/SettingsFile.h"

#include <cstdlib>

#include "platform/storage/TextFile.h"

namespace vaults {

std::optional<nlohmann::json> SettingsFile::Read(const std::string& dataFolder, std::vector<std::string>& problems,
                                                 const EnvLookup& envIn) {
    const EnvLookup env = envIn ? envIn : EnvLookup([](const char* n) { return std::getenv(n); });
    std::string path;
    bool mustExist = false;
    // A variable that is set but empty counts as unset, so the data folder is tried next.
    if (const char* explicitPath = env("VAULTS_SETTINGS"); explicitPath && *explicitPath) {
        path = explicitPath;
        mustExist = true;
    } else if (!dataFolder.empty()) {
        path = dataFolder + "/settings.json";
    } else {
        return std::nullopt;
    }
    const auto text = TextFile::ReadAll(path);
    if (!text) {
        if (mustExist) problems.push_back("Settings: cannot read " + path);
        return std::nullopt;
    }
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problems.push_back("Settings: " + path + " is not a JSON object; its settings are ignored");
        return std::nullopt;
    }
    return doc;
}

const nlohmann::json* SettingsFile::Section(const nlohmann::json& doc, const char* name, std::vector<std::string>& problems) {
    const auto it = doc.find(name);
    if (it == doc.end()) return nullptr;
    if (!it->is_object()) {
        problems.push_back(std::string("Settings: \"") + name + "\" is not an object; ignored");
        return nullptr;
    }
    // Points into doc, so it holds only while the caller keeps doc alive and unmoved.
    return &*it;
}

}  // namespace vaults
