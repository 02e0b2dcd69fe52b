/*
 * Runs a match as a chain of callbacks rather than a loop. Pop puts a card in the mover's hand and
 * starts its flight; the landing leads to GameLoop, which lets the dealer play, opens the table
 * for a tap or ends the match. A chosen card passes through CardClicked to Move, which changes the
 * piles at once and starts the transfers, and RegulateTurns later closes the move and names the
 * next side. c_state marks a move under way, pendingLoops_ counts draws still to be answered, and
 * acceptingTaps_ is the gate for the player.
 */
#include "rules/Game.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SceneTransition.h"
#include "rules/Hands.h"
#include "rules/core/Piles.h"
#include "rules/core/Scoring.h"

namespace vaults {

// Deck::Start deals through the manager found here, so this lookup has to come first.
void Game::Awake() {
    animations = scene().FindObjectOfType<MatchAnimations>();
    Hand = scene().FindObjectOfType<Hands>();
    manager = scene().FindObjectOfType<MatchController>();
    results = scene().FindObjectOfType<MatchResults>();
    OwnVault = false;
    c_state = CardStates::NoState;
}

// ---------------------------------------------------------------- turn engine

void Game::Begin() {
    ChooseFirstMover();
    Pop();
}

// Sets g_state, which Pop needs to pick the hand that draws; a caller that splits Begin must
// therefore call Pop afterwards.
void Game::ChooseFirstMover() {
    playing_ = true;
    closedMoves_ = 0;
    SetFirstTurn();
    if (listener) listener->OnFirstTurn(g_state);
}

void Game::ResumePlay(GameStates next, int closedMoves) {
    playing_ = true;
    closedMoves_ = closedMoves;
    g_state = next;
    // The listener hears of the resumed state before Pop can report a draw.
    if (listener) listener->OnResumed(closedMoves, next);
    Pop();
}

void Game::SetFirstTurn() { g_state = rules::FirstMover(engine().random().Range(0, 100)); }

void Game::Pop() {
    if (g_state == GameStates::EOG) return;  // nothing is drawn once the match is over
    if (Hand->g_Deck.empty()) {
        // Counted although no card flies, because the controller's answer arrives at GameLoop,
        // which takes one off. Raising the count before the call keeps it right even if the answer
        // comes at once.
        ++pendingLoops_;
        acceptingTaps_ = false;
        manager->GameLoop();
        return;
    }
    Pile& hand = g_state == GameStates::PlayerTurn ? Hand->g_playerCards : Hand->g_dealerCards;
    // A hand that may not draw leaves everything as it was: no count is raised and no GameLoop is
    // asked for.
    if (!rules::MayDraw(hand)) return;
    Poped = Hand->g_Deck.front();
    // The card belongs to the hand from here on, before its flight ends; the animation just shows
    // it.
    hand.push_back(Poped);
    Hand->g_Deck.erase(Hand->g_Deck.begin());
    ++pendingLoops_;
    acceptingTaps_ = false;
    if (listener) listener->OnDraw(g_state, *Poped);
    animations->Pop(g_state == GameStates::DealerTurn ? DrawnTo::DealerHand : DrawnTo::PlayerHand, Poped);
}

void Game::GameLoop() {
    // With two draws in flight the first landing brings the count from 2 to 1 and stops below; the
    // second brings it to 0 and goes on. The test keeps a call without a counted draw from making
    // it negative.
    if (pendingLoops_ > 0) --pendingLoops_;
    if (g_state == GameStates::EOG) return;
    // Another draw is still in flight, or a move is under way: that one drives the match on.
    if (pendingLoops_ > 0 || c_state != CardStates::NoState) return;
    // The end depends on the two hands alone; cards left on the board do not prolong the match.
    if (Hand->g_playerCards.empty() && Hand->g_dealerCards.empty()) {
        OnStop();
        return;
    }
    if (g_state == GameStates::DealerTurn)
        PlayAsDealer();
    else
        acceptingTaps_ = true;
}

bool Game::TapWouldMove() const {
    return g_state == GameStates::PlayerTurn && acceptingTaps_ && c_state == CardStates::NoState && Hand && !Hand->g_playerCards.empty();
}

void Game::ResetMatchFlow() {
    playing_ = false;
    closedMoves_ = 0;
    pendingLoops_ = 0;
    acceptingTaps_ = false;
    // Raised rather than set to zero, so a transfer still in flight from the abandoned match
    // cannot match the number of a later move. g_state is left alone; ChooseFirstMover or
    // ResumePlay sets it.
    ++moveSerial_;
    c_state = CardStates::NoState;
    OwnVault = false;
}

void Game::OnButton() {
    if (g_state != GameStates::PlayerTurn) return;
    if (!acceptingTaps_) {
        console().Log("Card tap ignored: the last move or draw is still under way");
        return;
    }
    SceneObject* selected = engine().selectedObject();
    if (!selected) return;
    const int index = GetSpriteIndex(*selected);
    if (index < 0) return;
    CardClicked(index);
}

// The card is identified by the sprite its image shows at the moment of the tap, not by the name
// of the object.
int Game::GetSpriteIndex(const SceneObject& obj) const {
    const auto* image = obj.GetComponent<Image>();
    const std::string name = image ? image->spriteName() : std::string();
    const std::optional<int> index = ParseCardIndex(name);
    if (!index) {
        console().Error("Tapped card image \"" + name + "\" carries no card index");
        return -1;
    }
    return *index;
}

// Searches just the hand of the side to move, so a tap on a board card or on the other side's card
// finds nothing and starts no move.
Card* Game::IndexToCard(int index) const {
    const Pile* hand = nullptr;
    if (g_state == GameStates::PlayerTurn) hand = &Hand->g_playerCards;
    if (g_state == GameStates::DealerTurn) hand = &Hand->g_dealerCards;
    if (!hand) return nullptr;
    for (Card* c : *hand)
        if (c->_index == index) return c;
    return nullptr;
}

void Game::CardClicked(int index) {
    if (c_state != CardStates::NoState) return;  // one move at a time
    Card* card = IndexToCard(index);
    if (!card) return;
    if (g_state == GameStates::PlayerTurn && rules::Contains(Hand->g_playerCards, card)) {
        // Taps close and the serial goes up before any transfer starts, so the new flights belong
        // to the new move. A tap that found no card returned earlier and left taps open.
        acceptingTaps_ = false;
        ++moveSerial_;
        PlayerTurn(card);
    } else if (g_state == GameStates::DealerTurn && rules::Contains(Hand->g_dealerCards, card)) {
        ++moveSerial_;
        DealerTurn(card);
    }
}

void Game::PlayerTurn(Card* card) {
    Move(card, Hand->g_playerCards, Hand->g_playerVault, Hand->g_dealerVault, manager->VaultPos(GameStates::PlayerTurn));
}

void Game::DealerTurn(Card* card) {
    Move(card, Hand->g_dealerCards, Hand->g_dealerVault, Hand->g_playerVault, manager->VaultPos(GameStates::DealerTurn));
}

// Captures come first, from the opponent's top cards and then from the board, and the played card
// goes last. It ends either on the mover's own vault or on the board. c_state is set before the
// matching transfers, as GameLoop and RegulateTurns read it to tell that a move is under way.
void Game::Move(Card* card, Pile& hand, Pile& ownVault, Pile& opponentVault, Vec3 dest) {
    Hand->g_Throwable = card;
    move_ = MoveRecord{};
    move_.mover = g_state;
    move_.card = card->_index;
    if (SearchCard(GetTopCards(opponentVault), card)) {
        c_state = CardStates::Pick;
        Loot(opponentVault, ownVault, card, rules::LootFrom::OpponentTopRun, dest);
    }
    if (SearchCard(Hand->g_onBoardCards, card)) {
        c_state = CardStates::Pick;
        Loot(Hand->g_onBoardCards, ownVault, card, rules::LootFrom::Board, dest);
    }
    // Must follow both captures: they append to ownVault, so the top cards read here include what
    // was just taken and the played card can join them. Tested earlier, it would see the vault as
    // it was before the move.
    if (SearchCard(GetTopCards(ownVault), card)) {
        OwnVault = true;
        c_state = CardStates::Pick;
        Loot(hand, ownVault, card, rules::LootFrom::PlayedCard, dest);
    } else {
        c_state = CardStates::Discard;
        // Read before the transfer, while the size is still the index the card will get: with
        // three cards on the board it takes slot 3.
        move_.boardSlot = static_cast<int>(Hand->g_onBoardCards.size());
        TransferCards(hand, Hand->g_onBoardCards, Pile{card}, GetNextBoardPos());
    }
}

void Game::Loot(Pile& source, Pile& dest, Card* card, rules::LootFrom from, Vec3 destPos) {
    // A separate list is needed because TransferCards removes cards from source while it walks
    // through them.
    const Pile moved = rules::LootCards(source, card, from);
    // The played card is already in move_.card, so just captured cards are added to the record.
    if (from != rules::LootFrom::PlayedCard) {
        auto& record = from == rules::LootFrom::OpponentTopRun ? move_.fromOpponentVault : move_.fromBoard;
        for (const Card* c : moved) record.push_back(c->_index);
    }
    TransferCards(source, dest, moved, destPos);
}

void Game::TransferCards(Pile& source, Pile& dest, const Pile& listToAdd, Vec3 destPos) {
    // Kept for the whole loop, so every card flies under the same mover even if g_state changes
    // meanwhile.
    const GameStates mover = g_state;
    for (Card* card : listToAdd) {
        // A card that is not in source is not added to dest either, which keeps each card in a
        // single pile.
        if (rules::Remove(source, card)) {
            dest.push_back(card);
            animations->Transfer(card, destPos, mover);
        }
        // Repeated after each card, because taking one off a vault can uncover others that must
        // now be shown.
        Activate();
    }
}

void Game::RegulateTurns() {
    // Order matters: NextMover needs the old g_state and the result still in c_state, which is
    // cleared last. The side that moved was saved in move_ by Move, since g_state already names
    // the next one when the listener is told.
    g_state = rules::NextMover(g_state, c_state, !IsPopable());
    if (c_state != CardStates::NoState) ++closedMoves_;
    if (c_state != CardStates::NoState && listener) {
        move_.result = c_state;
        move_.next = g_state;
        move_.deckLeft = GetOnDeckLeftCount();
        listener->OnMoveClosed(move_);
    }
    c_state = CardStates::NoState;
}

bool Game::IsPopable() const { return !Hand->g_Deck.empty(); }

int Game::GetOnDeckLeftCount() const { return std::max(0, static_cast<int>(Hand->g_Deck.size())); }

const Pile* Game::VaultOf(int flag) const {
    if (flag == 1) return &Hand->g_playerVault;
    if (flag == 0) return &Hand->g_dealerVault;
    return nullptr;
}

int Game::GetTopCardCount(int flag) const {
    const Pile* v = VaultOf(flag);
    return v ? static_cast<int>(rules::TopRunLength(*v, v->size())) : 0;
}

int Game::GetSecTopCount(int flag) const {
    const Pile* v = VaultOf(flag);
    return v ? Get2ndCount(*v) : 0;
}

void Game::Activate() {
    if (!Hand->g_playerVault.empty()) SetActive(GetTopCards(Hand->g_playerVault), true);
    if (!Hand->g_dealerVault.empty()) SetActive(GetTopCards(Hand->g_dealerVault), true);
}

void Game::SetActive(const Pile& cards, bool flag) {
    // Each card passed in needs a button, as it is used without a test.
    for (Card* c : cards) c->_button->gameObject().SetActive(flag);
}

// Tells dealer moves apart, 1 for a capture and 3 for a discard; all else gives 2. RegulateTurns
// clears c_state, so the answer has to be read before the move closes.
int Game::GetState() const {
    if (g_state == GameStates::DealerTurn && c_state == CardStates::Pick) return 1;
    if (g_state == GameStates::DealerTurn && c_state == CardStates::Discard) return 3;
    return 2;
}

Vec3 Game::GetDeckPos() const { return manager ? manager->DeckPos() : Vec3{}; }

Vec3 Game::GetNextBoardPos() const { return animations->GetNextBoardPos(static_cast<int>(Hand->g_onBoardCards.size())); }

// ---------------------------------------------------------------- dealer strategy

rules::SideView Game::SideOf(GameStates side) const {
    // The vaults swap places with the side, so the rules see their own vault second and the
    // opponent's third.
    if (side == GameStates::PlayerTurn) return {Hand->g_playerCards, Hand->g_playerVault, Hand->g_dealerVault, Hand->g_onBoardCards};
    return {Hand->g_dealerCards, Hand->g_dealerVault, Hand->g_playerVault, Hand->g_onBoardCards};
}

// Going through CardClicked gives the dealer the same checks and move serial as the player; it
// works just while g_state is DealerTurn, since the card is looked up in the mover's hand.
void Game::PlayAsDealer() { CardClicked(ChooseCard(GameStates::DealerTurn)); }

int Game::ChooseCard(GameStates side) const { return rules::ChooseCard(SideOf(side)); }

int Game::GetDealerPlayable() const { return rules::GetDealerPlayable(SideOf(GameStates::DealerTurn)); }

std::vector<Pile> Game::GetPlayableLists() const { return rules::GetPlayableLists(SideOf(GameStates::DealerTurn)); }

int Game::GetSimilar(const Pile& cards) const { return rules::GetSimilar(cards, Hand->g_dealerCards); }

int Game::LeastSmallest(const Pile& list) const { return rules::LeastSmallest(list, Hand->g_dealerCards); }

bool Game::GreaterThan3() const { return rules::GreaterThan3(Hand->g_dealerCards); }

int Game::GetRandomNumber() { return engine().random().Range(0, 100); }

// ---------------------------------------------------------------- match end

int Game::GetPlayerScore() const { return GetScore(Hand->g_playerVault); }
int Game::GetDealerScore() const { return GetScore(Hand->g_dealerVault); }

void Game::OnStop() {
    // Set first, so that a late Pop or GameLoop returns without drawing or playing.
    g_state = GameStates::EOG;
    acceptingTaps_ = false;
    playing_ = false;
    Hand->g_playerScore = GetPlayerScore();
    Hand->g_dealerScore = GetDealerScore();
    // History, best, payout, statistics and the log land as one change, held here until SetResults.
    MatchResults::Event matchEnd;
    if (results) {
        matchEnd = results->Open();
        results->Synchronize(matchEnd, Hand->g_playerScore, Hand->g_dealerScore);
    }
    // Has to run between Open and SetResults, because it also settles the outcome and that belongs
    // to the change still held open. It reads the scores stored just above.
    const std::string message = SetMessage();
    if (results) results->SetLastScore(Hand->g_playerScore, Hand->g_dealerScore);
    if (manager) manager->HideAllCards();
    if (listener) listener->OnMatchEnd(Hand->g_playerScore, Hand->g_dealerScore, message);
    SetResults(message, std::move(matchEnd));
}

std::string Game::SetMessage() {
    const rules::Outcome outcome = rules::Decide(Hand->g_playerScore, Hand->g_dealerScore);
    // This is more than a lookup of the text: a second call would pass the outcome to Settle
    // again.
    if (results) results->Settle(outcome);
    return std::string(rules::Message(outcome));
}

void Game::OnWin() {
    if (results) results->RecordWin();
}

void Game::OnLost() {
    if (results) results->RecordLoss();
}

void Game::SetSuccessRate() {
    if (results) results->UpdateSuccessRate();
}

void Game::SetResults(const std::string& s, MatchResults::Event matchEnd) {
    // The results are closed before the transition starts, so they are handed over even when there
    // is no transition to perform.
    if (results) results->Close(std::move(matchEnd), s, Hand->g_playerScore, Hand->g_dealerScore);
    if (auto* transition = GetComponent<SceneTransition>())
        transition->PerformTransition();
    else
        console().Error("Game: no scene transition on its object; the end screen cannot be reached");
}

}  // namespace vaults
