// Preferences reads come from memory and must stay under 100 ns. A synchronous write is
// committed to disk before it returns, so its cost is mostly the sync; the game runs its
// writer threaded, where a whole event costs the frame only its queueing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/core/Console.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"

namespace {

using vaults::Console;
using vaults::DataWriter;
using vaults::PlayerPrefs;
using vaults::PreferencesStore;
using vaults::TextFile;

// A temporary folder holding a store with a record's worth of keys.
class Fixture {
public:
    explicit Fixture(DataWriter::Mode mode = DataWriter::Mode::Synchronous) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaults-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        store.SetWriteMode(mode);
        for (const char* name : {"/score.dat", "/game.dat"}) store.RegisterDataFile(name);
        (void)store.Open(dir_ + "/prefs.db", console);  // a failure logs an error, on which the write benches skip
        auto batch = store.BeginTransaction();
        for (int i = 0; i < 24; ++i) store.SetInt("int_key_" + std::to_string(i), i);
        for (int i = 0; i < 6; ++i) store.SetString("text_key_" + std::to_string(i), "Player " + std::to_string(i));
        store.SetInt("money_in_acc", 5000);
        store.SetString("name", "Ann the Bold");
    }
    ~Fixture() {
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    const std::string& dir() const { return dir_; }

    Console console;
    PreferencesStore store;

private:
    std::string dir_;
};

void BM_GetInt(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(f.store.GetInt("money_in_acc"));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(f.store.GetString("name"));
}
BENCHMARK(BM_GetString);

void BM_GetStringRef(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(f.store.GetStringRef("name").size());
}
BENCHMARK(BM_GetStringRef);

void BM_SetIntCommitted(benchmark::State& state) {
    Fixture f;
    int value = 0;
    for (auto _ : state) f.store.SetInt("money_in_acc", ++value);
    if (f.console.HasErrors()) state.SkipWithError("a write failed");
}
BENCHMARK(BM_SetIntCommitted)->Unit(benchmark::kMicrosecond);

// A match end as the game makes it: the record's dozen keys, the history and the result log.
void MatchEnd(Fixture& f, int i) {
    auto event = f.store.BeginTransaction();
    f.store.SetString("highest_score", std::to_string(i % 300));
    f.store.SetInt("posted", 0);
    for (const char* key : {"games_won", "games_played", "player_level", "win_streak", "long_win_streak", "success_rate"})
        f.store.SetInt(key, i);
    f.store.SetInt("money_in_acc", 5000 + i);
    f.store.SetString("last_score", std::to_string(i % 380) + " - 160");
    // Parts of the event; a failed save logs an error, on which the benches skip.
    (void)TextFile::Replace(event, f.dir() + "/score.dat", std::string(120, 's') + std::to_string(i), f.console);
    (void)TextFile::Replace(event, f.dir() + "/game.dat", "You Win!\n" + std::to_string(i % 380) + "\n160\n", f.console);
}

// What the frame pays for a match end with the writer threaded: the event is queued.
void BM_MatchEndQueued(benchmark::State& state) {
    Fixture f(DataWriter::Mode::Threaded);
    PlayerPrefs::Install install(f.store);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MatchEnd(f, ++i);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // One event in flight at a time, as a player makes them, and the writer back asleep
        // before the next: the wait is not the frame's.
        f.store.Flush();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (f.console.HasErrors()) state.SkipWithError("a write failed");
}
BENCHMARK(BM_MatchEndQueued)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same event saved before the call returns: the record's commit, two file replaces and
// the clearing of their pending rows.
void BM_MatchEndDurable(benchmark::State& state) {
    Fixture f(DataWriter::Mode::Synchronous);
    PlayerPrefs::Install install(f.store);
    int i = 0;
    for (auto _ : state) MatchEnd(f, ++i);
    if (f.console.HasErrors()) state.SkipWithError("a write failed");
}
BENCHMARK(BM_MatchEndDurable)->Unit(benchmark::kMicrosecond);

// A lone write (a stake's cash alone), queued.
void BM_SetIntQueued(benchmark::State& state) {
    Fixture f(DataWriter::Mode::Threaded);
    int value = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f.store.SetInt("money_in_acc", ++value);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        f.store.Flush();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (f.console.HasErrors()) state.SkipWithError("a write failed");
}
BENCHMARK(BM_SetIntQueued)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
