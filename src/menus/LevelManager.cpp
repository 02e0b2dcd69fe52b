/*
 * Loads scenes by name or by build index, either on request or after a delay that Start sets going
 * as a routine.
 */
#include "menus/LevelManager.h"

#include "platform/core/Engine.h"

namespace vaults {

void LevelManager::Start() {
    if (autoLoadAfter == 0) {
        console().Log("AutoLoadNextLevel Disabled");
        return;
    }
    StartRoutine(AutoLoad());
}

Routine LevelManager::AutoLoad() {
    co_await WaitSeconds(autoLoadAfter);
    if (!autoLoadScene.empty())
        LoadLevel(autoLoadScene);
    else
        LoadNextLevel();
}

void LevelManager::LoadLevel(const std::string& level) {
    console().Log("Request to load : " + level);
    engine().LoadScene(level);
}

void LevelManager::LoadNextLevel() {
    Scene* active = engine().activeScene();
    // With no active scene the sum is -1 + 1, so index 0 is loaded; from index 2 it is 3.
    engine().LoadScene((active ? active->buildIndex() : -1) + 1);
}

void LevelManager::QuitRequest() {
    console().Log("Request to quit");
    engine().Quit();
}

}  // namespace vaults
