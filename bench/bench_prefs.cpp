// Preferences reads come from memory and must stay under 100 ns; a write is committed
// to disk before it returns, so its cost is mostly the sync.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Console.h"
#include "platform/storage/PreferencesStore.h"

namespace {

using vaults::Console;
using vaults::PreferencesStore;

// A temporary folder holding a store with a record's worth of keys.
class Fixture {
public:
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaults-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        store.Open(dir_ + "/prefs.db", console);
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

}  // namespace

BENCHMARK_MAIN();
