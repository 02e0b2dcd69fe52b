#pragma once
// A Redis server of a test's own: the shipped configuration and ACL file (with fresh keys) on a
// free loopback port, persisting as shipped into a folder of its own, stopped with the test. Also the ranking service as a
// child process, and helpers to wait for real-time network events while stepping an engine.
// Plain text by default; RedisTestServer server{Transport::Tls} listens on TLS only, with a CA
// and certificates of its own, and every link, config and service it hands out uses them.
// No test framework in here: the benchmark uses it too.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Console.h"
#include "platform/net/MessagingSettings.h"
#include "platform/net/PubSubTypes.h"
#include "platform/net/RedisLink.h"
#include "platform/net/TlsContext.h"
#include <openssl/ssl.h>

#include "TestCertificates.h"

namespace vaults::test {

using namespace std::chrono_literals;

// How long a test waits for what a quiet machine does in milliseconds: with every core busy and
// Redis syncing each write to a shared disk, seconds go by. Waits end as soon as the thing happens.
inline constexpr std::chrono::milliseconds kLoadedMachineWait = 30000ms;

// The build tree: the test and bench programs sit at its root.
inline std::filesystem::path BuildDir() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }
inline std::filesystem::path ServiceDir() { return BuildDir() / "tools" / "ranking-service"; }
inline std::filesystem::path DeployDir() { return ServiceDir() / "deploy"; }

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program run in the background with a chosen environment, its output in a file.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outputPath) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }

    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return false;
        }
        return true;
    }

    // Waits for the end; -1 when it did not exit by itself within the time.
    int Wait(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
        return Running() ? -1 : exitCode_;
    }

    // SIGKILL: no chance to save or flush anything.
    void Kill() {
        if (!Running()) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // SIGTERM, then SIGKILL if it lingers (long enough for a loaded machine: tests read what it logs on the way out).
    void Stop() {
        if (!Running()) return;
        ::kill(pid_, SIGTERM);
        if (Wait(30000ms) == -1 && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    pid_t pid() const { return pid_; }
    int exitCode() const { return exitCode_; }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

inline std::string RandomHex(std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::random_device rd;
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += digits[rd() % 16];
    return out;
}

inline std::string NewKey(const std::string& prefix) {
    const std::string h = RandomHex(32);
    return prefix + h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

enum class Transport { Plain, Tls };

class RedisTestServer {
public:
    std::string subscribeKey = NewKey("vsubk-");
    std::string publishKey = NewKey("vpubk-");
    std::string servicePassword = RandomHex(40);
    std::string adminPassword = RandomHex(40);  // tests look into the server with it
    // TLS: what the server shows (its certificate for localhost and 127.0.0.1 unless a test
    // changes it before Start), and a client certificate of the same CA for whoever wants one.
    CertificateFiles serverCert, clientCert;
    std::vector<std::string> extraArgs;  // given to redis-server after the others

    explicit RedisTestServer(Transport transport = Transport::Plain) : transport_(transport) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaults-redis-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        if (transport_ == Transport::Tls) {
            std::filesystem::create_directories(dir_ + "/tls");
            authority_ = std::make_unique<TestAuthority>(dir_ + "/tls");
            serverCert = authority_->Issue("server", {"localhost", "127.0.0.1"});
            clientCert = authority_->Issue("client", {"vaults-test-client"}, -3600, 86400, true);
        }
    }
    ~RedisTestServer() {
        service_.Stop();
        redis_.Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    RedisTestServer(const RedisTestServer&) = delete;
    RedisTestServer& operator=(const RedisTestServer&) = delete;

    // Starts (or restarts, on the same port) the server; false with why() set on failure.
    bool Start() {
        if (!RenderAcl()) return false;
        if (started_) return Launch();  // a restart keeps its port, so clients can come back
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = FreeLoopbackPort();  // another program may take it first: try again
            if (Launch()) {
                started_ = true;
                return true;
            }
        }
        return false;
    }

    void Stop() { redis_.Stop(); }  // SIGTERM: a clean shutdown
    void Kill() { redis_.Kill(); }

    // A ranking service against this server, its output in dir()/log; waits until it reads.
    bool StartServiceAs(ChildProcess& p, const std::string& log, const std::vector<std::string>& args = {}) {
        const std::string exe = (ServiceDir() / "vaults-ranking").string();
        if (!std::filesystem::exists(exe)) return Fail("no " + exe + ": build the vaults-ranking target");
        std::vector<std::string> argv{exe, "--redis", url()};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string path = dir_ + "/" + log;
        const std::size_t before = ReadText(path).size();
        if (!p.Start(argv, ServiceEnvironment(), path)) return Fail("cannot start " + exe);
        const auto reading = [&] { return ReadText(path).find("vaults-ranking: reading ", before) != std::string::npos; };
        return (WaitFor([&] { return reading() || !p.Running(); }, kLoadedMachineWait) && reading()) ||
               Fail("the service did not start reading: " + ReadText(path));
    }
    bool StartService(const std::vector<std::string>& args = {}) { return StartServiceAs(service_, "service.log", args); }
    void StopService() { service_.Stop(); }
    ChildProcess& service() { return service_; }
    std::string serviceLog() const { return ReadText(dir_ + "/service.log"); }
    std::string redisLog() const { return ReadText(dir_ + "/redis.log"); }

    // Environment entries for the services started from now on (VAULTS_SERVICE_CERT_FILE=…).
    std::vector<std::string> serviceEnv;

    // What a service needs to reach this server: its password, and the CA or the leave to use
    // plain text; serviceEnv on top.
    std::vector<std::string> ServiceEnvironment() const {
        std::vector<std::string> env{"PATH=/usr/bin:/bin", "VAULTS_SERVICE_PASSWORD=" + servicePassword};
        env.push_back(tls() ? "VAULTS_TLS_CA_FILE=" + caFile() : std::string("VAULTS_PLAINTEXT=1"));
        for (const auto& e : serviceEnv) {  // an entry replaces the one of its name
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
            env.push_back(e);
        }
        return env;
    }

    int port() const { return port_; }
    bool tls() const { return transport_ == Transport::Tls; }
    std::string url() const { return (tls() ? "rediss://127.0.0.1:" : "redis://127.0.0.1:") + std::to_string(port_); }
    const std::string& dir() const { return dir_; }
    const std::string& why() const { return why_; }
    std::string caFile() const { return authority_ ? authority_->caFile() : std::string(); }
    // TLS: the server's CA, to issue other certificates with.
    const TestAuthority& authority() const { return *authority_; }
    RedisEndpoint endpoint() const { return RedisEndpoint{"127.0.0.1", port_, tls()}; }

    // What a game needs to verify this server: its CA (no client certificate).
    TlsSettings ClientTls() const { return tls() ? TlsSettings{caFile(), "", "", ""} : TlsSettings{}; }

    PubSubConfig ClientConfig(std::string userId = "test") const {
        PubSubConfig c;
        c.url = url();
        c.tls = ClientTls();
        c.plaintext = !tls();
        c.subscribeKey = subscribeKey;
        c.publishKey = publishKey;
        c.userId = std::move(userId);
        return c;
    }

    // The "messaging" object of a game's settings.json for this server.
    std::string MessagingJson() const {
        std::string json = R"({"url": ")" + url() + R"(", "subscribe_key": ")" + subscribeKey + R"(", "publish_key": ")" + publishKey + '"';
        json += tls() ? R"(, "ca_file": ")" + caFile() + '"' : std::string(R"(, "plaintext": true)");
        return json + "}";
    }

    // A link authenticated as a user of the ACL file; nullptr if that fails. Over TLS it shows
    // the client certificate, so it works when the server requires one.
    std::unique_ptr<RedisLink> Connect(std::string_view user, const std::string& password,
                                       std::chrono::milliseconds wait = kLoadedMachineWait) const {
        auto link = std::make_unique<RedisLink>();
        if (tls()) {
            if (!helperTls_) {
                std::string error;
                helperTls_ = TlsContext::Create(TlsSettings{caFile(), "", clientCert.cert, clientCert.key}, error);
                if (!helperTls_) return nullptr;
                // The test's own looks into the server take whatever certificate it shows: tests give it bad ones.
                SSL_CTX_set_verify(helperTls_->get(), SSL_VERIFY_NONE, nullptr);
            }
            link->UseTls(helperTls_, "127.0.0.1");
        }
        const auto deadline = RedisLink::After(wait);
        if (!link->Connect(endpoint(), deadline) || !link->Auth(user, password, deadline)) return nullptr;
        return link;
    }
    std::unique_ptr<RedisLink> Publisher() const { return Connect(MessagingSettings::kPublishUser, publishKey); }
    std::unique_ptr<RedisLink> Subscriber() const { return Connect(MessagingSettings::kSubscribeUser, subscribeKey); }
    std::unique_ptr<RedisLink> ServiceUser() const { return Connect(MessagingSettings::kServiceUser, servicePassword); }
    std::unique_ptr<RedisLink> Admin() const { return Connect("vaults-admin", adminPassword); }

    // One command as the admin user; nullopt when the server cannot be reached.
    std::optional<RedisReply> AdminCommand(const std::vector<std::string_view>& args) const {
        auto link = Admin();
        if (!link) return std::nullopt;
        return link->Command(args, RedisLink::After(kLoadedMachineWait));
    }

    static bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

private:
    bool Fail(std::string why) {
        why_ = std::move(why);
        return false;
    }

    std::vector<std::string> BaseEnv() const { return {"PATH=/usr/bin:/bin:/usr/sbin:/sbin"}; }

    bool RenderAcl() {
        std::vector<std::string> env = BaseEnv();
        env.push_back("VAULTS_SUBSCRIBE_KEY=" + subscribeKey);
        env.push_back("VAULTS_PUBLISH_KEY=" + publishKey);
        env.push_back("VAULTS_SERVICE_PASSWORD=" + servicePassword);
        env.push_back("VAULTS_ADMIN_PASSWORD=" + adminPassword);
        const std::string out = dir_ + "/users.acl";
        std::filesystem::remove(out);
        ChildProcess render;
        if (!render.Start({"bash", (DeployDir() / "render-acl.sh").string(), (DeployDir() / "users.acl").string()}, env, out))
            return Fail("cannot run render-acl.sh");
        if (render.Wait(10000ms) != 0) return Fail("render-acl.sh failed: " + ReadText(out));
        return true;
    }

    bool Launch() {
        std::vector<std::string> argv = {"redis-server", (DeployDir() / "redis.conf").string(),
                                         "--bind",       "127.0.0.1",
                                         "--dir",        dir_,
                                         "--aclfile",    dir_ + "/users.acl",
                                         "--supervised", "no",
                                         "--logfile",    dir_ + "/redis.log"};
        if (tls()) {
            if (!authority_->ok() || serverCert.cert.empty() || clientCert.cert.empty()) return Fail("cannot make the test certificates");
            argv.insert(argv.end(), {"--port", "0", "--tls-port", std::to_string(port_), "--tls-cert-file", serverCert.cert,
                                     "--tls-key-file", serverCert.key, "--tls-ca-cert-file", caFile()});
        } else {
            argv.insert(argv.end(), {"--port", std::to_string(port_), "--tls-port", "0"});
        }
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        if (!redis_.Start(argv, BaseEnv(), dir_ + "/redis.out"))
            return Fail("cannot start redis-server (is the redis-server package installed?)");
        // Up when our own keys open it (a server of another test on the same port would not).
        const bool up = WaitFor(
            [&] {
                if (!redis_.Running()) return true;
                auto probe = Connect(MessagingSettings::kPublishUser, publishKey, 1000ms);
                if (!probe) return false;
                auto ping = probe->Command({"PING"}, RedisLink::After(1000ms));  // LOADING while it reads its files
                return ping && !ping->IsError();
            },
            kLoadedMachineWait);
        if (up && redis_.Running()) return true;
        const std::string log = redisLog() + ReadText(dir_ + "/redis.out");
        redis_.Stop();
        return Fail("redis-server did not start: " + log.substr(log.size() > 2000 ? log.size() - 2000 : 0));
    }

    Transport transport_;
    std::unique_ptr<TestAuthority> authority_;
    mutable std::shared_ptr<const TlsContext> helperTls_;
    std::string dir_;
    std::string why_;
    int port_ = 0;
    bool started_ = false;
    ChildProcess redis_;
    ChildProcess service_;
};

// Lines of a text holding the fragment.
inline std::size_t Mentions(std::string_view text, std::string_view fragment) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(fragment, at)) != std::string_view::npos; at += fragment.size()) ++n;
    return n;
}

