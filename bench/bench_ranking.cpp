// The online ranking on loopback, with Redis persisting as shipped (every write on disk before
// its reply): the service's throughput with 1, 2 and 4 instances sharing the inbox (best scores
// validated, stored and acknowledged per second), the time from a best score's append to the
// ranking reaching a subscribed client, and the worst frame of a headless game while 10,000
// messages arrive. Each benchmark starts its own Redis and services, as the tests do; build the
// vaults-ranking target first. VAULTS_BENCH_SECONDS sets the length of the latency runs (20);
// VAULTS_BENCH_TLS=1 runs everything over TLS.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/net/RedisTestServer.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/net/MessagePayload.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "profile/record/PlayerPrefsManager.h"
#include "ranking/LoadRanking.h"

namespace {

using namespace std::chrono_literals;
using namespace vaults;
using Clock = std::chrono::steady_clock;

std::string HighScore(const std::string& name, int score, int avatar) {
    std::string s = R"({"username":")";
    s += name;
    s += R"(","score":")";
    s += std::to_string(score);
    s += R"(","avatar":")";
    s += std::to_string(avatar);
    s += R"(","test":""})";
    return s;
}

std::string Name(char prefix, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%07d", prefix, n);
    return buf;
}

double Seconds() {
    const char* env = std::getenv("VAULTS_BENCH_SECONDS");
    return env && std::atof(env) > 0 ? std::atof(env) : 20.0;
}

std::vector<std::string_view> Post(const std::string& body) {
    return {"XADD", "vaults:inbox:my_channel", "MAXLEN", "~", "100000", "*", "channel", "my_channel", "body", body};
}

test::Transport BenchTransport() {
    const char* env = std::getenv("VAULTS_BENCH_TLS");
    return env && std::string(env) == "1" ? test::Transport::Tls : test::Transport::Plain;
}

struct Setup {
    test::RedisTestServer server{BenchTransport()};
    std::unique_ptr<RedisLink> watcher;
    bool ok = false;

    explicit Setup(bool service = true) {
        if (!server.Start() || (service && !server.StartService())) {
            std::fprintf(stderr, "bench_ranking: %s\n", server.why().c_str());
            return;
        }
        watcher = server.Subscriber();
        ok = watcher && test::SubscribeRaw(*watcher, {"my_channel"});
    }

    // Appends bodies to the inbox as games do, pipelined a thousand at a time.
    static bool PublishAll(RedisLink& link, const std::vector<std::string>& bodies) {
        for (std::size_t i = 0; i < bodies.size(); i += 1000) {
            const std::size_t end = std::min(bodies.size(), i + 1000);
            for (std::size_t k = i; k < end; ++k) link.Append(Post(bodies[k]));
            if (!link.Flush(RedisLink::After(5000ms))) return false;
            for (std::size_t k = i; k < end; ++k)
                if (!link.Read(RedisLink::After(5000ms))) return false;
        }
        return true;
    }

    // Waits for a ranking whose first name satisfies pred; the arrival time, or nullopt.
    std::optional<Clock::time_point> AwaitRanking(const std::function<bool(const std::string& first)>& pred,
                                                  std::chrono::milliseconds limit) {
        const auto until = RedisLink::After(limit);
        while (Clock::now() < until) {
            if (watcher->WaitReadable(until) != RedisLink::Wait::Ready) break;
            while (auto r = watcher->Poll()) {
                if (!r->IsArray() || r->elements.size() != 3) continue;
                const auto p = MessagePayload::Decode(r->elements[2].str);
                const auto* names = p.Find("username");
                if (names && names->IsStringArray() && !names->strings().empty() && pred(names->strings()[0])) return Clock::now();
            }
        }
        return std::nullopt;
    }

