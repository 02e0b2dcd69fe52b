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
        return RedisTestServer::WaitFor([&] {
            run.Step();
            return pred();
        }, limit);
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

TEST_F(PubSubClientTest, PublishReachesSubscribersOnTheMainLoopWithTheServersTime) {
    auto listener = Client("listener");
    auto events = Record(*listener);
    listener->Subscribe({"my_channel"}, true);
    ASSERT_TRUE(Pump([&] { return Connected(*events); }));

    auto sender = Client("sender");
    const auto before = std::chrono::system_clock::now();
    auto sent = Send(*sender, "my_channel", R"({"username":"ann","score":"40","avatar":"2","test":""})");
    // Nothing is delivered outside a frame.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(sent->done);
    ASSERT_TRUE(Pump([&] { return sent->done && !Messages(*events).empty(); }));
    const auto after = std::chrono::system_clock::now();

    EXPECT_FALSE(sent->status.error) << sent->status.errorInformation;
    EXPECT_EQ(std::to_string(sent->result.timetoken).size(), 17u);
    const auto ticks = [](auto t) { return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count()) * 10; };
    EXPECT_GE(sent->result.timetoken + 10'000'000, ticks(before));  // the server's clock, within a second of ours
    EXPECT_LE(sent->result.timetoken, ticks(after) + 10'000'000);

    const auto messages = Messages(*events);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].channel, "my_channel");
    ASSERT_TRUE(messages[0].payload.IsMap());
    EXPECT_EQ(messages[0].payload.Find("score")->text(), "40");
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

TEST_F(PubSubClientTest, FireReachesOnlyTheServiceSide) {
    auto service = server.ServiceUser();
    auto ordinary = server.Subscriber();
    ASSERT_TRUE(service && ordinary);
    ASSERT_TRUE(test::SubscribeRaw(*service, {"my_channel:fire", "my_channel"}));
    ASSERT_TRUE(test::SubscribeRaw(*ordinary, {"my_channel", "my_channel:presence"}));
    auto listener = Client();
    auto events = Record(*listener);
    listener->Subscribe({"my_channel"}, true);

    auto client = Client();
    auto fired = Send(*client, "my_channel", R"({"username":"","score":"","avatar":"","test":"new user"})", true);
    ASSERT_TRUE(Pump([&] { return fired->done; }));
    EXPECT_FALSE(fired->status.error) << fired->status.errorInformation;
    EXPECT_EQ(std::to_string(fired->result.timetoken).size(), 17u);

    const auto atService = test::Drain(*service, 300ms);
    ASSERT_EQ(atService.size(), 1u);
    EXPECT_EQ(atService[0].first, "my_channel:fire");
    for (const auto& [channel, body] : test::Drain(*ordinary, 100ms)) EXPECT_NE(channel, "my_channel") << body;
    run.Frames(3);
    EXPECT_TRUE(Messages(*events).empty());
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
        {sub.get(), {"SUBSCRIBE", "my_channel:fire"}, "subscribe key listens to the fire channel"},
        {sub.get(), {"ZRANGE", "vaults:ranking:scores", "0", "-1"}, "subscribe key reads the ranking"},
        {pub.get(), {"SUBSCRIBE", "my_channel"}, "publish key subscribes"},
        {pub.get(), {"PUBLISH", "other_channel", "{}"}, "publish key publishes elsewhere"},
        {pub.get(), {"ZADD", "vaults:ranking:scores", "380", "cheat"}, "publish key writes the ranking"},
        {svc.get(), {"PUBLISH", "my_channel:presence", "{}"}, "service fakes presence"},
        {svc.get(), {"SET", "elsewhere", "1"}, "service writes outside its keys"},
    };
    for (const auto& c : refused) {
        auto reply = c.link->Command(c.command, RedisLink::After(1000ms));
        ASSERT_TRUE(reply) << c.what << ": " << c.link->error();
        EXPECT_TRUE(reply->IsError()) << c.what;
        EXPECT_EQ(reply->str.rfind("NOPERM", 0), 0u) << c.what << ": " << reply->str;
    }
    auto published = pub->Command({"PUBLISH", "my_channel", "{}"}, RedisLink::After(1000ms));
    ASSERT_TRUE(published);
    EXPECT_FALSE(published->IsError());

    // Without a key, or with the wrong one, nothing at all.
    RedisLink anonymous;
    ASSERT_TRUE(anonymous.Connect(RedisEndpoint{"127.0.0.1", server.port()}, RedisLink::After(1000ms)));
    auto ping = anonymous.Command({"PING"}, RedisLink::After(1000ms));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->str.rfind("NOAUTH", 0), 0u) << ping->str;
    EXPECT_EQ(server.Connect(MessagingSettings::kPublishUser, server.subscribeKey), nullptr);
    EXPECT_EQ(server.Connect("default", ""), nullptr);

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
    ASSERT_TRUE(Pump([&] { return Connected(*events); }, 10000ms));
    EXPECT_FALSE(client->status().error);
    std::shared_ptr<Completion> retry;
    ASSERT_TRUE(Pump([&] {
        if (!retry || (retry->done && retry->status.error)) retry = Send(*client, "my_channel", R"({"again":"1"})");
        return retry->done && !retry->status.error;
    }, 10000ms));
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

    auto pub = server.Publisher();
    ASSERT_TRUE(pub);
    const std::string big = "\"" + std::string(70 * 1024, 'x') + "\"";
    const std::string limit = "\"" + std::string(PubSubClient::kMaxMessageBytes - 2, 'y') + "\"";
    for (const std::string* body : {&big, &limit}) ASSERT_TRUE(pub->Command({"PUBLISH", "my_channel", *body}, RedisLink::After(1000ms)));
    ASSERT_TRUE(Pump([&] { return !Messages(*events).empty(); }));
    run.Frames(3);
    ASSERT_EQ(Messages(*events).size(), 1u);
    EXPECT_EQ(Messages(*events)[0].text.size(), PubSubClient::kMaxMessageBytes);
    EXPECT_TRUE(run.console().Contains("Messaging: a message of " + std::to_string(big.size()) +
                                       " bytes on my_channel was dropped (limit 65536)"));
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

}  // namespace
}  // namespace vaults
