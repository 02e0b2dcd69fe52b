#include "platform/net/PubSubClient.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/net/LogText.h"
#include "platform/net/MessagingSettings.h"
#include "platform/net/RedisLink.h"
#include "platform/net/TlsContext.h"

namespace vaults {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Covers the TCP connection and the TLS handshake: a server that accepts and then stalls is left.
constexpr auto kConnectTimeout = 5000ms;
constexpr auto kCommandTimeout = 3000ms;
// How long sends wait for a subscription being set up before going ahead anyway.
constexpr auto kSubscribeGate = 5000ms;
constexpr std::string_view kFireSuffix = ":fire";
constexpr std::string_view kPresenceSuffix = ":presence";

// Waits between reconnections: from a quarter second, doubling up to half a minute, with jitter
// so that many clients do not come back at the same instant.
class Backoff {
public:
    std::chrono::milliseconds Next() {
        const auto d = delay_;
        delay_ = std::min<std::chrono::milliseconds>(delay_ * 2, 30000ms);
        std::uniform_int_distribution<long> jitter(d.count() * 3 / 4, d.count() * 5 / 4);
        return std::chrono::milliseconds(jitter(gen_));
    }
    void Reset() { delay_ = 250ms; }

private:
    std::chrono::milliseconds delay_ = 250ms;
    std::mt19937 gen_{std::random_device{}()};
};

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A stream entry id "milliseconds-sequence" as a time token in 100 ns units: 17 digits, and
// distinct for entries of the same millisecond.
std::optional<std::uint64_t> Timetoken(const RedisReply& id) {
    if (id.type != RedisReply::Type::String) return std::nullopt;
    const auto dash = id.str.find('-');
    if (dash == std::string::npos) return std::nullopt;
    try {
        const std::uint64_t ms = std::stoull(id.str.substr(0, dash));
        const std::uint64_t seq = std::stoull(id.str.substr(dash + 1));
        return ms * 10'000ULL + std::min<std::uint64_t>(seq, 9'999);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct Job {
    enum class Kind { Publish, PresenceJoin };
    Kind kind = Kind::Publish;
    std::string channel;       // Publish: the inbox's channel; PresenceJoin: the subscribed channel
    std::string entryChannel;  // Publish: the channel written into the entry (C or C:fire)
    std::string text;
    PubSubClient::CompletionCallback done;
    std::string receipt;           // Publish: the token the service side answers to
    Clock::time_point giveUpAt{};  // Publish: not confirmed by then, it fails
};

// A publish appended to the inbox, its receipt not seen yet.
struct Awaiting {
    std::string token;
    PublishResult result;
    Clock::time_point until;
    Clock::time_point next;
    std::chrono::milliseconds delay{50};
    PubSubClient::CompletionCallback done;
};

std::string NewReceiptToken() {
    static const char* digits = "0123456789abcdef";
    std::random_device bits;  // the system's source: a token nobody else can guess
    std::string out;
    while (out.size() < PubSubClient::kReceiptTokenChars) {
        const unsigned v = bits();
        for (int k = 0; k < 8 && out.size() < PubSubClient::kReceiptTokenChars; ++k) out += digits[(v >> (4 * k)) & 15];
    }
    return out;
}

struct Wanted {
    std::string channel;
    bool presence = false;
};

}  // namespace

struct PubSubClient::Shared {
    PubSubConfig config;
    std::optional<RedisEndpoint> endpoint;
    Dispatch dispatch;
    LogSink log;

    mutable std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    bool closed = false;  // nothing is dispatched any more
    std::deque<Job> jobs;
    std::vector<Wanted> wanted;
    // Sends wait while a requested subscription is not yet settled (made or failed).
    std::uint64_t wantedVersion = 0;
    std::uint64_t settledVersion = 0;
    Clock::time_point gateUntil{};
    PubSubStatus status;
    std::optional<PubSubStatus> reported;  // the last status handed to the event callbacks
    bool resolving[2] = {false, false};    // publisher, subscriber: in a DNS lookup

    Waker stopWaker;
    Waker subscribeWaker;

