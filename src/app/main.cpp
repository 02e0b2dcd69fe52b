// Vaults: flags, the data folder, the backend and the first scene.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FrameStats.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/core/Culture.h"
#include "platform/core/LogFile.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/AssetsFolder.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/UiInput.h"
#include "ranking/RankingClientKeeper.h"
#include "app/CommandLine.h"
#include "app/MatchSimulator.h"
#include "app/SimulationJobs.h"
#include "app/SimulationReport.h"
#include "app/WindowPlacement.h"
#include "profile/BetWindowHandler.h"
#include "profile/record/PlayerPrefsManager.h"
#include "scenes/GameFiles.h"
#include "scenes/SceneCatalog.h"
#include "scores/ScoreData.h"
#ifdef VAULTS_HAVE_SDL
#include "platform/backend/sdl/DesktopLoop.h"
#include "platform/backend/sdl/SdlBackend.h"
#endif

namespace {

using namespace vaults;

// The generated art and sound, found from the executable; a missing folder is told once.
std::string AssetsDir(const char* argv0, Console& console) {
    const std::string exeDir = AssetsFolder::ExecutableDir(argv0);
    if (std::string found = AssetsFolder::Find(exeDir); !found.empty()) return found;
    const auto tried = AssetsFolder::Candidates(exeDir);
    std::string list;
    for (const auto& dir : tried) list += (list.empty() ? "" : ", ") + dir;
    console.Alert("No game assets found (looked in " + list + "); set VAULTS_ASSETS to the folder that holds them");
    return tried.front();
}

#ifdef VAULTS_HAVE_SDL
// The window's icon: drawn with the assets, installed among the desktop's icons beside them.
std::string WindowIcon(const std::string& assets) {
    const std::string name = std::string("/hicolor/128x128/apps/") + VAULTS_APP_ID + ".png";
    for (const std::string& path : {assets + "/AppIcons" + name, assets + "/../../icons" + name})
        if (TextFile::Exists(path)) return path;
    return assets + "/AppIcons" + name;  // missing: the window says so and opens without one
}
#endif

// Every console line goes to the log file; the terminal gets what the echo setting lets through.
// Lines written before this call are handed over too (to the terminal only if it had not seen them).
void RouteConsole(Console& console, LogFile& log, Console::Echo echo, bool echoedAlready) {
    for (const auto& line : console.Lines()) {
        if (log.isOpen()) log.Append(line);
        if (echoedAlready) continue;
        if (echo == Console::Echo::All || (echo == Console::Echo::Attention && line.NeedsAttention()))
            std::fprintf(stderr, "%s\n", line.Tagged().c_str());
    }
    console.SetEcho(echo);
    if (log.isOpen()) console.SetListener([&log](const Console::Line& l) { log.Append(l); });
}

// Opens the log file of the data folder and says where it is: the one line a quiet start prints.
Console::Echo OpenLog(LogFile& log, const std::string& dataDir, bool verbose, Console& bootLog) {
    const std::string path = dataDir + "/" + LogFile::kName;
    if (!log.Open(path)) {
        bootLog.Alert("The log file '" + path + "' cannot be written (" + log.error() + "); the log goes to the terminal");
        return Console::Echo::All;
    }
    std::fprintf(stderr, "Vaults log: %s%s\n", path.c_str(), verbose ? "" : " (--verbose prints it here too)");
    return verbose ? Console::Echo::All : Console::Echo::Attention;
}

// The exit status of a copy that found the game already running on its data folder.
constexpr int kAlreadyRunning = 3;

// Makes the folder and takes its lock before anything reads or mends it, then proves it
// writable. Empty when the game may go on; else the exit status.
std::optional<int> TakeDataFolder(DataFolderLock& lock, const std::string& data, Console& bootLog) {
    auto unusable = [&] {
        std::fprintf(stderr, "vaults: cannot use the data folder %s\n", data.c_str());
        return 1;
    };
    if (!DataFolder::Create(data, bootLog)) return unusable();
    lock = DataFolderLock::Take(data);
    switch (lock.state()) {
        case DataFolderLock::State::Held: break;
        case DataFolderLock::State::Unsupported:
            bootLog.Alert("Data folder '" + data + "': " + lock.error() +
                          "; nothing keeps a second copy of the game from using it at the same time");
            break;
        case DataFolderLock::State::Failed: bootLog.Error("Data folder '" + data + "' cannot be used: " + lock.error()); return unusable();
        case DataFolderLock::State::Busy: {
            std::string line = "Vaults is already running on the data folder '" + lock.folder() + "'";
            if (lock.holder() > 0) line += " (process " + std::to_string(lock.holder()) + ")";
            line += "; this copy leaves the folder alone and exits";
            bootLog.Error(line);  // the terminal's one line
            // And in the running game's log, appended whole: never created, never rotated here.
            const std::string logPath = lock.folder() + "/" + LogFile::kName;
            std::error_code ec;
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(logPath, ec))) {
                LogFile::Options once;
                once.maxBytes = SIZE_MAX;
                LogFile log;
                if (log.Open(logPath, once)) log.Append(bootLog.Lines().back());
            }
            return kAlreadyRunning;
        }
    }
    if (!DataFolder::Ensure(data, bootLog)) return unusable();
    return std::nullopt;
}

