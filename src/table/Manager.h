#pragma once
// The road of one move, from the tap to the next tap:
//  1. the card's button calls Game::OnButton, which turns the tapped image into a card index;
//  2. Game::CardClicked runs PlayerTurn (the dealer's Game::PlayAsDealer enters here too);
//  3. Game::Move changes the piles at once: Loot from the opponent's top run, the board, the hand;
//  4. Game::TransferCards hands every moved card to Animations::Transfer (MatchAnimations);
//  5. each landing calls Manager::Regulate; the first of the move goes on, the rest change nothing;
//  6. Manager::TurnSettings lays the table out again and calls Game::RegulateTurns (next mover);
//  7. Manager::Regulate calls Game::Pop, which draws for the mover through Animations::Pop;
//  8. a player's landed draw starts Undo::StartTimer, the window to take it back;
//  9. the draw's landing calls Manager::GameLoop (MatchController), which calls Game::GameLoop:
//     the match ends when both hands are empty, the dealer moves at once, or the player may tap.
// At the end Game::OnStop opens the match end's event, and MatchSettlement (MatchResults)
// records and pays the result in it and closes it with the result log.
// The rules never include the table: Game reaches it through MatchAnimations, MatchController
// and MatchResults, which Animations, Manager and MatchSettlement implement. Inside the table a
// file includes only the ones below it: Manager drives the animations above it through
// TableAnimations, and saves and resumes the match through MatchKeeper below it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "rules/MatchController.h"
#include "rules/MatchSave.h"
#include "rules/core/UndoPrice.h"

namespace vaults {

class Button;
class Game;
class Hands;
class Label;
class LevelManager;
struct Sprite;
class TableAnimations;

// The controller of the match scene: deals, starts play, closes every move after its cards
// have landed, decides which cards are visible, and handles pause, restart and exit. The
// match end is settled by MatchSettlement; the counters it raises stay here.
class Manager : public ComponentBase<Manager>, public MatchController {
public:
    // Scene fields.
    Label* summary = nullptr;
    std::vector<Button*> PC;  // player's hand slots; 4 is the drawn card
    std::vector<Button*> DC;  // dealer's hand slots
    std::vector<Button*> OB;  // board slots
    Button* PV = nullptr;
    Button* DV = nullptr;
    Button* DECK = nullptr;
    Button* pvp_btn = nullptr;
    Button* dvp_btn = nullptr;
    const Sprite* trans = nullptr;

    static constexpr int kFirstUndoPrice = rules::UndoPrice::kFirst;  // every match starts the undo at this price
    int goldNeeded = kFirstUndoPrice;
    Hands* Hand = nullptr;
    Game* game = nullptr;
    TableAnimations* animations = nullptr;  // the Animations component
    LevelManager* levelManager = nullptr;
    bool pause = false;

    static Manager* manager;
    static Vec3 PV_POS;
    static Vec3 DV_POS;
    static Vec3 DECK_POS;
    static int p_gameWons;
    static int d_gameWons;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void PreStart();
    void DistributeCards();
    void StartGame();
    void GameLoop() override;
    void Pop();
    void Regulate();
    // A transfer's landing: closes the move only if it is the move the card was sent by.
    void Regulate(int moveSerial);
    void SetActive(int flag);
    static void SetActiveAll(bool flag);
    void SetActivePrevious();
    static void Set2ndCard();
    void Pause();
    void Resume();
    void OnExit();
    void Restart();
    void OnReset();
    void StartManager();
    void PlayClick();
    // The restart counter's label.
    void SetScore();
    // Paid, counted as lost or given up: nothing of this match plays on or is saved again.
    bool MatchOver() const;
    // The table as it stands now, kept for a relaunch; nothing once the match is over.
    void SaveTable(MatchSave::Phase phase);

    // What the turn engine asks of the controller.
    void Deal() override { PreStart(); }
    Vec3 VaultPos(GameStates side) const override { return side == GameStates::PlayerTurn ? PV_POS : DV_POS; }
    Vec3 DeckPos() const override { return DECK_POS; }
    void HideAllCards() override { SetActiveAll(false); }

private:
    void CopyAnchors();
    // Lays a saved match out on the cards just built and plays on from it; false when the
    // save does not fit the deck (nothing is changed then).
    bool PlayOn(const MatchSave& save);
    void TurnSettings();
    void Clear();
    void ClearLists();
    void WriteOff();

    bool leaving_ = false;     // a scene change is under way; no further exit or restart counts
    bool restarting_ = false;  // a restart's new deal is still being dealt; no further exit or restart counts
};

}  // namespace vaults
