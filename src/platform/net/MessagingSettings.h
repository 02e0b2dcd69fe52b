#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaults {

// Where the online ranking lives and the keys that open it: never in the source, never logged.
// Read from a JSON file, then from the environment, which wins key by key.
//
//   file: $VAULTS_SETTINGS, else <data folder>/settings.json (a missing file is fine)
//   {
//     "messaging": {
//       "url": "redis://127.0.0.1:6379",   env VAULTS_MESSAGING_URL
//       "subscribe_key": "...",            env VAULTS_SUBSCRIBE_KEY  password of Redis user vaults-subscribe
//       "publish_key": "..."               env VAULTS_PUBLISH_KEY    password of Redis user vaults-publish
//     },
//     "ranking_service": {                 read by vaults-ranking only
//       "user": "vaults-ranking",          env VAULTS_SERVICE_USER
//       "password": "...",                 env VAULTS_SERVICE_PASSWORD
//       "max_names": 100000                env VAULTS_RANKING_MAX_NAMES  best names kept
//     }
//   }
//
// With no URL the game plays offline. Other members of the file belong to other settings readers
// and are left alone.
struct MessagingSettings {
    static constexpr std::string_view kSubscribeUser = "vaults-subscribe";
    static constexpr std::string_view kPublishUser = "vaults-publish";
    static constexpr std::string_view kServiceUser = "vaults-ranking";
    static constexpr std::size_t kDefaultMaxNames = 100000;

    using EnvLookup = std::function<const char*(const char*)>;

    std::string url;
    std::string subscribeKey;
    std::string publishKey;
    std::string serviceUser{kServiceUser};
    std::string servicePassword;
    std::size_t maxNames = kDefaultMaxNames;
    // Lines worth logging about the settings (a damaged file, a wrong type). They name the
    // setting, never its value.
    std::vector<std::string> problems;

    bool configured() const { return !url.empty(); }

    // env defaults to the process environment; tests pass their own.
    static MessagingSettings Load(const std::string& dataFolder, const EnvLookup& env = {});
};

// A server address from "redis://host[:port][/db]". The db number is accepted and ignored:
// publish/subscribe does not use it.
struct RedisEndpoint {
    std::string host;
    int port = 6379;
};

// nullopt with error set for anything else, including a URL carrying a user or password:
// credentials belong in the keys, where they are kept out of logs.
std::optional<RedisEndpoint> ParseRedisUrl(std::string_view url, std::string& error);

}  // namespace vaults
