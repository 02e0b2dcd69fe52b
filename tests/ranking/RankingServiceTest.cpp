#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    // What the game's client does: append to the channel's inbox with the publish key.
    void Send(const std::string& body, const std::string& channel = "my_channel") {
        auto r = pub->Command({"XADD", "vaults:inbox:my_channel", "*", "channel", channel, "body", body},
                              RedisLink::After(test::kLoadedMachineWait));
        ASSERT_TRUE(r && !r->IsError()) << pub->error() << (r ? r->str : "");
    }
    void Announce() { Send(kAnnouncement, "my_channel:fire"); }
    // An append with its own id, so that the order of posting is the test's (ids only rise).
    void SendAt(long long ms, const std::string& body, const std::string& channel = "my_channel") {
        auto r = pub->Command({"XADD", "vaults:inbox:my_channel", std::to_string(ms) + "-0", "channel", channel, "body", body},
                              RedisLink::After(test::kLoadedMachineWait));
        ASSERT_TRUE(r && !r->IsError()) << pub->error() << (r ? r->str : "");
    }
    static long long MinutesAgo(int minutes) {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch() - minutes * 1min).count();
    }

    // The rankings seen on the channel until one equals `last` (or time runs out).
    std::vector<std::string> RankingsUntil(const std::string& last, std::chrono::milliseconds limit = test::kLoadedMachineWait) {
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
    // Every entry read has been acknowledged, so the service has taken in what Redis answered to its
    // stores: its closing counts then hold them all (a service stopped mid-store never hears the answer).
    bool Settled() {
        auto p = server.AdminCommand({"XPENDING", "vaults:inbox:my_channel", "vaults-ranking"});
        return p && p->IsArray() && !p->elements.empty() && p->elements[0].integer == 0;
    }
    std::vector<std::string> Members() {
        auto svc = server.ServiceUser();
        auto r =
            svc ? svc->Command({"ZRANGE", "vaults:ranking:board", "0", "-1"}, RedisLink::After(test::kLoadedMachineWait)) : std::nullopt;
        std::vector<std::string> out;
        if (r)
            for (const auto& e : r->elements) out.push_back(e.str);
        return out;
    }
};

