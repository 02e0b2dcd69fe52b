/*
 * Checks the typed name against the ranking's rules and either stores it and closes the editor, or
 * shows the message IsValid left in error.
 */
#include "profile/NameChange.h"

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "profile/record/PlayerPrefsManager.h"
#include "ranking/RankingRules.h"

namespace vaults {

void NameChange::OnSave() {
    // Without a label, an empty name goes through the same check.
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

// Sets error on a refusal and leaves it untouched for a valid name, so it is current only after a
// false.
bool NameChange::IsValid(std::string_view name) {
    switch (RankingRules::CheckEditorName(name)) {
        case RankingRules::NameProblem::None: return true;
        case RankingRules::NameProblem::TooLong: error = kTooLong; break;
        case RankingRules::NameProblem::Space: error = kSpace; break;
        // Problems other than length and space share this message.
        default: error = kSpecial; break;
    }
    return false;
}

void NameChange::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
