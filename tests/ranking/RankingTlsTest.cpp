#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "net/RedisTestServer.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "ranking/LoadRanking.h"
#include "ranking/RankingClientKeeper.h"

namespace vaults {
namespace {

using namespace std::chrono_literals;
using P = PlayerPrefsManager;
using test::RedisTestServer;
using test::Transport;

const std::string kFirstRun =
    "0-Not Found-0\n1-Not Found-0\n2-Not Found-0\n3-Not Found-0\n4-Not Found-0\n"
    "5-Not Found-0\n6-Not Found-0\n7-Not Found-0\n8-Not Found-0\n9-Not Found-0\nNever";

// A game's main menu and the ranking service against a Redis server that speaks TLS, each
// trusting the CA they are given.
struct RankingTlsTest : ::testing::Test {
    PreferencesStore store;
    PlayerPrefs::Install install{(store.OpenInMemory(), store)};
    std::filesystem::path dir;
    HeadlessRunner run{[](Engine& e) { e.RegisterScene("Menu", [](Scene& s) { s.CreateObject("Ranking").AddComponent<LoadRanking>(); }); }};

    void SetUp() override {
        for (const char* v : {"VAULTS_SETTINGS", "VAULTS_MESSAGING_URL", "VAULTS_SUBSCRIBE_KEY", "VAULTS_PUBLISH_KEY", "VAULTS_TLS_CA_FILE",
                              "VAULTS_TLS_SERVER_NAME", "VAULTS_TLS_CERT_FILE", "VAULTS_TLS_KEY_FILE", "VAULTS_PLAINTEXT"})
            ::unsetenv(v);
        P::SetName("ann");
        P::SetHighestScore("120");
        P::SetAvatar(3);
        P::SetPosted(0);
    }

    // The game's data folder with settings for the server; `extra` is added to the messaging object.
    void Settle(const RedisTestServer& server, const std::string& url, const std::string& extra) {
        dir = std::filesystem::path(server.dir()) / "data";
        std::filesystem::create_directories(dir);
        run.engine().SetPersistentDataPath(dir.string());
        std::ofstream(dir / "settings.json") << R"({"messaging": {"url": ")" << url << R"(", "subscribe_key": ")" << server.subscribeKey
                                             << R"(", "publish_key": ")" << server.publishKey << '"' << extra << "}}";
        ASSERT_TRUE(TextFile::ReplaceNow(GlobalPath(), kFirstRun, run.console()));
    }
    std::string GlobalPath() const { return dir.string() + "/global.dat"; }
    std::string Global() const { return TextFile::ReadAll(GlobalPath()).value_or("<missing>"); }
    bool Pump(const std::function<bool()>& pred) {
        return RedisTestServer::WaitFor([&] { return run.Step(), pred(); }, test::kLoadedMachineWait);
    }
    // Connections tried: those the server took (asked on one link of its own) and the TLS
    // handshakes it logged as failed.
    static long long Attempts(const RedisTestServer& server, RedisLink& admin) {
        const auto info = admin.Command({"INFO", "stats"}, RedisLink::After(test::kLoadedMachineWait));
        if (!info) return -1;
        const auto at = info->str.find("total_connections_received:");
        if (at == std::string::npos) return -1;
        return std::stoll(info->str.substr(at + 27)) +
               static_cast<long long>(test::Mentions(server.redisLog(), "Error accepting a client connection"));
    }
};

// The server demands a client certificate: game and service show theirs, and the best score is
// posted, ranked and back in the game's file.
TEST_F(RankingTlsTest, GameAndServiceRankOverTlsShowingTheirCertificates) {
    RedisTestServer server{Transport::Tls};
    server.extraArgs = {"--tls-auth-clients", "yes"};
    ASSERT_TRUE(server.Start()) << server.why();
    const auto service = server.authority().Issue("service", {"vaults-ranking"}, -60, 86400, true);
    server.serviceEnv = {"VAULTS_SERVICE_CERT_FILE=" + service.cert, "VAULTS_SERVICE_KEY_FILE=" + service.key};
    ASSERT_TRUE(server.StartService()) << server.why();
    EXPECT_NE(server.serviceLog().find("over TLS"), std::string::npos) << server.serviceLog();
    Settle(server, server.url(),
           R"(, "ca_file": ")" + server.caFile() + R"(", "cert_file": ")" + server.clientCert.cert + R"(", "key_file": ")" +
               server.clientCert.key + '"');