    // Events and log lines waiting for the main loop, run a frame's budget at a time.
    std::deque<Task> waiting;
    std::deque<std::size_t> waitingSizes;
    std::size_t waitingBytes = 0;
    std::uint64_t dropped = 0;  // since the last drop was said
    bool drainQueued = false;

    // Main loop only.
    std::vector<EventCallback> callbacks;
    bool eventsOpen = true;

    bool usable() const { return endpoint && !config.subscribeKey.empty() && !config.publishKey.empty(); }

    void Deliver(Task task) {
        std::lock_guard lock(m);
        if (!closed) dispatch(std::move(task));
    }

    void Log(LogLevel level, std::string line) {
        if (!log) return;
        Deliver([sink = log, level, line = std::move(line)] { sink(level, line); });
    }

    // Like Log, but in turn with the events it belongs to.
    void LogInTurn(const std::shared_ptr<Shared>& self, LogLevel level, std::string line);
    // Queues a task of the event stream (an event, or a log line about one); see Drain.
    void Enqueue(const std::shared_ptr<Shared>& self, Task task, std::size_t bytes);
    // Main loop: runs waiting tasks up to the frame's budget, then hands the rest to the next frame.
    void Drain(const std::shared_ptr<Shared>& self);

    bool Stopping() const {
        std::lock_guard lock(m);
        return stop;
    }

    // Sleeps unless stopped first; false when stopped.
    bool Sleep(std::chrono::milliseconds d) {
        pollfd fd{stopWaker.fd(), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(d.count()));
        return !Stopping();
    }

    // The subscriptions wanted up to `version` are made, or failed for now.
    void Settle(std::uint64_t version) {
        {
            std::lock_guard lock(m);
            settledVersion = std::max(settledVersion, version);
        }
        cv.notify_all();
    }
    bool Gated() const { return settledVersion < wantedVersion && Clock::now() < gateUntil; }

