#include "table/TurnIndicator.h"

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "rules/Game.h"

namespace vaults {

void TurnIndicator::Start() { game = scene().FindObjectOfType<Game>(); }

void TurnIndicator::Update() {
    if (!label || !game) return;
    if (game->AwaitingPlayer())
        label->text = kPlayer;
    else if (game->g_state == GameStates::DealerTurn && game->inPlay())
        label->text = kDealer;
    else
        label->text = kWait;
}

}  // namespace vaults
