/*
 * Copies the cash and gold balances from the record into their labels on every update, skipping a
 * label that is null.
 */
#include "profile/TopStatsSync.h"

#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/ProfileText.h"

namespace vaults {

void TopStatsSync::Update() {
    if (coins) coins->text = ConvertToReadable(PlayerPrefsManager::GetMoney());
    if (gems) gems->text = ConvertToReadable(PlayerPrefsManager::GetGold());
}

std::string TopStatsSync::ConvertToReadable(int n) { return ProfileText::ConvertToReadable(n); }

}  // namespace vaults
