#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/RedisTestServer.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Culture.h"
#include "platform/net/MessagePayload.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "ranking/GlobalScorboard.h"
#include "ranking/LoadRanking.h"
#include "ranking/RankingClientKeeper.h"
#include "ranking/MyClass.h"
#include "ranking/ScoreboardFile.h"

namespace vaults {
namespace {

using namespace std::chrono_literals;
using P = PlayerPrefsManager;
using test::RedisTestServer;

const std::string kFirstRun =
    "0-Not Found-0\n1-Not Found-0\n2-Not Found-0\n3-Not Found-0\n4-Not Found-0\n"
    "5-Not Found-0\n6-Not Found-0\n7-Not Found-0\n8-Not Found-0\n9-Not Found-0\nNever";
const std::string kAnnsScore = R"({"username":"ann","score":"120","avatar":"3","test":""})";

// The menu with the exchange, against a server of the test's own; the scoreboard window in a
// scene of its own, to show what the next menu load would show.
struct LoadRankingTest : ::testing::Test {
    RedisTestServer server;
    PreferencesStore store;
    PlayerPrefs::Install install{(store.OpenInMemory(), store)};
    std::filesystem::path dir;
    std::chrono::system_clock::time_point now = *Culture::FromLocal({2024, 6, 15, 12, 0, 0});

    HeadlessRunner run{[](Engine& e) {
        e.RegisterScene("Menu", [](Scene& s) { s.CreateObject("Ranking").AddComponent<LoadRanking>(); });
        e.RegisterScene("Elsewhere", [](Scene&) {});
        e.RegisterScene("Board", [](Scene& s) {
            std::vector<std::string> names;
            for (int i = 0; i < 10; ++i) names.push_back("avatar_" + std::to_string(i));
            s.engine().resources().DefineSprites("Sprites/Avatars", names, 160, 160);
            auto& board = s.CreateObject("Scoreboard").AddComponent<GlobalScorboard>();
            for (const auto* sprite : s.engine().resources().LoadAll("Sprites/Avatars")) board.sprites.push_back(sprite);
            for (int r = 0; r < 10; ++r) {
                const std::string n = std::to_string(r);
                board.avatars.push_back(&s.CreateObject("Avatar" + n).AddComponent<Image>());
                board.username.push_back(&s.CreateObject("Name" + n).AddComponent<Label>());
                board.comments.push_back(&s.CreateObject("Comment" + n).AddComponent<Label>());
                board.scores.push_back(&s.CreateObject("Score" + n).AddComponent<Label>());
            }
            board.lastUpdateText = &s.CreateObject("LastUpdate").AddComponent<Label>();
        });
    }};

    void SetUp() override {
        for (const char* v : {"VAULTS_SETTINGS", "VAULTS_MESSAGING_URL", "VAULTS_SUBSCRIBE_KEY", "VAULTS_PUBLISH_KEY"}) ::unsetenv(v);
        dir = std::filesystem::path(server.dir()) / "data";
        std::filesystem::create_directories(dir);
        run.engine().SetPersistentDataPath(dir.string());
        run.engine().clock().Set(now);
        ASSERT_TRUE(server.Start()) << server.why();
        std::ofstream(dir / "settings.json") << R"({"messaging": )" << server.MessagingJson() << "}";
        WriteGlobal(kFirstRun);
        P::SetName("ann");
        P::SetHighestScore("120");
        P::SetAvatar(3);
        P::SetPosted(0);
    }

    void WriteGlobal(const std::string& text) { ASSERT_TRUE(TextFile::ReplaceNow(GlobalPath(), text, run.console())); }
    std::string GlobalPath() const { return dir.string() + "/global.dat"; }
    std::string Global() const { return TextFile::ReadAll(GlobalPath()).value_or("<missing>"); }

    bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
        return RedisTestServer::WaitFor(
            [&] {
                run.Step();
                return pred();
            },
            limit);
    }
    void StartMenu() {
        if (!run.scene())
            ASSERT_TRUE(run.Start("Menu"));
        else
            ASSERT_TRUE(run.engine().LoadScene("Menu"));
        run.Step();
    }
    bool Subscribed() { return test::Mentions(run.console(), "In Example, SusbcribeCallback in presencemy_channel") > 0; }
    std::unique_ptr<RedisLink> Watch() {
        auto link = server.Subscriber();
        if (!link || !test::SubscribeRaw(*link, {"my_channel", "my_channel:presence"})) return nullptr;
        return link;
    }
    static std::vector<std::string> On(const std::vector<std::pair<std::string, std::string>>& messages, const std::string& channel) {
        std::vector<std::string> out;
        for (const auto& [c, body] : messages)
            if (c == channel) out.push_back(body);
        return out;
    }
    // A message on the channel, as only the service's user may send it.
    void Publish(RedisLink& link, const std::string& body) {
        auto r = link.Command({"PUBLISH", "my_channel", body}, RedisLink::After(1000ms));
        ASSERT_TRUE(r && !r->IsError()) << link.error() << (r ? r->str : "");
    }
    // A best score from another game: appended to the inbox with the publish key.
    void Post(RedisLink& link, const std::string& body) {
        auto r = link.Command({"XADD", "vaults:inbox:my_channel", "*", "channel", "my_channel", "body", body}, RedisLink::After(1000ms));
        ASSERT_TRUE(r && !r->IsError()) << link.error() << (r ? r->str : "");
    }
    // The inbox's entries: (channel field, body).
    std::vector<std::pair<std::string, std::string>> Inbox() {
        std::vector<std::pair<std::string, std::string>> out;
        const auto r = server.AdminCommand({"XRANGE", "vaults:inbox:my_channel", "-", "+"});
        if (!r || !r->IsArray()) return out;
        for (const auto& e : r->elements) {
            std::string channel, body;
            const auto& f = e.elements[1].elements;
            for (std::size_t k = 0; k + 1 < f.size(); k += 2) {
                if (f[k].str == "channel") channel = f[k + 1].str;
                if (f[k].str == "body") body = f[k + 1].str;
            }
            out.emplace_back(channel, body);
        }
        return out;
    }
};

TEST(MyClassTest, MessagesAreCompactObjectsOfFourStringsInOrder) {
    MyClass announcement;
    announcement.test = "new user";
    EXPECT_EQ(announcement.ToJson(), R"({"username":"","score":"","avatar":"","test":"new user"})");
    EXPECT_EQ((MyClass{"ann", "120", "3", ""}.ToJson()), kAnnsScore);
    EXPECT_EQ((MyClass{"a\"b", "1", "0", ""}.ToJson()), R"({"username":"a\"b","score":"1","avatar":"0","test":""})");
}

TEST_F(LoadRankingTest, BestScoreIsPublishedOnceAndMarkedOnlyWhenConfirmed) {
    auto watcher = Watch();
    ASSERT_TRUE(watcher);
    StartMenu();
    EXPECT_EQ(P::GetPosted(), 0);  // the confirmation comes in a later frame
    const auto& lines = run.console().Lines();
    const auto text = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.text == kAnnsScore; });
    const auto clicked = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.text == "You have clicked the button!"; });
    ASSERT_NE(text, lines.end());
    ASSERT_NE(clicked, lines.end());
    EXPECT_LT(text, clicked);

    // The best score and the announcement go to the service through the inbox, where they wait
    // for it; the channel carries only what the service sends.
    const std::string announcement = R"({"username":"","score":"","avatar":"","test":"new user"})";
    const std::vector<std::pair<std::string, std::string>> sent{{"my_channel:fire", announcement}, {"my_channel", kAnnsScore}};
    ASSERT_TRUE(Pump([&] { return Inbox().size() == 2; }));
    EXPECT_EQ(Inbox(), sent);
    EXPECT_EQ(P::GetPosted(), 0);  // not read yet
    ASSERT_TRUE(server.StartService()) << server.why();
    ASSERT_TRUE(Pump([] { return P::GetPosted() == 1; }, test::kLoadedMachineWait));
    EXPECT_EQ(test::Mentions(run.console(), "Publish Timetoken: "), 1u);
    EXPECT_EQ(test::Mentions(run.console(), "Fire Timetoken: "), 1u);
    for (const auto& l : run.console().Lines()) {
        if (l.text.rfind("Publish Timetoken: ", 0) == 0) {
            EXPECT_EQ(l.text.size(), std::string("Publish Timetoken: ").size() + 17) << l.text;
        }
    }

    EXPECT_EQ(test::Mentions(run.console(), "Publish result: timetoken "), 1u);
    EXPECT_EQ(test::Mentions(run.console(), ", taken by the ranking"), 1u);

    const auto first = test::Drain(*watcher, 200ms);
    for (const auto& body : On(first, "my_channel")) EXPECT_EQ(body.rfind(R"({"username":[)", 0), 0u) << body;
    ASSERT_EQ(On(first, "my_channel:presence").size(), 1u);

    // The next start announces again, under a new user id, and publishes nothing more.
    run.engine().LoadScene("Elsewhere");
    run.Step();
    StartMenu();
    ASSERT_TRUE(Pump([&] { return test::Mentions(run.console(), "Fire Timetoken: ") == 2; }));
    const auto second = test::Drain(*watcher, 200ms);
    ASSERT_EQ(On(second, "my_channel:presence").size(), 1u);
    const auto uuid = [](const std::string& body) { return MessagePayload::Decode(body).Find("uuid")->text(); };
    EXPECT_NE(uuid(On(first, "my_channel:presence")[0]), uuid(On(second, "my_channel:presence")[0]));
    EXPECT_EQ(test::Mentions(run.console(), "You have clicked the button!"), 1u);
}

