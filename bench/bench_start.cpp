// One frame of the real main menu, every window's component in place, the displays polling the record.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "scenes/SceneCatalog.h"

namespace vaults {
namespace {

void BM_MainMenuFrame(benchmark::State& state) {
    PreferencesStore store;
    store.OpenInMemory();
    PlayerPrefs::Install install(store);
    const auto dir = std::filesystem::temp_directory_path() / "vaults-bench-menu";
    std::filesystem::create_directories(dir);
    HeadlessRunner run(SceneCatalog::RegisterAll);
    run.engine().SetPersistentDataPath(dir.string());
    run.console().SetCapacity(0);
    run.backend().SetRecording(false);
    run.Start(SceneCatalog::kSplash);  // the first run writes the record and the files
    run.RunFor(2.5);                   // on to the main menu
    run.RunFor(1.5);                   // its fade-in is over
    for (auto _ : state) run.engine().Step(1.0f / 60.0f);
    state.SetLabel(run.scene()->name());
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