TEST_F(RankingServiceTest, KeepsValidBestScoresAndCountsTheRest) {
    // clang-format off
    const struct {
        std::string body;
        bool valid;
    } messages[] = {
        {HighScore("ann", "100", "1"), true},
        {HighScore("bob", "250", "2"), true},
        {HighScore("J\xC3\xBCrgen", "380", "9"), true},
        {HighScore("cy", "-380", "0"), true},
        {HighScore("dee", "0", "5"), true},
        {HighScore("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", "7", "3"), true},  // woman, joiner, laptop
        {HighScore("\xE2\x9D\xA4\xEF\xB8\x8F", "6", "4"), true},                          // heart, variation selector
        {HighScore("nul\\u0000", "10", "1"), false},
        {HighScore("bel\\u0007", "10", "1"), false},
        {HighScore("\\u001bc", "10", "1"), false},  // ESC c resets a terminal
        {HighScore("del\x7f", "10", "1"), false},
        {HighScore("csi\xC2\x9B", "10", "1"), false},        // C1
        {HighScore("rlo\xE2\x80\xAE" "evil", "10", "1"), false},  // U+202E
        {HighScore("lri\xE2\x81\xA6x", "10", "1"), false},     // U+2066
        {HighScore("\xEF\xBB\xBF" "bom", "10", "1"), false},    // U+FEFF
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
    // clang-format on
    std::size_t invalid = 0;
    for (const auto& m : messages) {
        Send(m.body);
        invalid += !m.valid;
    }
    Announce();
    const std::string expected =
        "{\"username\":[\"J\xC3\xBCrgen\",\"bob\",\"ann\",\"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\",\"\xE2\x9D\xA4\xEF\xB8\x8F\",\"dee\",\"cy\"],"
        R"("score":["380","250","100","7","6","0","-380"],"avatar":["9","2","1","3","4","5","0"]})";
    const auto rankings = RankingsUntil(expected);
    ASSERT_FALSE(rankings.empty()) << server.serviceLog();
    EXPECT_EQ(rankings.back(), expected) << server.serviceLog();
    EXPECT_EQ(Members().size(), 7u);

    server.StopService();
    const std::string log = server.serviceLog();
    std::size_t logged = 0;
    for (auto at = log.find("invalid message ignored"); at != std::string::npos; at = log.find("invalid message ignored", at + 1)) ++logged;
    EXPECT_EQ(logged, std::min<std::size_t>(invalid, 10));  // one by one up to ten per 10 s, then summed up
    EXPECT_NE(log.find("7 high scores (7 stored), " + std::to_string(invalid) + " invalid, 1 announcements"), std::string::npos) << log;
    EXPECT_EQ(server.service().exitCode(), 0);
}

TEST_F(RankingServiceTest, BestScoresOnlyRiseTheAvatarFollowsAndTenAreShown) {
    Send(HighScore("ann", "100", "1"));
    Send(HighScore("ann", "50", "2"));  // lower: the score stays, the avatar is the new one
    Announce();
    ASSERT_EQ(RankingsUntil(R"({"username":["ann"],"score":["100"],"avatar":["2"]})").back(),
              R"({"username":["ann"],"score":["100"],"avatar":["2"]})");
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

TEST_F(RankingServiceTest, EqualScoresRankByWhoReachedThemFirstAndShowTheLatestAvatar) {
    const long long t = MinutesAgo(10);
    SendAt(t + 0, HighScore("bob", "200", "1"));
    SendAt(t + 1, HighScore("ann", "200", "9"));  // a dearer avatar does not rank higher
    SendAt(t + 2, HighScore("cy", "200", "5"));
    SendAt(t + 3, HighScore("ann", "200", "2"));  // the same score again: her place stays, the avatar is the new one
    SendAt(t + 4, HighScore("bob", "150", "7"));  // lower: his score and place stay, the avatar is the new one
    SendAt(t + 5, HighScore("dee", "250", "3"));
    SendAt(t + 6, kAnnouncement, "my_channel:fire");
    const std::string expected = R"({"username":["dee","bob","ann","cy"],"score":["250","200","200","200"],"avatar":["3","7","2","5"]})";
    EXPECT_EQ(RankingsUntil(expected).back(), expected) << server.serviceLog();

    // Read out of order: an entry another consumer left unacknowledged is stored after two later
    // ones, and still counts as first, with the avatar of the latest post.
    server.StopService();
    SendAt(t + 10, HighScore("zed", "300", "1"));
    auto svc = server.ServiceUser();
    ASSERT_TRUE(svc);
    auto read = svc->Command({"XREADGROUP", "GROUP", "vaults-ranking", "gone", "COUNT", "1", "STREAMS", "vaults:inbox:my_channel", ">"},
                             RedisLink::After(test::kLoadedMachineWait));
    ASSERT_TRUE(read && read->IsArray()) << (read ? read->str : svc->error());
    SendAt(t + 11, HighScore("yan", "300", "9"));
    SendAt(t + 12, HighScore("zed", "300", "2"));
    ASSERT_TRUE(server.StartService({"--claim-after-ms", "1000"})) << server.why();
    const std::string later = R"({"username":["zed","yan","dee","bob","ann","cy"],"score":["300","300","250","200","200","200"],)"
                              R"("avatar":["2","9","3","7","2","5"]})";
    EXPECT_TRUE(RedisTestServer::WaitFor(
        [&] {
            Announce();
            const auto r = RankingsUntil(later, 500ms);
            return !r.empty() && r.back() == later;
        },
        test::kLoadedMachineWait))
        << server.serviceLog();
}

// A deployed Redis keeps the best scores as score x 10 + avatar: the service moves them into the
// ranking as the players saw them, before any new post, and leaves no old store behind.
TEST_F(RankingServiceTest, AStoreOfTheOldFormIsMovedInTheOrderItShowed) {
    server.StopService();
    auto old = server.AdminCommand({"ZADD", "vaults:ranking:best", "2009", "ann", "2001", "bob", "1503", "dee", "-3795", "cy"});
    ASSERT_TRUE(old && old->integer == 4) << (old ? old->str : "");
    ASSERT_TRUE(server.StartService()) << server.why();
    Send(HighScore("eve", "200", "9"));  // ties with the old scores, reached after them
    Send(HighScore("bob", "200", "0"));  // an old name posting its score again
    Announce();
    const std::string expected = R"({"username":["ann","bob","eve","dee","cy"],"score":["200","200","200","150","-380"],)"
                                 R"("avatar":["9","0","9","3","5"]})";
    EXPECT_EQ(RankingsUntil(expected).back(), expected) << server.serviceLog();
    const auto gone = server.AdminCommand({"EXISTS", "vaults:ranking:best"});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->integer, 0);
    // A second instance finds nothing more to move.
    test::ChildProcess second;
    ASSERT_TRUE(server.StartServiceAs(second, "second.log", {"--consumer", "second"})) << server.why();
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return test::ReadText(server.dir() + "/second.log").find("reading ") != std::string::npos; },
                                         test::kLoadedMachineWait));
    second.Stop();
    server.StopService();
    EXPECT_NE(server.serviceLog().find("moved 4 best scores from vaults:ranking:best"), std::string::npos) << server.serviceLog();
    EXPECT_EQ(test::ReadText(server.dir() + "/second.log").find("moved"), std::string::npos);
}

