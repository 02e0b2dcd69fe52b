// The match scene headless: one frame of the dealt table waiting for the player's tap, and one
// whole fast-forwarded match.
#include <benchmark/benchmark.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "rules/Game.h"
#include "app/MatchSimulator.h"
#include "scenes/SceneCatalog.h"

#include <filesystem>

namespace vaults {
namespace {

// Times play on a headless engine: one benchmark brings a seeded table to the player's turn and
// times single frames, the other times whole runs of the simulator. Both build this fixture first,
// so that the in-memory store outlives the preferences installed on it and the runner made after
// it.
struct Setup {
    PreferencesStore store;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vaults-bench";
    Setup() {
        store.OpenInMemory();
        std::filesystem::create_directories(dir);
    }
};

void BM_MatchFrameWaitingForPlayer(benchmark::State& state) {
    Setup setup;
    PlayerPrefs::Install install(setup.store);
    HeadlessRunner run(SceneCatalog::RegisterAll);
    run.engine().SetPersistentDataPath(setup.dir.string());
    run.console().SetCapacity(0);
    run.backend().SetRecording(false);
    // Seeded before the scene starts, so what it draws from this generator repeats from run to
    // run.
    run.engine().random().Seed(1);
    run.Start(SceneCatalog::kMatch);
    run.RunFor(8.0);  // past the deal and the dealer's opening moves
    const Game* game = run.scene()->FindObjectOfType<Game>();
    // Eight seconds is a fixed guess at when the turn comes, so a missing game or another state
    // skips the benchmark.
    if (!game || game->g_state != GameStates::PlayerTurn) {
        state.SkipWithError("the table is not waiting for the player");
        return;
    }
    // Sums active tweens over the timed frames; divided by the iterations, 0 means a still table.
    std::size_t moving = 0;
    for (auto _ : state) {
        run.Step();
        moving += run.engine().tweens().activeCount();
    }
    state.counters["cards_moving"] = static_cast<double>(moving) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MatchFrameWaitingForPlayer)->Unit(benchmark::kMicrosecond);

void BM_WholeMatch(benchmark::State& state) {
    Setup setup;
    PlayerPrefs::Install install(setup.store);
    HeadlessRunner run(SceneCatalog::RegisterAll);
    run.engine().SetPersistentDataPath(setup.dir.string());
    run.console().SetCapacity(0);
    MatchSimulator::Options options;
    options.matches = 1;
    options.seed = 1;
    // Made once, outside the timed loop: every iteration calls this same simulator.
    MatchSimulator sim(run, options);
    for (auto _ : state) benchmark::DoNotOptimize(sim.Run());
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
