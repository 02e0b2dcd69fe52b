#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/RedisTestServer.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/net/PubSubClient.h"

namespace vaults {
namespace {

using namespace std::chrono_literals;
using test::RedisTestServer;

struct Completion {
    bool done = false;
    PublishResult result;
    PubSubStatus status;
};

// A server of the test's own and an engine whose main loop receives the clients' callbacks.
struct PubSubClientTest : ::testing::Test {
    RedisTestServer server;
    HeadlessRunner run;
    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;  // set by any callback that runs elsewhere

    void SetUp() override { ASSERT_TRUE(server.Start()) << server.why(); }

    std::unique_ptr<PubSubClient> Client(PubSubConfig config) {
        Engine* e = &run.engine();
        return std::make_unique<PubSubClient>(
            std::move(config), [e](PubSubClient::Task t) { e->Post(std::move(t)); },
            [e](PubSubClient::LogLevel, const std::string& line) { e->console().Log(line); });
    }
    std::unique_ptr<PubSubClient> Client(std::string userId = "test") { return Client(server.ClientConfig(std::move(userId))); }

    // Collects a client's events on the main loop.
    std::shared_ptr<std::vector<PubSubEvent>> Record(PubSubClient& c) {
        auto events = std::make_shared<std::vector<PubSubEvent>>();
        c.AddEventCallback([this, events](const PubSubEvent& e) {
            offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
            events->push_back(e);
        });
        return events;
    }
    std::shared_ptr<Completion> Send(PubSubClient& c, const std::string& channel, std::string text, bool fire = false) {
        auto out = std::make_shared<Completion>();
        auto done = [this, out](const PublishResult& r, const PubSubStatus& s) {
            offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
            *out = {true, r, s};
        };
        if (fire)
            c.Fire(channel, std::move(text), done);
        else
            c.Publish(channel, std::move(text), done);
        return out;
    }

    // Steps frames in real time until pred holds.
    bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
        return RedisTestServer::WaitFor(
            [&] {
                run.Step();
                return pred();
            },
            limit);
    }
    static bool Connected(const std::vector<PubSubEvent>& events) {
        for (const auto& e : events)
            if (e.status && !e.status->error && e.status->errorInformation == "connected") return true;
        return false;
    }
    static std::vector<PubSubMessage> Messages(const std::vector<PubSubEvent>& events) {
        std::vector<PubSubMessage> out;
        for (const auto& e : events)
            if (e.message) out.push_back(*e.message);
        return out;
    }
    static std::vector<PresenceEvent> Presence(const std::vector<PubSubEvent>& events) {
        std::vector<PresenceEvent> out;
        for (const auto& e : events)
            if (e.presence) out.push_back(*e.presence);
        return out;
    }
};

// Publish and fire hand the message to the service side durably: an entry of the channel's
// inbox, confirmed on the main loop with the entry's id as the time token. Subscribers of the
// channel get what the service publishes there, on the main loop too.
TEST_F(PubSubClientTest, SendsLandInTheInboxAndTheChannelReachesSubscribersOnTheMainLoop) {
    auto listener = Client("listener");
    auto events = Record(*listener);
    listener->Subscribe({"my_channel"}, true);
    ASSERT_TRUE(Pump([&] { return Connected(*events); }));

    auto sender = Client("sender");
    const auto before = std::chrono::system_clock::now();
    auto sent = Send(*sender, "my_channel", R"({"username":"ann","score":"40","avatar":"2","test":""})");
    auto fired = Send(*sender, "my_channel", R"({"test":"new user"})", true);
    // Nothing is delivered outside a frame.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fired->done);
    ASSERT_TRUE(Pump([&] { return fired->done; }));
    const auto after = std::chrono::system_clock::now();
    EXPECT_FALSE(fired->status.error) << fired->status.errorInformation;
    // Appended before the fire, but confirmed only by the service side's receipt for its token.
    EXPECT_FALSE(sent->done);

    const auto inbox = server.AdminCommand({"XRANGE", "vaults:inbox:my_channel", "-", "+"});
    ASSERT_TRUE(inbox && inbox->IsArray() && inbox->elements.size() == 2);
    const auto& published = inbox->elements[0].elements[1].elements;
    ASSERT_EQ(published.size(), 6u);
    EXPECT_EQ(published[4].str, "receipt");
    const std::string token = published[5].str;
    EXPECT_TRUE(PubSubClient::IsReceiptToken(token)) << token;
    const auto& fields = inbox->elements[1].elements[1].elements;
    ASSERT_EQ(fields.size(), 4u);  // a fire asks for no receipt
    EXPECT_EQ(fields[1].str, "my_channel:fire");
    EXPECT_EQ(fields[3].str, R"({"test":"new user"})");
    auto svc = server.ServiceUser();
    ASSERT_TRUE(svc);
    ASSERT_TRUE(svc->Command({"ZADD", "vaults:ranking:receipts", "7000000000001", token}, RedisLink::After(1000ms)));
    ASSERT_TRUE(Pump([&] { return sent->done; }));
    EXPECT_FALSE(sent->status.error) << sent->status.errorInformation;
    EXPECT_EQ(sent->result.receipt, PublishResult::Receipt::Accepted);
    EXPECT_EQ(fired->result.receipt, PublishResult::Receipt::None);

    EXPECT_EQ(std::to_string(sent->result.timetoken).size(), 17u);
    const auto ticks = [](auto t) {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count()) * 10;
    };
    EXPECT_GE(sent->result.timetoken + 10'000'000, ticks(before));  // the server's clock, within a second of ours
    EXPECT_LE(sent->result.timetoken, ticks(after) + 10'000'000);
    EXPECT_LT(sent->result.timetoken, fired->result.timetoken);
    const auto id = [](const RedisReply& e) {
        const auto dash = e.elements[0].str.find('-');
        return std::stoull(e.elements[0].str.substr(0, dash)) * 10000 + std::stoull(e.elements[0].str.substr(dash + 1));
    };
    EXPECT_EQ(id(inbox->elements[0]), sent->result.timetoken);
    run.Frames(3);
    EXPECT_TRUE(Messages(*events).empty());  // sends are for the service alone

