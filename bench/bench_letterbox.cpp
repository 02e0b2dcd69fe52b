// What the letterbox bars cost a frame in software, on SDL's offscreen driver: a felt table with
// a card moving (drawn again only where it changed) or with everything drawn, in a 9:16 window
// (no bars), a 20:9 phone, a tablet and a landscape window of about the same area, with the
// pause dim over the whole table or not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiInput.h"

namespace vaults {
namespace {

struct Table {
    Console boot;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Engine> engine;

    bool Open(int w, int h, bool dimmed) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlOptions options;
        options.width = w;
        options.height = h;
        options.forceSoftware = true;
        options.vsync = false;
        options.audio = false;
        options.assetsDir = VAULTS_ASSETS_DIR;
        backend = SdlBackend::Create(options, boot);
        if (!backend) return false;
        engine = std::make_unique<Engine>(*backend);
        engine->resources().SetRoot(VAULTS_ASSETS_DIR);
        UiInput::Install(*engine);
        engine->RegisterScene("Table", [this, dimmed](Scene& s) {
            auto sheet = [&](const char* name, const Sprite* sprite, Color c) {
                SceneObject& o = s.CreateObject(name);
                o.transform().SetPosition({540, 960, 0});
                o.transform().SetSize(1080, 1920);
                auto& img = o.AddComponent<Image>();
                img.sprite = sprite;
                img.color = c;
            };
            sheet("felt", engine->resources().Load("Sprites/table_felt"), Color::White());
            SceneObject& card = s.CreateObject("card");
            card.transform().SetPosition({200, 900, 0});
            card.transform().SetSize(150, 210);
            card.AddComponent<Image>().sprite = engine->resources().Load("Sprites/card_back");
            if (dimmed) sheet("dim", nullptr, Color{0, 0, 0, 0.5f});
        });
        return engine->LoadSceneNow("Table");
    }
};

// Frames of the open table; `change` is what differs from one frame to the next.
template <class Change>
void Frames(benchmark::State& state, Change change) {
    Table table;
    if (!table.Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0)) {
        state.SkipWithError("no SDL window");
        return;
    }
    Scene& scene = *table.engine->activeScene();
    // Pictures are read off the main loop: the timed frames draw them, not their stand-ins.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        table.engine->Step(1.0f / 60);
        table.engine->Render();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (table.backend->picturesPending() && std::chrono::steady_clock::now() < giveUp);
    double share = 0;
    int frame = 0;
    for (auto _ : state) {
        change(scene, ++frame);
        table.engine->Step(1.0f / 60);
        table.engine->Render();
        share += table.backend->lastRepaintedShare();
    }
    state.counters["repainted_share"] = share / static_cast<double>(state.iterations());
}

// A card crossing the felt: only the boxes it left and entered are drawn again.
void BM_MovingCardFrame(benchmark::State& state) {
    Frames(state, [](Scene& scene, int frame) {
        scene.Find("card")->transform().SetPosition({200.0f + static_cast<float>(frame % 234) * 3, 900, 0});
    });
}

// The felt's tint flickers, so the whole table and its bars are drawn every frame.
void BM_FullyDrawnFrame(benchmark::State& state) {
    Frames(state, [](Scene& scene, int frame) {
        scene.Find("felt")->GetComponent<Image>()->color = frame % 2 ? Color::White() : Color{0.98f, 0.98f, 0.98f, 1};
    });
}

#define LETTERBOX_SHAPES(bm)          \
    BENCHMARK(bm)                     \
        ->ArgNames({"w", "h", "dim"}) \
        ->Args({720, 1280, 0})        \
        ->Args({630, 1400, 0})        \
        ->Args({750, 1200, 0})        \
        ->Args({1280, 720, 0})        \
        ->Args({1280, 720, 1})        \
        ->Unit(benchmark::kMillisecond)
LETTERBOX_SHAPES(BM_MovingCardFrame);
LETTERBOX_SHAPES(BM_FullyDrawnFrame);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
