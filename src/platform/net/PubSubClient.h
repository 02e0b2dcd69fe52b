#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/PubSubTypes.h"

namespace vaults {

// The publish/subscribe client of the online ranking, on a Redis server. The network work runs
// on two threads of its own (one connection to subscribe, one to publish); callbacks and log
// lines are handed to `dispatch`, which runs them on the main loop, so no caller ever waits for
// the network. Events are run a frame's budget at a time, so a flood of messages spreads over
// frames instead of stalling one; past a bound the oldest waiting events are dropped.
//
// Channels: a channel C is the Redis channel C, to which only the service side publishes.
// Publish and Fire hand their message to the service side durably: they append it to the
// capped stream "vaults:inbox:C", which the service reads as a consumer group. A fire is
// confirmed once Redis has the entry on disk. A publish is confirmed end to end: its entry
// carries a receipt token of its own, secret to this client (the publish key cannot read the
// stream back), and it is confirmed once the service side has written the receipt for that
// token, that is once it has stored or refused this very message; an entry lost before the
// service read it never is. Subscribing with presence also subscribes to "C:presence", and
// once the subscription stands the client publishes a join event there.
class PubSubClient {
public:
    using Task = std::function<void()>;
    using Dispatch = std::function<void(Task)>;
    using CompletionCallback = std::function<void(const PublishResult&, const PubSubStatus&)>;
    using EventCallback = std::function<void(const PubSubEvent&)>;
    enum class LogLevel { Info, Warning };
    using LogSink = std::function<void(LogLevel, const std::string&)>;

    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;
    // Entries the inbox stream keeps (about; Redis trims whole nodes). Past it, each new entry
    // pushes out the oldest, read or not.
    static constexpr std::size_t kInboxCap = 100000;
    // Events run on the main loop per frame: at most this many, for at most this long.
    static constexpr std::size_t kEventsPerFrame = 1000;
    static constexpr std::chrono::microseconds kEventBudget{2000};
    // Events waiting for the main loop beyond either bound are dropped, oldest first.
    static constexpr std::size_t kMaxWaitingEvents = 20000;
    static constexpr std::size_t kMaxWaitingBytes = 16u << 20;

    // Receipts: a sorted set that only the service side writes and the publish key may read,
    // of the tokens of the entries it settled; a score is its milliseconds × kReceiptOutcomes
    // plus the outcome (1 taken, 2 refused).
    static constexpr std::string_view kReceiptsKey = "vaults:ranking:receipts";
    static constexpr std::string_view kReceiptField = "receipt";
    static constexpr long long kReceiptOutcomes = 4;
    static constexpr std::size_t kReceiptTokenChars = 32;  // 128 random bits in lowercase hex
    static bool IsReceiptToken(std::string_view text);
    // An append refused because the inbox was poisoned or Redis's memory is full is tried again
    // so often, until the send's confirmWithin is up (the service side mends either within
    // seconds).
    static constexpr std::chrono::milliseconds kPoisonRetryEvery{500};

    static std::string FireChannel(std::string_view channel);
    static std::string InboxKey(std::string_view channel);
    static std::string PresenceChannel(std::string_view channel);

    // Configure: binds the client to the two keys. `dispatch` may be called from any thread and
    // must run its task on the main loop; `log` is called only from dispatched tasks.
    PubSubClient(PubSubConfig config, Dispatch dispatch, LogSink log = {});
    // Stops both threads without waiting for the network; nothing is dispatched afterwards,
    // but completions already dispatched still run.
    ~PubSubClient();
    PubSubClient(const PubSubClient&) = delete;
    PubSubClient& operator=(const PubSubClient&) = delete;

    // Appended to the channel's inbox in the order called; Fire marks its entry as a fire
    // ("C:fire" in the entry's channel field). The time token is the entry's id (its
    // milliseconds and sequence number, in 100 ns units). While a subscription is being set
    // up, sends wait for it (a few seconds at most), so an answer to what is sent cannot slip
    // past the subscription. Publish completes once its receipt is seen, or fails when it is
    // not within the config's confirmWithin; the receipt is looked for off the main loop.
    void Fire(const std::string& channel, std::string message, CompletionCallback done);
    void Publish(const std::string& channel, std::string message, CompletionCallback done);
    // Main loop only.
    void AddEventCallback(EventCallback callback);
    void Subscribe(const std::vector<std::string>& channels, bool withPresence);

    // Any thread. {error, "not configured"} when there is no URL.
    PubSubStatus status() const;
    const std::string& userId() const;

    struct Shared;

private:
    void Send(std::string channel, std::string entryChannel, std::string message, bool receipt, CompletionCallback done);

    std::shared_ptr<Shared> shared_;
    std::thread publisher_;
    std::thread subscriber_;
};

}  // namespace vaults
