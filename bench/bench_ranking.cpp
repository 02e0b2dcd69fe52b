// The online ranking on loopback: the service's throughput (high scores validated and ranked per
// second) and the time from a high-score publish to the ranking reaching a subscribed client.
// Each benchmark starts its own Redis and ranking service, as the tests do; build the
// vaults-ranking target first. VAULTS_BENCH_SECONDS sets the length of the latency runs (20).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/net/RedisTestServer.h"
#include "platform/net/MessagePayload.h"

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

struct Setup {
    test::RedisTestServer server;
    std::unique_ptr<RedisLink> watcher;
    bool ok = false;

    Setup() {
        if (!server.Start() || !server.StartService()) {
            std::fprintf(stderr, "bench_ranking: %s\n", server.why().c_str());
            return;
        }
        watcher = server.Subscriber();
        ok = watcher && test::SubscribeRaw(*watcher, {"my_channel"});
    }

    // Sends bodies pipelined, a thousand at a time.
    static bool PublishAll(RedisLink& link, const std::vector<std::string>& bodies) {
        for (std::size_t i = 0; i < bodies.size(); i += 1000) {
            const std::size_t end = std::min(bodies.size(), i + 1000);
            for (std::size_t k = i; k < end; ++k) link.Append({"PUBLISH", "my_channel", bodies[k]});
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

// A burst of new players below the ten best, then one new best: from the first publish to the
// ranking that shows it, every message of the burst has been validated and stored.
void BM_ServiceThroughput(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Setup s;
        if (!s.ok || !s.Leaders(300)) return state.SkipWithError("setup failed");
        std::vector<std::string> bodies;
        bodies.reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i < n; ++i) bodies.push_back(HighScore(Name('b', i), -380 + i % 600, i % 10));
        bodies.push_back(HighScore("zfinal", 380, 9));
        auto pub = s.server.Publisher();
        const auto start = Clock::now();
        std::thread sender([&] { Setup::PublishAll(*pub, bodies); });
        const auto seen = s.AwaitRanking([](const std::string& first) { return first == "zfinal"; }, 120000ms);
        sender.join();
        if (!seen) return state.SkipWithError("the last message never reached the ranking");
        const double secs = std::chrono::duration<double>(*seen - start).count();
        state.SetIterationTime(secs);
        state.counters["msgs_per_s"] = (n + 1) / secs;
        auto svc = s.server.ServiceUser();
        auto all = svc ? svc->Command({"ZRANGE", "vaults:ranking:scores", "0", "-1"}, RedisLink::After(5000ms)) : std::nullopt;
        state.counters["stored"] = all ? static_cast<double>(all->elements.size()) : -1;
    }
}
BENCHMARK(BM_ServiceThroughput)->Arg(200000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1,000 high scores a second from other players, and every 250 ms one that enters the ten best:
// the time from its publish to the ranking that shows it at a subscribed client.
// With all = 1 every message enters the ten best, so rankings are coalesced (one per 200 ms) and
// the time is until the first ranking that shows it or a later message.
void BM_PublishToRanking(benchmark::State& state) {
    const bool all = state.range(0) == 1;
    for (auto _ : state) {
        Setup s;
        if (!s.ok || !s.Leaders(200)) return state.SkipWithError("setup failed");
        const double seconds = Seconds();
        std::atomic<bool> stop{false};
        // all: the send time of each message by number, written before sentCount counts it.
        std::vector<Clock::time_point> sentAt(static_cast<std::size_t>(seconds * 2000) + 1000);
        std::atomic<int> sentCount{0};
        std::thread load([&] {
            auto pub = s.server.Publisher();
            std::mt19937 gen(7);
            std::uniform_int_distribution<int> score(-380, 100);
            auto next = Clock::now();
            for (int i = 0; !stop && static_cast<std::size_t>(i) < sentAt.size(); ++i) {
                std::this_thread::sleep_until(next);
                next += 1ms;
                const std::string body = all ? HighScore(Name('w', i), 300, i % 10) : HighScore(Name('b', i), score(gen), i % 10);
                sentAt[static_cast<std::size_t>(i)] = Clock::now();
                pub->Command({"PUBLISH", "my_channel", body}, RedisLink::After(1000ms));
                sentCount = i + 1;
            }
        });
        std::vector<double> ms;
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (!all) {
            auto probe = s.server.Publisher();
            for (int k = 0; Clock::now() < end; ++k) {
                std::this_thread::sleep_for(250ms);
                const std::string name = Name('p', k);
                const auto t0 = Clock::now();
                probe->Command({"PUBLISH", "my_channel", HighScore(name, 300, 1)}, RedisLink::After(1000ms));
                const auto t1 = s.AwaitRanking([&](const std::string& first) { return first == name; }, 2000ms);
                if (t1) ms.push_back(std::chrono::duration<double, std::milli>(*t1 - t0).count());
            }
        } else {
            // Each ranking answers every message up to the newest it shows.
            int answered = 0;
            while (Clock::now() < end) {
                int newest = -1;
                const auto t1 = s.AwaitRanking([&](const std::string& first) {
                    newest = std::atoi(first.c_str() + 1);
                    return first[0] == 'w';
                }, 1000ms);
                if (!t1) continue;
                for (; answered <= newest && answered < sentCount; ++answered)
                    ms.push_back(std::chrono::duration<double, std::milli>(*t1 - sentAt[static_cast<std::size_t>(answered)]).count());
            }
        }
        stop = true;
        load.join();
        state.SetIterationTime(seconds);
        state.counters["samples"] = static_cast<double>(ms.size());
        state.counters["p50_ms"] = Percentile(ms, 0.50);
        state.counters["p99_ms"] = Percentile(ms, 0.99);
        state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
        state.counters["load_msgs_per_s"] = sentCount / seconds;
    }
}
BENCHMARK(BM_PublishToRanking)->ArgName("all")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
