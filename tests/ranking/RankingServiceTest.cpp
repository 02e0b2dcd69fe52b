#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "net/RedisTestServer.h"
#include "storage/TestSupport.h"
#include "platform/net/MessagePayload.h"

namespace vaults {
namespace {

using namespace std::chrono_literals;
using test::RedisTestServer;

std::string HighScore(const std::string& name, const std::string& score, const std::string& avatar) {
    return R"({"username":")" + name + R"(","score":")" + score + R"(","avatar":")" + avatar + R"(","test":""})";
}
// prefix followed by n (built with += to stay clear of a false GCC 12 warning).
std::string Numbered(std::string prefix, int n) {
    prefix += std::to_string(n);
    return prefix;
}
const std::string kAnnouncement = R"({"username":"","score":"","avatar":"","test":"new user"})";

// The service executable against a server of the test's own, watched by an ordinary subscriber.
struct RankingServiceTest : ::testing::Test {
    RedisTestServer server;
    std::unique_ptr<RedisLink> watcher, pub;

    void SetUp() override {
        ASSERT_TRUE(server.Start()) << server.why();
        ASSERT_TRUE(server.StartService()) << server.why();
        Connect();
    }
    void Connect() {
        watcher = server.Subscriber();
        pub = server.Publisher();
        ASSERT_TRUE(watcher && pub);
        ASSERT_TRUE(test::SubscribeRaw(*watcher, {"my_channel"}));
    }
    void Send(const std::string& body, const std::string& channel = "my_channel") {
        auto r = pub->Command({"PUBLISH", channel, body}, RedisLink::After(1000ms));
        ASSERT_TRUE(r && !r->IsError()) << pub->error();
    }
    void Announce() { Send(kAnnouncement, "my_channel:fire"); }

