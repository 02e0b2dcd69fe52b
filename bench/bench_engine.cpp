// One engine frame: 200 active objects, each with a component that updates, and 50 routines waiting.
#include <benchmark/benchmark.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Component.h"

namespace vaults {
namespace {

// Fills a headless scene with 200 objects that each turn by a fixed step per update, starts an
// endless waiting routine on the first 50 found, and times bare engine steps of 1/60 s.
class Spinner : public ComponentBase<Spinner> {
public:
    void Update() override { gameObject().transform().SetLocalRotation(gameObject().transform().localRotation() * kStep); }
    inline static const Quat kStep = Quat::AngleAxis(1, {0, 0, 1});
    // The loop has no exit, so a started routine goes back to waiting however many frames are
    // timed.
    Routine Tick() {
        for (;;) co_await WaitSeconds(0.05);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    HeadlessRunner run([](Engine& e) {
        e.RegisterScene("Bench", [](Scene& s) {
            for (int i = 0; i < 200; ++i) {
                std::string name = "o";
                name += std::to_string(i);
                s.CreateObject(name).AddComponent<Spinner>();
            }
        });
    });
    run.Start("Bench");
    run.Step();
    auto spinners = run.scene()->FindObjectsOfType<Spinner>();
    for (int i = 0; i < 50; ++i) spinners[static_cast<std::size_t>(i)]->StartRoutine(spinners[static_cast<std::size_t>(i)]->Tick());
    // The 50 routines start together and 0.05 s is three frames long, so they come due together
    // every few frames, not spread evenly.
    for (auto _ : state) run.engine().Step(1.0f / 60.0f);
    state.counters["routines"] = static_cast<double>(run.engine().routines().size());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vaults

BENCHMARK_MAIN();
