#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vaults {

// The machine's settings file, shared by every layer that has settings of its own (messaging,
// ads, notifications): $VAULTS_SETTINGS when set, which must then exist, else "settings.json"
// in the data folder, which may be absent. Each layer reads its own section.
class SettingsFile {
public:
    using EnvLookup = std::function<const char*(const char*)>;

    // The file's top-level object, or nothing; what is wrong with the file goes into problems.
    static std::optional<nlohmann::json> Read(const std::string& dataFolder, std::vector<std::string>& problems, const EnvLookup& env = {});
    // The object under name, or null when absent; a member that is not an object is a problem.
    static const nlohmann::json* Section(const nlohmann::json& doc, const char* name, std::vector<std::string>& problems);
};

}  // namespace vaults
