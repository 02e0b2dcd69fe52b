#include "ranking/RankingClientKeeper.h"

#include "platform/core/Engine.h"

namespace vaults {

RankingClientKeeper& RankingClientKeeper::Of(Engine& engine) {
    Scene& persistent = engine.persistentScene();
    if (SceneObject* o = persistent.FindIncludingInactive(kObjectName))
        if (auto* keeper = o->GetComponent<RankingClientKeeper>()) return *keeper;
    return persistent.CreateObject(std::string(kObjectName)).AddComponent<RankingClientKeeper>();
}

}  // namespace vaults