    void Queue(Job job) {
        {
            std::lock_guard lock(m);
            jobs.push_back(std::move(job));
        }
        cv.notify_all();
    }
};

namespace {

using Shared = PubSubClient::Shared;
using LogLevel = PubSubClient::LogLevel;

}  // namespace

void Shared::LogInTurn(const std::shared_ptr<Shared>& self, LogLevel level, std::string line) {
    if (!log) return;
    const std::size_t bytes = line.size() + sizeof line;
    Enqueue(
        self, [sink = log, level, line = std::move(line)] { sink(level, line); }, bytes);
}

void Shared::Enqueue(const std::shared_ptr<Shared>& self, Task task, std::size_t bytes) {
    std::lock_guard lock(m);
    if (closed) return;
    waiting.push_back(std::move(task));
    waitingSizes.push_back(bytes);
    waitingBytes += bytes;
    while (waiting.size() > 1 && (waiting.size() > PubSubClient::kMaxWaitingEvents || waitingBytes > PubSubClient::kMaxWaitingBytes)) {
        waitingBytes -= waitingSizes.front();
        waiting.pop_front();
        waitingSizes.pop_front();
        ++dropped;
    }
    if (!drainQueued) {
        drainQueued = true;
        dispatch([self] { self->Drain(self); });
    }
}

void Shared::Drain(const std::shared_ptr<Shared>& self) {
    const auto until = Clock::now() + PubSubClient::kEventBudget;
    for (std::size_t n = 0;; ++n) {
        Task task;
        std::uint64_t lost = 0;
        {
            std::lock_guard lock(m);
            if (closed) return;
            if (n == PubSubClient::kEventsPerFrame || (n > 0 && Clock::now() >= until) || waiting.empty()) {
                // The rest waits for the next frame: a task posted now runs in the next one.
                drainQueued = !waiting.empty();
                if (drainQueued) dispatch([self] { self->Drain(self); });
                lost = dropped;
                dropped = 0;
            } else {
                task = std::move(waiting.front());
                waiting.pop_front();
                waitingBytes -= waitingSizes.front();
                waitingSizes.pop_front();
            }
        }
        if (!task) {
            if (lost > 0 && log)
                log(LogLevel::Warning,
                    "Messaging: " + std::to_string(lost) + " events dropped: they came faster than the game could take them");
            return;
        }
        task();
    }
}

namespace {

std::size_t SizeOf(const PubSubEvent& e) {
    std::size_t n = sizeof e;
    if (e.message) n += 2 * e.message->text.size() + e.message->channel.size();
    if (e.status) n += e.status->errorInformation.size();
    return n;
}

void DeliverEvent(const std::shared_ptr<Shared>& s, PubSubEvent event) {
    const std::size_t bytes = SizeOf(event);
    s->Enqueue(
        s,
        [s, event = std::move(event)] {
            if (!s->eventsOpen) return;
            const auto callbacks = s->callbacks;  // a callback may add another
            for (const auto& cb : callbacks) cb(event);
        },
        bytes);
}

void ReportStatus(const std::shared_ptr<Shared>& s, PubSubStatus status) {
    {
        std::lock_guard lock(s->m);
        s->status = status;
        if (s->reported && *s->reported == status) return;
        s->reported = status;
    }
    PubSubEvent e;
    e.status = std::move(status);
    DeliverEvent(s, std::move(e));
}

// Connects and authenticates as user. Returns the error text, empty on success. The TLS context
// is made at the first connection, here on the network thread, as it reads files.
std::string Open(const std::shared_ptr<Shared>& s, RedisLink& link, std::shared_ptr<const TlsContext>& tls, int who, std::string_view user,
                 const std::string& key) {
    if (s->endpoint->tls && !tls) {
        std::string error;
        tls = TlsContext::Create(s->config.tls, error);
        if (!tls) return error;
        link.UseTls(tls, s->config.tls.serverName.empty() ? s->endpoint->host : s->config.tls.serverName);
    }
    {
        std::lock_guard lock(s->m);
        if (s->stop) return "stopped";
        s->resolving[who] = true;
    }
    std::vector<RedisLink::Address> addresses;
    std::string error;
    const bool resolved = RedisLink::Resolve(*s->endpoint, addresses, error);
    {
        std::lock_guard lock(s->m);
        s->resolving[who] = false;
        if (s->stop) return "stopped";
    }
    if (!resolved) return error;
    const std::string label = s->endpoint->host + ":" + std::to_string(s->endpoint->port);
    if (!link.Connect(addresses, label, RedisLink::After(kConnectTimeout))) return link.error();
    if (!link.Auth(user, key, RedisLink::After(kCommandTimeout))) return link.error();
    return {};
}

// Runs one job on an open link. False when the link failed (status says why). `poisoned`: the
// inbox refused the append because its ids are used up, or Redis because its memory is full,
// which the service side mends (it sets the inbox aside, or trims off what it has read).
bool RunJob(const std::shared_ptr<Shared>& s, RedisLink& link, const Job& job, PublishResult& result, PubSubStatus& status,
            bool& poisoned) {
    const auto deadline = RedisLink::After(kCommandTimeout);
    const auto linkFailed = [&] {
        status = {true, link.error()};
        return false;
    };
    poisoned = false;
    if (job.kind == Job::Kind::PresenceJoin) {
        auto count = link.Command({"PUBSUB", "NUMSUB", job.channel}, deadline);
        if (!count) return linkFailed();
        long long occupancy = 0;
        if (count->IsArray() && count->elements.size() == 2) occupancy = count->elements[1].integer;
        const nlohmann::ordered_json join = {
            {"event", "join"}, {"channel", job.channel}, {"occupancy", occupancy}, {"uuid", s->config.userId}};
        auto sent = link.Command({"PUBLISH", PubSubClient::PresenceChannel(job.channel), join.dump()}, deadline);
        if (!sent) return linkFailed();
        if (count->IsError() || sent->IsError()) status = {true, count->IsError() ? count->str : sent->str};
        return true;
    }
    const std::string key = PubSubClient::InboxKey(job.channel);
    const std::string cap = std::to_string(PubSubClient::kInboxCap);
    std::vector<std::string_view> args{"XADD", key, "MAXLEN", "~", cap, "*", "channel", job.entryChannel, "body", job.text};
    if (!job.receipt.empty()) {
        args.push_back(PubSubClient::kReceiptField);
        args.push_back(job.receipt);
    }
    auto added = link.Command(args, deadline);
    if (!added) return linkFailed();
    if (added->IsError()) {
        status = {true, added->str};
        poisoned = added->str.find("exhausted") != std::string::npos || added->str.rfind("OOM", 0) == 0;
        return true;
    }
    const auto token = Timetoken(*added);
    if (!token) {
        status = {true, "the server sent no entry id"};
        return true;
    }
    result.timetoken = *token;
    status = {false, ""};
    return true;
}

// The publisher's thread: runs the jobs in order, and looks for the receipts of the publishes
// it appended, each a little less often the longer it waits (50 ms doubling up to a second).
class Publisher {
public:
    explicit Publisher(std::shared_ptr<Shared> s) : s_(std::move(s)) { link_.AddWaker(s_->stopWaker); }