TEST_F(RankingServiceTest, EveryAnnouncementIsAnsweredEvenWhenNothingChanged) {
    const std::string empty = R"({"username":[],"score":[],"avatar":[]})";
    Announce();
    EXPECT_EQ(RankingsUntil(empty), std::vector<std::string>{empty}) << server.serviceLog();
    std::this_thread::sleep_for(250ms);
    Announce();
    EXPECT_EQ(RankingsUntil(empty), std::vector<std::string>{empty}) << server.serviceLog();
    Send(HighScore("ann", "-5", "1"));  // a first entry changes the ranking
    EXPECT_EQ(RankingsUntil(R"({"username":["ann"],"score":["-5"],"avatar":["1"]})").size(), 1u) << server.serviceLog();
}

TEST_F(RankingServiceTest, ChangesAreCoalescedToOneRankingPerInterval) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 60; ++i) Send(HighScore(Numbered("p", i), std::to_string(i), "1"));
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::string last;
    const auto until = RedisLink::After(test::kLoadedMachineWait);
    while (RedisLink::Clock::now() < until && last.find("\"p60\"") == std::string::npos) {
        for (const auto& [channel, body] : test::Drain(*watcher, 20ms)) {
            if (body.rfind(R"({"username":[)", 0) != 0) continue;  // the high scores themselves
            last = body;
            arrivals.push_back(std::chrono::steady_clock::now());
        }
    }
    ASSERT_NE(last.find(R"({"username":["p60","p59")"), std::string::npos) << last;
    const auto elapsed = arrivals.back() - start;
    // One per 200 ms at most (the times seen here carry this reader's own delays, so only the count is judged).
    EXPECT_LE(arrivals.size(), static_cast<std::size_t>(2 + elapsed / 200ms));
}

TEST_F(RankingServiceTest, InstancesShareTheWorkAndComeBackAfterTheServer) {
    test::ChildProcess second;
    ASSERT_TRUE(server.StartServiceAs(second, "second.log", {"--consumer", "second"})) << server.why();
    // One at a time, so that each entry finds both instances waiting.
    for (int i = 0; i < 200; ++i) {
        Send(HighScore(Numbered("p", i), std::to_string(i % 300), "1"));
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return Members().size() == 200; }, test::kLoadedMachineWait)) << Members().size();
    server.StopService();
    Send(HighScore("bob", "380", "2"));  // only the second instance is left to rank it
    const std::string top = R"({"username":["bob","p199")";
    ASSERT_TRUE(RedisTestServer::WaitFor(
        [&] {
            const auto r = RankingsUntil("", 100ms);
            return !r.empty() && r.back().rfind(top, 0) == 0;
        },
        test::kLoadedMachineWait));

    server.Stop();
    ASSERT_TRUE(server.Start()) << server.why();  // the ranking is kept
    Connect();
    Send(HighScore("cy", "379", "3"));
    // The service comes back on its own backoff, which grows while the server is down.
    std::string last;
    EXPECT_TRUE(RedisTestServer::WaitFor(
        [&] {
            const auto r = RankingsUntil("", 100ms);
            if (!r.empty()) last = r.back();
            return last.rfind(R"({"username":["bob","cy","p199")", 0) == 0;
        },
        test::kLoadedMachineWait))
        << last;
    EXPECT_TRUE(second.Running());
    second.Stop();
    // Each instance took a share of the 200.
    const auto firstLog = server.serviceLog(), secondLog = test::ReadText(server.dir() + "/second.log");
    for (const std::string* log : {&firstLog, &secondLog}) {
        const auto at = log->find("stopped: ");
        ASSERT_NE(at, std::string::npos) << *log;
        EXPECT_GE(std::stoi(log->substr(at + 9)), 20) << *log;
    }
}

