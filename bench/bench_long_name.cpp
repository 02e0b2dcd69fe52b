// The real main menu with a 10 MB player name in the record, as a damaged or hand-edited store
// can hold: the time of its first frame, its scene load included (goal: under 1 s; the time
// reported), and of its slowest later frame (goal: under 16.7 ms; a counter), headless and on
// SDL's offscreen driver in software. The argument is the name's size in bytes; 8 gives the same
// menu with a usual name, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/UiInput.h"
#include "profile/Init.h"
#include "profile/record/PlayerPrefsManager.h"
#include "scenes/SceneCatalog.h"
#include "scores/ScoreData.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using Clock = std::chrono::steady_clock;

std::string LongName(std::size_t bytes) {
    std::string name(bytes, 'a');
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char>('a' + (i * 7) % 26);
    return name;
}

// A data folder after a first run, the name then grown to 10 MB.
std::string PrepareFolder(Console& console) {
    const auto dir = std::filesystem::temp_directory_path() / "vaults-bench-long-name";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Setup only: ReplaceNow logs a failure on console.
    (void)TextFile::ReplaceNow(dir.string() + "/score.dat", ScoreData::FirstRun().Serialize(), console);
    (void)TextFile::ReplaceNow(dir.string() + "/global.dat", Init::FirstRunGlobalScores(), console);
    return dir.string();
}

void FillRecord(std::size_t nameBytes) {
    P::SetMasterVolume(0);
    P::SetSfxVolume(0);
    P::SetName(LongName(nameBytes));
    P::SetDealerName("Rex");
    P::SetDealerAvatar(4);
    P::SetPlayerLevel(1);
    P::SetMoney(5000);
    P::SetGold(80);
    P::SetHighestScore("0");
    P::SetPosted(1);
    P::SetNextRewardDate("1/1/2020 10:00:00 AM");
}

template <class FrameFn>
void Measure(benchmark::State& state, FrameFn frame) {
    double first = 0, worst = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame();
        first = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        for (int i = 0; i < 180; ++i) {
            const auto t = Clock::now();
            frame();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        }
        state.SetIterationTime(first / 1000);
    }
    state.counters["first_frame_ms"] = first;
    state.counters["worst_later_frame_ms"] = worst;
}

void BM_MenuFirstFrameWithLongNameHeadless(benchmark::State& state) {
    Console boot;
    PreferencesStore store;
    store.OpenInMemory();
    PlayerPrefs::Install install(store);
    FillRecord(static_cast<std::size_t>(state.range(0)));
    HeadlessRunner run(SceneCatalog::RegisterAll);
    run.engine().SetPersistentDataPath(PrepareFolder(boot));
    run.console().SetCapacity(0);
    run.backend().SetRecording(false);
    bool loaded = false;
    Measure(state, [&] {
        if (!loaded) loaded = run.engine().LoadSceneNow(SceneCatalog::kStart);
        run.Step(1.0f / 60.0f);
    });
}
BENCHMARK(BM_MenuFirstFrameWithLongNameHeadless)->Arg(10 << 20)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MenuFirstFrameWithLongNameSdl(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Console boot;
    PreferencesStore store;
    store.OpenInMemory();
    PlayerPrefs::Install install(store);
    FillRecord(static_cast<std::size_t>(state.range(0)));
    SdlOptions options;
    options.forceSoftware = true;
    options.vsync = false;
    options.assetsDir = VAULTS_ASSETS_DIR;
    auto backend = SdlBackend::Create(options, boot);
    if (!backend) {
        state.SkipWithError("no SDL window");
        return;
    }
    Engine engine(*backend);
    backend->Attach(engine);
    engine.resources().SetRoot(VAULTS_ASSETS_DIR);
    engine.SetPersistentDataPath(PrepareFolder(boot));
    engine.console().SetCapacity(0);
    UiInput::Install(engine);
    SceneCatalog::RegisterAll(engine);
    bool loaded = false;
    Measure(state, [&] {
        if (!loaded) loaded = engine.LoadSceneNow(SceneCatalog::kStart);
        engine.Step(1.0f / 60.0f);
        engine.Render();
    });
}
BENCHMARK(BM_MenuFirstFrameWithLongNameSdl)->Arg(10 << 20)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
