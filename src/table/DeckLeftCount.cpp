/*
 * Each frame the deck's remaining count is polled from the match and written to the label as a
 * word or number.
 */
#include "table/DeckLeftCount.h"

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "rules/Game.h"

namespace vaults {

void DeckLeftCount::Start() { game = scene().FindObjectOfType<Game>(); }

void DeckLeftCount::Update() {
    if (game && deckLeftCount) deckLeftCount->text = ToString(game->GetOnDeckLeftCount());
}

std::string DeckLeftCount::ToString(int c) {
    switch (c) {
        case 0: return "None";
        case 1: return "One";
        case 2: return "Two";
        case 3: return "Three";
        case 4: return "Four";
        case 5: return "Five";
        // Six and above print as digits, so 7 gives "7"; a negative count reads "None".
        default: return c > 5 ? std::to_string(c) : "None";
    }
}

}  // namespace vaults
