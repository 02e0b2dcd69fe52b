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
//       "url": "rediss://host:6379",       env VAULTS_MESSAGING_URL     rediss: TLS; redis: plain text
//       "subscribe_key": "...",            env VAULTS_SUBSCRIBE_KEY     password of Redis user vaults-subscribe
//       "publish_key": "...",              env VAULTS_PUBLISH_KEY       password of Redis user vaults-publish
//       "ca_file": "ca.crt",               env VAULTS_TLS_CA_FILE       CAs the server's certificate must come from
//                                                                        (default: the system's)
//       "server_name": "host",             env VAULTS_TLS_SERVER_NAME   name the certificate must carry (default:
//                                                                        the URL's host)
//       "cert_file": "client.crt",         env VAULTS_TLS_CERT_FILE     a client certificate (PEM), with
//       "key_file": "client.key",          env VAULTS_TLS_KEY_FILE      its unencrypted key (PEM)
//       "plaintext": false                 env VAULTS_PLAINTEXT=1       allows redis:// to a loopback address
//     },
//     "ranking_service": {                 read by vaults-ranking only
//       "user": "vaults-ranking",          env VAULTS_SERVICE_USER
//       "password": "...",                 env VAULTS_SERVICE_PASSWORD
//       "max_names": 100000,               env VAULTS_RANKING_MAX_NAMES  best names kept
//       "cert_file": "...",                env VAULTS_SERVICE_CERT_FILE  the service's own client certificate
//       "key_file": "..."                  env VAULTS_SERVICE_KEY_FILE   and key, in place of messaging's
//     }
//   }
//
// With no URL the game plays offline. Other members of the file belong to other settings readers
// and are left alone. Paths are used as given (a relative one from the working folder).
// How a connection to the server is secured. Files are read when a connection is first made,
// on the network's own threads.
struct TlsSettings {
    std::string caFile;      // empty: the system's trusted CAs
    std::string serverName;  // empty: the host of the URL
    std::string certFile;    // empty: no client certificate
    std::string keyFile;

    bool operator==(const TlsSettings&) const = default;
};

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
    TlsSettings tls;
    TlsSettings serviceTls;  // tls with the service's own certificate, when it has one
    bool plaintext = false;
    // Lines worth logging about the settings (a damaged file, a wrong type). They name the
    // setting, never its value.
    std::vector<std::string> problems;

    bool configured() const { return !url.empty(); }

    // env defaults to the process environment; tests pass their own.
    static MessagingSettings Load(const std::string& dataFolder, const EnvLookup& env = {});
};

// A server address from "rediss://host[:port][/db]" (TLS) or "redis://…" (plain text). The db
// number is accepted and ignored: publish/subscribe does not use it.
struct RedisEndpoint {
    std::string host;
    int port = 6379;
    bool tls = true;
};

// nullopt with error set for anything else, including a URL carrying a user or password:
// credentials belong in the keys, where they are kept out of logs.
std::optional<RedisEndpoint> ParseRedisUrl(std::string_view url, std::string& error);

// Like ParseRedisUrl, and refuses a plain-text URL unless plaintext is allowed: keys and scores
// go in clear text over such a link, so it is for a loopback server in development only (the
// link itself refuses any other address).
std::optional<RedisEndpoint> ParseRedisUrl(std::string_view url, bool plaintext, std::string& error);

}  // namespace vaults
