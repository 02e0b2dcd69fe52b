#include "table/Manager.h"

#include <string>

#include "menus/LevelManager.h"
#include "menus/MusicManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/record/Saturating.h"
#include "rules/Deck.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "rules/ShuffleExtention.h"
#include "table/MatchKeeper.h"
#include "table/TableAnimations.h"

namespace vaults {

Manager* Manager::manager = nullptr;
Vec3 Manager::PV_POS;
Vec3 Manager::DV_POS;
Vec3 Manager::DECK_POS;
int Manager::p_gameWons = 0;
int Manager::d_gameWons = 0;

void Manager::Awake() {
    goldNeeded = kFirstUndoPrice;
    manager = this;
    // The animations sit beside the controller: looked for there before across the scene.
    animations = GetComponent<TableAnimations>();
    if (!animations) animations = scene().FindObjectOfType<TableAnimations>();
    Hand = scene().FindObjectOfType<Hands>();
    game = scene().FindObjectOfType<Game>();
    levelManager = scene().FindObjectOfType<LevelManager>();
    if (Hand) {
        Hand->g_playerCards.clear();
        Hand->g_dealerCards.clear();
        Hand->g_onBoardCards.clear();
        Hand->g_playerVault.clear();
        Hand->g_dealerVault.clear();
    }
    pause = false;
    p_gameWons = 0;
    d_gameWons = 0;
}

void Manager::OnDestroy() {
    if (manager == this) manager = nullptr;
}

void Manager::CopyAnchors() {
    if (PV) PV_POS = PV->gameObject().transform().position();
    if (DV) DV_POS = DV->gameObject().transform().position();
    if (DECK) DECK_POS = DECK->gameObject().transform().position();
}

void Manager::Start() { CopyAnchors(); }

void Manager::Update() {
    CopyAnchors();
    if (pause) SetActiveAll(false);
}

void Manager::PreStart() {
    if (!manager) return;
    manager->game->SetActive(manager->Hand->g_Deck, true);
    // A match that was staked and never finished comes back before any new deal.
    MatchKeeper::Loaded loaded = MatchKeeper::Load(manager->engine());
    if (loaded.found == MatchKeeper::Found::Save && manager->PlayOn(*loaded.save)) return;
    if (loaded.found == MatchKeeper::Found::Damaged) MatchKeeper::SetAside(manager->engine(), loaded);
    manager->DistributeCards();
}

bool Manager::PlayOn(const MatchSave& save) {
    if (!MatchKeeper::Restore(save, *Hand, engine())) return false;
    if (save.phase == MatchSave::Phase::Staked) {
        DistributeCards();  // paid for and never dealt: dealt now, from the saved draws
        return true;
    }
    goldNeeded = save.undoPrice;
    p_gameWons = save.playerRestartWins;
    d_gameWons = save.dealerRestartWins;
    SetScore();
    if (save.phase == MatchSave::Phase::Dealt) {
        if (game->listener) {
            std::vector<int> order = save.playerHand;  // the order the deal was dealt from
            for (const auto* rest : {&save.dealerHand, &save.board, &save.deck}) order.insert(order.end(), rest->begin(), rest->end());
            game->listener->OnShuffled(order);
        }
        animations->Distribute();
        return true;
    }
    animations->LayOut();
    game->ResumePlay(save.turn, save.closedMoves);
    return true;
}

void Manager::DistributeCards() {
    Pile& deck = Hand->g_Deck;
    console().Log(std::to_string(deck.size()));
    ShuffleExtention::Shuffle(deck, engine().random());
    if (game->listener) {
        std::vector<int> order;
        for (const Card* c : deck) order.push_back(c->_index);
        game->listener->OnShuffled(order);
    }
    for (Pile* pile : {&Hand->g_playerCards, &Hand->g_dealerCards, &Hand->g_onBoardCards}) {
        const std::size_t n = std::min<std::size_t>(4, deck.size());
        pile->insert(pile->end(), deck.begin(), deck.begin() + static_cast<long>(n));
        deck.erase(deck.begin(), deck.begin() + static_cast<long>(n));
    }
    SaveTable(MatchSave::Phase::Dealt);
    animations->Distribute();
}

void Manager::StartGame() {
    restarting_ = false;
    game->ChooseFirstMover();
    SaveTable(MatchSave::Phase::InPlay);
    game->Pop();
}

void Manager::GameLoop() { game->GameLoop(); }

void Manager::Pop() { game->Pop(); }

void Manager::Regulate(int moveSerial) {
    // A card of an earlier, already closed move landing late must not close the next one.
    if (moveSerial != game->moveSerial()) return;
    Regulate();
}

void Manager::Regulate() {
    switch (game->c_state) {
        case CardStates::Discard:
            TurnSettings();
            game->Pop();
            break;
        case CardStates::Pick:
            console().Log(std::string("OwnVault = ") + (game->OwnVault ? "True" : "False"));
            TurnSettings();
            game->Pop();
            break;
        case CardStates::NoState: break;
    }
}

void Manager::TurnSettings() {
    game->OwnVault = false;
    animations->Reposition();
    game->RegulateTurns();
    // The move is closed: the table between two moves is what a relaunch comes back to.
    if (game->g_state != GameStates::EOG) SaveTable(MatchSave::Phase::InPlay);
}

void Manager::SetActive(int flag) {
    if (flag != 0 && flag != 1) return;
    Pile& vault = flag == 0 ? Hand->g_dealerVault : Hand->g_playerVault;
    if (vault.empty()) return;
    game->SetActive(vault, false);
    game->SetActive(game->GetTopCards(vault), true);
    game->SetActive(Pile{game->GetLastCard(vault)}, true);
}

void Manager::SetActiveAll(bool flag) {
    if (!manager || !manager->Hand) return;
    Hands& h = *manager->Hand;
    for (Pile* pile : {&h.g_dealerVault, &h.g_playerVault, &h.g_playerCards, &h.g_dealerCards, &h.g_onBoardCards, &h.g_Deck})
        if (!pile->empty()) manager->game->SetActive(*pile, flag);
    if (!flag) manager->SetActivePrevious();
}

void Manager::SetActivePrevious() {
    for (Button* b : {pvp_btn, dvp_btn})
        if (b && b->image()) b->image()->sprite = trans;
}

void Manager::Set2ndCard() {
    if (!manager || !manager->Hand) return;
    Manager& m = *manager;
    const Card* p = m.game->Get2ndTop(m.Hand->g_playerVault);
    const Card* d = m.game->Get2ndTop(m.Hand->g_dealerVault);
    if (m.pvp_btn && m.pvp_btn->image()) m.pvp_btn->image()->sprite = p ? p->_sprite : m.trans;
    if (m.dvp_btn && m.dvp_btn->image()) m.dvp_btn->image()->sprite = d ? d->_sprite : m.trans;
}

void Manager::Pause() {
    pause = true;
    SetActiveAll(false);
}

void Manager::Resume() {
    pause = false;
    SetActiveAll(true);
}

bool Manager::MatchOver() const { return leaving_ || game->g_state == GameStates::EOG; }

void Manager::SaveTable(MatchSave::Phase phase) {
    // Once paid, counted or given up, the match must not come back at the next launch.
    if (MatchOver()) {
        console().Log("The match is over; its table is not saved again");
        return;
    }
    const MatchKeeper::Counters counters{.undoPrice = goldNeeded, .playerRestartWins = p_gameWons, .dealerRestartWins = d_gameWons};
    MatchKeeper::Save(engine(), MatchKeeper::Capture(*game, *Hand, counters, phase));
}

void Manager::OnExit() {
    if (MatchOver()) {
        console().Log("Exit ignored: the match is already over");
        return;
    }
    if (restarting_) {
        console().Log("Exit ignored: the restarted match is still being dealt");
        return;
    }
    WriteOff();
    {
        auto exit = PlayerPrefsManager::BeginTransaction();  // the loss counted and the save gone, together
        game->OnLost();
        MatchKeeper::Discard(engine());
    }
    if (levelManager) levelManager->LoadLevel("01 Start");
}

void Manager::WriteOff() {
    leaving_ = true;
    // The scene lives on to the end of this frame: no flight, draw or undo of it may play on and save it.
    if (animations) animations->StopAll();
    game->ResetMatchFlow();
    game->g_state = GameStates::EOG;
}

void Manager::Restart() {
    if (MatchOver()) {
        console().Log("Restart ignored: the match is already over");
        return;
    }
    if (restarting_) {
        console().Log("Restart ignored: the restarted match is still being dealt");
        return;
    }
    // The abandoned match's loss and the new stake land as one change.
    auto restart = PlayerPrefsManager::BeginTransaction();
    game->OnLost();
    d_gameWons = Saturating::Add(d_gameWons, 1, "dealer's wins");
    pause = false;
    if (PlayerPrefsManager::GetMoney() < PlayerPrefsManager::GetCurrentBet()) {
        MusicManager::PlayErrorTone();
        WriteOff();
        MatchKeeper::Discard(engine());
        if (levelManager) levelManager->LoadLevel("01 Start");
        return;
    }
    PlayerPrefsManager::SubMoney(PlayerPrefsManager::GetCurrentBet());
    MatchKeeper::HoldStake(PlayerPrefsManager::GetCurrentBet());
    // One press, one loss and one stake: further presses wait for the new deal to finish.
    restarting_ = true;
    OnReset();
}

void Manager::OnReset() {
    goldNeeded = kFirstUndoPrice;
    // Nothing of the abandoned match may reach the new table: its flights, draws and undo window end here.
    if (animations) animations->StopAll();
    game->ResetMatchFlow();
    SetActiveAll(true);
    Clear();
    ClearLists();
    if (!Deck::Reset()) {
        console().Error("Restart: the deck could not be rebuilt; no new deal");
        MatchKeeper::Discard(engine());  // the abandoned match is counted; nothing of it may come back
        restarting_ = false;             // no deal will finish, so the way out must stay open
        return;
    }
    SetScore();
    SetActivePrevious();
    // A new deal, never the abandoned match's save: its own save replaces that one in this event.
    game->SetActive(Hand->g_Deck, true);
    DistributeCards();
}

void Manager::Clear() {
    console().Log("Deck.PrefabGarbage.Count : " + std::to_string(Deck::PrefabGarbage.size()));
    for (Button* b : Deck::PrefabGarbage) {
        engine().tweens().KillTweensOf(&b->gameObject());
        scene().Destroy(b->gameObject());
    }
    Deck::PrefabGarbage.clear();
}

void Manager::ClearLists() {
    Hand->g_playerCards.clear();
    Hand->g_dealerCards.clear();
    Hand->g_onBoardCards.clear();
    Hand->g_playerVault.clear();
    Hand->g_dealerVault.clear();
    Hand->g_Throwable = nullptr;
    game->Poped = nullptr;
    game->OwnVault = false;
    game->c_state = CardStates::NoState;
}

void Manager::SetScore() {
    if (summary) summary->text = std::to_string(p_gameWons) + " - " + std::to_string(d_gameWons);
}

void Manager::StartManager() { DistributeCards(); }

void Manager::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
