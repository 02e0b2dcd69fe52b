#include "profile/NameChange.h"

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "profile/record/PlayerPrefsManager.h"
#include "platform/core/UnicodeText.h"

namespace vaults {

void NameChange::OnSave() {
    const std::string name = text ? text->text : std::string();
    if (IsValid(name)) {
        MusicManager::PlaySuccessTone();
        PlayerPrefsManager::SetName(name);
        if (auto* popup = GetComponent<Popup>())
            popup->Close();
        else
            gameObject().SetActive(false);
        return;
    }
    MusicManager::PlayErrorTone();
    if (errorText) errorText->text = error;
    if (btnBorder) btnBorder->color = kWarningRed;
}

bool NameChange::IsValid(std::string_view name) {
    // One character past the limit is enough to tell a name too long.
    const auto chars = UnicodeText::Decode(name, static_cast<std::size_t>(kMaxLength) + 1);
    if (UnicodeText::Utf16Length(chars) > kMaxLength) {
        error = kTooLong;
        return false;
    }
    for (char32_t c : chars) {
        if (c == U'_') continue;
        // A byte that is no character is refused like a special character.
        if (c == UnicodeText::kInvalid || UnicodeText::IsWhiteSpace(c) || UnicodeText::IsPunctuation(c)) {
            error = c == U' ' ? kSpace : kSpecial;
            return false;
        }
    }
    return true;
}

void NameChange::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