// Saves run off the frame loop; VAULTS_SYNC_WRITES=1 keeps them on it, so that a test sees
// every disk write of an event in order on one thread.
DataWriter::Mode WriteMode() {
    const char* sync = std::getenv("VAULTS_SYNC_WRITES");
    return sync && std::string(sync) == "1" ? DataWriter::Mode::Synchronous : DataWriter::Mode::Threaded;
}

// Closes the store (saving what is queued) before the console it logs to goes away.
class ClosesAtEnd {
public:
    explicit ClosesAtEnd(PreferencesStore& store) : store_(store) {}
    ~ClosesAtEnd() { store_.Close(); }
    ClosesAtEnd(const ClosesAtEnd&) = delete;
    ClosesAtEnd& operator=(const ClosesAtEnd&) = delete;

private:
    PreferencesStore& store_;
};

// Hands the ranking still waiting for "/global.dat" to the store before the store closes.
class RankingAtEnd {
public:
    explicit RankingAtEnd(Engine& engine) : engine_(engine) {}
    ~RankingAtEnd() {
        if (auto* keeper = RankingClientKeeper::Find(engine_)) keeper->Finish();
    }
    RankingAtEnd(const RankingAtEnd&) = delete;
    RankingAtEnd& operator=(const RankingAtEnd&) = delete;

private:
    Engine& engine_;
};

// The simulator keeps its data apart from the player's unless told otherwise.
std::string FreshSimulationFolder() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    auto dir = std::filesystem::temp_directory_path() / ("vaults-sim-" + std::to_string(stamp));
    return dir.string();
}

// The simulator's folder ends as the game's would, but need not survive a crash mid-run: its
// events are folded in memory and land as one at the end (VAULTS_SYNC_WRITES=1: one by one).
DataWriter::Mode SimulationWriteMode() {
    return WriteMode() == DataWriter::Mode::Synchronous ? DataWriter::Mode::Synchronous : DataWriter::Mode::Deferred;
}

