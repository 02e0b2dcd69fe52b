#pragma once
#include "platform/core/Component.h"
#include "platform/storage/PreferencesStore.h"

namespace vaults {

class Label;
class PreferencesStore;

// Over every scene while the player's progress cannot be saved, saying why, until a save
// succeeds; the writer keeps trying meanwhile. It lives in the scene that outlives every load.
class SaveBanner : public ComponentBase<SaveBanner> {
public:
    static constexpr const char* kDiskFull = "PROGRESS NOT SAVED - THE DISK IS FULL";
    static constexpr const char* kCannotWrite = "PROGRESS NOT SAVED - CANNOT BE WRITTEN";

    SceneObject* banner = nullptr;  // shown only while saving fails
    Label* message = nullptr;

    void Update() override;
    void OnDestroy() override;

    // The banner's text for a trouble; empty for none.
    static const char* TextFor(DataWriter::Trouble trouble);

private:
    PreferencesStore::SaveWatch watch_;
    const PreferencesStore* watched_ = nullptr;
};

}  // namespace vaults