    ASSERT_TRUE(svc->Command({"PUBLISH", "my_channel", R"({"username":["ann"]})"}, RedisLink::After(1000ms)));
    ASSERT_TRUE(Pump([&] { return !Messages(*events).empty(); }));
    const auto messages = Messages(*events);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].channel, "my_channel");
    ASSERT_TRUE(messages[0].payload.IsMap());
    EXPECT_TRUE(messages[0].payload.Find("username")->IsStringArray());
    EXPECT_FALSE(offMainThread);
}

TEST_F(PubSubClientTest, SubscribingWithPresenceAnnouncesAJoinWithTheOccupancy) {
    auto first = Client("first-id");
    auto events = Record(*first);
    first->Subscribe({"my_channel"}, true);
    ASSERT_TRUE(Pump([&] { return !Presence(*events).empty(); }));
    EXPECT_EQ(Presence(*events)[0].channel, "my_channel");
    EXPECT_EQ(Presence(*events)[0].event, "join");
    EXPECT_EQ(Presence(*events)[0].occupancy, 1);
    EXPECT_EQ(Presence(*events)[0].uuid, "first-id");

    auto second = Client("second-id");
    second->Subscribe({"my_channel"}, true);
    ASSERT_TRUE(Pump([&] { return Presence(*events).size() == 2; }));
    EXPECT_EQ(Presence(*events)[1].occupancy, 2);
    EXPECT_EQ(Presence(*events)[1].uuid, "second-id");
    EXPECT_TRUE(Messages(*events).empty());  // presence events are not messages
}