// Redis killed, or stopped cleanly, while scores and the stream's bookkeeping are on disk: after
// the restart every score is there, the group remembers what was read, and nothing was refused.
TEST_F(RankingServiceTest, TheRankingOutlivesRedisRestartsOfBothKinds) {
    for (const bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "kill -9" : "SIGTERM");
        const std::size_t before = Members().size();
        for (int i = 0; i < 150; ++i) Send(HighScore(Numbered(kill ? "k" : "t", i), std::to_string(i), std::to_string(i % 10)));
        Announce();
        ASSERT_TRUE(RedisTestServer::WaitFor([&] { return Members().size() == before + 150; }, test::kLoadedMachineWait))
            << Members().size();
        // Acknowledged: nothing of ours is pending.
        ASSERT_TRUE(RedisTestServer::WaitFor(
            [&] {
                auto p = server.AdminCommand({"XPENDING", "vaults:inbox:my_channel", "vaults-ranking"});
                return p && p->IsArray() && !p->elements.empty() && p->elements[0].integer == 0;
            },
            test::kLoadedMachineWait));
        const auto lastId = server.AdminCommand({"XREVRANGE", "vaults:inbox:my_channel", "+", "-", "COUNT", "1"});
        ASSERT_TRUE(lastId && lastId->IsArray() && lastId->elements.size() == 1);
        server.StopService();

        if (kill)
            server.Kill();
        else
            server.Stop();
        ASSERT_TRUE(server.Start()) << server.why();
        EXPECT_EQ(Members().size(), before + 150);
        const auto groups = server.AdminCommand({"XINFO", "GROUPS", "vaults:inbox:my_channel"});
        ASSERT_TRUE(groups && groups->IsArray() && groups->elements.size() == 1);
        const auto& g = groups->elements[0].elements;
        for (std::size_t k = 0; k + 1 < g.size(); k += 2) {
            if (g[k].str == "pending") {
                EXPECT_EQ(g[k + 1].integer, 0);
            }
            if (g[k].str == "last-delivered-id") {
                EXPECT_EQ(g[k + 1].str, lastId->elements[0].elements[0].str);
            }
        }
        EXPECT_EQ(server.redisLog().find("NOPERM"), std::string::npos) << server.redisLog();
        ASSERT_TRUE(server.StartService()) << server.why();
        Connect();
    }
}

// Entries read and never acknowledged (a service killed mid-batch) are read again: by the same
// consumer when it comes back, by any other once they have waited long enough.
TEST_F(RankingServiceTest, EntriesReadButNotAcknowledgedAreReadAgain) {
    server.StopService();
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const struct {
        std::string consumer;
        std::vector<std::string> args;
    } cases[] = {
        {host, {}},                             // the restarted instance itself
        {"gone", {"--claim-after-ms", "200"}},  // an instance that never came back
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.consumer);
        const std::string name = Numbered("lost", round++);
        Send(HighScore(name, "300", "1"));
        auto svc = server.ServiceUser();
        ASSERT_TRUE(svc);
        svc->Command({"XGROUP", "CREATE", "vaults:inbox:my_channel", "vaults-ranking", "0", "MKSTREAM"},
                     RedisLink::After(test::kLoadedMachineWait));
        auto read =
            svc->Command({"XREADGROUP", "GROUP", "vaults-ranking", c.consumer, "COUNT", "100", "STREAMS", "vaults:inbox:my_channel", ">"},
                         RedisLink::After(test::kLoadedMachineWait));
        ASSERT_TRUE(read && read->IsArray()) << (read ? read->str : svc->error());
        test::ChildProcess p;
        ASSERT_TRUE(server.StartServiceAs(p, "reread.log", c.args)) << server.why();
        EXPECT_TRUE(RedisTestServer::WaitFor(
            [&] {
                const auto m = Members();
                return std::find(m.begin(), m.end(), name) != m.end();
            },
            test::kLoadedMachineWait))
            << test::ReadText(server.dir() + "/reread.log");
        p.Stop();
    }
}

