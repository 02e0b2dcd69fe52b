/*
 * Gathers the messaging and ranking-service settings from defaults, a JSON file and the
 * environment, in that order, so that a later source overwrites an earlier one. The readers leave
 * their target untouched when a setting is absent or unfit, which keeps the previous value in
 * force. Load merges the two sets of TLS settings only after both sources have been read. The URL
 * stays an unparsed string in the settings until ParseRedisUrl splits it into host, port and TLS
 * choice.
 */
#include "platform/net/MessagingSettings.h"

#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/storage/SettingsFile.h"

namespace vaults {

namespace {

using nlohmann::json;

// Accepts ASCII digits only. Callers rely on this before std::stoull and std::stoi, which would
// take a leading space or sign and throw on an empty text.
bool AllDigitsOf(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Copies a string member into target; anything but a string is reported by name only.
void ReadMember(const json& section, const char* sectionName, const char* key, std::string& target, std::vector<std::string>& problems) {
    const auto it = section.find(key);
    // A null member counts as not set: the earlier value stays and no problem is recorded.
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
    // Twelve digits at most keep std::stoull within range and match the upper bound in ReadCount.
    // Leading zeros count towards the length.
    if (!AllDigitsOf(text) || text.size() > 12) return false;
    const std::size_t v = std::stoull(std::string(text));
    if (v == 0) return false;
    target = v;
    return true;
}

// The JSON counterpart of ParseCount, with the same range of 1 to 999,999,999,999. The parser does
// not store -5 or 5.0 as unsigned, so both are reported and target keeps its value.
void ReadCount(const json& section, const char* sectionName, const char* key, std::size_t& target, std::vector<std::string>& problems) {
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

// Takes only a JSON true or false; the number 1 or the text "true" is reported and changes
// nothing.
void ReadFlag(const json& section, const char* sectionName, const char* key, bool& target, std::vector<std::string>& problems) {
    const auto it = section.find(key);
    if (it == section.end() || it->is_null()) return;
    if (!it->is_boolean()) {
        std::string line = "Settings: ";
        line += sectionName;
        line += '.';
        line += key;
        line += " is not true or false and is ignored";
        problems.push_back(std::move(line));
        return;
    }
    target = it->get<bool>();
}

// Applies one parsed document to s. A section that yields no pointer is skipped whole, so its
// fields keep their values. The CA file and server name are read under messaging only; Load passes
// them on to the service.
void ReadDoc(const json& doc, MessagingSettings& s) {
    if (const json* m = SettingsFile::Section(doc, "messaging", s.problems)) {
        ReadMember(*m, "messaging", "url", s.url, s.problems);
        ReadMember(*m, "messaging", "subscribe_key", s.subscribeKey, s.problems);
        ReadMember(*m, "messaging", "publish_key", s.publishKey, s.problems);
        ReadMember(*m, "messaging", "ca_file", s.tls.caFile, s.problems);
        ReadMember(*m, "messaging", "server_name", s.tls.serverName, s.problems);
        ReadMember(*m, "messaging", "cert_file", s.tls.certFile, s.problems);
        ReadMember(*m, "messaging", "key_file", s.tls.keyFile, s.problems);
        ReadFlag(*m, "messaging", "plaintext", s.plaintext, s.problems);
    }
    if (const json* r = SettingsFile::Section(doc, "ranking_service", s.problems)) {
        ReadMember(*r, "ranking_service", "user", s.serviceUser, s.problems);
        ReadMember(*r, "ranking_service", "password", s.servicePassword, s.problems);
        ReadCount(*r, "ranking_service", "max_names", s.maxNames, s.problems);
        ReadMember(*r, "ranking_service", "cert_file", s.serviceTls.certFile, s.problems);
        ReadMember(*r, "ranking_service", "key_file", s.serviceTls.keyFile, s.problems);
    }
}

// An empty variable counts as unset, so it cannot clear a value that came from the file.
void ReadEnv(const MessagingSettings::EnvLookup& env, const char* name, std::string& target) {
    if (const char* v = env(name); v && *v) target = v;
}

bool AllDigits(std::string_view s) { return AllDigitsOf(s); }

}  // namespace

MessagingSettings MessagingSettings::Load(const std::string& dataFolder, const EnvLookup& envIn) {
    // An empty std::function tests false, so leaving out the argument selects std::getenv.
    const EnvLookup env = envIn ? envIn : EnvLookup([](const char* n) { return std::getenv(n); });
    MessagingSettings s;
    if (const auto doc = SettingsFile::Read(dataFolder, s.problems, env)) ReadDoc(*doc, s);
    ReadEnv(env, "VAULTS_MESSAGING_URL", s.url);
    ReadEnv(env, "VAULTS_SUBSCRIBE_KEY", s.subscribeKey);
    ReadEnv(env, "VAULTS_PUBLISH_KEY", s.publishKey);
    ReadEnv(env, "VAULTS_SERVICE_USER", s.serviceUser);
    ReadEnv(env, "VAULTS_SERVICE_PASSWORD", s.servicePassword);
    ReadEnv(env, "VAULTS_TLS_CA_FILE", s.tls.caFile);
    ReadEnv(env, "VAULTS_TLS_SERVER_NAME", s.tls.serverName);
    ReadEnv(env, "VAULTS_TLS_CERT_FILE", s.tls.certFile);
    ReadEnv(env, "VAULTS_TLS_KEY_FILE", s.tls.keyFile);
    ReadEnv(env, "VAULTS_SERVICE_CERT_FILE", s.serviceTls.certFile);
    ReadEnv(env, "VAULTS_SERVICE_KEY_FILE", s.serviceTls.keyFile);
    // The variable is text, unlike the JSON boolean in the file: 1 sets the flag, 0 clears it even
    // if the file set it, and another value leaves the file's choice standing.
    if (const char* v = env("VAULTS_PLAINTEXT"); v && *v) {
        const std::string_view flag = v;
        if (flag == "1" || flag == "0")
            s.plaintext = flag == "1";
        else
            s.problems.push_back("Settings: VAULTS_PLAINTEXT is not 1 or 0 and is ignored");
    }
    // The service keeps the CA and the server's name, and brings its own certificate if it has one.
    const bool ownCertificate = !s.serviceTls.certFile.empty() || !s.serviceTls.keyFile.empty();
    // Up to here serviceTls holds at most a certificate and a key. They are saved because the next
    // assignment overwrites the whole struct.
    const TlsSettings own = s.serviceTls;
    s.serviceTls = s.tls;
    // Certificate and key are replaced as a pair even if only one was given. With a service
    // certificate but no key, the key ends up empty instead of being messaging's, which belongs to
    // another certificate.
    if (ownCertificate) {
        s.serviceTls.certFile = own.certFile;
        s.serviceTls.keyFile = own.keyFile;
    }
    if (const char* v = env("VAULTS_RANKING_MAX_NAMES"); v && *v && !ParseCount(v, s.maxNames))
        s.problems.push_back("Settings: VAULTS_RANKING_MAX_NAMES is not a whole number from 1 up and is ignored");
    return s;
}

// Parses first, so a malformed URL reports its own error and the plain-text rule judges only URLs
// that parsed.
std::optional<RedisEndpoint> ParseRedisUrl(std::string_view url, bool plaintext, std::string& error) {
    auto ep = ParseRedisUrl(url, error);
    if (ep && !ep->tls && !plaintext) {
        error =
            "the messaging URL is redis://, which sends the keys and scores in clear text: use rediss://, or allow plain "
            "text to a loopback server with messaging.plaintext";
        return std::nullopt;
    }
    return ep;
}

std::optional<RedisEndpoint> ParseRedisUrl(std::string_view url, std::string& error) {
    constexpr std::string_view plain = "redis://", secure = "rediss://";
    RedisEndpoint ep;
    std::string_view rest;
    // substr stops at the end of the text, so a URL shorter than the prefix simply compares
    // unequal. The comparison is case-sensitive.
    if (url.substr(0, secure.size()) == secure) {
        rest = url.substr(secure.size());
    } else if (url.substr(0, plain.size()) == plain) {
        rest = url.substr(plain.size());
        ep.tls = false;
    } else {
        error = "the messaging URL must start with rediss:// (or redis:// for plain text)";
        return std::nullopt;
    }
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        const std::string_view db = rest.substr(slash + 1);
        // A bare trailing slash and /0 both pass; /a fails, and so does /0/1, because the second
        // slash is not a digit.
        if (!db.empty() && !AllDigits(db)) {
            error = "the messaging URL has an unexpected path";
            return std::nullopt;
        }
    }
    // Tested before host and port are split; otherwise name:word@host would be reported as having
    // a bad port.
    if (authority.find('@') != std::string_view::npos) {
        error = "the messaging URL must not carry a user or password; the keys are the credentials";
        return std::nullopt;
    }
    std::string_view portText;
    // Brackets enclose an IPv6 address, whose own colons must not be taken for the port separator:
    // [::1]:6380 gives host ::1 and port 6380.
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
            // An empty portText means that no port was given, so a colon with nothing after it
            // gets a non-digit here, which makes the port check below fail instead of falling back
            // to the default.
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
        // The order matters: digits only and at most five of them are established before std::stoi
        // runs, so it cannot throw. 65535 passes; 0 and 65536 fail.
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