TEST_F(LoadRankingTest, RankingFromTheServiceRewritesTheFileAndShowsAtTheNextLoad) {
    ASSERT_TRUE(server.StartService()) << server.why();
    auto other = server.Publisher();
    ASSERT_TRUE(other);
    Post(*other, R"({"username":"bob","score":"200","avatar":"1","test":""})");
    Post(*other, R"({"username":"cy","score":"150","avatar":"2","test":""})");

    StartMenu();
    ASSERT_TRUE(Pump([&] { return Global().find("3-ann-120") != std::string::npos; })) << Global() << server.serviceLog();
    EXPECT_EQ(Global(), "1-bob-200\n2-cy-150\n3-ann-120\n3--\n4--\n5--\n6--\n7--\n8--\n9--\n6/15/2024 12:00:00 PM");
    EXPECT_TRUE(run.console().Contains("bob : 200 : 1"));
    EXPECT_TRUE(run.console().Contains("ann : 120 : 3"));
    EXPECT_TRUE(run.console().Contains("In Example, SusbcribeCallback in presencemy_channel1join"));
    EXPECT_FALSE(run.console().HasErrors());

    run.engine().clock().Advance(std::chrono::hours(2));
    run.engine().LoadScene("Board");
    run.Frames(2);  // the load, then its first frame
    EXPECT_EQ(run.LabelText("Name0"), "bob");
    EXPECT_EQ(run.LabelText("Score0"), "200");
    EXPECT_EQ(run.LabelText("Name2"), "ann");
    EXPECT_EQ(run.LabelText("Name3"), "");  // an empty place, not a missing connection
    EXPECT_EQ(run.LabelText("Comment3"), "");
    EXPECT_EQ(run.LabelText("LastUpdate"), "Updated 2 hours ago");
}

// Nothing new to publish: the file is rewritten only by the answer to the announcement, which
// must not slip past the subscription being set up at the same moment.
TEST_F(LoadRankingTest, EveryStartGetsTheRankingItsAnnouncementAsksFor) {
    P::SetPosted(1);
    ASSERT_TRUE(server.StartService()) << server.why();
    auto other = server.Publisher();
    ASSERT_TRUE(other);
    Post(*other, R"({"username":"bob","score":"200","avatar":"1","test":""})");
    for (int start = 1; start <= 5; ++start) {
        run.engine().clock().Advance(std::chrono::minutes(1));
        const std::string stamp = Culture::FormatGeneral(Culture::ToLocal(run.engine().clock().Now()));
        run.engine().LoadScene("Elsewhere");
        if (run.scene()) run.Step();
        std::this_thread::sleep_for(250ms);  // past the service's interval: it answers at once
        StartMenu();
        ASSERT_TRUE(Pump([&] { return Global().find(stamp) != std::string::npos; })) << "start " << start << "\n" << Global();
        EXPECT_EQ(Global().substr(0, 10), "1-bob-200\n");
    }
}

