#pragma once
#include <string>

#include "platform/core/Component.h"

namespace vaults {

// Moves the game between its scenes, and quits.
class LevelManager : public ComponentBase<LevelManager> {
public:
    float autoLoadAfter = 0;  // seconds; 0 means no automatic loading

    void Start() override;
    void LoadLevel(const std::string& level);
    void LoadNextLevel();
    void QuitRequest();

private:
    Routine AutoLoad();
};

}  // namespace vaults