TEST_F(PubSubClientTest, EachKeyGrantsOnlyItsOwnRights) {
    auto sub = server.Subscriber();
    auto pub = server.Publisher();
    auto svc = server.ServiceUser();
    ASSERT_TRUE(sub && pub && svc);
    const struct {
        RedisLink* link;
        std::vector<std::string_view> command;
        const char* what;
    } refused[] = {
        {sub.get(), {"PUBLISH", "my_channel", "{}"}, "subscribe key publishes"},
        {sub.get(), {"XADD", "vaults:inbox:my_channel", "*", "body", "{}"}, "subscribe key sends"},
        {sub.get(), {"ZRANGE", "vaults:ranking:board", "0", "-1"}, "subscribe key reads the ranking"},
        {pub.get(), {"SUBSCRIBE", "my_channel"}, "publish key subscribes"},
        {pub.get(), {"PUBLISH", "my_channel", "{}"}, "publish key sends what games take as a ranking"},
        {pub.get(), {"PUBLISH", "my_channel:fire", "{}"}, "publish key fires around the inbox"},
        {pub.get(), {"PUBLISH", "other_channel", "{}"}, "publish key publishes elsewhere"},
        {pub.get(), {"XADD", "vaults:inbox:other", "*", "body", "{}"}, "publish key makes another stream"},
        {pub.get(), {"XRANGE", "vaults:inbox:my_channel", "-", "+"}, "publish key reads other players' sends"},
        {pub.get(), {"XTRIM", "vaults:inbox:my_channel", "MAXLEN", "0"}, "publish key empties the inbox"},
        {pub.get(), {"DEL", "vaults:inbox:my_channel"}, "publish key deletes the inbox"},
        {pub.get(), {"ZADD", "vaults:ranking:board", "3809", "cheat"}, "publish key writes the ranking"},
        {pub.get(), {"ZSCORE", "vaults:ranking:board", "ann"}, "publish key reads the ranking"},
        {pub.get(), {"ZADD", "vaults:ranking:receipts", "1", "0123456789abcdef0123456789abcdef"}, "publish key forges a receipt"},
        {pub.get(), {"ZRANGE", "vaults:ranking:receipts", "0", "-1"}, "publish key lists other games' receipt tokens"},
        {pub.get(), {"DEL", "vaults:ranking:receipts"}, "publish key deletes the receipts"},
        {pub.get(), {"EVAL", "return 1", "0"}, "publish key runs a script"},
        {svc.get(), {"PUBLISH", "my_channel:presence", "{}"}, "service fakes presence"},
        {svc.get(), {"SET", "elsewhere", "1"}, "service writes outside its keys"},
    };
    for (const auto& c : refused) {
        auto reply = c.link->Command(c.command, RedisLink::After(1000ms));
        ASSERT_TRUE(reply) << c.what << ": " << c.link->error();
        EXPECT_TRUE(reply->IsError()) << c.what;
        EXPECT_EQ(reply->str.rfind("NOPERM", 0), 0u) << c.what << ": " << reply->str;
    }
    for (const auto& allowed :
         std::vector<std::vector<std::string_view>>{{"XADD", "vaults:inbox:my_channel", "*", "channel", "my_channel", "body", "{}"},
                                                    {"ZSCORE", "vaults:ranking:receipts", "0123456789abcdef0123456789abcdef"},
                                                    {"PUBLISH", "my_channel:presence", "{}"}}) {
        auto r = pub->Command(allowed, RedisLink::After(1000ms));
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->IsError()) << allowed[0] << ": " << r->str;
    }

    // Without a key, or with the wrong one, nothing at all.
    RedisLink anonymous;
    ASSERT_TRUE(anonymous.Connect(RedisEndpoint{"127.0.0.1", server.port(), false}, RedisLink::After(1000ms)));
    auto ping = anonymous.Command({"PING"}, RedisLink::After(1000ms));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->str.rfind("NOAUTH", 0), 0u) << ping->str;
    EXPECT_EQ(server.Connect(MessagingSettings::kPublishUser, server.subscribeKey), nullptr);
    EXPECT_EQ(server.Connect("default", ""), nullptr);
    EXPECT_EQ(server.Connect("default", "anything"), nullptr);

    // A client given each other's keys: every request fails with the reason, no key in it.
    PubSubConfig swapped = server.ClientConfig();
    std::swap(swapped.subscribeKey, swapped.publishKey);
    auto client = Client(swapped);
    auto events = Record(*client);
    client->Subscribe({"my_channel"}, true);
    auto sent = Send(*client, "my_channel", "{}");
    ASSERT_TRUE(Pump([&] { return sent->done && !events->empty(); }));
    EXPECT_TRUE(sent->status.error);
    EXPECT_NE(sent->status.errorInformation.find("authentication as vaults-publish failed"), std::string::npos)
        << sent->status.errorInformation;
    ASSERT_TRUE(events->front().status);
    EXPECT_TRUE(events->front().status->error);
    for (const std::string* text : {&sent->status.errorInformation, &events->front().status->errorInformation}) {
        EXPECT_EQ(text->find(server.publishKey), std::string::npos);
        EXPECT_EQ(text->find(server.subscribeKey), std::string::npos);
    }
}

