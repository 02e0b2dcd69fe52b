// The online ranking on loopback, with Redis persisting as shipped (every write on disk before
// its reply), each in plain text and over TLS: the service's throughput with 1, 2 and 4
// instances sharing the inbox (best scores validated, stored and acknowledged per second) beside
// plain clients doing the same Redis work, the time from a best score's append to the ranking
// reaching a subscribed client at 1,000 and 10,000 messages a second, and the worst frame of a
// headless game while 10,000 messages arrive. Each benchmark starts its own Redis and services,
// as the tests do; build the vaults-ranking target first. VAULTS_BENCH_SAMPLES sets the probes
// of a latency run (1,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <charconv>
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
#include "platform/net/PubSubClient.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "profile/record/PlayerPrefsManager.h"
#include "ranking/LoadRanking.h"
#include "ranking/ScoreboardFile.h"
#include "RankingService.h"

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

// An append as the game makes it; a best score carries the token of the receipt it waits for.
std::vector<std::string_view> Post(const std::string& body, std::string_view receipt = {}) {
    std::vector<std::string_view> args{"XADD", "vaults:inbox:my_channel", "MAXLEN", "~", "100000", "*", "channel", "my_channel", "body",
                                       body};
    if (!receipt.empty()) args.insert(args.end(), {"receipt", receipt});
    return args;
}

std::string Token(unsigned long long n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", 0x7ea1c0deULL, n);
    return buf;
}

struct Setup {
    test::RedisTestServer server;
    std::unique_ptr<RedisLink> watcher;
    bool ok = false;

    explicit Setup(bool service = true, bool tls = false) : server(tls ? test::Transport::Tls : test::Transport::Plain) {
        if (!server.Start() || (service && !server.StartService())) {
            std::fprintf(stderr, "bench_ranking: %s\n", server.why().c_str());
            return;
        }
        watcher = server.Subscriber();
        ok = watcher && test::SubscribeRaw(*watcher, {"my_channel"});
    }

    // Appends bodies to the inbox as games do, pipelined a thousand at a time.
    static bool PublishAll(RedisLink& link, const std::vector<std::string>& bodies, const std::vector<std::string>& receipts = {}) {
        for (std::size_t i = 0; i < bodies.size(); i += 1000) {
            const std::size_t end = std::min(bodies.size(), i + 1000);
            for (std::size_t k = i; k < end; ++k) link.Append(Post(bodies[k], k < receipts.size() ? receipts[k] : std::string_view()));
            if (!link.Flush(RedisLink::After(5000ms))) return false;
            for (std::size_t k = i; k < end; ++k)
                if (!link.Read(RedisLink::After(5000ms))) return false;
        }
        return true;
    }

    // Waits for a ranking whose first entry satisfies pred (its name and avatar, and the count of
    // entries); the arrival time, or nullopt.
    std::optional<Clock::time_point> AwaitRanking(
        const std::function<bool(const std::string& first, const std::string& avatar, std::size_t count)>& pred,
        std::chrono::milliseconds limit) {
        const auto until = RedisLink::After(limit);
        while (Clock::now() < until) {
            if (watcher->WaitReadable(until) != RedisLink::Wait::Ready) break;
            while (auto r = watcher->Poll()) {
                if (!r->IsArray() || r->elements.size() != 3) continue;
                const auto p = MessagePayload::Decode(r->elements[2].str);
                const auto* names = p.Find("username");
                const auto* avatars = p.Find("avatar");
                if (!names || !avatars || !names->IsStringArray() || !avatars->IsStringArray() || names->strings().empty() ||
                    avatars->strings().size() != names->strings().size())
                    continue;
                if (pred(names->strings()[0], avatars->strings()[0], names->strings().size())) return Clock::now();
            }
        }
        return std::nullopt;
    }
    std::optional<Clock::time_point> AwaitRanking(const std::function<bool(const std::string& first, const std::string& avatar)>& pred,
                                                  std::chrono::milliseconds limit) {
        return AwaitRanking([&](const std::string& f, const std::string& a, std::size_t) { return pred(f, a); }, limit);
    }

