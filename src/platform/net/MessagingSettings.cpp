#include "platform/net/MessagingSettings.h"

#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/storage/SettingsFile.h"

namespace vaults {

namespace {

using nlohmann::json;

bool AllDigitsOf(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Copies a string member into target; anything but a string is reported by name only.
void ReadMember(const json& section, const char* sectionName, const char* key, std::string& target,
                std::vector<std::string>& problems) {
    const auto it = section.find(key);
    if (it == section.end() || it->is_null()) return;
    if (!it->is_string()) {
        std::string line = "Settings: ";
        line += sectionName;
        line += '.';
        line += key;
        line += " is not a text and is ignored";
        problems.push_back(std::move(line));
        return;
    }
    target = it->get<std::string>();
}

// A whole number from 1 up; anything else is reported by name only.
bool ParseCount(std::string_view text, std::size_t& target) {
    if (!AllDigitsOf(text) || text.size() > 12) return false;
    const std::size_t v = std::stoull(std::string(text));
    if (v == 0) return false;
    target = v;
    return true;
}

void ReadCount(const json& section, const char* sectionName, const char* key, std::size_t& target,
               std::vector<std::string>& problems) {
    const auto it = section.find(key);
    if (it == section.end() || it->is_null()) return;
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() == 0 || it->get<std::uint64_t>() > 999'999'999'999ULL) {
        std::string line = "Settings: ";
        line += sectionName;
        line += '.';
        line += key;
        line += " is not a whole number from 1 up and is ignored";
        problems.push_back(std::move(line));
        return;
    }
    target = static_cast<std::size_t>(it->get<std::uint64_t>());
}

void ReadDoc(const json& doc, MessagingSettings& s) {
    if (const json* m = SettingsFile::Section(doc, "messaging", s.problems)) {
        ReadMember(*m, "messaging", "url", s.url, s.problems);
        ReadMember(*m, "messaging", "subscribe_key", s.subscribeKey, s.problems);
        ReadMember(*m, "messaging", "publish_key", s.publishKey, s.problems);
    }
    if (const json* r = SettingsFile::Section(doc, "ranking_service", s.problems)) {
        ReadMember(*r, "ranking_service", "user", s.serviceUser, s.problems);
        ReadMember(*r, "ranking_service", "password", s.servicePassword, s.problems);
        ReadCount(*r, "ranking_service", "max_names", s.maxNames, s.problems);
    }
}

void ReadEnv(const MessagingSettings::EnvLookup& env, const char* name, std::string& target) {
    if (const char* v = env(name); v && *v) target = v;
}

bool AllDigits(std::string_view s) { return AllDigitsOf(s); }

}  // namespace

MessagingSettings MessagingSettings::Load(const std::string& dataFolder, const EnvLookup& envIn) {
    const EnvLookup env = envIn ? envIn : EnvLookup([](const char* n) { return std::getenv(n); });
    MessagingSettings s;
    if (const auto doc = SettingsFile::Read(dataFolder, s.problems, env)) ReadDoc(*doc, s);
    ReadEnv(env, "VAULTS_MESSAGING_URL", s.url);
    ReadEnv(env, "VAULTS_SUBSCRIBE_KEY", s.subscribeKey);
    ReadEnv(env, "VAULTS_PUBLISH_KEY", s.publishKey);
    ReadEnv(env, "VAULTS_SERVICE_USER", s.serviceUser);
    ReadEnv(env, "VAULTS_SERVICE_PASSWORD", s.servicePassword);
    if (const char* v = env("VAULTS_RANKING_MAX_NAMES"); v && *v && !ParseCount(v, s.maxNames))
        s.problems.push_back("Settings: VAULTS_RANKING_MAX_NAMES is not a whole number from 1 up and is ignored");
    return s;
}

std::optional<RedisEndpoint> ParseRedisUrl(std::string_view url, std::string& error) {
    constexpr std::string_view scheme = "redis://";
    if (url.substr(0, scheme.size()) != scheme) {
        error = "the messaging URL must start with redis://";
        return std::nullopt;
    }
    std::string_view rest = url.substr(scheme.size());
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        const std::string_view db = rest.substr(slash + 1);
        if (!db.empty() && !AllDigits(db)) {
            error = "the messaging URL has an unexpected path";
            return std::nullopt;
        }
    }
    if (authority.find('@') != std::string_view::npos) {
        error = "the messaging URL must not carry a user or password; the keys are the credentials";
        return std::nullopt;
    }
    RedisEndpoint ep;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            error = "the messaging URL has an unclosed [ in its host";
            return std::nullopt;
        }
        ep.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "the messaging URL has text after its host";
                return std::nullopt;
            }
            portText = after.substr(1);
            if (portText.empty()) portText = "x";
        }
    } else {
        const auto colon = authority.rfind(':');
        ep.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) portText = "x";
        }
    }
    if (ep.host.empty()) {
        error = "the messaging URL names no host";
        return std::nullopt;
    }
    if (!portText.empty()) {
        if (!AllDigits(portText) || portText.size() > 5 || std::stoi(std::string(portText)) < 1 ||
            std::stoi(std::string(portText)) > 65535) {
            error = "the messaging URL has no valid port";
            return std::nullopt;
        }
        ep.port = std::stoi(std::string(portText));
    }
    return ep;
}

}  // namespace vaults
