#pragma once
// A software-drawn SDL window with an engine on it and one scene the test builds. It runs on
// SDL's offscreen driver without an X server; VAULTS_TEST_VIDEODRIVER=x11 under Xvfb runs the
// same tests on a real window.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiInput.h"

namespace vaults::testing {

inline void UseTestDrivers() {
    const char* driver = std::getenv("VAULTS_TEST_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", driver && *driver ? driver : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Mixed into a test fixture: Open, then Frame; the test reads `backend` and `engine`.
class SdlWindowFixture {
protected:
    Console boot;
    std::unique_ptr<SdlBackend> backend;  // declared first: it outlives the engine
    std::unique_ptr<Engine> engine;

    // The options a test starts from: drawn in software, no vsync, the build's assets.
    static SdlOptions TestOptions() {
        SdlOptions options;
        options.forceSoftware = true;
        options.vsync = false;
        options.assetsDir = VAULTS_ASSETS_DIR;
        return options;
    }

    // False when no window opens here (the boot log says why) or the scene does not load.
    bool OpenWindow(const SdlOptions& options, const std::string& scene, const std::function<void(Scene&)>& build) {
        UseTestDrivers();
        backend = SdlBackend::Create(options, boot);
        if (!backend) return false;
        engine = std::make_unique<Engine>(*backend);
        backend->Attach(*engine);
        UiInput::Install(*engine);
        engine->RegisterScene(scene, build);
        return engine->LoadSceneNow(scene);
    }

    std::string BootLog() const {
        std::string all;
        for (const auto& l : boot.Lines()) all += l.text + "\n";
        return all;
    }

    void Frame() {
        engine->Step(1.0f / 60);
        engine->Render();
    }
};

}  // namespace vaults::testing
