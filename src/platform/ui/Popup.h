#pragma once
#include "platform/core/Component.h"

namespace vaults {

// A window that is opened and closed as a whole. Opening switches its object on, so the
// components on it see OnEnable each time it is shown.
class Popup : public ComponentBase<Popup> {
public:
    void Open();
    void Close();
    bool isOpen() const;
};

// Opens the popup set in the scene.
class PopupOpener : public ComponentBase<PopupOpener> {
public:
    SceneObject* popup = nullptr;
    void OpenPopup();
};

}  // namespace vaults
