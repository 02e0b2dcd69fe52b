#pragma once
#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;
class ProfileManager;

// Keeps the saved avatar and the player's name on screen, with the profile's avatar pictures.
class AvatarHandler : public ComponentBase<AvatarHandler> {
public:
    Image* Avatar = nullptr;
    Label* name = nullptr;
    Label* name1 = nullptr;
    ProfileManager* pm = nullptr;  // found when created

    void Awake() override;
    void Update() override;

private:
    bool badAvatarLogged_ = false;
};

}  // namespace vaults
