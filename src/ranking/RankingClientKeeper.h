#pragma once
#include <memory>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/net/PubSubClient.h"
#include "ranking/GlobalFileWriter.h"

namespace vaults {

class Engine;

// Holds the ranking exchange's client and the writer of "/global.dat" in the engine's
// persistent scene: they outlive the main menu (rankings arriving later are still written) and
// end with the engine, so the client's thread never hands work to an engine that is gone. The
// writer is pumped from this keeper's Update, which runs every frame in any scene.
class RankingClientKeeper : public ComponentBase<RankingClientKeeper> {
public:
    RankingClientKeeper() = default;
    RankingClientKeeper(const RankingClientKeeper&) = delete;  // owns its client

    static constexpr std::string_view kObjectName = "Ranking Client";

    // The engine's keeper, made on first use.
    static RankingClientKeeper& Of(Engine& engine);
    // The engine's keeper if there is one.
    static RankingClientKeeper* Find(Engine& engine);

    std::unique_ptr<PubSubClient> client;

    // Made on first use.
    GlobalFileWriter& Writer();
    GlobalFileWriter* writer() { return writer_.get(); }

    void Update() override {
        if (writer_) writer_->Pump();
    }

    // No more rankings, then the last one is handed over. The game calls it before its data
    // folder closes, so that ranking lands; the engine's end calls it again, harmlessly.
    void Finish() {
        client.reset();
        writer_.reset();
    }
    void OnDestroy() override { Finish(); }

private:
    std::unique_ptr<GlobalFileWriter> writer_;
};

}  // namespace vaults
