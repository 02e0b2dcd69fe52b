#pragma once
#include <string>

#include "platform/core/Component.h"

namespace vaults {

// Moves the game between its scenes, and quits.
class LevelManager : public ComponentBase<LevelManager> {
public:
    float autoLoadAfter = 0;    // seconds; 0 means no automatic loading
    std::string autoLoadScene;  // what the automatic load opens; empty for the next in build order

    void Start() override;
    void LoadLevel(const std::string& level);
    void LoadNextLevel();
    void QuitRequest();

private:
    Routine AutoLoad();
};

}  // namespace vaults