    ASSERT_TRUE(run.Start("Menu"));
    ASSERT_TRUE(Pump([] { return P::GetPosted() == 1; })) << server.serviceLog();
    ASSERT_TRUE(Pump([&] { return Global().rfind("3-ann-120\n", 0) == 0; })) << Global() << "\n" << server.serviceLog();
    EXPECT_EQ(run.console().Count("True"), 0u);
}

// A server that cannot prove itself is refused before any key is sent to it, and a server that
// wants a client certificate refuses a game without one. The game says why in one line per
// request (and once for the subscription), leaves "posted" at 0 and the file alone; the service
// says it once however often it tries.
TEST_F(RankingTlsTest, AServerThatCannotProveItselfIsRefused) {
    const struct {
        const char* what;
        const char* says;
        std::function<void(RedisTestServer&)> server;  // before it starts
        bool plainServer = false;
        bool otherCa = false;
    } cases[] = {
        {"a CA of its own", "the server's certificate was refused: self-signed certificate in certificate chain", {}, false, true},
        {"an expired certificate", "the server's certificate was refused: certificate has expired",
         [](RedisTestServer& s) {
             s.serverCert = s.authority().Issue("expired", {"localhost", "127.0.0.1"}, -2 * 86400, -86400);
         }},
        {"a certificate for another host", "the server's certificate was refused: IP address mismatch (it does not name 127.0.0.1)",
         [](RedisTestServer& s) { s.serverCert = s.authority().Issue("elsewhere", {"ranking.example"}); }},
        {"plain text", "timed out: the server sent nothing back (a plain-text port, or a stalled server)", {}, true},
        {"no client certificate where one is required", "certificate required",
         [](RedisTestServer& s) {
             s.extraArgs = {"--tls-auth-clients", "yes"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RedisTestServer server{c.plainServer ? Transport::Plain : Transport::Tls};
        if (c.server) c.server(server);
        ASSERT_TRUE(server.Start()) << server.why();
        // What the game and the service trust; for a plain server, a CA of their own.
        test::TestAuthority other(server.dir(), "other-ca");
        ASSERT_TRUE(other.ok());
        const std::string ca = c.plainServer || c.otherCa ? other.caFile() : server.caFile();
        const std::string url = "rediss://127.0.0.1:" + std::to_string(server.port());
        Settle(server, url, R"(, "ca_file": ")" + ca + '"');

        const auto admin = server.Admin();
        ASSERT_TRUE(admin);
        const long long before = Attempts(server, *admin);
        run.console().Clear();
        if (run.scene())
            ASSERT_TRUE(run.engine().LoadScene("Menu"));
        else
            ASSERT_TRUE(run.Start("Menu"));
        ASSERT_TRUE(Pump([&] { return run.console().Count("True") == 2; }));  // the announcement and the best score
        // The subscription has tried again meanwhile, without saying it again.
        ASSERT_TRUE(Pump([&] { return Attempts(server, *admin) >= before + 3; }));
        run.Frames(2);
        std::size_t said = 0;
        for (const auto& line : run.console().Lines()) {
            if (line.text.find(c.says) == std::string::npos) continue;
            ++said;
            EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
        }
        EXPECT_EQ(said, 3u) << c.says;
        EXPECT_EQ(P::GetPosted(), 0);
        EXPECT_EQ(Global(), kFirstRun);
        const auto inbox = server.AdminCommand({"XLEN", "vaults:inbox:my_channel"});
        ASSERT_TRUE(inbox);
        EXPECT_EQ(inbox->integer, 0);

        RankingClientKeeper::Of(run.engine()).client.reset();  // from here on, only the service tries
        test::ChildProcess service;
        const std::string log = server.dir() + "/refused.log";
        ASSERT_TRUE(service.Start({(test::ServiceDir() / "vaults-ranking").string(), "--redis", url},
                                  {"PATH=/usr/bin:/bin", "VAULTS_SERVICE_PASSWORD=" + server.servicePassword, "VAULTS_TLS_CA_FILE=" + ca},
                                  log));
        const long long serviceBefore = Attempts(server, *admin);
        // It has said why, and tried again since.
        ASSERT_TRUE(RedisTestServer::WaitFor(
            [&] { return test::ReadText(log).find(c.says) != std::string::npos && Attempts(server, *admin) >= serviceBefore + 2; },
            test::kLoadedMachineWait))
            << test::ReadText(log);
        service.Stop();
        const std::string text = test::ReadText(log);
        EXPECT_EQ(text.find("reading "), std::string::npos) << text;
        EXPECT_EQ(text.find(server.servicePassword), std::string::npos);
        // The reason, then the summary at the stop.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace vaults