// Not accepted durably, not posted: the server is down, and the next start publishes; or it
// refuses the write (out of memory), and the game tries again until it is taken.
TEST_F(LoadRankingTest, ABestNotAcceptedStaysUnpostedUntilSentAgain) {
    ASSERT_TRUE(server.StartService()) << server.why();
    const auto refusedAppends = [&] {
        auto r = server.AdminCommand({"INFO", "commandstats"});
        const auto at = r ? r->str.find("cmdstat_xadd:") : std::string::npos;
        const auto n = at == std::string::npos ? at : r->str.find("rejected_calls=", at);
        return n == std::string::npos ? 0 : std::stoi(r->str.substr(n + 15));
    };
    const struct {
        const char* what;
        const char* says;
        bool triedAgain;  // in the same session
        std::function<bool(RedisTestServer&)> fail, mend;
    } cases[] = {
        {"server down", "Connection refused", false, [](RedisTestServer& s) { return s.Stop(), true; },
         [](RedisTestServer& s) { return s.Start(); }},
        {"write refused", "OOM", true,
         [](RedisTestServer& s) {
             return s.AdminCommand({"CONFIG", "SET", "maxmemory", "1"}).has_value();
         },
         [](RedisTestServer& s) {
             return s.AdminCommand({"CONFIG", "SET", "maxmemory", "256mb"}).has_value();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        P::SetPosted(0);
        run.console().Clear();
        if (auto* writer = RankingClientKeeper::Of(run.engine()).writer()) writer->Flush();  // the last case's ranking
        const std::string before = Global();
        const int refusedBefore = refusedAppends();
        ASSERT_TRUE(c.fail(server));
        if (run.scene()) {
            run.engine().LoadScene("Elsewhere");
            run.Step();
        }
        StartMenu();
        if (c.triedAgain) {
            ASSERT_TRUE(Pump([&] { return refusedAppends() >= refusedBefore + 3; }, test::kLoadedMachineWait));  // refused, and tried again
            EXPECT_EQ(run.console().Count("True"), 0u);
        } else {
            ASSERT_TRUE(Pump([&] { return run.console().Count("True") == 2; }));  // the announcement and the best score
            EXPECT_GE(test::Mentions(run.console(), c.says), 2u);
        }
        run.Frames(3);
        EXPECT_EQ(P::GetPosted(), 0);
        EXPECT_EQ(Global(), before);

        ASSERT_TRUE(c.mend(server)) << server.why();
        if (!c.triedAgain) {
            run.engine().LoadScene("Elsewhere");
            run.Step();
            StartMenu();
        }
        ASSERT_TRUE(Pump([] { return P::GetPosted() == 1; }, test::kLoadedMachineWait)) << server.serviceLog();
        EXPECT_EQ(Inbox().back(), (std::pair<std::string, std::string>{"my_channel", kAnnsScore}));
        // The ranking it brings, before the next case looks at the file.
        ASSERT_TRUE(Pump([&] { return Global().rfind("3-ann-120\n", 0) == 0; }, test::kLoadedMachineWait)) << Global();
    }
}

// The service is down when the game posts its best, and Redis is even killed before the service
// comes back: the confirmed best is on disk, so it is ranked, and every game's file shows it.
TEST_F(LoadRankingTest, ABestPostedWhileTheServiceIsDownIsRankedForEveryGame) {
    StartMenu();
    const std::pair<std::string, std::string> posted{"my_channel", kAnnsScore};
    ASSERT_TRUE(Pump([&] { return !Inbox().empty() && Inbox().back() == posted; }));
    EXPECT_EQ(P::GetPosted(), 0);  // on disk, but no service has read it yet
    server.Kill();
    ASSERT_TRUE(server.Start()) << server.why();

    // A second game, subscribed with a data folder of its own.
    HeadlessRunner other{
        [](Engine& e) { e.RegisterScene("Menu", [](Scene& s) { s.CreateObject("Ranking").AddComponent<LoadRanking>(); }); }};
    const auto otherDir = std::filesystem::path(server.dir()) / "other";
    std::filesystem::create_directories(otherDir);
    std::filesystem::copy_file(dir / "settings.json", otherDir / "settings.json");
    other.engine().SetPersistentDataPath(otherDir.string());
    ASSERT_TRUE(other.Start("Menu"));
    const auto subscribers = [&] {
        auto r = server.AdminCommand({"PUBSUB", "NUMSUB", "my_channel"});
        return r && r->IsArray() && r->elements.size() == 2 ? r->elements[1].integer : -1;
    };
    ASSERT_TRUE(RedisTestServer::WaitFor([&] { return other.Step(), run.Step(), subscribers() == 2; }, 10000ms));

    ASSERT_TRUE(server.StartService()) << server.why();
    const auto shows = [](const std::string& text) { return text.rfind("3-ann-120\n", 0) == 0; };
    const auto otherGlobal = [&] { return TextFile::ReadAll(otherDir.string() + "/global.dat").value_or(""); };
    EXPECT_TRUE(RedisTestServer::WaitFor([&] { return other.Step(), run.Step(), shows(Global()) && shows(otherGlobal()); },
                                         test::kLoadedMachineWait))
        << Global() << "\n"
        << otherGlobal() << "\n"
        << server.serviceLog();
    // The game that posted finds its receipt through a server that was killed meanwhile.
    EXPECT_TRUE(Pump([] { return P::GetPosted() == 1; }, test::kLoadedMachineWait));
}

// The shipped publish key can reach a game only through what it may publish to; a forged
// ranking sent every such way never becomes the scoreboard.
TEST_F(LoadRankingTest, ARankingForgedWithThePublishKeyNeverReachesTheFile) {
    P::SetPosted(1);
    ASSERT_TRUE(server.StartService()) << server.why();
    StartMenu();
    ASSERT_TRUE(Pump([&] { return Subscribed() && Global() != kFirstRun; }));  // the service's answer
    const std::string forged = R"({"username":["forger"],"score":["380"],"avatar":["1"]})";
    auto pub = server.Publisher();
    ASSERT_TRUE(pub);
    std::size_t accepted = 0;
    for (const char* channel : {"my_channel", "my_channel:fire", "my_channel:presence"}) {
        auto r = pub->Command({"PUBLISH", channel, forged}, RedisLink::After(1000ms));
        ASSERT_TRUE(r);
        accepted += !r->IsError();
        if (std::string_view(channel) != "my_channel:presence") {
            EXPECT_EQ(r->str.rfind("NOPERM", 0), 0u) << channel << ": " << r->str;
        }
    }
    for (const char* channel : {"my_channel", "my_channel:fire"}) {
        auto r = pub->Command({"XADD", "vaults:inbox:my_channel", "*", "channel", channel, "body", forged}, RedisLink::After(1000ms));
        ASSERT_TRUE(r && !r->IsError());
        ++accepted;
    }
    EXPECT_EQ(accepted, 3u);
    Post(*pub, R"({"username":"","score":"","avatar":"","test":"new user"})");  // asks for a true ranking after them
    const std::string before = Global();
    ASSERT_TRUE(Pump([&] { return test::Mentions(run.console(), "malformed presence event") > 0; }));
    run.Frames(5);
    std::this_thread::sleep_for(300ms);
    run.Frames(5);
    RankingClientKeeper::Of(run.engine()).Writer().Flush();
    EXPECT_EQ(Global().find("forger"), std::string::npos) << Global();
    EXPECT_EQ(Global().substr(0, 10), before.substr(0, 10));
}

// Ten thousand messages of every kind at once: frames go on, the file is rewritten far less
// often than rankings come, and the next scoreboard shows the newest ranking at once.
TEST_F(LoadRankingTest, AFloodOfMessagesNeitherFreezesTheGameNorLosesTheNewestRanking) {
    P::SetPosted(1);
    StartMenu();
    ASSERT_TRUE(Pump([&] { return Subscribed(); }));
    run.console().SetCapacity(1000);
    auto svc = server.ServiceUser();
    auto pub = server.Publisher();
    ASSERT_TRUE(svc && pub);
    const auto ranking = [](int n) { return R"({"username":["r)" + std::to_string(n) + R"("],"score":["1"],"avatar":["1"]})"; };
    const auto began = std::chrono::steady_clock::now();
    std::thread flood([&] {
        for (int i = 0; i < 10000; ++i) {
            switch (i % 5) {
                case 0:
                case 1: svc->Append({"PUBLISH", "my_channel", ranking(i)}); break;
                case 2: svc->Append({"PUBLISH", "my_channel", R"({"username":"x","score":"1","avatar":"1","test":""})"}); break;
                case 3:
                    pub->Append({"PUBLISH", "my_channel:presence", R"({"event":"join","channel":"my_channel","occupancy":3,"uuid":"u"})"});
                    break;
                case 4: pub->Append({"PUBLISH", "my_channel:presence", "not json"}); break;
            }
            if (i % 1000 == 999) {
                svc->Flush(RedisLink::After(2000ms));
                pub->Flush(RedisLink::After(2000ms));
            }
        }
        svc->Append({"PUBLISH", "my_channel", ranking(99999)});
        svc->Flush(RedisLink::After(2000ms));
    });
    std::chrono::steady_clock::duration worst{};
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    const auto newest = [&] {
        auto* w = RankingClientKeeper::Of(run.engine()).writer();
        auto text = w ? w->Newest(GlobalPath()) : std::nullopt;
        return text && text->rfind("1-r99999-1\n", 0) == 0;
    };
    while (!newest() && std::chrono::steady_clock::now() < until) {
        const auto t0 = std::chrono::steady_clock::now();
        run.Step();
        worst = std::max(worst, std::chrono::steady_clock::now() - t0);
        ++frames;
    }
    flood.join();
    ASSERT_TRUE(newest());
    // A frame that waited for the disk once per ranking took seconds; the budget keeps it to milliseconds.
    EXPECT_LT(worst, 1000ms) << frames << " frames";
    auto& writer = RankingClientKeeper::Of(run.engine()).Writer();
    // Coalesced: one write an interval at most, however many rankings came.
    const auto intervals = (std::chrono::steady_clock::now() - began) / GlobalFileWriter::kInterval;
    EXPECT_LE(writer.writes(), static_cast<std::size_t>(intervals) + 1) << frames << " frames";

    run.engine().LoadScene("Board");  // at once: the newest ranking, on disk or not
    run.Frames(2);
    EXPECT_EQ(run.LabelText("Name0"), "r99999");
    writer.Flush();
    EXPECT_EQ(Global().rfind("1-r99999-1\n", 0), 0u);
}

// Names with control characters are refused on the way in, and whatever a message holds is
// logged with its control characters escaped.
TEST_F(LoadRankingTest, HostileNamesAreDroppedAndEveryLogLineIsEscaped) {
    P::SetPosted(1);
    StartMenu();
    ASSERT_TRUE(Pump([&] { return Subscribed(); }));
    auto svc = server.ServiceUser();
    ASSERT_TRUE(svc);
    Publish(*svc,
            "{\"username\":[\"ok\",\"bel\\u0007\",\"\\u001bc\",\"rlo\xE2\x80\xAE\",\"\xEF\xBB\xBF"
            "bom\",\"del\x7f\"],"
            R"("score":["1","2","3","4","5","6"],"avatar":["1","1","1","1","1","1"]})");
    ASSERT_TRUE(Pump([&] { return test::Mentions(run.console(), "ok : 1 : 1") > 0; }));
    EXPECT_EQ(test::Mentions(run.console(), "Ranking: entry "), 5u);
    RankingClientKeeper::Of(run.engine()).Writer().Flush();
    EXPECT_EQ(Global().rfind("1-ok-1\n1--\n", 0), 0u) << Global();
    for (const auto& line : run.console().Lines()) {
        for (const char* raw : {"\x07", "\x1b", "\x7f", "\xE2\x80\xAE", "\xEF\xBB\xBF"})
            EXPECT_EQ(line.text.find(raw), std::string::npos) << line.text;
    }
}

TEST_F(LoadRankingTest, ForeignAndHostileMessagesKeepTheFileWellFormed) {
    P::SetPosted(1);
    StartMenu();
    ASSERT_TRUE(Pump([&] { return Subscribed(); }));
    run.engine().LoadScene("Elsewhere");  // the exchange goes on outside the menu
    run.Step();
    auto pub = server.ServiceUser();  // what reaches the channel at all
    ASSERT_TRUE(pub);

    // Nothing here is a ranking: the file stays as it was.
    for (const char* body :
         {kAnnsScore.c_str(), "not json", "[\"a\"]", R"({"username":["a"]})", R"({"username":["a"],"score":["1"],"avatar":[1]})",
          R"({"username":["a"],"score":"1","avatar":["1"]})", R"({"username":"last foreign"})"})
        Publish(*pub, body);
    ASSERT_TRUE(Pump([&] { return test::Mentions(run.console(), "last foreign") > 0; }));
    run.Frames(2);
    EXPECT_EQ(Global(), kFirstRun);

    // A hostile ranking: only what keeps the file's form is written, the rest is dropped and said.
    Publish(*pub, R"({"username":["ok_1","bad-name","line\nbreak","ok_2","ok_3","extra"],)"
                  R"("score":["10","9","8","x","7"],"avatar":["1","2","3","4","12"]})");
    ASSERT_TRUE(Pump([&] { return Global() != kFirstRun; }));
    const std::string afterHostile = Global();
    EXPECT_EQ(afterHostile.substr(0, afterHostile.find('\n')), "1-ok_1-10");
    EXPECT_EQ(test::Mentions(run.console(), "Ranking: entry "), 4u);
    EXPECT_EQ(test::Mentions(run.console(), "Ranking: the lists differ in length"), 1u);

    // Twelve good entries: the first ten are kept.
    std::string names, scores, avatars;
    for (int i = 0; i < 12; ++i) {
        const char* sep = i ? "," : "";
        names += sep + ("\"p" + std::to_string(i) + "\"");
        scores += sep + ("\"" + std::to_string(300 - i) + "\"");
        avatars += sep + ("\"" + std::to_string(i % 10) + "\"");
    }
    Publish(*pub, "{\"username\":[" + names + "],\"score\":[" + scores + "],\"avatar\":[" + avatars + "]}");
    ASSERT_TRUE(Pump([&] { return Global() != afterHostile; }));
    const auto lines = TextFile::ReadAllLines(GlobalPath());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 11u);
    const auto contents = ScoreboardFile::Parse(*lines, 10);
    EXPECT_TRUE(contents.problems.empty());
    for (int r = 0; r < 10; ++r) {
        ASSERT_TRUE(contents.ranks[static_cast<std::size_t>(r)]);
        EXPECT_EQ(contents.ranks[static_cast<std::size_t>(r)]->username, "p" + std::to_string(r));
    }
    EXPECT_TRUE(test::Mentions(run.console(), "more than ten entries; the last 2 dropped") > 0);
}

// What a holder of the game's keys can do to the inbox (and, last, what only an administrator
// could, which the service mends all the same), and the one line the service says about it.
struct InboxAttack {
    enum class When {
        ServiceRunning,    // while the service reads
        AfterThePost,      // after the game posted its best, before any service read it
        BeforeTheService,  // while no service runs; the game starts once one does
    };
    const char* what;
    When when;
    bool admin;
    std::vector<std::vector<std::string>> commands;
    const char* says;
    bool copiesTheScore = false;  // posts this game's best score itself, under its own receipt token
    // Entries of `bigFields` fields of `bigBytes` each, `bigCount` of them, after the commands.
    int bigCount = 0, bigFields = 0, bigBytes = 0;
    // Entries, larger ones first, until Redis refuses a game's best score for want of memory.
    bool fillsMemory = false;
    bool saysOnce = true;
};
void PrintTo(const InboxAttack& a, std::ostream* os) { *os << a.what; }
using When = InboxAttack::When;
const std::string kInbox = "vaults:inbox:my_channel";
const std::string kEnd = "18446744073709551615";
const std::string kFar = "99999999999999";  // year 5138
// clang-format off
const InboxAttack kInboxAttacks[] = {
    {"ids used up", When::ServiceRunning, false, {{"XADD", kInbox, kEnd + "-" + kEnd, "body", "x"}}, "the inbox was poisoned"},
    {"ids used up, nothing left to read", When::ServiceRunning, false, {{"XADD", kInbox, "MAXLEN", "0", kEnd + "-" + kEnd, "body", "x"}},
     "the inbox was poisoned"},
    {"one id left", When::ServiceRunning, false, {{"XADD", kInbox, kEnd + "-" + std::to_string(~0ULL - 1), "body", "x"}}, "the inbox was poisoned"},
    {"an id far ahead", When::ServiceRunning, false, {{"XADD", kInbox, kFar + "-0", "body", "x"}}, "the inbox was poisoned"},
    {"trimmed to nothing", When::AfterThePost, false, {{"XADD", kInbox, "MAXLEN", "0", "*", "body", "x"}}, "trimmed away before they were read"},
    {"trimmed below an id", When::AfterThePost, false, {{"XADD", kInbox, "MINID", kFar, "*", "body", "x"}}, "trimmed away before they were read"},
    {"pushed out by later entries", When::AfterThePost, false,
     {{"XADD", kInbox, "MAXLEN", "1", "*", "body", "x"}, {"XADD", kInbox, "MAXLEN", "1", "*", "body", "y"}}, "trimmed away before they were read"},
    // The same best score under the same name from someone else does not confirm this game's.
    {"trimmed and posted again by another", When::AfterThePost, false,
     {{"XADD", kInbox, "MAXLEN", "0", "*", "body", "x"},
      {"XADD", kInbox, "*", "channel", "my_channel", "body", kAnnsScore, "receipt", "0123456789abcdef0123456789abcdef"}},
     "trimmed away before they were read", true},
    // Redis takes a command as large as its memory allows: here 70 MB, more than the service
    // buffers of a reply not yet parsed.
    {"an entry of 70 MB", When::BeforeTheService, false, {}, "invalid message ignored: not a JSON object", false, 1, 100, 700 * 1024},
    // Out of memory, Redis refuses every append, and nothing would trim the inbox again.
    {"memory filled", When::BeforeTheService, false, {}, "invalid message ignored: message larger than 64 KiB", false, 0, 0, 0, true, false},
    {"group deleted", When::ServiceRunning, true, {{"XGROUP", "DESTROY", kInbox, "vaults-ranking"}}, "the consumer group was gone"},
    {"group moved past the end", When::ServiceRunning, true, {{"XGROUP", "SETID", kInbox, "vaults-ranking", kFar + "-0"}},
     "the consumer group had been moved"},
};
// clang-format on

struct InboxAttackTest : LoadRankingTest, ::testing::WithParamInterface<InboxAttack> {
    bool Ranked(const std::string& name) {
        auto r = server.AdminCommand({"ZSCORE", "vaults:ranking:board", name});
        return r && r->type == RedisReply::Type::String;
    }
    void NextStart() {
        run.engine().LoadScene("Elsewhere");
        run.Step();
        StartMenu();
    }
};

// Whatever was done to the inbox, the game's best score is ranked soon after its next main
// menu start and only then marked posted, and the service says what it mended in one line.
TEST_P(InboxAttackTest, TheBestScoreIsRankedAfterTheNextStart) {
    const InboxAttack& attack = GetParam();
    if (attack.when == When::AfterThePost) {
        StartMenu();
        const std::pair<std::string, std::string> posted{"my_channel", kAnnsScore};
        ASSERT_TRUE(Pump([&] { return !Inbox().empty() && Inbox().back() == posted; }));
    } else if (attack.when == When::ServiceRunning) {
        ASSERT_TRUE(server.StartService()) << server.why();
    }
    if (attack.when == When::BeforeTheService) {
        // The group stands, as it does once any service has run.
        ASSERT_TRUE(server.StartService()) << server.why();
        server.StopService();
    }
    auto link = attack.admin ? server.Admin() : server.Publisher();
    ASSERT_TRUE(link);
    if (attack.fillsMemory) {
        ASSERT_TRUE(server.AdminCommand({"CONFIG", "SET", "maxmemory", "24mb"}));  // the shipped 256 MB, scaled down
        for (const std::size_t size : {std::size_t{1000000}, std::size_t{50000}, std::size_t{2000}, std::size_t{100}}) {
            const std::string filler(size, 'x');
            for (int i = 0; i < 1000; ++i) {
                auto r = link->Command({"XADD", kInbox, "*", "body", filler}, RedisLink::After(test::kLoadedMachineWait));
                ASSERT_TRUE(r) << link->error();
                if (r->IsError()) break;
            }
        }
        auto refused =
            link->Command({"XADD", kInbox, "*", "channel", "my_channel", "body", kAnnsScore}, RedisLink::After(test::kLoadedMachineWait));
        ASSERT_TRUE(refused && refused->IsError()) << "memory is not full";
        EXPECT_EQ(refused->str.rfind("OOM", 0), 0u) << refused->str;
    }
    for (const auto& command : attack.commands) {
        const std::vector<std::string_view> args(command.begin(), command.end());
        auto r = link->Command(args, RedisLink::After(test::kLoadedMachineWait));
        ASSERT_TRUE(r && !r->IsError()) << link->error() << (r ? r->str : "");
    }
    if (attack.bigCount > 0) {
        const std::string big(static_cast<std::size_t>(attack.bigBytes), 'x');
        std::vector<std::string> names;
        for (int f = 0; f < attack.bigFields; ++f) names.push_back("f" + std::to_string(f));
        std::vector<std::string_view> xadd{"XADD", kInbox, "*"};
        for (const auto& n : names) {
            xadd.push_back(n);
            xadd.push_back(big);
        }
        for (int i = 0; i < attack.bigCount; ++i) link->Append(xadd);
        ASSERT_TRUE(link->Flush(RedisLink::After(test::kLoadedMachineWait))) << link->error();
        for (int i = 0; i < attack.bigCount; ++i) {
            auto r = link->Read(RedisLink::After(test::kLoadedMachineWait));
            ASSERT_TRUE(r && !r->IsError()) << link->error() << (r ? r->str : "");
        }
    }
    EXPECT_EQ(P::GetPosted(), 0);
    if (attack.when != When::ServiceRunning) {
        ASSERT_TRUE(server.StartService()) << server.why();
    }
    if (attack.when == When::AfterThePost) {
        ASSERT_TRUE(
            RedisTestServer::WaitFor([&] { return server.serviceLog().find(attack.says) != std::string::npos; }, test::kLoadedMachineWait))
            << server.serviceLog();
        if (attack.copiesTheScore) {
            // The copy is ranked, yet this game's own entry was lost: it is not taken as posted.
            ASSERT_TRUE(RedisTestServer::WaitFor([&] { return Ranked("ann"); }, test::kLoadedMachineWait));
            Pump([] { return P::GetPosted() == 1; }, 1500ms);
            EXPECT_EQ(P::GetPosted(), 0);
            ASSERT_TRUE(server.AdminCommand({"ZREM", "vaults:ranking:board", "ann"}));
        }
    }
    EXPECT_FALSE(Ranked("ann"));

    const auto start = std::chrono::steady_clock::now();
    if (run.scene())
        NextStart();
    else
        StartMenu();
    ASSERT_TRUE(Pump([&] { return P::GetPosted() == 1 && Ranked("ann"); }, test::kLoadedMachineWait)) << server.serviceLog();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("ranked_after_ms", std::to_string(took.count()));
    std::printf("%s: ranked and confirmed %lld ms after the menu started\n", attack.what, static_cast<long long>(took.count()));

    // The service reads on: a later best score of this game is ranked like any other.
    ASSERT_TRUE(
        RedisTestServer::WaitFor([&] { return server.serviceLog().find(attack.says) != std::string::npos; }, test::kLoadedMachineWait))
        << server.serviceLog();
    P::SetHighestScore("130");
    P::SetPosted(0);
    NextStart();
    ASSERT_TRUE(Pump([&] { return P::GetPosted() == 1 && Global().find("3-ann-130\n") != std::string::npos; }, test::kLoadedMachineWait))
        << Global() << server.serviceLog();
    const std::string log = server.serviceLog();
    std::size_t lines = 0;
    for (auto at = log.find(attack.says); at != std::string::npos; at = log.find(attack.says, at + 1)) ++lines;
    if (attack.saysOnce) {
        EXPECT_EQ(lines, 1u) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, InboxAttackTest, ::testing::ValuesIn(kInboxAttacks), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST_F(LoadRankingTest, WithoutSettingsTheGamePlaysOffline) {
    std::filesystem::remove(dir / "settings.json");
    StartMenu();
    run.Frames(3);
    EXPECT_EQ(run.console().Count("True"), 2u);
    EXPECT_EQ(run.console().Count("not configured"), 2u);
    EXPECT_TRUE(run.console().Contains("Messaging: not configured"));
    const auto& client = RankingClientKeeper::Of(run.engine()).client;
    ASSERT_TRUE(client);
    EXPECT_EQ(client->status(), (PubSubStatus{true, "not configured"}));
    EXPECT_EQ(P::GetPosted(), 0);
    EXPECT_EQ(Global(), kFirstRun);
    EXPECT_FALSE(run.console().HasErrors());
}

}  // namespace
}  // namespace vaults
