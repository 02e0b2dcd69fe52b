#include "table/Hint.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "table/Animations.h"
#include "table/Manager.h"

namespace vaults {

void Hint::Awake() {
    if (!game) game = scene().FindObjectOfType<Game>();
    if (!manager) manager = scene().FindObjectOfType<Manager>();
    if (!animations) animations = scene().FindObjectOfType<Animations>();
}

bool Hint::Available() const { return game && manager && animations && !manager->pause && game->TapWouldMove(); }

bool Hint::ShowHint() {
    if (!game) Awake();  // pressed before the scene's first frame
    Settle();
    if (!Available()) {
        console().Log("No hint: no move to make now");
        return false;
    }
    // The very rule the dealer plays by, fed the player's side of the table.
    const int index = game->ChooseCard(GameStates::PlayerTurn);
    Card* card = nullptr;
    for (Card* c : game->Hand->g_playerCards)
        if (c->_index == index) card = c;
    if (!card || !card->_button) return false;
    SceneObject& button = card->_button->gameObject();
    Transform& t = button.transform();
    engine().tweens().KillTweensOf(&button);  // still sliding into its slot: it rises from there
    const auto& hand = game->Hand->g_playerCards;
    rest_ = animations->GetNextPlayerPos(static_cast<int>(std::find(hand.begin(), hand.end(), card) - hand.begin()));
    const float height = t.size().y * t.world().scale.y;
    raised_ = rest_ - Vec3{0, kRise * height, 0};
    t.SetPosition(raised_);
    hinted_ = card;
    serial_ = game->moveSerial();
    taps_ = engine().tapCount();
    if (glow) {
        glow->gameObject().transform().SetPosition(t.position());
        glow->gameObject().SetActive(true);
    }
    return true;
}

void Hint::Update() {
    const Color tint = Available() ? Color::White() : Color{kDimmed, kDimmed, kDimmed, kDimmed};
    if (face) face->color = tint;
    if (label) label->color = tint;
    if (hinted_ && (game->moveSerial() != serial_ || engine().tapCount() != taps_ || !game->TapWouldMove())) Settle();
}

void Hint::Settle() {
    if (glow) glow->gameObject().SetActive(false);
    Card* card = hinted_;
    hinted_ = nullptr;
    if (!card || !card->_button || !game) return;
    // A card played meanwhile is on its way elsewhere; one still in the hand goes back to its slot.
    const auto& hand = game->Hand->g_playerCards;
    if (std::find(hand.begin(), hand.end(), card) == hand.end()) return;
    Transform& t = card->_button->gameObject().transform();
    if (t.position() == raised_) t.SetPosition(rest_);  // unless something has moved it since
}

}  // namespace vaults
