/*
 * Copies the saved avatar's picture and the player's name to the screen every frame, so an edit
 * shows at the next Update. The pictures belong to the ProfileManager; without one the name is
 * still kept current.
 */
#include "profile/AvatarHandler.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/ProfileManager.h"

namespace vaults {

using P = PlayerPrefsManager;

void AvatarHandler::Awake() {
    // A manager set beforehand is kept. The search runs only here, so one that appears later is
    // not picked up.
    if (!pm) pm = scene().FindObjectOfType<ProfileManager>();
    if (!pm) console().Warning("AvatarHandler: no active ProfileManager in the scene; the avatar is not shown");
}

void AvatarHandler::Update() {
    if (Avatar && pm) {
        const int index = P::GetAvatar();
        if (index >= 0 && index < static_cast<int>(pm->avatars.size())) {
            Avatar->sprite = pm->avatars[static_cast<std::size_t>(index)];
        } else if (!badAvatarLogged_) {
            badAvatarLogged_ = true;
            console().Warning("AvatarHandler: avatar_index " + std::to_string(index) + " has no picture; the avatar is left as it is");
        }
    }
    // Only what a label can show is copied each frame, however long the stored name.
    const std::string_view n = Label::ShownPart(P::GetNameRef());
    // The text is copied out of the view, which is not kept past this call.
    if (name) name->text = n;
    if (name1) name1->text = n;
}

}  // namespace vaults
