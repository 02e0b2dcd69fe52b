/*
 * Refreshes four labels each frame with the top run and second run of both vaults, side 0 filling
 * the dealer's pair and side 1 the player's.
 */
#include "table/LastCardCounter.h"

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "rules/Game.h"

namespace vaults {

void LastCardCounter::Awake() { game = scene().FindObjectOfType<Game>(); }

void LastCardCounter::Update() {
    if (!game) return;
    if (dtc_count) dtc_count->text = ToString(game->GetTopCardCount(0));
    if (secTopDC) secTopDC->text = ToString(game->GetSecTopCount(0));
    if (ptc_count) ptc_count->text = ToString(game->GetTopCardCount(1));
    if (secTopPC) secTopPC->text = ToString(game->GetSecTopCount(1));
}

std::string LastCardCounter::ToString(int c) {
    switch (c) {
        case 1: return "One";
        case 2: return "Two";
        case 3: return "Three";
        case 4: return "Locked";  // a run of four holds every card of its rank
        // Zero, and anything else outside 1 to 4, reads "None".
        default: return "None";
    }
}

}  // namespace vaults