    // The rankings seen on the channel until one equals `last` (or time runs out).
    std::vector<std::string> RankingsUntil(const std::string& last, std::chrono::milliseconds limit = 3000ms) {
        std::vector<std::string> out;
        const auto until = RedisLink::After(limit);
        while (RedisLink::Clock::now() < until && (out.empty() || out.back() != last)) {
            for (const auto& [channel, body] : test::Drain(*watcher, 50ms)) {
                const auto p = MessagePayload::Decode(body);
                if (p.Find("username") && p.Find("username")->IsStringArray()) out.push_back(body);
            }
        }
        return out;
    }
    std::vector<std::string> Members() {
        auto svc = server.ServiceUser();
        auto r = svc ? svc->Command({"ZRANGE", "vaults:ranking:scores", "0", "-1"}, RedisLink::After(1000ms)) : std::nullopt;
        std::vector<std::string> out;
        if (r)
            for (const auto& e : r->elements) out.push_back(e.str);
        return out;
    }
};

TEST_F(RankingServiceTest, KeepsValidBestScoresAndCountsTheRest) {
    const struct {
        std::string body;
        bool valid;
    } messages[] = {
        {HighScore("ann", "100", "1"), true},
        {HighScore("bob", "250", "2"), true},
        {HighScore("J\xC3\xBCrgen", "380", "9"), true},
        {HighScore("cy", "-380", "0"), true},
        {HighScore("dee", "0", "5"), true},
        {HighScore("bad-name", "10", "1"), false},
        {HighScore("two words", "10", "1"), false},
        {HighScore("Ace_Of_Clubs1", "10", "1"), false},
        {HighScore("eve", "381", "1"), false},
        {HighScore("eve", "1.5", "1"), false},
        {HighScore("eve", "10", "10"), false},
        {R"({"username":"eve","score":10,"avatar":"1","test":""})", false},
        {R"({"username":"eve","score":"10","test":""})", false},
        {R"({"username":"eve","score":"10","avatar":"1","test":"other"})", false},
        {"not json", false},
        {R"(["eve","10","1"])", false},
        {"\"" + std::string(70 * 1024, 'x') + "\"", false},
    };
    std::size_t invalid = 0;
    for (const auto& m : messages) {
        Send(m.body);
        invalid += !m.valid;
    }
    Announce();
    const std::string expected = "{\"username\":[\"J\xC3\xBCrgen\",\"bob\",\"ann\",\"dee\",\"cy\"],"
                                 R"("score":["380","250","100","0","-380"],"avatar":["9","2","1","5","0"]})";
    const auto rankings = RankingsUntil(expected);
    ASSERT_FALSE(rankings.empty()) << server.serviceLog();
    EXPECT_EQ(rankings.back(), expected) << server.serviceLog();
    EXPECT_EQ(Members().size(), 5u);

    server.StopService();
    const std::string log = server.serviceLog();
    std::size_t logged = 0;
    for (auto at = log.find("invalid message ignored"); at != std::string::npos; at = log.find("invalid message ignored", at + 1)) ++logged;
    EXPECT_EQ(logged, std::min<std::size_t>(invalid, 10));  // one by one up to ten per 10 s, then summed up
    EXPECT_NE(log.find("5 high scores (5 stored), " + std::to_string(invalid) + " invalid, 1 announcements"), std::string::npos) << log;
    EXPECT_EQ(server.service().exitCode(), 0);
}

TEST_F(RankingServiceTest, BestScoresOnlyRiseTheAvatarFollowsAndTenAreShown) {
    Send(HighScore("ann", "100", "1"));
    Send(HighScore("ann", "50", "2"));
    Announce();
    ASSERT_EQ(RankingsUntil(R"({"username":["ann"],"score":["100"],"avatar":["1"]})").back(),
              R"({"username":["ann"],"score":["100"],"avatar":["1"]})");
    Send(HighScore("ann", "150", "4"));
    ASSERT_EQ(RankingsUntil(R"({"username":["ann"],"score":["150"],"avatar":["4"]})").back(),
              R"({"username":["ann"],"score":["150"],"avatar":["4"]})");

    // Fifteen more players: the ranking shows ann and the nine best of them.
    for (int i = 0; i < 15; ++i) Send(HighScore(Numbered("p", i), std::to_string(10 * i), std::to_string(i % 10)));
    std::string names = "\"ann\"", scores = "\"150\"", avatars = "\"4\"";
    for (int i = 14; i >= 6; --i) {
        names += Numbered(",\"p", i) + "\"";
        scores += Numbered(",\"", 10 * i) + "\"";
        avatars += Numbered(",\"", i % 10) + "\"";
    }
    const std::string top = "{\"username\":[" + names + "],\"score\":[" + scores + "],\"avatar\":[" + avatars + "]}";
    EXPECT_EQ(RankingsUntil(top).back(), top);
}

TEST_F(RankingServiceTest, EveryAnnouncementIsAnsweredEvenWhenNothingChanged) {
    const std::string empty = R"({"username":[],"score":[],"avatar":[]})";
    Announce();
    EXPECT_EQ(RankingsUntil(empty), std::vector<std::string>{empty});
    std::this_thread::sleep_for(250ms);
    Announce();
    EXPECT_EQ(RankingsUntil(empty), std::vector<std::string>{empty});
    Send(HighScore("ann", "-5", "1"));  // a first entry changes the ranking
    EXPECT_EQ(RankingsUntil(R"({"username":["ann"],"score":["-5"],"avatar":["1"]})").size(), 1u);
}

TEST_F(RankingServiceTest, ChangesAreCoalescedToOneRankingPerInterval) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 60; ++i) Send(HighScore(Numbered("p", i), std::to_string(i), "1"));
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::string last;
    const auto until = RedisLink::After(2000ms);
    while (RedisLink::Clock::now() < until && last.find("\"p60\"") == std::string::npos) {
        for (const auto& [channel, body] : test::Drain(*watcher, 20ms)) {
            if (body.rfind(R"({"username":[)", 0) != 0) continue;  // the high scores themselves
            last = body;
            arrivals.push_back(std::chrono::steady_clock::now());
        }
    }
    ASSERT_NE(last.find(R"({"username":["p60","p59")"), std::string::npos) << last;
    const auto elapsed = arrivals.back() - start;
    EXPECT_LE(arrivals.size(), static_cast<std::size_t>(2 + elapsed / 200ms));
    for (std::size_t i = 1; i < arrivals.size(); ++i) EXPECT_GE(arrivals[i] - arrivals[i - 1], 150ms);  // 200 ms, less delivery jitter
}