TEST_F(PubSubClientTest, ServerDownFailsRequestsAndTheSubscriptionComesBackWithIt) {
    server.Stop();
    auto client = Client();
    auto events = Record(*client);
    client->Subscribe({"my_channel"}, true);
    auto sent = Send(*client, "my_channel", "{}");
    ASSERT_TRUE(Pump([&] { return sent->done; }));
    EXPECT_TRUE(sent->status.error);
    EXPECT_NE(sent->status.errorInformation.find("Connection refused"), std::string::npos) << sent->status.errorInformation;
    ASSERT_TRUE(Pump([&] { return !events->empty(); }));
    EXPECT_TRUE(events->front().status && events->front().status->error);
    EXPECT_TRUE(client->status().error);

    ASSERT_TRUE(server.Start()) << server.why();
    ASSERT_TRUE(server.StartService()) << server.why();  // it confirms what is published
    ASSERT_TRUE(Pump([&] { return Connected(*events); }, 10000ms));
    EXPECT_FALSE(client->status().error);
    std::shared_ptr<Completion> retry;
    ASSERT_TRUE(Pump(
        [&] {
            if (!retry || (retry->done && retry->status.error)) retry = Send(*client, "my_channel", R"({"again":"1"})");
            return retry->done && !retry->status.error;
        },
        test::kLoadedMachineWait));
    EXPECT_EQ(retry->result.receipt, PublishResult::Receipt::Refused);  // not a best score
    auto svc = server.ServiceUser();
    ASSERT_TRUE(svc && svc->Command({"PUBLISH", "my_channel", R"({"again":"1"})"}, RedisLink::After(1000ms)));
    ASSERT_TRUE(Pump([&] { return Messages(*events).size() == 1; }));
    EXPECT_EQ(Messages(*events)[0].text, R"({"again":"1"})");
}

TEST_F(PubSubClientTest, MessagesOverTheLimitAreDroppedWithALogLine) {
    auto client = Client();
    auto events = Record(*client);
    client->Subscribe({"my_channel"}, false);
    ASSERT_TRUE(Pump([&] { return Connected(*events); }));

    auto tooBig = Send(*client, "my_channel", std::string(PubSubClient::kMaxMessageBytes + 1, 'x'));
    ASSERT_TRUE(Pump([&] { return tooBig->done; }));
    EXPECT_TRUE(tooBig->status.error);

    auto pub = server.ServiceUser();
    ASSERT_TRUE(pub);
    const std::string big = "\"" + std::string(70 * 1024, 'x') + "\"";
    const std::string limit = "\"" + std::string(PubSubClient::kMaxMessageBytes - 2, 'y') + "\"";
    for (const std::string* body : {&big, &limit}) ASSERT_TRUE(pub->Command({"PUBLISH", "my_channel", *body}, RedisLink::After(1000ms)));
    ASSERT_TRUE(Pump([&] { return !Messages(*events).empty(); }));
    run.Frames(3);
    ASSERT_EQ(Messages(*events).size(), 1u);
    EXPECT_EQ(Messages(*events)[0].text.size(), PubSubClient::kMaxMessageBytes);
    EXPECT_TRUE(
        run.console().Contains("Messaging: a message of " + std::to_string(big.size()) + " bytes on my_channel was dropped (limit 65536)"));
}

