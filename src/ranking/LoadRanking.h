#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/net/PubSubClient.h"
#include "ranking/GlobalFile.h"

namespace vaults {

class Engine;

// The main menu's side of the online ranking: at each start it announces the game, subscribes
// to the channel with presence and publishes a new best score once; every ranking received
// rewrites "/global.dat". Settings: see MessagingSettings; with none it logs why and plays on.
class LoadRanking : public ComponentBase<LoadRanking> {
public:
    static constexpr std::string_view kChannel = "my_channel";

    void Start() override;

    void GetRankings();
    void PostHighScore();
    void LogToFile(const std::vector<std::string>& avatars, const std::vector<std::string>& strArr,
                   const std::vector<std::string>& strScores);

    // Static: the client's callbacks may run after this component is gone.
    static void OnEvent(Engine& engine, const PubSubEvent& event);

private:
    static std::vector<GlobalFile::Row> WriteRanking(Engine& engine, const std::vector<std::string>& avatars,
                                                     const std::vector<std::string>& names, const std::vector<std::string>& scores);
    static void LogFailure(Engine& engine, const PubSubStatus& status);
};

}  // namespace vaults
