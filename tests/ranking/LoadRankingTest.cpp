#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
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
#include "profile/PlayerPrefsManager.h"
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
        std::ofstream(dir / "settings.json") << R"({"messaging": {"url": ")" << server.url() << R"(", "subscribe_key": ")"
                                             << server.subscribeKey << R"(", "publish_key": ")" << server.publishKey << R"("}})";
        WriteGlobal(kFirstRun);
        P::SetName("ann");
        P::SetHighestScore("120");
        P::SetAvatar(3);
        P::SetPosted(0);
    }

    void WriteGlobal(const std::string& text) { ASSERT_TRUE(TextFile::AtomicWrite(GlobalPath(), text, run.console())); }
    std::string GlobalPath() const { return dir.string() + "/global.dat"; }
    std::string Global() const { return TextFile::ReadAll(GlobalPath()).value_or("<missing>"); }

    bool Pump(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
        return RedisTestServer::WaitFor([&] {
            run.Step();
            return pred();
        }, limit);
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
    void Publish(RedisLink& link, const std::string& body) {
        auto r = link.Command({"PUBLISH", "my_channel", body}, RedisLink::After(1000ms));
        ASSERT_TRUE(r && !r->IsError()) << link.error();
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

    ASSERT_TRUE(Pump([] { return P::GetPosted() == 1; }));
    EXPECT_EQ(test::Mentions(run.console(), "Publish Timetoken: "), 1u);
    EXPECT_EQ(test::Mentions(run.console(), "Fire Timetoken: "), 1u);
    for (const auto& l : run.console().Lines()) {
        if (l.text.rfind("Publish Timetoken: ", 0) == 0) {
            EXPECT_EQ(l.text.size(), std::string("Publish Timetoken: ").size() + 17) << l.text;
        }
    }

    const auto first = test::Drain(*watcher, 200ms);
    EXPECT_EQ(On(first, "my_channel"), std::vector<std::string>{kAnnsScore});
    ASSERT_EQ(On(first, "my_channel:presence").size(), 1u);

    // The next start announces again, under a new user id, and publishes nothing more.
    run.engine().LoadScene("Elsewhere");
    run.Step();
    StartMenu();
    ASSERT_TRUE(Pump([&] { return test::Mentions(run.console(), "Fire Timetoken: ") == 2; }));
    const auto second = test::Drain(*watcher, 200ms);
    EXPECT_TRUE(On(second, "my_channel").empty());
    ASSERT_EQ(On(second, "my_channel:presence").size(), 1u);
    const auto uuid = [](const std::string& body) { return MessagePayload::Decode(body).Find("uuid")->text(); };
    EXPECT_NE(uuid(On(first, "my_channel:presence")[0]), uuid(On(second, "my_channel:presence")[0]));
    EXPECT_EQ(test::Mentions(run.console(), "You have clicked the button!"), 1u);
}

TEST_F(LoadRankingTest, RankingFromTheServiceRewritesTheFileAndShowsAtTheNextLoad) {
    ASSERT_TRUE(server.StartService()) << server.why();
    auto other = server.Publisher();
    ASSERT_TRUE(other);
    Publish(*other, R"({"username":"bob","score":"200","avatar":"1","test":""})");
    Publish(*other, R"({"username":"cy","score":"150","avatar":"2","test":""})");

    StartMenu();
    ASSERT_TRUE(Pump([&] { return Global().find("3-ann-120") != std::string::npos; })) << Global() << server.serviceLog();
    EXPECT_EQ(Global(), "1-bob-200\n2-cy-150\n3-ann-120\n3-Not Found-0\n4-Not Found-0\n5-Not Found-0\n"
                        "6-Not Found-0\n7-Not Found-0\n8-Not Found-0\n9-Not Found-0\n6/15/2024 12:00:00 PM");
    EXPECT_TRUE(run.console().Contains("bob : 200 : 1"));
    EXPECT_TRUE(run.console().Contains("ann : 120 : 3"));
    EXPECT_TRUE(run.console().Contains("In Example, SusbcribeCallback in presencemy_channel2join"));  // the service and us
    EXPECT_FALSE(run.console().HasErrors());

    run.engine().clock().Advance(std::chrono::hours(2));
    run.engine().LoadScene("Board");
    run.Frames(2);  // the load, then its first frame
    EXPECT_EQ(run.LabelText("Name0"), "bob");
    EXPECT_EQ(run.LabelText("Score0"), "200");
    EXPECT_EQ(run.LabelText("Name2"), "ann");
    EXPECT_EQ(run.LabelText("Name3"), "Not Found");
    EXPECT_EQ(run.LabelText("LastUpdate"), "Updated 2 hours ago");
}

// Nothing new to publish: the file is rewritten only by the answer to the announcement, which
// must not slip past the subscription being set up at the same moment.
TEST_F(LoadRankingTest, EveryStartGetsTheRankingItsAnnouncementAsksFor) {
    P::SetPosted(1);
    ASSERT_TRUE(server.StartService()) << server.why();
    auto other = server.Publisher();
    ASSERT_TRUE(other);
    Publish(*other, R"({"username":"bob","score":"200","avatar":"1","test":""})");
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

TEST_F(LoadRankingTest, ServerDownAtOneStartIsLoggedAndTheNextStartPublishes) {
    server.Stop();
    StartMenu();
    ASSERT_TRUE(Pump([&] { return run.console().Count("True") == 2; }));  // the announcement and the best score
    EXPECT_GE(test::Mentions(run.console(), "Connection refused"), 2u);
    EXPECT_EQ(P::GetPosted(), 0);
    EXPECT_EQ(Global(), kFirstRun);

    ASSERT_TRUE(server.Start()) << server.why();
    auto watcher = Watch();
    ASSERT_TRUE(watcher);
    run.engine().LoadScene("Elsewhere");
    run.Step();
    StartMenu();
    ASSERT_TRUE(Pump([] { return P::GetPosted() == 1; }));
    EXPECT_EQ(On(test::Drain(*watcher, 200ms), "my_channel"), std::vector<std::string>{kAnnsScore});
}

TEST_F(LoadRankingTest, ForeignAndHostileMessagesKeepTheFileWellFormed) {
    P::SetPosted(1);
    StartMenu();
    ASSERT_TRUE(Pump([&] { return Subscribed(); }));
    run.engine().LoadScene("Elsewhere");  // the exchange goes on outside the menu
    run.Step();
    auto pub = server.Publisher();
    ASSERT_TRUE(pub);

    // Nothing here is a ranking: the file stays as it was.
    for (const char* body : {kAnnsScore.c_str(), "not json", "[\"a\"]", R"({"username":["a"]})",
                             R"({"username":["a"],"score":["1"],"avatar":[1]})", R"({"username":["a"],"score":"1","avatar":["1"]})",
                             R"({"username":"last foreign"})"})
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
