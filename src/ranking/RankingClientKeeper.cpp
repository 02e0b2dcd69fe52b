/*
 * Finds or creates the one named object in the persistent scene that carries the ranking client
 * and file writer.
 */
#include "ranking/RankingClientKeeper.h"

#include "platform/core/Engine.h"

namespace vaults {

RankingClientKeeper* RankingClientKeeper::Find(Engine& engine) {
    // Inactive objects count too; otherwise Of would create a second keeper beside a deactivated
    // one.
    if (SceneObject* o = engine.persistentScene().FindIncludingInactive(kObjectName)) return o->GetComponent<RankingClientKeeper>();
    return nullptr;
}

RankingClientKeeper& RankingClientKeeper::Of(Engine& engine) {
    if (auto* keeper = Find(engine)) return *keeper;
    return engine.persistentScene().CreateObject(std::string(kObjectName)).AddComponent<RankingClientKeeper>();
}

GlobalFileWriter& RankingClientKeeper::Writer() {
    if (!writer_) writer_ = std::make_unique<GlobalFileWriter>(engine().console());
    return *writer_;
}

}  // namespace vaults
