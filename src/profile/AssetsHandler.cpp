/*
 * Refreshes the menu header from the saved profile every frame, so a change in cash, gold or
 * avatar shows without anyone announcing it. Each picture or label is optional and is skipped when
 * null.
 */
#include "profile/AssetsHandler.h"

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/ProfileText.h"
#include "profile/RewardClock.h"

namespace vaults {

using P = PlayerPrefsManager;

void AssetsHandler::Update() {
    if (moneyInAcc) moneyInAcc->text = ConvertToReadable(P::GetMoney());
    if (goldInAcc) goldInAcc->text = ConvertToReadable(P::GetGold());
    SetAvatar();
    UpdateReward();
}

void AssetsHandler::SetAvatar() {
    if (!avatar) return;
    const int index = P::GetAvatar();
    if (index >= 0 && index < static_cast<int>(avatars.size())) {
        avatar->sprite = avatars[static_cast<std::size_t>(index)];
    } else if (!badAvatarLogged_) {
        // Update retries every frame, so the flag keeps a bad index from filling the console; with
        // four pictures, 4 or -1 warns once and the old sprite stays.
        badAvatarLogged_ = true;
        console().Warning("Header: avatar_index " + std::to_string(index) + " has no picture; the avatar is left as it is");
    }
}

void AssetsHandler::UpdateReward() {
    // Must come before the label is set, as the call is handed timeLeft. Exactly 0 still shows
    // timeLeft; "Ready" needs a negative result.
    const double left = GetSecondsLeft();
    if (readyText) readyText->text = left < 0 ? "Ready" : timeLeft;
}

double AssetsHandler::GetSecondsLeft() {
    return countdown_.SecondsLeft(P::GetNextRewardDate(), engine().clock().Now(), console(), timeLeft);
}

std::string AssetsHandler::ConvertToReadable(int n) { return ProfileText::ConvertToReadable(n); }

void AssetsHandler::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