// A flood is spread over frames, a bounded share each, in order; what waits beyond the bound
// is dropped oldest first, so the newest message always arrives.
TEST_F(PubSubClientTest, AFloodIsDeliveredABoundedShareAFrameNewestKept) {
    auto client = Client();
    auto events = Record(*client);
    client->Subscribe({"my_channel"}, false);
    ASSERT_TRUE(Pump([&] { return Connected(*events); }));
    events->clear();
    auto svc = server.ServiceUser();
    ASSERT_TRUE(svc);
    const int n = static_cast<int>(PubSubClient::kMaxWaitingEvents) + 5000;
    for (int i = 0; i < n; ++i) {
        svc->Append({"PUBLISH", "my_channel", std::to_string(i)});
        if (i % 1000 == 999 || i == n - 1) {
            ASSERT_TRUE(svc->Flush(RedisLink::After(2000ms)));
            for (int k = i - i % 1000; k <= i; ++k) ASSERT_TRUE(svc->Read(RedisLink::After(2000ms)));
        }
    }
    // No frame runs meanwhile, so the client's queue fills up.
    std::this_thread::sleep_for(500ms);
    std::size_t frames = 0, seen = 0;
    ASSERT_TRUE(Pump(
        [&] {
            ++frames;
            EXPECT_LE(events->size() - seen, PubSubClient::kEventsPerFrame);
            seen = events->size();
            return !events->empty() && events->back().message && events->back().message->text == std::to_string(n - 1);
        },
        10000ms));
    const auto messages = Messages(*events);
    EXPECT_LE(messages.size(), PubSubClient::kMaxWaitingEvents);
    for (std::size_t i = 1; i < messages.size(); ++i) ASSERT_LT(std::stoi(messages[i - 1].text), std::stoi(messages[i].text));
    EXPECT_GE(frames, messages.size() / PubSubClient::kEventsPerFrame);
    EXPECT_GE(test::Mentions(run.console(), "events dropped: they came faster than the game could take them"), 1u);
}

// Appends the inbox refuses because its ids are used up are tried again until the service side
// sets the inbox aside; a publish nobody confirms fails when its time is up.
TEST_F(PubSubClientTest, APoisonedInboxIsWaitedOutAndAnUnconfirmedPublishFails) {
    PubSubConfig config = server.ClientConfig();
    config.confirmWithin = 20000ms;
    auto client = Client(config);
    const auto failedAppends = [&] {
        auto r = server.AdminCommand({"INFO", "commandstats"});
        const auto at = r ? r->str.find("cmdstat_xadd:") : std::string::npos;
        if (at == std::string::npos) return 0;
        const auto n = r->str.find("failed_calls=", at);
        return n == std::string::npos ? 0 : std::stoi(r->str.substr(n + 13));
    };
    auto pub = server.Publisher();
    ASSERT_TRUE(pub);
    auto poison = pub->Command({"XADD", "vaults:inbox:my_channel", "18446744073709551615-18446744073709551615", "body", "x"},
                               RedisLink::After(1000ms));
    ASSERT_TRUE(poison && !poison->IsError());
    auto fired = Send(*client, "my_channel", R"({"test":"new user"})", true);
    ASSERT_TRUE(Pump([&] { return failedAppends() >= 2; }, test::kLoadedMachineWait));  // tried, and tried again
    EXPECT_FALSE(fired->done);
    ASSERT_TRUE(server.AdminCommand({"RENAME", "vaults:inbox:my_channel", "vaults:ranking:aside"}));  // as the service does
    ASSERT_TRUE(Pump([&] { return fired->done; }, test::kLoadedMachineWait));
    EXPECT_FALSE(fired->status.error) << fired->status.errorInformation;

    config.confirmWithin = 300ms;
    auto hasty = Client(config);
    auto sent = Send(*hasty, "my_channel", R"({"username":"ann","score":"40","avatar":"2","test":""})");
    ASSERT_TRUE(Pump([&] { return sent->done; }, test::kLoadedMachineWait));
    EXPECT_TRUE(sent->status.error);
    EXPECT_EQ(sent->status.errorInformation, "the ranking service has not confirmed it");
    EXPECT_EQ(sent->result.receipt, PublishResult::Receipt::None);
}

