/*
 * Copies the message in AdController's static fields to the popup's labels, shows the icon for its
 * kind and plays a success or error tone. All of this happens as the object is enabled, so a
 * message set while the popup is already open does not appear until it opens again.
 */
#include "services/RewardMsg.h"

#include <charconv>
#include <cstdint>

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "services/AdController.h"

namespace vaults {

void RewardMsg::OnEnable() {
    if (topText) topText->text = AdController::topText;
    if (headText) headText->text = AdController::headText;
    // Icons are switched off first, or the one from the previous message could stay beside the new
    // one.
    SetAll();
    if (AdController::type == 2) {
        if (ammText) ammText->text = AdController::ammText;
        MusicManager::PlayErrorTone();
    } else {
        if (ammText) ammText->text = ConvertToReadable(AdController::ammText);
        MusicManager::PlaySuccessTone();
    }
    const int kind = AdController::type;
    if (kind >= 0 && kind < static_cast<int>(images.size()) && images[static_cast<std::size_t>(kind)])
        images[static_cast<std::size_t>(kind)]->gameObject().SetActive(true);
    else
        console().Warning("RewardMsg: no icon for message kind " + std::to_string(kind));
}

void RewardMsg::SetAll() {
    for (Image* icon : images)
        if (icon) icon->gameObject().SetActive(false);
}

std::string RewardMsg::ConvertToReadable(const std::string& number) {
    std::int32_t n = 0;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, n);
    if (ec != std::errc() || ptr != end) return number;
    // The division drops the rest: "5000" becomes "5K" and 1999 would become "1K". Exactly 1000,
    // and anything from a million up, stays in full.
    if (n >= 1001 && n <= 999999) {
        std::string out = std::to_string(n / 1000);
        out += 'K';
        return out;
    }
    return number;
}

void RewardMsg::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