    void Run() {
        for (;;) {
            std::optional<Job> job;
            {
                std::unique_lock lock(s_->m);
                for (;;) {
                    if (s_->stop) return;
                    const auto now = Clock::now();
                    if (retrying_ && now >= retryAt_) {
                        job = std::move(retrying_);
                        retrying_.reset();
                        break;
                    }
                    if (NextPoll() <= now) break;
                    const bool gated = s_->Gated();
                    if (!retrying_ && !s_->jobs.empty() && !gated) {
                        job = std::move(s_->jobs.front());
                        s_->jobs.pop_front();
                        break;
                    }
                    auto wake = NextPoll();
                    if (gated) wake = std::min(wake, s_->gateUntil);
                    if (retrying_) wake = std::min(wake, retryAt_);
                    if (wake == Clock::time_point::max())
                        s_->cv.wait(lock);
                    else
                        s_->cv.wait_until(lock, wake);
                }
            }
            if (job && !RunOne(std::move(*job))) return;
            if (!Poll()) return;
        }
    }

private:
    Clock::time_point NextPoll() const {
        auto t = Clock::time_point::max();
        for (const auto& a : awaiting_) t = std::min(t, a.next);
        return t;
    }

    // An open link, or false with lastError_ said.
    bool Ensure() {
        if (link_.connected()) return true;
        if (Clock::now() < reconnectAt_) return false;
        lastError_ = Open(s_, link_, tls_, 0, MessagingSettings::kPublishUser, s_->config.publishKey);
        if (!lastError_.empty()) {
            link_.Close();
            reconnectAt_ = Clock::now() + backoff_.Next();
            return false;
        }
        backoff_.Reset();
        return true;
    }

    // False when stopping.
    bool RunOne(Job job) {
        PublishResult result;
        PubSubStatus status;
        bool poisoned = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool fresh = !link_.connected();
            if (!Ensure()) {
                status = {true, lastError_};
                break;
            }
            if (RunJob(s_, link_, job, result, status, poisoned)) break;
            if (fresh) break;
            // A link that sat idle may have died with a server restart: one more try on a new one.
        }
        if (s_->Stopping()) return false;
        if (job.kind == Job::Kind::PresenceJoin) {
            if (status.error)
                s_->Log(LogLevel::Warning, "Messaging: presence join on " + job.channel + " not sent: " + status.errorInformation);
            return true;
        }
        // Held, and the jobs after it with it, so the order of sends stays as called.
        if (poisoned && Clock::now() + PubSubClient::kPoisonRetryEvery < job.giveUpAt) {
            retryAt_ = Clock::now() + PubSubClient::kPoisonRetryEvery;
            retrying_ = std::move(job);
            return true;
        }
        if (!status.error && !job.receipt.empty()) {
            const auto now = Clock::now();
            awaiting_.push_back(Awaiting{std::move(job.receipt), result, job.giveUpAt, now + 50ms, 50ms, std::move(job.done)});
            return true;
        }
        if (job.done) s_->Deliver([done = std::move(job.done), result, status] { done(result, status); });
        return true;
    }

