#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/net/MessagingSettings.h"

namespace vaults {
namespace {

struct MessagingSettingsTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vaults-settings-" + std::to_string(::getpid()));
    std::map<std::string, std::string> env;

    MessagingSettingsTest() { std::filesystem::create_directories(dir); }
    ~MessagingSettingsTest() override { std::filesystem::remove_all(dir); }

    void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
    MessagingSettings Load() {
        return MessagingSettings::Load(dir.string(), [this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
    }
};

TEST_F(MessagingSettingsTest, NothingConfiguredMeansOffline) {
    const auto s = Load();
    EXPECT_FALSE(s.configured());
    EXPECT_TRUE(s.problems.empty());
}

TEST_F(MessagingSettingsTest, FileInTheDataFolderAndEnvironmentWinningKeyByKey) {
    WriteFile(dir / "settings.json", R"({"ads": {"game_id": "x"},
        "messaging": {"url": "redis://10.0.0.5:7000", "subscribe_key": "sub-from-file", "publish_key": "pub-from-file"},
        "ranking_service": {"password": "svc-from-file"}})");
    env["VAULTS_PUBLISH_KEY"] = "pub-from-env";
    env["VAULTS_SUBSCRIBE_KEY"] = "";  // empty does not override
    const auto s = Load();
    EXPECT_EQ(s.url, "redis://10.0.0.5:7000");
    EXPECT_EQ(s.subscribeKey, "sub-from-file");
    EXPECT_EQ(s.publishKey, "pub-from-env");
    EXPECT_EQ(s.serviceUser, "vaults-ranking");
    EXPECT_EQ(s.servicePassword, "svc-from-file");
    EXPECT_TRUE(s.problems.empty());
}

TEST_F(MessagingSettingsTest, ExplicitSettingsPathReplacesTheDataFolderFile) {
    WriteFile(dir / "settings.json", R"({"messaging": {"url": "redis://ignored"}})");
    WriteFile(dir / "other.json", R"({"messaging": {"url": "redis://chosen:1"}})");
    env["VAULTS_SETTINGS"] = (dir / "other.json").string();
    EXPECT_EQ(Load().url, "redis://chosen:1");
    env["VAULTS_SETTINGS"] = (dir / "missing.json").string();
    const auto s = Load();
    EXPECT_FALSE(s.configured());
    ASSERT_EQ(s.problems.size(), 1u);  // named but absent is worth a line
}

TEST_F(MessagingSettingsTest, DamagedOrMistypedFileIsReportedWithoutItsValues) {
    const struct {
        const char* text;
        bool configured;
    } cases[] = {
        {R"({"messaging": {"url": "redis://h", "publish_key": "secret-key-1")", false},  // cut off
        {R"(["secret-key-1"])", false},
        {R"({"messaging": {"url": "redis://h", "publish_key": 42, "subscribe_key": ["secret-key-1"]}})", true},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "settings.json", c.text);
        const auto s = Load();
        EXPECT_EQ(s.configured(), c.configured) << c.text;
        EXPECT_FALSE(s.problems.empty()) << c.text;
        for (const auto& p : s.problems) EXPECT_EQ(p.find("secret-key-1"), std::string::npos) << p;
        EXPECT_TRUE(s.publishKey.empty() && s.subscribeKey.empty()) << c.text;
    }
}

TEST_F(MessagingSettingsTest, NamesKeptByTheServiceComeFromTheFileOrTheEnvironment) {
    const struct {
        const char* file;
        const char* env;
        std::size_t kept;
        bool problem;
    } cases[] = {
        {"{}", nullptr, 100000, false},
        {R"({"ranking_service": {"max_names": 500}})", nullptr, 500, false},
        {R"({"ranking_service": {"max_names": 500}})", "70", 70, false},
        {R"({"ranking_service": {"max_names": 0}})", nullptr, 100000, true},
        {R"({"ranking_service": {"max_names": "500"}})", nullptr, 100000, true},
        {"{}", "-3", 100000, true},
        {"{}", "lots", 100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + (c.env ? c.env : "-"));
        WriteFile(dir / "settings.json", c.file);
        env.erase("VAULTS_RANKING_MAX_NAMES");
        if (c.env) env["VAULTS_RANKING_MAX_NAMES"] = c.env;
        const auto s = Load();
        EXPECT_EQ(s.maxNames, c.kept);
        EXPECT_EQ(!s.problems.empty(), c.problem);
    }
}

TEST_F(MessagingSettingsTest, TlsFilesComeFromTheFileOrTheEnvironmentAndTheServiceMayHaveItsOwnCertificate) {
    WriteFile(dir / "settings.json", R"({"messaging": {"url": "rediss://ranking.example:6390", "ca_file": "/etc/ca.crt",
        "server_name": "ranking.example", "cert_file": "/etc/game.crt", "key_file": "/etc/game.key", "plaintext": false},
        "ranking_service": {"cert_file": "/etc/svc.crt", "key_file": "/etc/svc.key"}})");
    auto s = Load();
    EXPECT_TRUE(s.problems.empty());
    EXPECT_EQ(s.tls, (TlsSettings{"/etc/ca.crt", "ranking.example", "/etc/game.crt", "/etc/game.key"}));
    EXPECT_EQ(s.serviceTls, (TlsSettings{"/etc/ca.crt", "ranking.example", "/etc/svc.crt", "/etc/svc.key"}));
    EXPECT_FALSE(s.plaintext);

    env["VAULTS_TLS_CA_FILE"] = "/env/ca.crt";
    env["VAULTS_TLS_CERT_FILE"] = "/env/game.crt";
    env["VAULTS_SERVICE_KEY_FILE"] = "/env/svc.key";
    env["VAULTS_PLAINTEXT"] = "1";
    s = Load();
    EXPECT_EQ(s.tls, (TlsSettings{"/env/ca.crt", "ranking.example", "/env/game.crt", "/etc/game.key"}));
    EXPECT_EQ(s.serviceTls, (TlsSettings{"/env/ca.crt", "ranking.example", "/etc/svc.crt", "/env/svc.key"}));
    EXPECT_TRUE(s.plaintext);

    // Without its own, the service shows the game's certificate.
    WriteFile(dir / "settings.json", R"({"messaging": {"cert_file": "/etc/game.crt", "key_file": "/etc/game.key", "plaintext": "yes"}})");
    env.clear();
    env["VAULTS_PLAINTEXT"] = "true";
    s = Load();
    EXPECT_EQ(s.serviceTls, s.tls);
    EXPECT_FALSE(s.plaintext);
    EXPECT_EQ(s.problems.size(), 2u);  // neither "yes" nor "true" is taken for a yes
}

TEST(RedisUrlTest, PlainTextOnlyWhenAllowed) {
    std::string error;
    EXPECT_TRUE(ParseRedisUrl("rediss://host", false, error));
    EXPECT_TRUE(ParseRedisUrl("redis://127.0.0.1", true, error));
    EXPECT_FALSE(ParseRedisUrl("redis://127.0.0.1", false, error));
    EXPECT_NE(error.find("clear text"), std::string::npos) << error;
}

TEST(RedisUrlTest, AcceptsHostsAndPortsAndRefusesTheRest) {
    const struct {
        const char* url;
        const char* host;  // nullptr: refused
        int port;
        bool tls = false;
    } cases[] = {
        {"rediss://ranking.example.org:6390", "ranking.example.org", 6390, true},
        {"rediss://[::1]", "::1", 6379, true},
        {"rediss://user:password@localhost", nullptr, 0},
        {"redisss://localhost", nullptr, 0},
        {"redis://127.0.0.1:6390", "127.0.0.1", 6390},
        {"redis://ranking.example.org", "ranking.example.org", 6379},
        {"redis://[::1]:7000", "::1", 7000},
        {"redis://[::1]", "::1", 6379},
        {"redis://localhost:6379/0", "localhost", 6379},
        {"redis://user:password@localhost:6379", nullptr, 0},
        {"redis://:password@localhost", nullptr, 0},
        {"http://localhost:6379", nullptr, 0},
        {"redis://", nullptr, 0},
        {"redis://host:", nullptr, 0},
        {"redis://host:0", nullptr, 0},
        {"redis://host:65536", nullptr, 0},
        {"redis://host:12ab", nullptr, 0},
        {"redis://host/db/extra", nullptr, 0},
        {"redis://[::1", nullptr, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto ep = ParseRedisUrl(c.url, error);
        if (!c.host) {
            EXPECT_FALSE(ep) << c.url;
            EXPECT_FALSE(error.empty()) << c.url;
            EXPECT_EQ(error.find("password@"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(ep) << c.url << ": " << error;
        EXPECT_EQ(ep->host, c.host) << c.url;
        EXPECT_EQ(ep->port, c.port) << c.url;
        EXPECT_EQ(ep->tls, c.tls) << c.url;
    }
}

}  // namespace
}  // namespace vaults