    // Ten leaders at `score`, so that lower scores never change the ten best.
    bool Leaders(int score) {
        auto pub = server.Publisher();
        std::vector<std::string> bodies;
        for (int i = 0; i < 10; ++i) bodies.push_back(HighScore(Name('t', i), score, i));
        return pub && PublishAll(*pub, bodies) && AwaitRanking([](const std::string& n) { return n[0] == 't'; }, 5000ms);
    }
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A stream of best scores of new players waits in the inbox; then 1, 2 or 4 instances start and
// share it: the time until every entry is stored and acknowledged. Ranks past the best 100,000
// are trimmed as they go, as shipped.
void BM_ServiceThroughput(benchmark::State& state) {
    const int n = 200000;
    const int instances = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Setup s(false);
        if (!s.ok) return state.SkipWithError("setup failed");
        std::vector<std::string> bodies;
        bodies.reserve(static_cast<std::size_t>(n));
        std::mt19937 gen(11);
        std::uniform_int_distribution<int> score(-380, 380);
        for (int i = 0; i < n; ++i) bodies.push_back(HighScore(Name('b', i), score(gen), i % 10));
        auto pub = s.server.Publisher();
        if (!pub || !Setup::PublishAll(*pub, bodies)) return state.SkipWithError("cannot fill the inbox");
        const auto settled = [&] {
            auto g = s.server.AdminCommand({"XINFO", "GROUPS", "vaults:inbox:my_channel"});
            if (!g || !g->IsArray() || g->elements.empty()) return false;
            long long read = -1, pending = -1;
            const auto& f = g->elements[0].elements;
            for (std::size_t k = 0; k + 1 < f.size(); k += 2) {
                if (f[k].str == "entries-read") read = f[k + 1].integer;
                if (f[k].str == "pending") pending = f[k + 1].integer;
            }
            return read == n && pending == 0;
        };
        std::vector<std::unique_ptr<test::ChildProcess>> services;
        const auto start = Clock::now();
        for (int i = 0; i < instances; ++i) {
            services.push_back(std::make_unique<test::ChildProcess>());
            const std::string name = "bench" + std::to_string(i);
            const std::string exe = (test::ServiceDir() / "vaults-ranking").string();
            services.back()->Start({exe, "--redis", s.server.url(), "--consumer", name},
                                   s.server.ServiceEnvironment(),
                                   s.server.dir() + "/" + name + ".log");
        }
        if (!test::RedisTestServer::WaitFor(settled, 120000ms)) return state.SkipWithError("the inbox was not worked off");
        const double secs = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(secs);
        state.counters["best_scores_per_s"] = n / secs;
        auto card = s.server.AdminCommand({"ZCARD", "vaults:ranking:best"});
        state.counters["kept"] = card ? static_cast<double>(card->integer) : -1;
    }
}
BENCHMARK(BM_ServiceThroughput)->ArgName("instances")->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1,000 high scores a second from other players (sixteen connections, each waiting for its
// confirmation as a game does), and every 250 ms one that enters the ten best: the time from
// its append (sent, on disk, confirmed) to the ranking that shows it at a subscribed client.
void BM_PublishToRanking(benchmark::State& state) {
    for (auto _ : state) {
        Setup s;
        if (!s.ok || !s.Leaders(200)) return state.SkipWithError("setup failed");
        const double seconds = Seconds();
        std::atomic<bool> stop{false};
        std::atomic<int> sentCount{0};
        std::vector<std::thread> load;
        constexpr int kLoaders = 16;
        for (int t = 0; t < kLoaders; ++t) {
            load.emplace_back([&, t] {
                auto pub = s.server.Publisher();
                std::mt19937 gen(static_cast<unsigned>(7 + t));
                std::uniform_int_distribution<int> score(-380, 100);
                auto next = Clock::now();
                for (int i = t; !stop; i += kLoaders) {
                    std::this_thread::sleep_until(next);
                    next += std::chrono::microseconds(1000 * kLoaders);
                    pub->Command(Post(HighScore(Name('b', i), score(gen), i % 10)), RedisLink::After(1000ms));
                    ++sentCount;
                }
            });
        }
        std::vector<double> ms;
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        auto probe = s.server.Publisher();
        for (int k = 0; Clock::now() < end; ++k) {
            std::this_thread::sleep_for(250ms);
            const std::string name = Name('p', k);
            const auto t0 = Clock::now();
            probe->Command(Post(HighScore(name, 300, 1)), RedisLink::After(1000ms));
            const auto t1 = s.AwaitRanking([&](const std::string& first) { return first == name; }, 2000ms);
            if (t1) ms.push_back(std::chrono::duration<double, std::milli>(*t1 - t0).count());
        }
        stop = true;
        for (auto& t : load) t.join();
        state.SetIterationTime(seconds);
        state.counters["samples"] = static_cast<double>(ms.size());
        state.counters["p50_ms"] = Percentile(ms, 0.50);
        state.counters["p99_ms"] = Percentile(ms, 0.99);
        state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
        state.counters["load_msgs_per_s"] = sentCount / seconds;
    }
}
BENCHMARK(BM_PublishToRanking)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A headless game in the main menu, subscribed, while 10,000 messages of every kind arrive:
// rankings, high scores, presence events, malformed and oversized messages. Frames are paced at
// 60 a second; the time each frame's work takes.
void BM_FrameDuringFlood(benchmark::State& state) {
    for (auto _ : state) {
        Setup s;
        if (!s.ok) return state.SkipWithError("setup failed");
        HeadlessRunner run{[](Engine& e) { e.RegisterScene("Menu", [](Scene& sc) { sc.CreateObject("Ranking").AddComponent<LoadRanking>(); }); }};
        run.console().SetCapacity(1000);
        const std::string data = s.server.dir() + "/data";
        std::filesystem::create_directories(data);
        // The data folder as the game keeps it: "/global.dat" goes through the threaded writer.
        PreferencesStore store;
        store.SetWriteMode(DataWriter::Mode::Threaded);
        if (!store.Open(data + "/prefs.db", run.console())) return state.SkipWithError("no data folder");
        PlayerPrefs::Install install(store);
        PlayerPrefsManager::SetName("bench");
        PlayerPrefsManager::SetHighestScore("10");
        PlayerPrefsManager::SetPosted(1);
        std::ofstream(data + "/settings.json") << R"({"messaging": )" << s.server.MessagingJson() << "}";
        run.engine().SetPersistentDataPath(data);
        if (!run.Start("Menu")) return state.SkipWithError("no menu");
        if (!test::RedisTestServer::WaitFor([&] { return run.Step(), test::Mentions(run.console(), "SusbcribeCallback in presence") > 0; }, 5000ms))
            return state.SkipWithError("not subscribed");

        auto svc = s.server.ServiceUser();
        auto pub = s.server.Publisher();
        std::thread flood([&] {
            const std::string big = "\"" + std::string(70 * 1024, 'x') + "\"";
            for (int i = 0; i < 10000; ++i) {
                const std::string n = std::to_string(i);
                switch (i % 6) {
                    case 0:
                    case 1: svc->Append({"PUBLISH", "my_channel", R"({"username":["r)" + n + R"(","b"],"score":["9","8"],"avatar":["1","2"]})"}); break;
                    case 2: pub->Append(Post(HighScore(Name('h', i), i % 300, i % 10))); break;
                    case 3: pub->Append({"PUBLISH", "my_channel:presence", R"({"event":"join","channel":"my_channel","occupancy":3,"uuid":"u)" + n + "\"}"}); break;
                    case 4: pub->Append({"PUBLISH", "my_channel:presence", "not json"}); break;
                    case 5: svc->Append({"PUBLISH", "my_channel", i % 60 == 5 ? big : "[\"no ranking\"]"}); break;
                }
                if (i % 500 == 499) {
                    svc->Flush(RedisLink::After(5000ms));
                    pub->Flush(RedisLink::After(5000ms));
                }
            }
            svc->Append({"PUBLISH", "my_channel", R"({"username":["last"],"score":["1"],"avatar":["1"]})"});
            svc->Flush(RedisLink::After(5000ms));
        });
        std::vector<double> ms;
        auto next = Clock::now();
        const auto until = Clock::now() + 30s;
        while (Clock::now() < until && test::Mentions(run.console(), "last : 1 : 1") == 0) {
            std::this_thread::sleep_until(next);
            next += std::chrono::microseconds(16667);
            const auto t0 = Clock::now();
            run.Step();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        flood.join();
        if (test::Mentions(run.console(), "last : 1 : 1") == 0) return state.SkipWithError("the last ranking never arrived");
        state.SetIterationTime(static_cast<double>(ms.size()) / 60.0);
        state.counters["frames"] = static_cast<double>(ms.size());
        state.counters["worst_frame_ms"] = *std::max_element(ms.begin(), ms.end());
        state.counters["p99_frame_ms"] = Percentile(ms, 0.99);
    }
}
BENCHMARK(BM_FrameDuringFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
