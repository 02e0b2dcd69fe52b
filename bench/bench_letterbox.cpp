// What the letterbox bars cost a fully drawn frame in software, on SDL's offscreen driver: a
// felt table with a card moving, in a 9:16 window (no bars), a 20:9 phone, a tablet and a
// landscape window of about the same area, with the pause dim over the whole table or not.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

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

void BM_FullFrame(benchmark::State& state) {
    Table table;
    if (!table.Open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0)) {
        state.SkipWithError("no SDL window");
        return;
    }
    Transform& moving = table.engine->activeScene()->Find("card")->transform();
    float x = 0;
    for (auto _ : state) {
        x = x > 700 ? 0 : x + 3;
        moving.SetPosition({200 + x, 900, 0});
        table.engine->Step(1.0f / 60);
        table.engine->Render();
    }
}
BENCHMARK(BM_FullFrame)
    ->ArgNames({"w", "h", "dim"})
    ->Args({720, 1280, 0})
    ->Args({630, 1400, 0})
    ->Args({750, 1200, 0})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
