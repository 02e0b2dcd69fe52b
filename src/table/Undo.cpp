/*
 * Runs the undo window and the purchase made in it. UndoTimer steps a counter from 0 towards 1,
 * and Timer_Elapsed turns each step into the ring's fill and the permission to undo. A press goes
 * through UndoDraw, which checks, lets UndoPop return the card and charge for it, raises the
 * price, saves the table and then calls the game's Pop. windowAt_ mirrors the routine's counter,
 * so a window interrupted by the background can start again further on.
 */
#include "table/Undo.h"

#include <chrono>
#include <cmath>
#include <string>

#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/record/Saturating.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "rules/core/UndoPrice.h"
#include "table/Manager.h"

namespace vaults {

void Undo::Awake() {
    manager = scene().FindObjectOfType<Manager>();
    // The rules engine and the piles sit beside the controller: looked for there before across the scene.
    game = manager ? manager->GetComponent<Game>() : nullptr;
    if (!game) game = scene().FindObjectOfType<Game>();
    Hand = manager ? manager->GetComponent<Hands>() : nullptr;
    if (!Hand) Hand = scene().FindObjectOfType<Hands>();
}

void Undo::Update() {
    if (gemsNeeded && manager) gemsNeeded->text = std::to_string(manager->goldNeeded);
    ShowLook();
}

Undo::Look Undo::look() const {
    // The same tests UndoDraw makes, in its order.
    if (!undoAvailable || !manager || !Hand) return Look::Refused;
    if (PlayerPrefsManager::GetGold() < manager->goldNeeded) return Look::Refused;
    if (Hand->g_playerCards.size() < 5) return Look::Refused;
    return windowAt_ >= 0 ? Look::Lit : Look::Ready;
}

void Undo::ShowLook() {
    const Look now = look();
    const Color tint = now == Look::Refused ? Color{kDimmed, kDimmed, kDimmed, kDimmed} : Color::White();
    if (face) face->color = tint;
    if (icon) icon->color = tint;
    if (glow) glow->gameObject().SetActive(now == Look::Lit);
}

void Undo::SetFill(float fill) {
    if (loadingCircleImg) loadingCircleImg->fillAmount = fill;
}

Routine Undo::StartTimer() {
    // Ends a window still running, so two timers never write the same ring and counter.
    StopAllRoutines();
    StartRoutine(UndoTimer());
    co_await WaitFrame();
}

// Each step adds 0.01 after kStep seconds, so a full window takes about 100 steps of 0.015 s, or
// 1.5 s. The loop's bound lies past 1 to leave room for the pass that closes the window in
// Timer_Elapsed.
Routine Undo::UndoTimer(float from) {
    float i = from;
    do {
        windowAt_ = i;
        Timer_Elapsed(i);
        co_await WaitSeconds(kStep);
        i += 0.01f;
    } while (i < 1.01f);
    windowAt_ = -1;
}

void Undo::OnApplicationPause(bool paused) {
    if (paused) {
        pausedAt_ = engine().clock().Now();
        return;
    }
    // Without a window running there is no time to make up.
    if (windowAt_ < 0 || engine().routines().RunningCount(this) == 0) return;
    // Whole steps are counted: 0.61 s away is 40 steps of 0.015 s, so a window left at 0.3 goes on
    // from about 0.7. A clock that has not moved forward changes nothing, and the waiting routine
    // goes on as it was.
    const double away = std::chrono::duration<double>(engine().clock().Now() - pausedAt_).count();
    if (away <= 0) return;
    // The steps the window would have taken meanwhile; a window whose time ran out closes.
    const float at = windowAt_ + static_cast<float>(std::floor(away / kStep)) * 0.01f;
    // The old routine has to go before a new one starts from the later point.
    StopAllRoutines();
    windowAt_ = -1;
    if (at >= 1.0f) {
        Timer_Elapsed(1.0f);
        console().Log("Undo window ran out while the app was away");
        return;
    }
    StartRoutine(UndoTimer(at));
}

void Undo::Timer_Elapsed(float i) {
    if (i < 1.0f) {
        undoAvailable = true;
        SetFill(i);
    } else {
        undoAvailable = false;
        SetFill(0);
    }
}

void Undo::UndoDraw() {
    // A press ends the timer even when it is refused below. undoAvailable is left alone here, so
    // the test that follows still sees whether the press came in time.
    StopAllRoutines();
    windowAt_ = -1;
    SetFill(0);
    if (!undoAvailable) {
        console().Log("CANT PRESS UNDO");
        return;
    }
    console().Log("UNDO AVAILABLE");
    if (PlayerPrefsManager::GetGold() < manager->goldNeeded) {
        console().Log("NOT ENOGH GOLD");
        MusicManager::PlayErrorTone();
        return;
    }
    // UndoPop takes the card at index 4, so a hand of fewer than five has nothing to give back.
    if (Hand->g_playerCards.size() < 5) return;
    {
        // The gold, the card back under the deck and the dearer next undo land as one change.
        auto paid = PlayerPrefsManager::BeginTransaction();
        // Charges goldNeeded as it stands, so it must run before the price is raised.
        UndoPop();
        // Held where rules::UndoPrice::Next holds it, with the record's line when it is.
        manager->goldNeeded = Saturating::Add(manager->goldNeeded, rules::UndoPrice::Rise(manager->goldNeeded), "undo price");
        // Saved after both changes, so the kept table has the card back in the deck and the new
        // price.
        manager->SaveTable(MatchSave::Phase::InPlay);
    }
    game->Pop();
    MusicManager::PlaySuccessTone();
}

void Undo::UndoPop() {
    Hands& h = *Hand;
    Card* card = h.g_playerCards[4];
    h.g_Deck.push_back(card);
    SetBack(card);
    SceneObject& button = card->_button->gameObject();
    engine().tweens().KillTweensOf(&button);  // it may still be landing in the hand
    button.transform().SetPosition(Manager::DECK_POS);
    h.g_playerCards.erase(h.g_playerCards.begin() + 4);
    PlayerPrefsManager::SubGold(manager->goldNeeded);
}

void Undo::SetBack(Card* card) {
    if (auto* img = card->_button->image()) img->sprite = cardBack;
}

// Unlike a refused press, this also withdraws undoAvailable, so a later press does nothing until a
// new window opens.
void Undo::Cancel() {
    StopAllRoutines();
    windowAt_ = -1;
    undoAvailable = false;
    SetFill(0);
}

}  // namespace vaults
