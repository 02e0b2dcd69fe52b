/*
 * Polls the store's save trouble each frame to set and show the banner, and keeps a watch on the
 * store so that a change of trouble brings a frame.
 */
#include "profile/SaveBanner.h"

#include <string_view>

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

const char* SaveBanner::TextFor(DataWriter::Trouble trouble) {
    switch (trouble) {
        case DataWriter::Trouble::None: return "";
        case DataWriter::Trouble::DiskFull: return kDiskFull;
        case DataWriter::Trouble::CannotWrite: return kCannotWrite;
    }
    return kCannotWrite;
}

void SaveBanner::Update() {
    // A resting loop draws no frame of its own: the writer wakes it when saving fails or recovers.
    const PreferencesStore* installed = &PlayerPrefs::Installed();
    // A watch belongs to one store, so a newly installed store needs its own. The posted task is
    // empty because waking the loop is all it is for.
    if (installed != watched_ || !watch_.watching()) {
        watch_ = PlayerPrefsManager::WatchSaves([&e = engine()] { e.Post([] {}); });
        watched_ = installed;
    }
    const char* text = TextFor(PlayerPrefsManager::SaveTrouble());
    const bool show = *text != '\0';
    if (message && show && message->text != text) message->text = text;
    if (banner && banner->activeSelf() != show) banner->SetActive(show);
}

// The watch's callback holds a reference to the engine, so it is let go with the component.
void SaveBanner::OnDestroy() { watch_ = {}; }

}  // namespace vaults