// Console lines holding the fragment.
inline std::size_t Mentions(const Console& console, std::string_view fragment) {
    std::size_t n = 0;
    for (const auto& line : console.Lines()) n += line.text.find(fragment) != std::string::npos;
    return n;
}

// Reads what a raw link subscribed to channels receives.
inline std::vector<std::pair<std::string, std::string>> Drain(RedisLink& link, std::chrono::milliseconds wait) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto until = RedisLink::After(wait);
    while (RedisLink::Clock::now() < until) {
        if (link.WaitReadable(until) != RedisLink::Wait::Ready) break;
        while (auto r = link.Poll())
            if (r->IsArray() && r->elements.size() == 3 && r->elements[0].str == "message")
                out.emplace_back(r->elements[1].str, r->elements[2].str);
        if (!link.connected()) break;
    }
    return out;
}

// SUBSCRIBE on a raw link and wait for the confirmations.
inline bool SubscribeRaw(RedisLink& link, const std::vector<std::string>& channels) {
    std::vector<std::string_view> args{"SUBSCRIBE"};
    for (const auto& c : channels) args.push_back(c);
    link.Append(args);
    if (!link.Flush(RedisLink::After(kLoadedMachineWait))) return false;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        auto r = link.Read(RedisLink::After(kLoadedMachineWait));
        if (!r || r->IsError()) return false;
    }
    return true;
}

}  // namespace vaults::test
