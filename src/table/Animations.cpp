/*
 * Moves cards between their places with coroutines and gives control back to Manager afterwards.
 * Distribute, Pop and Transfer start routines that end in StartGame, GameLoop and Regulate, so the
 * game's next step depends on them running to the end. Their waits are timed separately from the
 * card flights, which Animate runs as routines of their own. Reposition only moves cards, and
 * LayOut puts them in place at once without a tween. Cards come from the lists in Hand, slot
 * positions from the buttons in manager.
 */
#include "table/Animations.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "table/GameSounds.h"
#include "table/Manager.h"
#include "table/Undo.h"

namespace vaults {

namespace {

// An index outside the slots is logged and moved to the nearest end: index 5 with five slots gives
// the position of slot 4. With no slots the result is the zero position.
Vec3 SlotPosition(const std::vector<Button*>& slots, int index, Console& console) {
    if (slots.empty()) return {};
    if (index < 0 || index >= static_cast<int>(slots.size())) {
        console.Error("No table slot " + std::to_string(index) + " (" + std::to_string(slots.size()) + " laid out)");
        index = std::clamp(index, 0, static_cast<int>(slots.size()) - 1);
    }
    return slots[static_cast<std::size_t>(index)]->gameObject().transform().position();
}

}  // namespace

void Animations::Awake() {
    // Our tweens are always recycled and die with their target, so nothing to set up here.
    sounds = scene().FindObjectOfType<GameSounds>();
    manager = scene().FindObjectOfType<Manager>();
    // The rules engine sits beside the controller: looked for there before across the scene.
    game = manager ? manager->GetComponent<Game>() : nullptr;
    if (!game) game = scene().FindObjectOfType<Game>();
    Hand = scene().FindObjectOfType<Hands>();
    undo = scene().FindObjectOfType<Undo>();
}

void Animations::Distribute() { StartRoutine(AnimateDistribution()); }

void Animations::Pop(DrawnTo hand, Card* card) {
    if (sounds) sounds->PlayPopSound();
    StartRoutine(AnimatePop(hand, card));
}

void Animations::Transfer(Card* card, Vec3 dest, GameStates mover) {
    if (sounds) sounds->PlayDealingSound();
    // A dealer's card keeps its back in flight; its landing or the relayout turns it up.
    const Face face = mover == GameStates::DealerTurn ? Face::Kept : Face::Up;
    // Time and serial are read now, at the start of the move. Regulate therefore gets the serial
    // the game had at this point, even if it changes during the flight.
    StartRoutine(AnimateTransfer(card, dest, face, GetAnimationTime(), game->moveSerial()));
}

void Animations::Reposition() { StartRoutine(AnimateReposition()); }

void Animations::LayOut() {
    auto place = [this](Card* card, Vec3 pos, Face face) {
        SceneObject& button = card->_button->gameObject();
        button.transform().SetPosition(pos);
        // Each card goes to the front in list order, so the last card of a vault ends on top of
        // its stack.
        button.SetAsLastSibling();
        if (face != Face::Kept) SetSprite(card);
    };
    // Hands and board in their slots, vaults stacked with the top run showing.
    for (const Row& row : Rows())
        for (std::size_t j = 0; j < row.pile->size(); ++j)
            place((*row.pile)[j], SlotPosition(*row.slots, static_cast<int>(j), console()), row.face);
    for (Card* c : Hand->g_playerVault) place(c, Manager::PV_POS, Face::Up);
    for (Card* c : Hand->g_dealerVault) place(c, Manager::DV_POS, Face::Up);
    SetActive();
    Manager::Set2ndCard();
}

Vec3 Animations::GetNextPlayerPos(int index) const { return SlotPosition(manager->PC, index, console()); }
Vec3 Animations::GetNextDealerPos(int index) const { return SlotPosition(manager->DC, index, console()); }
Vec3 Animations::GetNextBoardPos(int index) const { return SlotPosition(manager->OB, index, console()); }

void Animations::SetSprite(Card* card) {
    if (auto* img = card->_button->image()) img->sprite = card->_sprite;
}

void Animations::SetDealerVaultSprites() {
    for (Card* c : Hand->g_dealerVault) SetSprite(c);
}

void Animations::SetActive() {
    manager->SetActive(0);
    manager->SetActive(1);
}

// Flight time in seconds. Both states must match for the dealer's special times; a player's
// discard, for example, takes 0.8.
float Animations::GetAnimationTime() const {
    const Game& g = *game;
    if (g.g_state == GameStates::DealerTurn && g.c_state == CardStates::Discard) return 0.4f;
    if (g.g_state == GameStates::DealerTurn && g.c_state == CardStates::Pick) return 1.0f;
    return 0.8f;
}

// No card moves here, so the game loop continues at once instead of after a wait.
void Animations::NotPopable() { manager->GameLoop(); }

void Animations::StopAll() {
    // Stopped routines never make their closing call to manager, so the caller must see to it that
    // the game goes on.
    StopAllRoutines();
    if (auto* window = scene().FindObjectOfType<Undo>()) window->Cancel();
}

Routine Animations::Animate(Card* card, Vec3 dest, float time, Face face) {
    SceneObject& button = card->_button->gameObject();
    button.SetAsLastSibling();  // a moving card passes over the resting ones
    // The tween runs one frame longer than asked: 0.8 s with frames of 0.016 s gives 0.816 s. The
    // lines below wait for the landing, so the card keeps its old sprite in flight.
    co_await engine().tweens().Move(button, dest, time + this->time().deltaTime(), true);
    // An undone draw went back under the deck face down while it was still landing.
    const bool inDeck = std::find(Hand->g_Deck.begin(), Hand->g_Deck.end(), card) != Hand->g_Deck.end();
    if (face != Face::Kept && !inDeck) SetSprite(card);
    // A dealer's card flies with Face::Kept; if it went to the vault, this is where it turns face
    // up.
    SetDealerVaultSprites();
    Manager::Set2ndCard();
}

std::array<Animations::Row, 3> Animations::Rows() const {
    // The player's hand and the board turn face up on arrival; the dealer's hand stays down.
    return {Row{&Hand->g_playerCards, &manager->PC, Face::Up}, Row{&Hand->g_dealerCards, &manager->DC, Face::Kept},
            Row{&Hand->g_onBoardCards, &manager->OB, Face::Up}};
}

Routine Animations::AnimateDistribution() {
    // The rows point to the live card lists, so the size checks below see cards added or removed
    // during the pauses.
    const auto rows = Rows();
    for (const Row& row : rows) {
        // Three rows of four give twelve beats. A row with fewer cards still spends its sound and
        // pause on the missing ones, so the length of the deal does not change.
        for (int j = 0; j < 4; ++j) {
            if (sounds) sounds->PlayPopSound();
            if (j < static_cast<int>(row.pile->size()))
                StartRoutine(
                    Animate((*row.pile)[static_cast<std::size_t>(j)], SlotPosition(*row.slots, j, console()), kDealTime, row.face));
            // Animate was started, not awaited, so this pause alone sets the rhythm and a flight
            // may overlap the next.
            co_await WaitSeconds(kDealPause);
        }
    }
    co_await WaitFrame();
    manager->StartGame();
}

Routine Animations::AnimatePop(DrawnTo hand, Card* card) {
    if (hand == DrawnTo::PlayerHand) {
        // Index 4 is the fifth slot of the hand, where a drawn card goes in either hand.
        StartRoutine(Animate(card, GetNextPlayerPos(4), 0.5f, Face::Up));
        co_await WaitSeconds(0.5);
        // The timer is started without being awaited, so it runs beside the game loop rather than
        // holding it up.
        if (undo) StartRoutine(undo->StartTimer());
        manager->GameLoop();
    } else if (hand == DrawnTo::DealerHand) {
        StartRoutine(Animate(card, GetNextDealerPos(4), 0.7f, Face::Kept));
        // Shorter than the 0.7 s flight: the game goes on while the dealer's card is still
        // landing.
        co_await WaitSeconds(0.5);
        manager->GameLoop();
    } else {
        manager->GameLoop();
    }
}

Routine Animations::AnimateTransfer(Card* card, Vec3 dest, Face face, float t, int moveSerial) {
    StartRoutine(Animate(card, dest, t, face));
    co_await WaitSeconds(t);
    // Buttons are refreshed before Regulate, which comes last because it hands the finished move
    // to manager.
    SetActive();
    manager->Regulate(moveSerial);
}

Routine Animations::AnimateReposition() {
    const auto rows = Rows();
    for (const Row& row : rows) {
        for (std::size_t j = 0; j < row.pile->size(); ++j) {
            StartRoutine(Animate((*row.pile)[j], SlotPosition(*row.slots, static_cast<int>(j), console()), kRelayoutTime, row.face));
            // The wait is as long as the move it follows, so cards settle nearly one after
            // another: ten cards take ten times kRelayoutTime.
            co_await WaitSeconds(kRelayoutTime);
        }
    }
}

}  // namespace vaults
