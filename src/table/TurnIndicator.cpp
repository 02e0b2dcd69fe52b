/*
 * Picks the label's text each frame from the game's state. The player's turn is tested first, and
 * whatever is neither side's turn shows blank.
 */
#include "table/TurnIndicator.h"

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rules/Game.h"
#include "rules/Hands.h"

namespace vaults {

void TurnIndicator::Start() { game = scene().FindObjectOfType<Game>(); }

// A card has landed once its button shows the card's own sprite; one without an image counts as
// not landed.
bool TurnIndicator::HandLanded() const {
    for (const Card* c : game->Hand->g_playerCards)
        if (!c->_button->image() || c->_button->image()->sprite != c->_sprite) return false;
    return true;
}

void TurnIndicator::Update() {
    if (!label || !game) return;
    if (game->AwaitingPlayer() && HandLanded())
        label->text = kPlayer;
    else if (game->g_state == GameStates::DealerTurn && game->inPlay())
        label->text = kDealer;
    else
        label->text = kWait;
}

}  // namespace vaults