TEST_F(RankingServiceTest, OnlyTheBestNamesAreKept) {
    server.StopService();
    ASSERT_TRUE(server.StartService({"--max-names", "5"})) << server.why();
    for (int i = 0; i < 20; ++i) Send(HighScore(Numbered("p", i), std::to_string(i * 10), "1"));
    Announce();
    // Five names are there after the first batch already: wait for the last one.
    const std::vector<std::string> best{"p15", "p16", "p17", "p18", "p19"};
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return Members() == best; }, test::kLoadedMachineWait)) << Members().size();
    EXPECT_TRUE(RedisTestServer::WaitFor([&] { return !RankingsUntil("", 50ms).empty(); }, test::kLoadedMachineWait));
    Send(HighScore("low", "0", "1"));  // below the fifth: not kept
    Send(HighScore("high", "380", "1"));
    ASSERT_TRUE(RedisTestServer::WaitFor(
        [&] {
            const auto m = Members();
            return !m.empty() && m.back() == "high";
        },
        test::kLoadedMachineWait));
    EXPECT_EQ(Members(), (std::vector<std::string>{"p16", "p17", "p18", "p19", "high"}));
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return Settled(); }, test::kLoadedMachineWait));
    const auto avatars = server.AdminCommand({"ZCARD", "vaults:ranking:avatar"});
    ASSERT_TRUE(avatars);
    EXPECT_EQ(avatars->integer, 5);  // the avatars of trimmed names go with them
    server.StopService();
    EXPECT_NE(server.serviceLog().find("17 names trimmed"), std::string::npos) << server.serviceLog();
}

