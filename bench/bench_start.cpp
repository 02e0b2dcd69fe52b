// The real main menu, headless, reached as a first launch reaches it: the splash's first run,
// then the menu once its fade-in from black is over. One frame of it at rest; and its worst frame
// over its first two seconds, paced at 60 a second, while a slow user systemd (systemctl and
// systemd-run that take 300 ms each) answers the reminder's helpers (goal: under 16.7 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/FrameStats.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/notify/NotificationService.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "scenes/GameFiles.h"
#include "scenes/SceneCatalog.h"

namespace vaults {
namespace {

// A fresh data folder, removed at the end.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaults-bench-start-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

// Steps from the splash to the menu and past its fade-in; false if the splash never led there.
bool OnToTheMenu(HeadlessRunner& run) {
    run.Start(SceneCatalog::kSplash);  // the first run writes the record and the files
    if (!run.RunUntil([&] { return run.scene() && run.scene()->name() == SceneCatalog::kStart; }, 10.0)) return false;
    run.RunFor(1.5);  // the fade-in from black is over
    return run.scene()->name() == SceneCatalog::kStart;
}

void BM_MainMenuFrameAtRest(benchmark::State& state) {
    PreferencesStore store;
    store.OpenInMemory();
    PlayerPrefs::Install install(store);
    Folder dir;
    HeadlessRunner run(SceneCatalog::RegisterAll);
    run.engine().SetPersistentDataPath(dir.path);
    run.console().SetCapacity(0);
    run.backend().SetRecording(false);
    if (!OnToTheMenu(run)) {
        state.SkipWithError("the splash did not lead to the main menu");
        return;
    }
    for (auto _ : state) run.Step();
    if (run.scene()->name() != SceneCatalog::kStart) state.SkipWithError("the menu was left while timed");
    state.SetLabel(run.scene()->name());
}
BENCHMARK(BM_MainMenuFrameAtRest)->Unit(benchmark::kMicrosecond);

// Helper programs first in PATH that take 300 ms, as a user systemd under load does.
void SlowSystemd(const std::string& bin) {
    std::filesystem::create_directories(bin);
    for (const char* name : {"systemctl", "systemd-run"}) std::ofstream(bin + "/" + name) << "#!/bin/sh\nsleep 0.3\n";
    std::ofstream(bin + "/notify-send") << "#!/bin/sh\n";
    for (const char* name : {"systemctl", "systemd-run", "notify-send"})
        std::filesystem::permissions(bin + "/" + name, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

void BM_WorstMenuFrameWhileSystemdAnswers(benchmark::State& state) {
    Folder dir;
    SlowSystemd(dir.path + "/bin");
    ::setenv("VAULTS_NOTIFY", "desktop", 1);
    double worst = 0;
    int timers = 0;
    for (auto _ : state) {
        const std::string data = dir.path + "/data";
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        Console boot;
        PreferencesStore store;  // on disk and threaded, as the game runs it
        store.SetWriteMode(DataWriter::Mode::Threaded);
        GameFiles::Register(store);
        if (!store.Open(data + "/prefs.db", boot)) return state.SkipWithError("no data folder");
        PlayerPrefs::Install install(store);
        HeadlessRunner run(SceneCatalog::RegisterAll);
        run.engine().SetPersistentDataPath(data);
        run.console().SetCapacity(0);
        run.backend().SetRecording(false);
        // The splash, fast-forwarded, up to the menu's first frame: the reminder is sent in it.
        run.Start(SceneCatalog::kSplash);
        FrameStats stats;
        auto next = std::chrono::steady_clock::now();
        bool onMenu = false;
        for (int frame = 0; frame < 10 * 60 && (!onMenu || stats.Summaries().back().second.frames < 120); ++frame) {
            const auto start = std::chrono::steady_clock::now();
            run.Step();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!onMenu && run.scene()->name() != SceneCatalog::kStart) continue;
            if (!onMenu) next = std::chrono::steady_clock::now();
            onMenu = true;
            stats.Record(run.scene()->name(), took, true);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        if (!onMenu) {
            state.SkipWithError("the splash did not lead to the main menu");
            break;
        }
        const FrameStats::Summary menu = stats.Summaries().back().second;
        state.SetIterationTime(menu.max / 1000);
        worst = std::max(worst, menu.max);
        const auto& reminders = dynamic_cast<DesktopNotifier&>(NotificationService::Of(run.engine()).notifier()).pending();
        timers += !reminders.empty() && !reminders.back().timer.empty() ? 1 : 0;
        store.Close();
    }
    state.counters["worst_ms"] = worst;
    state.counters["timers_registered"] = timers;  // in how many runs the answer landed within the two seconds
    ::unsetenv("VAULTS_NOTIFY");
}
BENCHMARK(BM_WorstMenuFrameWhileSystemdAnswers)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
