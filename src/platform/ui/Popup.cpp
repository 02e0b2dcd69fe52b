/*
 * Shows a window by switching its object on as the last of its siblings, and hides it by switching
 * the object off again.
 */
#include "platform/ui/Popup.h"

#include "platform/core/Engine.h"

namespace vaults {

void Popup::Open() {
    gameObject().SetAsLastSibling();
    // Re-opening an open popup shows it afresh.
    if (gameObject().activeSelf()) gameObject().SetActive(false);
    gameObject().SetActive(true);
}

void Popup::Close() { gameObject().SetActive(false); }

bool Popup::isOpen() const { return gameObject().activeInHierarchy(); }

void PopupOpener::OpenPopup() {
    if (!popup) {
        console().Error("PopupOpener on '" + gameObject().name() + "' has no popup to open");
        return;
    }
    // A target without a Popup is only switched on, keeping its place among its siblings.
    if (auto* p = popup->GetComponent<Popup>())
        p->Open();
    else
        popup->SetActive(true);
}

}  // namespace vaults