TEST_F(PubSubClientTest, WithoutAUrlEverythingFailsAtOnceAsNotConfigured) {
    PubSubConfig config;
    config.subscribeKey = "k";
    config.publishKey = "k";
    auto client = Client(config);
    EXPECT_EQ(client->status(), (PubSubStatus{true, "not configured"}));
    auto events = Record(*client);
    client->Subscribe({"my_channel"}, true);
    auto sent = Send(*client, "my_channel", "{}");
    auto fired = Send(*client, "my_channel", "{}", true);
    run.Step();
    ASSERT_TRUE(sent->done && fired->done);
    EXPECT_EQ(sent->status, (PubSubStatus{true, "not configured"}));
    EXPECT_EQ(fired->status, (PubSubStatus{true, "not configured"}));
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ(*events->front().status, (PubSubStatus{true, "not configured"}));
}

// A server that takes the connection and never answers: the client still ends at once, and
// frames go on meanwhile.
TEST_F(PubSubClientTest, ClientEndsAtOnceWhileTheServerKeepsItWaiting) {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    PubSubConfig config = server.ClientConfig();
    config.url = "redis://127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    auto client = Client(config);
    client->Subscribe({"my_channel"}, true);
    auto sent = Send(*client, "my_channel", "{}");
    std::this_thread::sleep_for(200ms);  // both threads now wait for an answer
    run.Frames(5);
    EXPECT_FALSE(sent->done);
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);  // well under the 3 s answer timeout
    run.Frames(2);
    EXPECT_FALSE(sent->done);  // nothing is delivered once the client is gone
    ::close(silent);
}

// A TLS server that takes the connection and never finishes the handshake: the request fails
// with the reason once the connection's time is up, and the frames go on all along.
TEST_F(PubSubClientTest, AStalledTlsHandshakeTimesOutWhileFramesGoOn) {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
    test::TestAuthority ca(server.dir());
    ASSERT_TRUE(ca.ok());
    PubSubConfig config = server.ClientConfig();
    config.url = "rediss://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    config.tls.caFile = ca.caFile();
    config.plaintext = false;

    auto client = Client(config);
    auto sent = Send(*client, "my_channel", "{}");
    std::size_t frames = 0;
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return run.Step(), ++frames, sent->done; }, test::kLoadedMachineWait));
    EXPECT_TRUE(sent->status.error);
    EXPECT_EQ(sent->status.errorInformation, "TLS handshake with 127.0.0.1:" + std::to_string(ntohs(a.sin_port)) +
                                                 " timed out: the server sent nothing back (a plain-text port, or a stalled server)");
    EXPECT_GT(frames, 20u);  // the main loop never waited for the handshake
    EXPECT_FALSE(offMainThread);
    ::close(silent);
}

// Plain text is a choice for a loopback server: refused unless allowed, and never sent elsewhere.
TEST_F(PubSubClientTest, PlainTextGoesOnlyToALoopbackServerThatAllowsIt) {
    const struct {
        const char* url;
        bool plaintext;
        const char* says;  // nullptr: posts
    } cases[] = {
        {"", false, "use rediss://, or allow plain text to a loopback server with messaging.plaintext"},
        {"", true, nullptr},
        {"redis://192.0.2.1:6379", true, "plain text is allowed to a loopback address only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        PubSubConfig config = server.ClientConfig();
        if (*c.url) config.url = c.url;
        config.plaintext = c.plaintext;
        auto client = Client(config);
        auto sent = Send(*client, "my_channel", "{}", true);  // a fire: done once appended
        ASSERT_TRUE(Pump([&] { return sent->done; }, test::kLoadedMachineWait));
        EXPECT_EQ(sent->status.error, c.says != nullptr) << sent->status.errorInformation;
        if (c.says) {
            EXPECT_NE(sent->status.errorInformation.find(c.says), std::string::npos) << sent->status.errorInformation;
        }
    }
}

}  // namespace
}  // namespace vaults
