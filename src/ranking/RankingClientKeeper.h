#pragma once
#include <memory>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/net/PubSubClient.h"

namespace vaults {

class Engine;

// Holds the ranking exchange's client in the engine's persistent scene: it outlives the main
// menu (rankings arriving later are still written) and ends with the engine, so its threads
// never hand work to an engine that is gone.
class RankingClientKeeper : public ComponentBase<RankingClientKeeper> {
public:
    RankingClientKeeper() = default;
    RankingClientKeeper(const RankingClientKeeper&) = delete;  // owns its client

    static constexpr std::string_view kObjectName = "Ranking Client";

    // The engine's keeper, made on first use.
    static RankingClientKeeper& Of(Engine& engine);

    std::unique_ptr<PubSubClient> client;

    void OnDestroy() override { client.reset(); }
};

}  // namespace vaults