    // Looks for the receipts that are due, all in one trip. False when stopping.
    bool Poll() {
        const auto now = Clock::now();
        std::vector<Awaiting*> due;
        for (auto& a : awaiting_)
            if (a.next <= now) due.push_back(&a);
        if (due.empty()) return true;
        std::vector<std::optional<RedisReply>> replies(due.size());
        if (Ensure()) {
            for (const Awaiting* a : due) link_.Append({"ZSCORE", PubSubClient::kReceiptsKey, a->token});
            const auto deadline = RedisLink::After(kCommandTimeout);
            bool ok = link_.Flush(deadline);
            for (std::size_t k = 0; ok && k < due.size(); ++k) ok = (replies[k] = link_.Read(deadline)).has_value();
            if (!ok) lastError_ = link_.error();
        }
        if (s_->Stopping()) return false;
        for (std::size_t k = 0; k < due.size(); ++k) {
            Awaiting& a = *due[k];
            const auto& r = replies[k];
            PubSubStatus status;
            if (r && r->type == RedisReply::Type::String) {
                const long long v = std::llround(std::strtod(r->str.c_str(), nullptr));
                a.result.receipt =
                    v % PubSubClient::kReceiptOutcomes == 2 ? PublishResult::Receipt::Refused : PublishResult::Receipt::Accepted;
            } else if (r && r->IsError()) {
                status = {true, r->str};
            } else if (now >= a.until) {
                status = {true, "the ranking service has not confirmed it" + (r ? std::string() : ": " + lastError_)};
            } else {
                a.next = now + a.delay;
                a.delay = std::min<std::chrono::milliseconds>(a.delay * 2, 1000ms);
                continue;
            }
            if (a.done) s_->Deliver([done = std::move(a.done), result = a.result, status] { done(result, status); });
            a.token.clear();  // settled
        }
        std::erase_if(awaiting_, [](const Awaiting& a) { return a.token.empty(); });
        return true;
    }