TEST_F(RankingServiceTest, InstancesShareTheirStateAndComeBackAfterTheServer) {
    test::ChildProcess second;
    ASSERT_TRUE(second.Start({(test::ServiceDir() / "vaults-ranking").string(), "--redis", server.url()},
                             {"PATH=/usr/bin:/bin", "VAULTS_SERVICE_PASSWORD=" + server.servicePassword}, server.dir() + "/second.log"));
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return server.FireSubscribers() == 2; }, 5000ms));
    Send(HighScore("ann", "10", "1"));
    const std::string one = R"({"username":["ann"],"score":["10"],"avatar":["1"]})";
    EXPECT_EQ(RankingsUntil(one).back(), one);
    server.StopService();
    Send(HighScore("bob", "20", "2"));  // only the second instance is left to rank it
    const std::string two = R"({"username":["bob","ann"],"score":["20","10"],"avatar":["2","1"]})";
    EXPECT_EQ(RankingsUntil(two).back(), two);

    server.Stop();
    ASSERT_TRUE(server.Start()) << server.why();  // nothing persisted in tests: the ranking starts over
    Connect();
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return server.FireSubscribers() == 1; }, 5000ms));
    Send(HighScore("cy", "30", "3"));
    const std::string three = R"({"username":["cy"],"score":["30"],"avatar":["3"]})";
    EXPECT_EQ(RankingsUntil(three).back(), three);
    EXPECT_TRUE(second.Running());
}

TEST(RankingServiceStartTest, RefusesToRunWithoutItsCredentialsAndNeverShowsThem) {
    const std::string exe = (test::ServiceDir() / "vaults-ranking").string();
    test::TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* says;
        bool exits;
    } cases[] = {
        {{exe, "--redis", "redis://127.0.0.1:1"}, {}, "set VAULTS_SERVICE_PASSWORD", true},
        {{exe, "--redis", "redis://vaults-ranking:hunter22@127.0.0.1:1"}, {"VAULTS_SERVICE_PASSWORD=hunter22"}, "must not carry a user or password", true},
        {{exe, "--password", "hunter22"}, {"VAULTS_SERVICE_PASSWORD=hunter22"}, "unknown or incomplete argument --password", true},
        // A named settings file that is missing is said; the service goes on with the environment.
        {{exe, "--settings", dir.path() + "/none.json", "--redis", "redis://127.0.0.1:1"}, {"VAULTS_SERVICE_PASSWORD=hunter22"}, "cannot read", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        test::ChildProcess p;
        std::vector<std::string> env = c.env;
        env.push_back("PATH=/usr/bin:/bin");
        const std::string out = dir.path() + "/out" + std::to_string(n++);
        ASSERT_TRUE(p.Start(c.args, env, out));
        ASSERT_TRUE(RedisTestServer::WaitFor([&] { return test::ReadText(out).find(c.says) != std::string::npos; }, 3000ms))
            << test::ReadText(out);
        if (c.exits) {
            EXPECT_EQ(p.Wait(3000ms), 2);
        } else {
            EXPECT_TRUE(p.Running());
            p.Stop();
        }
        EXPECT_EQ(test::ReadText(out).find("hunter22"), std::string::npos) << test::ReadText(out);
    }
}

TEST_F(RankingServiceTest, AWrongPasswordIsRetriedAndNeverLogged) {
    test::ChildProcess wrong;
    ASSERT_TRUE(wrong.Start({(test::ServiceDir() / "vaults-ranking").string(), "--redis", server.url()},
                            {"PATH=/usr/bin:/bin", "VAULTS_SERVICE_PASSWORD=not-the-password"}, server.dir() + "/wrong.log"));
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return !test::ReadText(server.dir() + "/wrong.log").empty(); }, 3000ms));
    std::this_thread::sleep_for(600ms);  // a few attempts
    EXPECT_TRUE(wrong.Running());
    wrong.Stop();
    const std::string log = test::ReadText(server.dir() + "/wrong.log");
    EXPECT_NE(log.find("authentication as vaults-ranking failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("not-the-password"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;  // the same failure is said once, then the summary
}

}  // namespace
}  // namespace vaults
