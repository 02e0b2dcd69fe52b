/*
 * Registers six data files with the store, one call each, taking every name from the class that
 * declares it, so a name changed there needs no edit here.
 */
#include "scenes/GameFiles.h"

#include "platform/notify/DesktopNotifier.h"
#include "platform/storage/PreferencesStore.h"
#include "profile/AvatarSelector.h"
#include "ranking/ScoreboardFile.h"
#include "rules/MatchSave.h"
#include "scores/ScoreKeeper.h"
#include "table/EndGame.h"

namespace vaults {

void GameFiles::Register(PreferencesStore& store) {
    for (const char* name :
         {ScoreKeeper::kFileName, AvatarSelector::kFileName, EndGame::kFileName, MatchSave::kFileName, DesktopNotifier::kScheduleFile})
        store.RegisterDataFile(name);
    store.RegisterDataFile(ScoreboardFile::kFileName);
}

}  // namespace vaults
