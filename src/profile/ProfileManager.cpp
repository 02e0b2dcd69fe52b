/*
 * Copies the player record into the window's labels and avatar picture. Start fills everything
 * through SetTextFields; after that Update runs AvatarSelect each frame, so a new avatar, name or
 * cash amount shows without a further call, while wins, rate, rank, best score and streak wait
 * until SetTextFields runs again.
 */
#include "profile/ProfileManager.h"

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/ProfileText.h"

namespace vaults {

using P = PlayerPrefsManager;

void ProfileManager::Start() { SetTextFields(); }

void ProfileManager::Update() { AvatarSelect(P::GetAvatar()); }

void ProfileManager::SetTextFields() {
    AvatarSelect(P::GetAvatar());
    if (gamesWonStat) {
        std::string won = std::to_string(P::GetGamesWon());
        won += " of ";
        won += std::to_string(P::GetGamesPlayed());
        gamesWonStat->text = won;
    }
    if (winRateStat) winRateStat->text = std::to_string(P::GetSuccessRate());
    if (highestScoreStat) highestScoreStat->text = P::GetHighestScore();
    if (rankText) rankText->text = std::to_string(P::GetPlayerLevel());
    if (winStreak) winStreak->text = std::to_string(P::GetWinStreak());
    if (moneyAmount) moneyAmount->text = ConvertToReadable(P::GetMoney());
}

void ProfileManager::AvatarSelect(int index) {
    if (avatar) {
        if (index >= 0 && index < static_cast<int>(avatars.size())) {
            avatar->sprite = avatars[static_cast<std::size_t>(index)];
        } else if (!badAvatarLogged_) {
            // Update comes through here every frame, so the flag limits the warning to one per
            // component.
            badAvatarLogged_ = true;
            console().Warning("Profile: avatar_index " + std::to_string(index) + " has no picture; the avatar is left as it is");
        }
    }
    // Only what a label can show is copied each frame, however long the stored name.
    if (nameField) nameField->text = ProfileText::NameFormat(Label::ShownPart(P::GetNameRef()));
    if (moneyAmount) moneyAmount->text = ConvertToReadable(P::GetMoney());
}

// 15750 is 15.75 thousands, a half that goes to the even neighbour, and reads "15.8K"; below 1000
// the number is written as it is.
std::string ProfileManager::ConvertToReadable(int n) { return ProfileText::ConvertToReadable(n); }

std::string ProfileManager::GetName() { return ProfileText::NameFormat(P::GetName()); }

void ProfileManager::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
