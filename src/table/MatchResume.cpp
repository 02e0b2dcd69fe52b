/*
 * Looks at the match save when the splash starts and acts on what it finds: no file changes
 * nothing, a damaged one is set aside, and a sound one only redirects the scene the splash loads
 * next.
 */
#include "table/MatchResume.h"

#include "menus/LevelManager.h"
#include "platform/core/Engine.h"
#include "table/MatchKeeper.h"

namespace vaults {

void MatchResume::Start() {
    const MatchKeeper::Loaded loaded = MatchKeeper::Load(engine());
    if (loaded.found == MatchKeeper::Found::None) return;
    if (loaded.found == MatchKeeper::Found::Damaged) {
        MatchKeeper::SetAside(engine(), loaded);
        return;
    }
    auto* level = scene().FindObjectOfType<LevelManager>();
    if (!level) {
        console().Error("MatchResume: the splash has no LevelManager; the saved match waits for the next launch");
        return;
    }
    level->autoLoadScene = kMatchScene;
    // Load fills save whenever it reports Found::Save, so it can be read here without a test.
    console().Log("A match in progress was saved after " + std::to_string(loaded.save->closedMoves) +
                  " moves; the splash leads back to it");
}

}  // namespace vaults