    std::shared_ptr<Shared> s_;
    RedisLink link_;
    std::shared_ptr<const TlsContext> tls_;
    Backoff backoff_;
    Clock::time_point reconnectAt_{};
    std::string lastError_;
    std::optional<Job> retrying_;
    Clock::time_point retryAt_{};
    std::vector<Awaiting> awaiting_;
};

void RunPublisher(std::shared_ptr<Shared> s) { Publisher(std::move(s)).Run(); }

void Handle(const std::shared_ptr<Shared>& s, const RedisReply& r) {
    if (!r.IsArray() || r.elements.size() != 3 || r.elements[0].str != "message") return;
    const std::string& channel = r.elements[1].str;
    const std::string& body = r.elements[2].str;
    if (body.size() > PubSubClient::kMaxMessageBytes) {
        s->LogInTurn(s, LogLevel::Warning,
                     "Messaging: a message of " + std::to_string(body.size()) + " bytes on " + LogText::Escape(channel) +
                         " was dropped (limit " + std::to_string(PubSubClient::kMaxMessageBytes) + ")");
        return;
    }
    if (s->config.logVerbosity == LogVerbosity::Body)
        s->LogInTurn(s, LogLevel::Info, "Messaging: received on " + LogText::Escape(channel) + ": " + LogText::Escape(body));
    PubSubEvent e;
    e.status = PubSubStatus{false, "connected"};
    if (EndsWith(channel, kPresenceSuffix)) {
        const MessagePayload p = MessagePayload::Decode(body);
        const MessagePayload* event = p.Find("event");
        const MessagePayload* occupancy = p.Find("occupancy");
        const MessagePayload* uuid = p.Find("uuid");
        int count = -1;
        if (occupancy && occupancy->kind() == MessagePayload::Kind::Number) {
            try {
                count = std::stoi(occupancy->text());
            } catch (const std::exception&) {
            }
        }
        if (!event || event->kind() != MessagePayload::Kind::String || event->text().size() > 32 || count < 0) {
            s->LogInTurn(s, LogLevel::Warning, "Messaging: a malformed presence event on " + LogText::Escape(channel) + " was ignored");
            return;
        }
        PresenceEvent pe;
        pe.channel = channel.substr(0, channel.size() - kPresenceSuffix.size());
        pe.occupancy = count;
        pe.event = LogText::Escape(event->text(), 32);
        if (uuid && uuid->kind() == MessagePayload::Kind::String) pe.uuid = LogText::Escape(uuid->text(), 64);
        e.presence = std::move(pe);
    } else {
        e.message = PubSubMessage{channel, body, MessagePayload::Decode(body)};
    }
    DeliverEvent(s, std::move(e));
}

// SUBSCRIBE and wait for every confirmation. Empty on success, else the reason.
std::string SubscribeNow(const std::shared_ptr<Shared>& s, RedisLink& link, const std::vector<std::string>& channels) {
    std::vector<std::string_view> args{"SUBSCRIBE"};
    for (const auto& c : channels) args.push_back(c);
    link.Append(args);
    const auto deadline = RedisLink::After(kCommandTimeout);
    if (!link.Flush(deadline)) return link.error();
    std::size_t confirmed = 0;
    while (confirmed < channels.size()) {
        auto r = link.Read(deadline);
        if (!r) return link.error();
        if (r->IsError()) return r->str;
        if (r->IsArray() && !r->elements.empty() && r->elements[0].str == "subscribe")
            ++confirmed;
        else
            Handle(s, *r);
    }
    return {};
}

void RunSubscriber(std::shared_ptr<Shared> s) {
    RedisLink link;
    std::shared_ptr<const TlsContext> tls;
    link.AddWaker(s->stopWaker);
    // Messages up to the server's own limit are read and dropped rather than breaking the link.
    link.SetMaxPendingBytes(2u << 20);
    Backoff backoff;
    std::vector<std::string> subscribed;
    bool more = false;  // replies left in the buffer by a capped batch
    const auto retryLater = [&](std::string reason) {
        link.Close();
        ReportStatus(s, {true, std::move(reason)});
        std::uint64_t wanted = 0;
        {
            std::lock_guard lock(s->m);
            wanted = s->wantedVersion;
        }
        s->Settle(wanted);  // failed for now: sends go ahead and fail or succeed on their own
        return s->Sleep(backoff.Next());
    };
    while (!s->Stopping()) {
        if (!link.connected()) {
            subscribed.clear();
            const std::string error = Open(s, link, tls, 1, MessagingSettings::kSubscribeUser, s->config.subscribeKey);
            if (!error.empty()) {
                if (!retryLater(error)) return;
                continue;
            }
        }
        s->subscribeWaker.Clear();
        std::vector<Wanted> wanted;
        std::uint64_t version = 0;
        {
            std::lock_guard lock(s->m);
            wanted = s->wanted;
            version = s->wantedVersion;
        }
        std::vector<std::string> add;
        std::vector<std::string> joins;
        const auto missing = [&](const std::string& c) {
            return std::find(subscribed.begin(), subscribed.end(), c) == subscribed.end() &&
                   std::find(add.begin(), add.end(), c) == add.end();
        };
        for (const auto& w : wanted) {
            if (missing(w.channel)) add.push_back(w.channel);
            if (w.presence && missing(PubSubClient::PresenceChannel(w.channel))) {
                add.push_back(PubSubClient::PresenceChannel(w.channel));
                joins.push_back(w.channel);
            }
        }
        if (!add.empty()) {
            if (const std::string error = SubscribeNow(s, link, add); !error.empty()) {
                if (!retryLater("subscribe failed: " + error)) return;
                continue;
            }
            subscribed.insert(subscribed.end(), add.begin(), add.end());
            backoff.Reset();
            ReportStatus(s, {false, "connected"});
            for (const auto& c : joins) s->Queue(Job{Job::Kind::PresenceJoin, c, {}, {}, {}, {}, {}});
        }
        s->Settle(version);
        const auto w = more ? RedisLink::Wait::Ready : link.WaitReadable(RedisLink::After(1000ms), &s->subscribeWaker);
        if (w == RedisLink::Wait::Ready) {
            // Batches are capped so a flood of messages cannot keep the thread from stopping.
            std::size_t n = 0;
            for (; n < 1000; ++n) {
                auto r = link.Poll();
                if (!r) break;
                Handle(s, *r);
            }
            more = n == 1000;
        }
        if (!link.connected() && !s->Stopping()) {
            more = false;
            if (!retryLater("connection lost: " + link.error())) return;
        }
    }
}

}  // namespace

std::string PubSubClient::FireChannel(std::string_view channel) { return std::string(channel) + std::string(kFireSuffix); }

std::string PubSubClient::InboxKey(std::string_view channel) { return "vaults:inbox:" + std::string(channel); }

std::string PubSubClient::PresenceChannel(std::string_view channel) { return std::string(channel) + std::string(kPresenceSuffix); }

