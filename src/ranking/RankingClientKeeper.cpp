#include "ranking/RankingClientKeeper.h"

#include "platform/core/Engine.h"

namespace vaults {

RankingClientKeeper* RankingClientKeeper::Find(Engine& engine) {
    if (SceneObject* o = engine.persistentScene().FindIncludingInactive(kObjectName)) return o->GetComponent<RankingClientKeeper>();
    return nullptr;
}

RankingClientKeeper& RankingClientKeeper::Of(Engine& engine) {
    if (auto* keeper = Find(engine)) return *keeper;
    return engine.persistentScene().CreateObject(std::string(kObjectName)).AddComponent<RankingClientKeeper>();
}

GlobalFileWriter& RankingClientKeeper::Writer() {
    if (!writer_) {
        Engine* e = &engine();
        writer_ = std::make_unique<GlobalFileWriter>([e](GlobalFileWriter::Task task) { e->Post(std::move(task)); },
                                                     [e](bool warning, const std::string& line) {
                                                         if (warning)
                                                             e->console().Warning(line);
                                                         else
                                                             e->console().Log(line);
                                                     });
    }
    return *writer_;
}

}  // namespace vaults
