// A closed move saves the match on the main loop: its text is built there and handed to the
// threaded writer, which does the disk work. Goal: under 50 µs a move on the frame, so a 16 ms
// frame never feels it; reading it back at launch is a one-off of the same order.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <numeric>
#include <string>

#include "platform/core/Console.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "rules/MatchSave.h"

namespace {

using namespace vaults;

MatchSave MidMatch() {
    MatchSave s;
    std::vector<int> all(52);
    std::iota(all.begin(), all.end(), 0);
    s.closedMoves = 20;
    s.playerHand = {all.begin(), all.begin() + 4};
    s.dealerHand = {all.begin() + 4, all.begin() + 8};
    s.board = {all.begin() + 8, all.begin() + 12};
    s.playerVault = {all.begin() + 12, all.begin() + 22};
    s.dealerVault = {all.begin() + 22, all.begin() + 32};
    s.deck = {all.begin() + 32, all.end()};
    s.stake = 250000;
    s.random = Random::Stream{20261223, 40};
    return s;
}

void BM_EncodeSave(benchmark::State& state) {
    const MatchSave s = MidMatch();
    for (auto _ : state) benchmark::DoNotOptimize(s.Encode());
}
BENCHMARK(BM_EncodeSave);

void BM_DecodeSave(benchmark::State& state) {
    const std::string bytes = MidMatch().Encode();
    for (auto _ : state) benchmark::DoNotOptimize(MatchSave::Decode(bytes));
}
BENCHMARK(BM_DecodeSave);

// What the frame pays for one closed move with the game's threaded writer: encode and queue.
void BM_SaveOnTheFrame(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "vaults-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Console console;
    PreferencesStore store;
    store.SetWriteMode(DataWriter::Mode::Threaded);
    store.RegisterDataFile(MatchSave::kFileName);
    if (!store.Open(dir + "/prefs.db", console)) return state.SkipWithError("no data folder");
    PlayerPrefs::Install install(store);
    MatchSave s = MidMatch();
    const std::string path = dir + MatchSave::kFileName;
    for (auto _ : state) {
        ++s.closedMoves;
        auto saved = store.BeginTransaction();                      // as the match saves it: an event of its own
        (void)TextFile::Replace(saved, path, s.Encode(), console);  // queued: a failure shows on the console
        if (s.closedMoves % 48 == 0) {
            state.PauseTiming();
            store.Flush();  // a match's moves are seconds apart: the writer keeps up between them
            state.ResumeTiming();
        }
    }
    store.Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveOnTheFrame)->Unit(benchmark::kMicrosecond)->Iterations(480);  // ten matches

}  // namespace

BENCHMARK_MAIN();