PubSubClient::PubSubClient(PubSubConfig config, Dispatch dispatch, LogSink log) : shared_(std::make_shared<Shared>()) {
    Shared& s = *shared_;
    s.config = std::move(config);
    s.dispatch = std::move(dispatch);
    s.log = std::move(log);
    if (s.config.url.empty()) {
        s.status = {true, "not configured"};
        return;
    }
    std::string error;
    s.endpoint = ParseRedisUrl(s.config.url, s.config.plaintext, error);
    if (!s.endpoint)
        s.status = {true, error};
    else if (s.config.subscribeKey.empty() || s.config.publishKey.empty())
        s.status = {true, "the subscribe key or the publish key is missing"};
    else
        s.status = {false, "not connected yet"};
    if (s.usable()) publisher_ = std::thread(RunPublisher, shared_);
}

PubSubClient::~PubSubClient() {
    bool detach[2] = {false, false};
    {
        std::lock_guard lock(shared_->m);
        shared_->stop = true;
        shared_->closed = true;
        detach[0] = shared_->resolving[0];
        detach[1] = shared_->resolving[1];
    }
    shared_->cv.notify_all();
    shared_->stopWaker.Wake();
    shared_->eventsOpen = false;
    // A thread stuck in a DNS lookup cannot be interrupted; it holds its own share of the
    // state and ends by itself, dispatching nothing.
    if (publisher_.joinable()) detach[0] ? publisher_.detach() : publisher_.join();
    if (subscriber_.joinable()) detach[1] ? subscriber_.detach() : subscriber_.join();
}

PubSubStatus PubSubClient::status() const {
    std::lock_guard lock(shared_->m);
    return shared_->status;
}

const std::string& PubSubClient::userId() const { return shared_->config.userId; }

bool PubSubClient::IsReceiptToken(std::string_view text) {
    return text.size() == kReceiptTokenChars && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void PubSubClient::Fire(const std::string& channel, std::string message, CompletionCallback done) {
    Send(channel, FireChannel(channel), std::move(message), false, std::move(done));
}

void PubSubClient::Publish(const std::string& channel, std::string message, CompletionCallback done) {
    Send(channel, channel, std::move(message), true, std::move(done));
}

void PubSubClient::Send(std::string channel, std::string entryChannel, std::string message, bool receipt, CompletionCallback done) {
    Shared& s = *shared_;
    std::optional<PubSubStatus> refused;
    if (!s.usable())
        refused = status();
    else if (message.size() > kMaxMessageBytes)
        refused = PubSubStatus{true, "the message is larger than " + std::to_string(kMaxMessageBytes) + " bytes"};
    if (refused) {
        if (done) s.Deliver([done = std::move(done), st = *refused] { done(PublishResult{}, st); });
        return;
    }
    if (s.config.logVerbosity == LogVerbosity::Body && s.log)
        s.log(LogLevel::Info, "Messaging: sending to " + LogText::Escape(entryChannel) + ": " + LogText::Escape(message));
    s.Queue(Job{Job::Kind::Publish, std::move(channel), std::move(entryChannel), std::move(message), std::move(done),
                receipt ? NewReceiptToken() : std::string(), Clock::now() + s.config.confirmWithin});
}

void PubSubClient::AddEventCallback(EventCallback callback) { shared_->callbacks.push_back(std::move(callback)); }

void PubSubClient::Subscribe(const std::vector<std::string>& channels, bool withPresence) {
    Shared& s = *shared_;
    if (!s.usable()) {
        PubSubEvent e;
        e.status = status();
        DeliverEvent(shared_, std::move(e));
        return;
    }
    {
        std::lock_guard lock(s.m);
        for (const auto& c : channels) {
            const auto same = [&](const Wanted& w) { return w.channel == c; };
            if (auto it = std::find_if(s.wanted.begin(), s.wanted.end(), same); it != s.wanted.end())
                it->presence = it->presence || withPresence;
            else
                s.wanted.push_back({c, withPresence});
        }
        ++s.wantedVersion;
        s.gateUntil = Clock::now() + kSubscribeGate;
    }
    s.subscribeWaker.Wake();
    if (!subscriber_.joinable()) subscriber_ = std::thread(RunSubscriber, shared_);
}

}  // namespace vaults
