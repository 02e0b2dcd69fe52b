#include "ranking/RankingClientKeeper.h"

#include "ranking/LoadRanking.h"

namespace vaults {

void RankingClientKeeper::OnDestroy() { LoadRanking::client.reset(); }

}  // namespace vaults
