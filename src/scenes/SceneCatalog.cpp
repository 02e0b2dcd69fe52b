#include "scenes/SceneCatalog.h"

#include "platform/core/Engine.h"
#include "scenes/InterimScenes.h"
#include "scenes/MatchScene.h"

namespace vaults {

void SceneCatalog::RegisterAll(Engine& engine) {
    engine.RegisterScene(kSplash, InterimScenes::BuildSplash);
    engine.RegisterScene(kStart, InterimScenes::BuildStart);
    engine.RegisterScene(kMatch, MatchScene::Build);
    engine.RegisterScene(kEnd, InterimScenes::BuildEnd);
}

}  // namespace vaults
