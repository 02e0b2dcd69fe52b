#pragma once
#include <string_view>

#include "platform/core/Component.h"

namespace vaults {

// Sits in the engine's persistent scene once LoadRanking has made a client, and ends that
// client when the engine goes, so the client's threads never hand work to an engine that is gone.
class RankingClientKeeper : public ComponentBase<RankingClientKeeper> {
public:
    static constexpr std::string_view kObjectName = "Ranking Client";

    void OnDestroy() override;
};

}  // namespace vaults
