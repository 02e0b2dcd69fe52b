#include "scenes/SceneCatalog.h"

#include "platform/core/Engine.h"
#include "scenes/EndScene.h"
#include "scenes/MatchScene.h"
#include "scenes/SplashScene.h"
#include "scenes/StartScene.h"

namespace vaults {

void SceneCatalog::RegisterAll(Engine& engine) {
    engine.RegisterScene(kSplash, SplashScene::Build);
    engine.RegisterScene(kStart, StartScene::Build);
    engine.RegisterScene(kMatch, MatchScene::Build);
    engine.RegisterScene(kEnd, EndScene::Build);
}

}  // namespace vaults
