// Frame cost of the desktop backend in software, on SDL's offscreen driver at 540 × 960:
// a dealt table of 40 cards and 10 labels, stepped and presented.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/backend/sdl/DesktopLoop.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiInput.h"

namespace vaults {
namespace {

struct Table {
    Console boot;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Engine> engine;

    bool Open() {
        // SDL_VIDEODRIVER=x11 under Xvfb measures a real window instead.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlOptions options;
        options.forceSoftware = true;
        options.vsync = false;
        options.assetsDir = VAULTS_ASSETS_DIR;
        backend = SdlBackend::Create(options, boot);
        if (!backend) return false;
        engine = std::make_unique<Engine>(*backend);
        engine->resources().SetRoot(VAULTS_ASSETS_DIR);
        UiInput::Install(*engine);
        engine->RegisterScene("Table", [this](Scene& s) { Build(s); });
        return engine->LoadSceneNow("Table");
    }

    void Build(Scene& s) {
        Resources& res = engine->resources();
        SceneObject& felt = s.CreateObject("felt");
        felt.transform().SetPosition({540, 960, 0});
        felt.transform().SetSize(1080, 1920);
        felt.AddComponent<Image>().sprite = res.Load("Sprites/table_felt");
        // Without generated art the cards are name tiles of the same size: the same work to draw.
        const auto& deck = res.LoadAll("Sprites/Deck");
        for (int i = 0; i < 40; ++i) {
            SceneObject& card = s.CreateObject("card_" + std::to_string(i));
            card.transform().SetPosition({120.0f + static_cast<float>(i % 8) * 120, 300.0f + static_cast<float>(i / 8) * 260, 0});
            card.transform().SetSize(150, 210);
            if (i % 5 == 4) card.transform().SetRotation(static_cast<float>(i));
            card.AddComponent<Image>().sprite =
                deck.empty() ? res.Load("Sprites/Deck/card_" + std::to_string(i)) : deck[static_cast<std::size_t>(i) % deck.size()];
        }
        for (int i = 0; i < 10; ++i) {
            SceneObject& o = s.CreateObject("label_" + std::to_string(i));
            o.transform().SetPosition({540, 100.0f + static_cast<float>(i) * 180, 0});
            o.transform().SetSize(900, 80);
            auto& label = o.AddComponent<Label>();
            label.text = "Score " + std::to_string(i * 1000);
            label.fontSize = 48;
            label.bold = i % 2 == 0;
        }
    }

    void Frame() {
        engine->Step(1.0f / 60);
        engine->Render();
    }

    // Frames until every picture is read and drawn: pictures are read off the main loop.
    void ShowAll() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            Frame();
            if (backend->picturesPending()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while ((backend->picturesPending() || !backend->lastPresentSkipped()) && std::chrono::steady_clock::now() < giveUp);
    }
};

// A card moves every frame: every frame is drawn, where the card left and entered.
void BM_SdlFrameMovingCard(benchmark::State& state) {
    Table table;
    if (!table.Open()) {
        state.SkipWithError("no SDL window");
        return;
    }
    Transform& moving = table.engine->activeScene()->Find("card_0")->transform();
    table.Frame();
    float x = 0;
    double share = 0;
    for (auto _ : state) {
        x = x > 900 ? 0 : x + 3;
        moving.SetPosition({100 + x, 300, 0});
        table.Frame();
        share += table.backend->lastRepaintedShare();
    }
    state.counters["presented"] = static_cast<double>(table.backend->presentedFrames());
    state.counters["repainted_share"] = share / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SdlFrameMovingCard)->Unit(benchmark::kMillisecond);

// A score counting up: a new text to render every frame.
void BM_SdlFrameCountingLabel(benchmark::State& state) {
    Table table;
    if (!table.Open()) {
        state.SkipWithError("no SDL window");
        return;
    }
    Label& score = *table.engine->activeScene()->Find("label_0")->GetComponent<Label>();
    int n = 0;
    double share = 0;
    for (auto _ : state) {
        score.text = "Score " + std::to_string(++n);
        table.Frame();
        share += table.backend->lastRepaintedShare();
    }
    state.counters["repainted_share"] = share / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SdlFrameCountingLabel)->Unit(benchmark::kMillisecond);

// Nothing changes: the frame is stepped and hashed, not drawn.
void BM_SdlFrameStill(benchmark::State& state) {
    Table table;
    if (!table.Open()) {
        state.SkipWithError("no SDL window");
        return;
    }
    table.Frame();
    for (auto _ : state) table.Frame();
    state.counters["presented"] = static_cast<double>(table.backend->presentedFrames());
}
BENCHMARK(BM_SdlFrameStill)->Unit(benchmark::kMicrosecond);

// Ends the loop once its seconds of wall time are over. Not game time: at rest the loop runs a
// frame every half second, each counting at most a tenth of one.
class QuitAfter : public ComponentBase<QuitAfter> {
public:
    void Arm(double seconds) {
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    void Update() override {
        if (std::chrono::steady_clock::now() >= deadline_) engine().Quit();
    }

private:
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

double ProcessCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return sec(use.ru_utime) + sec(use.ru_stime);
}

// The real loop on a still table for 10 s: the share of one core it keeps busy.
void BM_DesktopLoopIdleTable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Table table;
        if (!table.Open()) {
            state.SkipWithError("no SDL window");
            return;
        }
        QuitAfter& timer = table.engine->activeScene()->CreateObject("timer").AddComponent<QuitAfter>();
        table.ShowAll();  // the art is loaded and shown: what follows is the still table alone
        const std::size_t shown = table.backend->presentedFrames();
        state.ResumeTiming();
        timer.Arm(10);
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        DesktopLoop loop;
        loop.Run(*table.engine, *table.backend);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["core_percent"] = 100 * (ProcessCpuSeconds() - cpu0) / wall;
        state.counters["presented"] = static_cast<double>(table.backend->presentedFrames() - shown);
        state.counters["renderer_vsync"] = table.backend->vsync() ? 1 : 0;
    }
}
BENCHMARK(BM_DesktopLoopIdleTable)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The real loop with a card pulsing for 5 s: a frame at each step of the pulse (20 a second), no more.
void BM_DesktopLoopPulsingCard(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Table table;
        if (!table.Open()) {
            state.SkipWithError("no SDL window");
            return;
        }
        Scene& scene = *table.engine->activeScene();
        scene.Find("card_0")->AddComponent<Animator>();
        QuitAfter& timer = scene.CreateObject("timer").AddComponent<QuitAfter>();
        state.ResumeTiming();
        timer.Arm(5);
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        DesktopLoop loop;
        loop.Run(*table.engine, *table.backend);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["core_percent"] = 100 * (ProcessCpuSeconds() - cpu0) / wall;
        state.counters["fps"] = static_cast<double>(table.backend->presentedFrames()) / wall;
    }
}
BENCHMARK(BM_DesktopLoopPulsingCard)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