int Simulate(const CommandLine& cl, Console& bootLog, std::chrono::steady_clock::time_point processStart) {
    using Strategy = MatchSimulator::PlayerStrategy;
    MatchSimulator::Options options;
    options.matches = cl.matches;
    // Every job, and every policy of the report, plays the same matches.
    options.seed = cl.seed ? *cl.seed : std::random_device{}();
    options.player = cl.player == "random" ? Strategy::Random : Strategy::Dealer;
    options.transcriptPath = cl.transcript;
    options.stake = cl.stake;
    options.oneStream = cl.oneStream;
    // The workers are forked first, before this process has threads or an engine.
    std::string error;
    std::unique_ptr<SimulationJobs> jobs;
    if (cl.jobs > 1 && !(jobs = SimulationJobs::Start(options, cl.jobs, error))) {
        std::fprintf(stderr, "vaults: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::pair<Strategy, std::unique_ptr<SimulationJobs>>> others;
    if (!cl.report.empty()) {
        for (Strategy other : {Strategy::Dealer, Strategy::Random}) {
            if (other == options.player) continue;
            MatchSimulator::Options theirs = options;
            theirs.player = other;
            theirs.transcriptPath.clear();
            theirs.stake = 0;
            auto started = SimulationJobs::Start(theirs, cl.jobs, error);
            if (!started) {
                std::fprintf(stderr, "vaults: %s\n", error.c_str());
                return 1;
            }
            others.emplace_back(other, std::move(started));
        }
    }
    const std::string data = cl.dataDir.empty() ? FreshSimulationFolder() : cl.dataDir;
    DataFolderLock lock;
    if (const auto refused = TakeDataFolder(lock, data, bootLog)) return *refused;
    HeadlessRunner runner(SceneCatalog::RegisterAll);
    Engine& engine = runner.engine();
    engine.SetPersistentDataPath(data);
    runner.console().SetCapacity(0);  // a long run keeps no log in memory
    runner.console().SetListener([verbose = cl.verbose](const Console::Line& l) {
        if (verbose || l.level == Console::Level::Error) std::fprintf(stderr, "%s\n", l.Tagged().c_str());
    });
    PreferencesStore store;
    store.SetWriteMode(SimulationWriteMode());
    GameFiles::Register(store);
    (void)store.Open(data + "/prefs.db", runner.console());  // logs why it failed; the run goes on from memory
    const ClosesAtEnd closes(store);
    PlayerPrefs::Install install(store);
    // The folder as a launch finds it: a fresh one gets the splash's first run, an old one its checks.
    engine.random().Seed(*options.seed);  // a first run's names too
    engine.LoadSceneNow(SceneCatalog::kSplash);
    SimulationReport report(BetWindowHandler::Ladder(), cl.matches, PlayerPrefsManager::GetMoney());
    MatchSimulator::Summary summary;
    bool failed = false;
    if (!jobs) {
        summary =
            MatchSimulator(runner, options).Run(nullptr, [&](const MatchSimulator::MatchResult& r) { report.Add(options.player, r); });
    } else {
        // Each match lands in this record in match order, through the match scene's own end.
        engine.LoadSceneNow(SceneCatalog::kMatch);
        std::ofstream transcript;
        if (!cl.transcript.empty()) transcript.open(cl.transcript, std::ios::trunc);
        while (auto r = jobs->Next(error)) {
            if (!SimulationJobs::Land(engine, *r, options.stake, summary.stopped)) {
                engine.console().Error(summary.stopped);
                break;
            }
            if (transcript.is_open()) transcript << r->transcript;
            summary.Add(*r);
            report.Add(options.player, *r);
        }
        summary.Finish();
        if (transcript.is_open() && !transcript.good()) engine.console().Error("The transcript could not be written completely");
        jobs.reset();
    }
    if (!error.empty()) {
        engine.console().Error("The simulation failed: " + error);
        failed = true;
    }
    for (auto& [policy, playing] : others) {
        while (auto r = playing->Next(error)) report.Add(policy, *r);
        playing.reset();
    }
    store.Close();  // the folded events land here, and the time printed holds it
    if (!cl.report.empty()) {
        const std::string title = "Vaults: " + std::to_string(cl.matches) + " simulated matches, seed " + std::to_string(*options.seed);
        if (!report.Write(cl.report, title, runner.console())) failed = true;
    }
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
    std::printf("%s", MatchSimulator::Describe(summary).c_str());
    return summary.stuck == 0 && summary.stopped.empty() && !failed ? 0 : 1;
}

// A script can start the day at a chosen moment; the clock then runs on from there.
void SetClock(Engine& engine, const CommandLine& cl) {
    if (cl.clock.empty()) return;
    if (auto local = Culture::ParseGeneral(cl.clock))
        if (auto t = Culture::FromLocal(*local)) engine.clock().Set(*t, true);
}

// One frame, timed for --frame-stats when it is asked for.
void TimedStep(HeadlessRunner& runner, float dt, FrameStats* recording) {
    const auto start = std::chrono::steady_clock::now();
    runner.Step(dt);
    if (recording && runner.engine().activeScene())
        recording->Record(runner.engine().activeScene()->name(),
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), true);
}

int RunHeadless(Engine& engine, HeadlessRunner& runner, const CommandLine& cl, FrameStats* recording) {
    if (!cl.scriptPath.empty()) {
        auto script = ScriptRunner::Parse(cl.scriptPath, engine.console());
        if (!script) return ScriptRunner::kBadScript;
        // Fast-forwarded by default; in real time the other side of the network has time to answer.
        auto next = std::chrono::steady_clock::now();
        return script->Run(
            engine,
            [&](float dt) {
                TimedStep(runner, dt, recording);
                if (!cl.realtime) return;
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            },
            [&](const std::string& path) {
                engine.console().Warning("No screenshot in a headless run: " + path);
                return true;
            });
    }
    // Real time without a window, until asked to stop.
    const auto frame = std::chrono::microseconds(16667);
    while (!engine.quitRequested()) {
        TimedStep(runner, 1.0f / 60.0f, recording);
        std::this_thread::sleep_for(frame);
    }
    return 0;
}

// What a launch settles before it has a backend.
struct Launch {
    const CommandLine& cl;
    const std::string& data;
    LogFile& log;
    Console::Echo echo;
    const std::string& assets;
    PreferencesStore& store;
};

// A run on an engine whose backend is up, alike with a window and without: the console to the log,
// the record open until the run ends, seed, clock and the first scene. `play` runs the frames.
int Play(Engine& engine, const Launch& launch, const std::function<int(FrameStats*)>& play) {
    const CommandLine& cl = launch.cl;
    RouteConsole(engine.console(), launch.log, launch.echo, false);
    engine.resources().SetRoot(launch.assets);
    engine.SetPersistentDataPath(launch.data);
    (void)launch.store.Open(launch.data + "/prefs.db",
                            engine.console());  // logs why it failed; the game plays on from memory, the banner saying so
    const ClosesAtEnd closes(launch.store);
    PlayerPrefs::Install install(launch.store);
    const RankingAtEnd ranking(engine);
    if (cl.seed) engine.random().Seed(*cl.seed);
    SetClock(engine, cl);
    const std::string firstScene = cl.scene.empty() ? SceneCatalog::kSplash : cl.scene;
    if (!engine.LoadSceneNow(firstScene)) return 2;
    FrameStats stats;
    FrameStats* recording = cl.frameStats.empty() ? nullptr : &stats;
    int code = play(recording);
    // Figures asked for and not written fail the run, which otherwise says nothing of them.
    if (recording && code != ScriptRunner::kBadScript && !stats.Write(cl.frameStats, engine.console()) && code == 0) code = 1;
    return code;
}

int PlayHeadless(const Launch& launch) {
    HeadlessRunner runner(SceneCatalog::RegisterAll);
    if (launch.cl.windowWidth > 0) runner.backend().SetWindowSize(launch.cl.windowWidth, launch.cl.windowHeight);
    return Play(runner.engine(), launch, [&](FrameStats* recording) { return RunHeadless(runner.engine(), runner, launch.cl, recording); });
}

#ifdef VAULTS_HAVE_SDL
// The size asked for, whatever the last launch left: tests and benchmarks rely on it; else the last launch's place.
SdlOptions WindowOptions(const CommandLine& cl, const std::string& assets, const std::string& data, Console& bootLog) {
    SdlOptions options;
    options.assetsDir = assets;
    options.appId = VAULTS_APP_ID;
    options.iconPath = WindowIcon(assets);
    if (cl.windowWidth > 0) {
        options.width = cl.windowWidth;
        options.height = cl.windowHeight;
    } else {
        const WindowPlacement last = WindowPlacement::Read(data, bootLog);
        if (last.size) {
            options.width = last.size->width;
            options.height = last.size->height;
        }
        if (last.position) {
            options.positioned = true;
            options.x = last.position->x;
            options.y = last.position->y;
        }
        options.fullscreen = last.fullscreen.value_or(false);
        options.fitToDisplay = true;  // a desktop shorter than the window would cut the table off
    }
    if (cl.windowPos) {
        options.positioned = true;
        options.x = cl.windowPos->first;
        options.y = cl.windowPos->second;
    }
    return options;
}

// Off the frame loop now: the window's place for the next launch.
void KeepPlacement(SdlBackend& backend, const std::string& data, Console& console) {
    const SdlPlacement placed = backend.Placement();
    WindowPlacement next;
    if (placed.width > 0 && placed.height > 0) {
        next.size = WindowPlacement::Size{placed.width, placed.height};
        next.position = WindowPlacement::Point{placed.x, placed.y};
    }
    next.fullscreen = placed.fullscreen;
    (void)next.Write(data, console);  // a failure logs itself; the next launch opens at the first size
}

// The script's frames on the window, each timed for --frame-stats when it is asked for.
int RunScriptInWindow(Engine& engine, SdlBackend& backend, ScriptRunner& script, FrameStats* recording) {
    script.SetPointer([&](float x, float y, bool finger) { backend.PushTap(x, y, finger); });
    script.SetKeyboard([&](Key key) { backend.PushKey(key); });
    return script.Run(
        engine,
        [&](float dt) {
            const auto start = std::chrono::steady_clock::now();
            engine.Step(dt);
            engine.Render();
            if (recording && engine.activeScene())
                recording->Record(engine.activeScene()->name(),
                                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                                  !backend.lastPresentSkipped());
        },
        [&](const std::string& path) { return backend.SaveScreenshot(path); });
}

int PlayInWindow(const Launch& launch, Console& bootLog, std::chrono::steady_clock::time_point processStart) {
    const CommandLine& cl = launch.cl;
    auto backend = SdlBackend::Create(WindowOptions(cl, launch.assets, launch.data, bootLog), bootLog);
    if (!backend) {
        std::fprintf(stderr, "vaults: no window could be opened; try --headless\n");
        return 1;
    }
    Engine engine(*backend);
    backend->Attach(engine);
    UiInput::Install(engine);
    SceneCatalog::RegisterAll(engine);
    return Play(engine, launch, [&](FrameStats* recording) {
        int code = 0;
        if (!cl.scriptPath.empty()) {
            auto script = ScriptRunner::Parse(cl.scriptPath, engine.console());
            if (!script) return ScriptRunner::kBadScript;
            code = RunScriptInWindow(engine, *backend, *script, recording);
        } else {
            DesktopLoop loop(processStart);
            loop.SetFrameStats(recording);
            code = loop.Run(engine, *backend);
        }
        KeepPlacement(*backend, launch.data, engine.console());
        return code;
    });
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    const CommandLine cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!cl.error.empty()) {
        std::fprintf(stderr, "vaults: %s\n\n%s", cl.error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (cl.mode == CommandLine::Mode::Help) {
        std::printf("Vaults, a card game of captures and raids.\n\n%s", CommandLine::Usage());
        return 0;
    }
    Console bootLog;
    bootLog.SetEcho(cl.verbose ? Console::Echo::All : Console::Echo::Attention);
    if (cl.mode == CommandLine::Mode::Simulate) return Simulate(cl, bootLog, processStart);

    const std::string data = DataFolder::Resolve(cl.dataDir);
    DataFolderLock lock;  // held until every save below has landed
    if (const auto refused = TakeDataFolder(lock, data, bootLog)) return *refused;
    LogFile log;
    const Console::Echo echo = OpenLog(log, data, cl.verbose, bootLog);
    RouteConsole(bootLog, log, echo, true);
    const std::string assets = AssetsDir(argv[0], bootLog);
    bootLog.Log("Assets: " + assets);
    PreferencesStore store;
    store.SetWriteMode(WriteMode());
    GameFiles::Register(store);
    const Launch launch{cl, data, log, echo, assets, store};
#ifdef VAULTS_HAVE_SDL
    if (!cl.headless) return PlayInWindow(launch, bootLog, processStart);
#endif
    (void)processStart;
    return PlayHeadless(launch);
}
