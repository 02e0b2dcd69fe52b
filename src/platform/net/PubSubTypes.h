#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/MessagePayload.h"
#include "platform/net/MessagingSettings.h"

namespace vaults {

enum class LogVerbosity { None, Body };

// Settings of one client. The keys are the passwords of the Redis users that may subscribe and
// publish; the user id only names the client in presence events.
struct PubSubConfig {
    std::string url;         // empty: not configured, every request fails at once
    TlsSettings tls;         // for a rediss:// URL
    bool plaintext = false;  // allows a redis:// URL, to a loopback address only
    std::string subscribeKey;
    std::string publishKey;
    LogVerbosity logVerbosity = LogVerbosity::None;
    std::string userId;
    // A publish the service side has not confirmed within this long fails.
    std::chrono::milliseconds confirmWithin{30000};
};

struct PubSubStatus {
    bool error = false;
    std::string errorInformation;

    bool operator==(const PubSubStatus&) const = default;
};

struct PublishResult {
    // The server's TIME when the message was sent, in 100 ns units since 1970: 17 digits.
    std::uint64_t timetoken = 0;
    // What the service side did with a published message: took it (stored it, or held a better
    // one, or ranked it below its cap) or refused it. None for a fire, which asks for no receipt.
    enum class Receipt { None, Accepted, Refused };
    Receipt receipt = Receipt::None;
};

struct PubSubMessage {
    std::string channel;
    std::string text;  // as received
    MessagePayload payload;
};

struct PresenceEvent {
    std::string channel;  // the subscribed channel, not its presence channel
    int occupancy = 0;
    std::string event;  // "join"
    std::string uuid;
};

// What the event callback receives: a change of the subscription's status, or a message or
// presence event (which come with the status of the subscription that carried them).
struct PubSubEvent {
    std::optional<PubSubStatus> status;
    std::optional<PubSubMessage> message;
    std::optional<PresenceEvent> presence;
};

}  // namespace vaults