    // Ten leaders at `score`, so that lower scores never change the ten best. Rankings come at
    // most one per 200 ms, so the ten may come in two: the second is awaited, or the first probe
    // would wait out the interval it starts.
    bool Leaders(int score) {
        auto pub = server.Publisher();
        std::vector<std::string> bodies;
        for (int i = 0; i < 10; ++i) bodies.push_back(HighScore(Name('t', i), score, i));
        return pub && PublishAll(*pub, bodies) &&
               AwaitRanking([](const std::string& n, const std::string&, std::size_t count) { return n[0] == 't' && count == 10; }, 5000ms);
    }
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The group's progress through the inbox: done when every entry was delivered and acknowledged.
struct Progress {
    RedisLink& admin;
    std::string lastId;  // the stream's last entry when the work began

    bool Settled() const {
        auto g = admin.Command({"XINFO", "GROUPS", "vaults:inbox:my_channel"}, RedisLink::After(5000ms));
        if (!g || !g->IsArray() || g->elements.empty()) return false;
        std::string delivered;
        long long pending = -1;
        const auto& f = g->elements[0].elements;
        for (std::size_t k = 0; k + 1 < f.size(); k += 2) {
            if (f[k].str == "last-delivered-id") delivered = f[k + 1].str;
            if (f[k].str == "pending") pending = f[k + 1].integer;
        }
        return delivered == lastId && pending == 0;
    }
    // Polled every millisecond: the figure is off by at most that much.
    std::optional<double> SecondsUntilSettled(Clock::time_point start, std::chrono::milliseconds limit) const {
        const auto until = start + limit;
        while (Clock::now() < until) {
            if (Settled()) return std::chrono::duration<double>(Clock::now() - start).count();
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }
};

// An inbox of best scores of new players, posted as games post them (MAXLEN ~ 100000 keeps about
// the last 100,000 of the 200,000). Returns the number of entries left to work off.
long long FillInbox(test::RedisTestServer& server) {
    const int n = 200000;
    std::vector<std::string> bodies;
    bodies.reserve(static_cast<std::size_t>(n));
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> score(-380, 380);
    std::vector<std::string> receipts;
    for (int i = 0; i < n; ++i) {
        bodies.push_back(HighScore(Name('b', i), score(gen), i % 10));
        receipts.push_back(Token(static_cast<unsigned long long>(i)));
    }
    auto pub = server.Publisher();
    if (!pub || !Setup::PublishAll(*pub, bodies, receipts)) return -1;
    auto len = server.AdminCommand({"XLEN", "vaults:inbox:my_channel"});
    return len ? len->integer : -1;
}

std::string LastEntryId(test::RedisTestServer& server) {
    auto last = server.AdminCommand({"XREVRANGE", "vaults:inbox:my_channel", "+", "-", "COUNT", "1"});
    return last && last->IsArray() && last->elements.size() == 1 ? last->elements[0].elements[0].str : std::string();
}

// The text of a member of a body as the games write it ({"username":"…","score":"…",…}).
std::string_view Member(std::string_view body, std::string_view key) {
    const auto at = body.find(key);
    if (at == std::string_view::npos) return {};
    const auto from = at + key.size() + 3;  // past ":"
    return body.substr(from, body.find('"', from) - from);
}

// A plain client doing the service's Redis work and nothing else, in the same order: a read of
// 4,096 sent with the acknowledgement and the receipts of the last batch stored and the store of
// the batch before (the same script, the same arguments), the next batch made ready while Redis
// stores. It knows the bodies' layout, so it neither validates nor parses JSON. Returns the
// scores stored.
long long PlainConsumer(const test::RedisTestServer& server, const std::string& consumer) {
    auto link = server.ServiceUser();
    if (!link) return -1;
    const auto nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    long long stored = 0;
    std::vector<std::string> acks, ready, readyIds, sentIds, receipts, readyReceipts, sentReceipts;
    bool drained = false;
    // The receipts of the scores stored, sent with their acknowledgement as the service sends them.
    const auto appendReceipts = [&] {
        if (receipts.empty()) return 0;
        const long long now = nowMs();
        const std::string score = std::to_string(now * PubSubClient::kReceiptOutcomes + 1);
        std::vector<std::string_view> zadd{"ZADD", "vaults:ranking:receipts"};
        for (const auto& token : receipts) zadd.insert(zadd.end(), {score, token});
        link->Append(zadd);
        std::string oldest = "(";  // built with += to stay clear of a false GCC 12 warning
        oldest += std::to_string((now - 600000) * PubSubClient::kReceiptOutcomes);
        link->Append({"ZREMRANGEBYSCORE", "vaults:ranking:receipts", "-inf", oldest});
        link->Append({"ZREMRANGEBYRANK", "vaults:ranking:receipts", "0", "-100001"});
        receipts.clear();
        return 3;
    };
    while (!drained || !ready.empty()) {
        int receiptReplies = 0;
        if (!acks.empty()) {
            std::vector<std::string_view> ack{"XACK", "vaults:inbox:my_channel", "vaults-ranking"};
            ack.insert(ack.end(), acks.begin(), acks.end());
            link->Append(ack);
            receiptReplies = appendReceipts();
        }
        if (!drained)
            link->Append({"XREADGROUP", "GROUP", "vaults-ranking", consumer, "COUNT", "4096", "STREAMS", "vaults:inbox:my_channel", ">"});
        const bool storing = !ready.empty();
        if (storing) {
            std::vector<std::string_view> eval{"EVAL",  RankingService::StoreScript(), "2", "vaults:ranking:board", "vaults:ranking:avatar",
                                               "100000"};
            eval.insert(eval.end(), ready.begin(), ready.end());
            link->Append(eval);
            sentIds = std::move(readyIds);
            sentReceipts = std::move(readyReceipts);
            ready.clear();
            readyIds.clear();
            readyReceipts.clear();
        }
        const auto deadline = RedisLink::After(10000ms);
        if (!link->Flush(deadline)) return -1;
        if (!acks.empty() && !link->Read(deadline)) return -1;
        for (int k = 0; k < receiptReplies; ++k)
            if (!link->Read(deadline)) return -1;
        acks.clear();
        if (!drained) {
            auto reply = link->Read(deadline);
            if (!reply) return -1;
            drained = !reply->IsArray() || reply->elements.empty();
            const long long now = nowMs();
            if (!drained) {
                for (const auto& item : reply->elements[0].elements[1].elements) {
                    const std::string& id = item.elements[0].str;
                    std::string_view body;
                    const auto& fields = item.elements[1].elements;
                    for (std::size_t k = 0; k + 1 < fields.size(); k += 2) {
                        if (fields[k].str == "body") body = fields[k + 1].str;
                        if (fields[k].str == "receipt") readyReceipts.push_back(fields[k + 1].str);
                    }
                    int score = 0;
                    const auto sc = Member(body, "\"score");
                    std::from_chars(sc.data(), sc.data() + sc.size(), score);
                    const long long posted = RankingService::PostedMs(id, now);
                    ready.emplace_back(Member(body, "\"username"));
                    ready.push_back(std::to_string(RankingService::RankValue(score, posted)));
                    ready.push_back(std::to_string(RankingService::AvatarValue(Member(body, "\"avatar")[0] - '0', posted)));
                    readyIds.push_back(id);
                }
            }
        }
        if (storing) {
            auto r = link->Read(RedisLink::After(10000ms));
            if (!r || !r->IsArray() || r->elements.empty()) return -1;
            stored += r->elements[0].integer;
            acks = std::move(sentIds);
            receipts = std::move(sentReceipts);
        }
    }
    if (!acks.empty()) {
        std::vector<std::string_view> ack{"XACK", "vaults:inbox:my_channel", "vaults-ranking"};
        ack.insert(ack.end(), acks.begin(), acks.end());
        link->Append(ack);
        const int receiptReplies = appendReceipts();
        if (!link->Flush(RedisLink::After(10000ms))) return -1;
        for (int k = 0; k <= receiptReplies; ++k)
            if (!link->Read(RedisLink::After(10000ms))) return -1;
    }
    return stored;
}

// "… high scores (N stored) …" of a service's last line.
long long StoredIn(const std::string& log) {
    const auto at = log.rfind(" stored)");
    const auto open = at == std::string::npos ? std::string::npos : log.rfind('(', at);
    return open == std::string::npos ? -1 : std::atoll(log.c_str() + open + 1);
}

// The inbox waits, filled; then 1, 2 or 4 instances start and share it: best scores stored (as
// they count them) per second until every entry is stored and acknowledged, ranks past the best
// 100,000 trimmed as shipped. The same on a second server by as many plain clients, and the
// service's figure as a fraction of theirs.
void BM_ServiceThroughput(benchmark::State& state) {
    const int instances = static_cast<int>(state.range(0));
    const bool tls = state.range(1) != 0;
    for (auto _ : state) {
        // The plain clients first, on a server of their own.
        double plainRate = 0;
        {
            Setup s(false, tls);
            if (!s.ok) return state.SkipWithError("setup failed");
            auto svc = s.server.ServiceUser();
            if (!svc) return state.SkipWithError("no service user");
            svc->Command({"XGROUP", "CREATE", "vaults:inbox:my_channel", "vaults-ranking", "0", "MKSTREAM"}, RedisLink::After(5000ms));
            const long long entries = FillInbox(s.server);
            if (entries <= 0) return state.SkipWithError("cannot fill the inbox");
            std::vector<long long> stored(static_cast<std::size_t>(instances), 0);
            const auto start = Clock::now();
            std::vector<std::thread> clients;
            for (int i = 0; i < instances; ++i)
                clients.emplace_back(
                    [&, i] { stored[static_cast<std::size_t>(i)] = PlainConsumer(s.server, "plain" + std::to_string(i)); });
            for (auto& t : clients) t.join();
            const double secs = std::chrono::duration<double>(Clock::now() - start).count();
            long long total = 0;
            for (long long n : stored) total = n < 0 || total < 0 ? -1 : total + n;
            if (total != entries) return state.SkipWithError("the plain clients did not store every entry");
            plainRate = static_cast<double>(total) / secs;
        }

        Setup s(false, tls);
        if (!s.ok) return state.SkipWithError("setup failed");
        const long long entries = FillInbox(s.server);
        if (entries <= 0) return state.SkipWithError("cannot fill the inbox");
        auto admin = s.server.Admin();
        if (!admin) return state.SkipWithError("no admin");
        const Progress progress{*admin, LastEntryId(s.server)};
        std::vector<std::unique_ptr<test::ChildProcess>> services;
        const auto start = Clock::now();
        for (int i = 0; i < instances; ++i) {
            services.push_back(std::make_unique<test::ChildProcess>());
            const std::string name = "bench" + std::to_string(i);
            const std::string exe = (test::ServiceDir() / "vaults-ranking").string();
            services.back()->Start({exe, "--redis", s.server.url(), "--consumer", name}, s.server.ServiceEnvironment(),
                                   s.server.dir() + "/" + name + ".log");
        }
        const auto secs = progress.SecondsUntilSettled(start, 120000ms);
        if (!secs) return state.SkipWithError("the inbox was not worked off");
        long long stored = 0;
        for (int i = 0; i < instances; ++i) {
            services[static_cast<std::size_t>(i)]->Stop();
            const long long n = StoredIn(test::ReadText(s.server.dir() + "/bench" + std::to_string(i) + ".log"));
            stored = n < 0 || stored < 0 ? -1 : stored + n;
        }
        if (stored != entries) return state.SkipWithError("the services did not store every entry once");
        state.SetIterationTime(*secs);
        state.counters["stored"] = static_cast<double>(stored);
        state.counters["best_scores_per_s"] = static_cast<double>(stored) / *secs;
        state.counters["plain_per_s"] = plainRate;
        state.counters["fraction_of_plain"] = static_cast<double>(stored) / *secs / plainRate;
        auto card = s.server.AdminCommand({"ZCARD", "vaults:ranking:board"});
        state.counters["kept"] = card ? static_cast<double>(card->integer) : -1;
    }
}
// Five runs each: on a shared machine one run's fraction varies by a fifth.
BENCHMARK(BM_ServiceThroughput)
    ->ArgNames({"instances", "tls"})
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

std::size_t Samples() {
    const char* env = std::getenv("VAULTS_BENCH_SAMPLES");
    return env && std::atoi(env) > 0 ? static_cast<std::size_t>(std::atoi(env)) : 1000;
}

// Other players' best scores at `rate` messages a second (from 16 connections a thousand, each
// waiting for its confirmation as a game does), and a probe: the leader posting again with
// another avatar, which the ranking shows at once. Its time from the append (sent, on disk,
// confirmed) to the ranking that shows it at a subscribed client. A probe is sent only once the
// service's 200 ms between two rankings have passed since the last one arrived, so no probe
// waits on that interval.
void BM_PublishToRanking(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const bool tls = state.range(1) != 0;
    const std::size_t samples = Samples();
    for (auto _ : state) {
        Setup s(true, tls);
        if (!s.ok || !s.Leaders(200)) return state.SkipWithError("setup failed");
        std::atomic<bool> stop{false};
        std::atomic<long long> sentCount{0};
        std::vector<std::thread> load;
        const int loaders = std::max(16, 16 * rate / 1000);
        const auto period = std::chrono::microseconds(1000000LL * loaders / rate);
        for (int t = 0; t < loaders; ++t) {
            load.emplace_back([&, t] {
                auto pub = s.server.Publisher();
                if (!pub) return;
                std::mt19937 gen(static_cast<unsigned>(7 + t));
                std::uniform_int_distribution<int> score(-380, 100);
                auto next = Clock::now() + period * t / loaders;
                for (int i = t; !stop; i += loaders) {
                    std::this_thread::sleep_until(next);
                    next += period;
                    if (pub->Command(Post(HighScore(Name('b', i), score(gen), i % 10)), RedisLink::After(1000ms))) ++sentCount;
                }
            });
        }
        std::vector<double> ms;
        auto lastRanking = Clock::now();
        const auto loadStart = Clock::now();
        auto probe = s.server.Publisher();
        for (std::size_t k = 0; ms.size() < samples && k < 3 * samples; ++k) {
            std::this_thread::sleep_until(lastRanking + 210ms);
            const std::string avatar = std::to_string(k % 10);
            const auto t0 = Clock::now();
            probe->Command(Post(HighScore("probe", 300, static_cast<int>(k % 10))), RedisLink::After(1000ms));
            const auto t1 = s.AwaitRanking(
                [&](const std::string& first, const std::string& firstAvatar) { return first == "probe" && firstAvatar == avatar; },
                2000ms);
            lastRanking = Clock::now();
            if (t1) ms.push_back(std::chrono::duration<double, std::milli>(*t1 - t0).count());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
        stop = true;
        for (auto& t : load) t.join();
        if (ms.size() < samples) return state.SkipWithError("probes were lost");
        state.SetIterationTime(seconds);
        state.counters["samples"] = static_cast<double>(ms.size());
        state.counters["first_ms"] = ms.front();
        state.counters["p50_ms"] = Percentile(ms, 0.50);
        state.counters["p99_ms"] = Percentile(ms, 0.99);
        state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
        state.counters["load_msgs_per_s"] = static_cast<double>(sentCount) / seconds;
    }
}
BENCHMARK(BM_PublishToRanking)
    ->ArgNames({"rate", "tls"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A headless game in the main menu, subscribed, while 10,000 messages of every kind arrive:
// rankings, high scores, presence events, malformed and oversized messages. Frames are paced at
// 60 a second; the time each frame's work takes.
void BM_FrameDuringFlood(benchmark::State& state) {
    for (auto _ : state) {
        Setup s;
        if (!s.ok) return state.SkipWithError("setup failed");
        HeadlessRunner run{
            [](Engine& e) { e.RegisterScene("Menu", [](Scene& sc) { sc.CreateObject("Ranking").AddComponent<LoadRanking>(); }); }};
        run.console().SetCapacity(1000);
        const std::string data = s.server.dir() + "/data";
        std::filesystem::create_directories(data);
        // The data folder as the game keeps it: "/global.dat" goes through the threaded writer.
        PreferencesStore store;
        store.SetWriteMode(DataWriter::Mode::Threaded);
        store.RegisterDataFile(ScoreboardFile::kFileName);
        if (!store.Open(data + "/prefs.db", run.console())) return state.SkipWithError("no data folder");
        PlayerPrefs::Install install(store);
        PlayerPrefsManager::SetName("bench");
        PlayerPrefsManager::SetHighestScore("10");
        PlayerPrefsManager::SetPosted(1);
        std::ofstream(data + "/settings.json") << R"({"messaging": )" << s.server.MessagingJson() << "}";
        run.engine().SetPersistentDataPath(data);
        if (!run.Start("Menu")) return state.SkipWithError("no menu");
        if (!test::RedisTestServer::WaitFor([&] { return run.Step(), test::Mentions(run.console(), "SusbcribeCallback in presence") > 0; },
                                            5000ms))
            return state.SkipWithError("not subscribed");

        auto svc = s.server.ServiceUser();
        auto pub = s.server.Publisher();
        std::thread flood([&] {
            const std::string big = "\"" + std::string(70 * 1024, 'x') + "\"";
            for (int i = 0; i < 10000; ++i) {
                const std::string n = std::to_string(i);
                switch (i % 6) {
                    case 0:
                    case 1:
                        svc->Append(
                            {"PUBLISH", "my_channel", R"({"username":["r)" + n + R"(","b"],"score":["9","8"],"avatar":["1","2"]})"});
                        break;
                    case 2: pub->Append(Post(HighScore(Name('h', i), i % 300, i % 10))); break;
                    case 3:
                        pub->Append({"PUBLISH", "my_channel:presence",
                                     R"({"event":"join","channel":"my_channel","occupancy":3,"uuid":"u)" + n + "\"}"});
                        break;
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