// An inbox whose ids were forged ahead of the clock, with entries on both sides of the forged
// one and two instances starting at once: it is set aside once, read to its end by both, and
// the games go on in a fresh inbox.
TEST_F(RankingServiceTest, APoisonedInboxIsSetAsideOnceAndReadToItsEnd) {
    server.StopService();
    for (int i = 0; i < 300; ++i) Send(HighScore(Numbered("p", i), std::to_string(i % 300), "1"));
    auto r =
        pub->Command({"XADD", "vaults:inbox:my_channel", "99999999999999-0", "channel", "my_channel", "body", HighScore("far", "1", "1")},
                     RedisLink::After(test::kLoadedMachineWait));
    ASSERT_TRUE(r && !r->IsError()) << (r ? r->str : pub->error());
    for (int i = 0; i < 300; ++i) Send(HighScore(Numbered("q", i), std::to_string(i % 300), "2"));
    test::ChildProcess second;
    ASSERT_TRUE(server.StartService()) << server.why();
    ASSERT_TRUE(server.StartServiceAs(second, "second.log", {"--consumer", "second"})) << server.why();
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return Members().size() == 601; }, test::kLoadedMachineWait))
        << Members().size() << server.serviceLog();
    ASSERT_TRUE(RedisTestServer::WaitFor(
        [&] {
            auto asides = server.AdminCommand({"SMEMBERS", "vaults:ranking:asides"});
            auto keys = server.AdminCommand({"KEYS", "vaults:ranking:aside:*"});
            return asides && asides->elements.empty() && keys && keys->elements.empty();
        },
        test::kLoadedMachineWait));

    // The fresh inbox takes ids from the clock again, and is read.
    const auto before = std::chrono::system_clock::now();
    Send(HighScore("late", "5", "3"));
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return Members().size() == 602; }, test::kLoadedMachineWait));
    auto last = server.AdminCommand({"XREVRANGE", "vaults:inbox:my_channel", "+", "-", "COUNT", "1"});
    ASSERT_TRUE(last && last->elements.size() == 1);
    const long long ms = std::stoll(last->elements[0].elements[0].str);
    EXPECT_LT(ms, std::chrono::duration_cast<std::chrono::milliseconds>(before.time_since_epoch()).count() + 60000);
    second.Stop();
    server.StopService();
    const std::string logs = server.serviceLog() + test::ReadText(server.dir() + "/second.log");
    std::size_t lines = 0;
    for (auto at = logs.find("the inbox was poisoned"); at != std::string::npos; at = logs.find("the inbox was poisoned", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << logs;
}

// A receipt for each settled entry that carries a well-formed token, saying whether it was
// taken or refused; never more of them than the cap.
TEST_F(RankingServiceTest, SettledEntriesWithATokenGetAReceiptAndReceiptsAreCapped) {
    server.StopService();
    ASSERT_TRUE(server.StartService({"--max-receipts", "5"})) << server.why();
    const auto token = [](int n) {
        std::string t = "0123456789abcdef0123456789abc";
        t += std::to_string(100 + n);
        return t;
    };
    const auto sendWith = [&](const std::string& body, const std::string& channel, const std::string& receipt) {
        auto r = pub->Command({"XADD", "vaults:inbox:my_channel", "*", "channel", channel, "body", body, "receipt", receipt},
                              RedisLink::After(test::kLoadedMachineWait));
        ASSERT_TRUE(r && !r->IsError());
    };
    const auto outcome = [&](const std::string& t) -> int {
        auto r = server.AdminCommand({"ZSCORE", "vaults:ranking:receipts", t});
        if (!r || r->type != RedisReply::Type::String) return 0;
        return static_cast<int>(std::llround(std::stod(r->str)) % 4);
    };
    const auto count = [&] {
        auto r = server.AdminCommand({"ZCARD", "vaults:ranking:receipts"});
        return r ? r->integer : -1;
    };
    sendWith(HighScore("ann", "100", "1"), "my_channel", token(0));
    sendWith(HighScore("bad-name", "100", "1"), "my_channel", token(1));
    sendWith(kAnnouncement, "my_channel:fire", token(2));
    sendWith(HighScore("bob", "90", "1"), "my_channel", "NOT-A-TOKEN");
    sendWith(HighScore("cy", "80", "1"), "my_channel", token(3) + "0");  // too long
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return count() == 3 && Members().size() == 3; }, test::kLoadedMachineWait)) << count();
    EXPECT_EQ(outcome(token(0)), 1);
    EXPECT_EQ(outcome(token(1)), 2);
    EXPECT_EQ(outcome(token(2)), 1);
    for (int i = 10; i < 30; ++i) sendWith(HighScore(Numbered("p", i), "1", "1"), "my_channel", token(i));
    // The newest is kept: once it is there, all are written.
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return outcome(token(29)) == 1; }, test::kLoadedMachineWait));
    EXPECT_EQ(count(), 5);
    server.StopService();
    EXPECT_NE(server.serviceLog().find("23 receipts"), std::string::npos) << server.serviceLog();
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
        {{exe, "--redis", "rediss://127.0.0.1:1"}, {}, "set VAULTS_SERVICE_PASSWORD", true},
        {{exe, "--redis", "redis://vaults-ranking:hunter22@127.0.0.1:1"},
         {"VAULTS_SERVICE_PASSWORD=hunter22"},
         "must not carry a user or password",
         true},
        {{exe, "--password", "hunter22"}, {"VAULTS_SERVICE_PASSWORD=hunter22"}, "unknown or incomplete argument --password", true},
        // A named settings file that is missing is said; the service goes on with the environment.
        {{exe, "--settings", dir.path() + "/none.json", "--redis", "rediss://127.0.0.1:1"},
         {"VAULTS_SERVICE_PASSWORD=hunter22"},
         "cannot read",
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        test::ChildProcess p;
        std::vector<std::string> env = c.env;
        env.push_back("PATH=/usr/bin:/bin");
        const std::string out = dir.path() + "/out" + std::to_string(n++);
        ASSERT_TRUE(p.Start(c.args, env, out));
        ASSERT_TRUE(
            RedisTestServer::WaitFor([&] { return test::ReadText(out).find(c.says) != std::string::npos; }, test::kLoadedMachineWait))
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
                            {"PATH=/usr/bin:/bin", "VAULTS_PLAINTEXT=1", "VAULTS_SERVICE_PASSWORD=not-the-password"},
                            server.dir() + "/wrong.log"));
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return !test::ReadText(server.dir() + "/wrong.log").empty(); }, test::kLoadedMachineWait));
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
