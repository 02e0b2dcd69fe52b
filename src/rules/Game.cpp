#include "rules/Game.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SceneTransition.h"
#include "profile/PlayerPrefsManager.h"
#include "rules/Hands.h"
#include "scores/ScoreKeeper.h"
#include "table/Animations.h"
#include "table/Manager.h"

namespace vaults {

namespace {

bool Contains(const Pile& pile, const Card* card) { return std::find(pile.begin(), pile.end(), card) != pile.end(); }

bool Remove(Pile& pile, const Card* card) {
    auto it = std::find(pile.begin(), pile.end(), card);
    if (it == pile.end()) return false;
    pile.erase(it);
    return true;
}

GameStates Other(GameStates s) { return s == GameStates::PlayerTurn ? GameStates::DealerTurn : GameStates::PlayerTurn; }

}  // namespace

void Game::Awake() {
    animations = scene().FindObjectOfType<Animations>();
    Hand = scene().FindObjectOfType<Hands>();
    manager = scene().FindObjectOfType<Manager>();
    OwnVault = false;
    c_state = CardStates::NoState;
}

// ---------------------------------------------------------------- turn engine

void Game::Begin() {
    playing_ = true;
    SetFirstTurn();
    if (listener) listener->OnFirstTurn(g_state);
    Pop();
}

void Game::SetFirstTurn() {
    const int draw = engine().random().Range(0, 100);
    g_state = draw < 51 ? GameStates::PlayerTurn : GameStates::DealerTurn;
}

void Game::Pop() {
    if (g_state == GameStates::EOG) return;  // nothing is drawn once the match is over
    if (Hand->g_Deck.empty()) {
        ++pendingLoops_;
        acceptingTaps_ = false;
        manager->GameLoop();
        return;
    }
    Pile& hand = g_state == GameStates::PlayerTurn ? Hand->g_playerCards : Hand->g_dealerCards;
    if (hand.size() > 4) return;
    Poped = Hand->g_Deck.front();
    hand.push_back(Poped);
    Hand->g_Deck.erase(Hand->g_Deck.begin());
    ++pendingLoops_;
    acceptingTaps_ = false;
    if (listener) listener->OnDraw(g_state, *Poped);
    animations->Pop(g_state == GameStates::DealerTurn ? 1 : 0, Poped);
}

void Game::GameLoop() {
    if (pendingLoops_ > 0) --pendingLoops_;
    if (g_state == GameStates::EOG) return;
    // Another draw is still in flight, or a move is under way: that one drives the match on.
    if (pendingLoops_ > 0 || c_state != CardStates::NoState) return;
    if (Hand->g_playerCards.empty() && Hand->g_dealerCards.empty()) {
        OnStop();
        return;
    }
    if (g_state == GameStates::DealerTurn)
        PlayAsDealer();
    else
        acceptingTaps_ = true;
}

void Game::ResetMatchFlow() {
    playing_ = false;
    pendingLoops_ = 0;
    acceptingTaps_ = false;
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

int Game::GetSpriteIndex(const SceneObject& obj) const {
    const auto* image = obj.GetComponent<Image>();
    const std::string name = image ? image->spriteName() : std::string();
    const auto first = name.find('_');
    if (first == std::string::npos) {
        console().Error("Tapped card image \"" + name + "\" carries no card index");
        return -1;
    }
    const auto second = name.find('_', first + 1);
    const std::string piece = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    int value = 0;
    bool ok = !piece.empty() && piece.size() <= 6;
    std::size_t i = 0;
    bool negative = false;
    if (ok && (piece[0] == '-' || piece[0] == '+')) {
        negative = piece[0] == '-';
        i = 1;
        ok = piece.size() > 1;
    }
    for (; ok && i < piece.size(); ++i) {
        if (piece[i] < '0' || piece[i] > '9') ok = false;
        else value = value * 10 + (piece[i] - '0');
    }
    if (negative) value = -value;
    if (!ok || value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
        console().Error("Tapped card image \"" + name + "\" carries no card index");
        return -1;
    }
    return value;
}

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
    if (g_state == GameStates::PlayerTurn && Contains(Hand->g_playerCards, card)) {
        acceptingTaps_ = false;
        ++moveSerial_;
        PlayerTurn(card);
    } else if (g_state == GameStates::DealerTurn && Contains(Hand->g_dealerCards, card)) {
        ++moveSerial_;
        DealerTurn(card);
    }
}

void Game::PlayerTurn(Card* card) {
    Move(card, Hand->g_playerCards, Hand->g_playerVault, Hand->g_dealerVault, Manager::PV_POS);
}

void Game::DealerTurn(Card* card) {
    Move(card, Hand->g_dealerCards, Hand->g_dealerVault, Hand->g_playerVault, Manager::DV_POS);
}

void Game::Move(Card* card, Pile& hand, Pile& ownVault, Pile& opponentVault, Vec3 dest) {
    Hand->g_Throwable = card;
    move_ = MoveRecord{};
    move_.mover = g_state;
    move_.card = card->_index;
    if (SearchCard(GetTopCards(opponentVault), card)) {
        c_state = CardStates::Pick;
        Loot(opponentVault, ownVault, card, 1, dest);
    }
    if (SearchCard(Hand->g_onBoardCards, card)) {
        c_state = CardStates::Pick;
        Loot(Hand->g_onBoardCards, ownVault, card, 2, dest);
    }
    if (SearchCard(GetTopCards(ownVault), card)) {
        OwnVault = true;
        c_state = CardStates::Pick;
        Loot(hand, ownVault, card, 3, dest);
    } else {
        c_state = CardStates::Discard;
        move_.boardSlot = static_cast<int>(Hand->g_onBoardCards.size());
        TransferCards(hand, Hand->g_onBoardCards, Pile{card}, GetNextBoardPos());
    }
}

void Game::Loot(Pile& source, Pile& dest, Card* card, int flag, Vec3 destPos) {
    Pile moved;
    switch (flag) {
        case 1: moved = GetSameCards(GetTopCards(source), card); break;
        case 2: moved = GetSameCards(source, card); break;
        case 3: moved = Pile{card}; break;
        default: break;
    }
    auto& record = flag == 1 ? move_.fromOpponentVault : move_.fromBoard;
    if (flag == 1 || flag == 2)
        for (const Card* c : moved) record.push_back(c->_index);
    TransferCards(source, dest, moved, destPos);
}

void Game::TransferCards(Pile& source, Pile& dest, const Pile& listToAdd, Vec3 destPos) {
    const int flag = static_cast<int>(g_state);
    for (Card* card : listToAdd) {
        if (Remove(source, card)) {
            dest.push_back(card);
            animations->Transfer(card, destPos, flag);
        }
        Activate();
    }
}

void Game::RegulateTurns() {
    if (g_state == GameStates::PlayerTurn || g_state == GameStates::DealerTurn) {
        const bool pass = c_state == CardStates::Discard || (c_state == CardStates::Pick && !IsPopable());
        if (pass) g_state = Other(g_state);
    }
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

bool Game::SearchCard(const Pile& cards, const Card* card) const {
    return std::any_of(cards.begin(), cards.end(), [&](const Card* c) { return c->_rank == card->_rank; });
}

Pile Game::GetSameCards(const Pile& cards, const Card* card) const {
    Pile same;
    for (Card* c : cards)
        if (c->_rank == card->_rank) same.push_back(c);
    return same;
}

Pile Game::GetTopCards(const Pile& cards) const {
    Pile top;
    if (cards.empty()) return top;
    const Rank rank = cards.back()->_rank;
    for (auto it = cards.rbegin(); it != cards.rend() && (*it)->_rank == rank; ++it) top.push_back(*it);
    return top;
}

Card* Game::GetLastCard(const Pile& cards) const { return cards.empty() ? nullptr : cards.back(); }

Card* Game::Get2ndLast(const Pile& cards) const { return cards.size() < 2 ? nullptr : cards[cards.size() - 2]; }

Card* Game::Get2ndTop(const Pile& cards) const {
    if (cards.size() < 4) return Get2ndLast(cards);
    const std::size_t run = GetTopCards(cards).size();
    return run >= cards.size() ? nullptr : cards[cards.size() - run - 1];
}

int Game::Get2ndCount(const Pile& cards) const {
    if (cards.size() < 4) return 0;
    const std::size_t run = GetTopCards(cards).size();
    const Pile below(cards.begin(), cards.end() - static_cast<long>(run));
    return static_cast<int>(GetTopCards(below).size());
}

const Pile* Game::VaultOf(int flag) const {
    if (flag == 1) return &Hand->g_playerVault;
    if (flag == 0) return &Hand->g_dealerVault;
    return nullptr;
}

int Game::GetTopCardCount(int flag) const {
    const Pile* v = VaultOf(flag);
    return v ? static_cast<int>(GetTopCards(*v).size()) : 0;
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
    for (Card* c : cards) c->_button->gameObject().SetActive(flag);
}

int Game::GetState() const {
    if (g_state == GameStates::DealerTurn && c_state == CardStates::Pick) return 1;
    if (g_state == GameStates::DealerTurn && c_state == CardStates::Discard) return 3;
    return 2;
}

Vec3 Game::GetDeckPos() const { return Manager::DECK_POS; }

Vec3 Game::GetNextBoardPos() const {
    return animations->GetNextBoardPos(static_cast<int>(Hand->g_onBoardCards.size()));
}

// ---------------------------------------------------------------- dealer strategy

Game::Side Game::SideOf(GameStates side) const {
    if (side == GameStates::PlayerTurn) return Side{Hand->g_playerCards, Hand->g_playerVault, Hand->g_dealerVault};
    return Side{Hand->g_dealerCards, Hand->g_dealerVault, Hand->g_playerVault};
}

void Game::PlayAsDealer() {
    const int index = GetDealerPlayable();
    if (index != kNoCard) {
        CardClicked(index);
        return;
    }
    if (GetSmallest(Hand->g_dealerCards) == kNoCard) {
        CardClicked(kNoCard);
        return;
    }
    CardClicked(GetSimilar(Hand->g_dealerCards));
}

int Game::ChooseCard(GameStates side) const {
    const Side s = SideOf(side);
    const int index = GetPlayableFor(s);
    if (index != kNoCard) return index;
    if (GetSmallest(s.hand) == kNoCard) return kNoCard;
    Pile similar;
    for (Card* c : s.hand)
        if (SearchCard(s.hand, c)) similar.push_back(c);
    return similar.empty() ? GetSmallest(s.hand) : LeastSmallestFor(similar, s.hand);
}

std::vector<Pile> Game::GetPlayableLists() const {
    std::vector<Pile> lists;
    if (!Hand->g_onBoardCards.empty()) lists.push_back(Hand->g_onBoardCards);
    if (!Hand->g_playerVault.empty()) lists.push_back(GetTopCards(Hand->g_playerVault));
    if (!Hand->g_dealerVault.empty()) lists.push_back(GetTopCards(Hand->g_dealerVault));
    return lists;
}

int Game::GetDealerPlayable() const { return GetPlayableFor(SideOf(GameStates::DealerTurn)); }

int Game::GetPlayableFor(const Side& side) const {
    std::vector<Pile> lists;
    if (!Hand->g_onBoardCards.empty()) lists.push_back(Hand->g_onBoardCards);
    if (!side.opponentVault.empty()) lists.push_back(GetTopCards(side.opponentVault));
    if (!side.ownVault.empty()) lists.push_back(GetTopCards(side.ownVault));
    Pile playables;
    for (const Pile& list : lists)
        for (Card* c : side.hand)
            for (Card* same : GetDealerSames(list, c)) playables.push_back(same);
    return GetPlayable(playables);
}

Pile Game::GetDealerSames(const Pile& cards, Card* card) const {
    return SearchCard(cards, card) ? Pile{card} : Pile{};
}

int Game::GetPlayable(const Pile& playables) const { return playables.empty() ? kNoCard : GetLargest(playables); }

int Game::GetLargest(const Pile& cards) const {
    const Card* best = cards.front();
    for (const Card* c : cards)
        if (c->_rank > best->_rank) best = c;
    return best->_index;
}

int Game::GetSmallest(const Pile& cards) const {
    if (cards.empty()) return kNoCard;
    const Card* low = cards.front();
    for (const Card* c : cards)
        if (c->_rank < low->_rank) low = c;
    return low->_index;
}

int Game::GetSmallestRank(const Pile& cards) const {
    if (cards.empty()) return kNoCard;
    Rank low = cards.front()->_rank;
    for (const Card* c : cards) low = std::min(low, c->_rank);
    return static_cast<int>(low);
}

int Game::GetSimilar(const Pile& cards) const {
    Pile similar;
    for (Card* c : cards)
        if (SearchCard(cards, c)) similar.push_back(c);
    return similar.empty() ? GetSmallest(cards) : LeastSmallest(similar);
}

int Game::LeastSmallest(const Pile& list) const { return LeastSmallestFor(list, Hand->g_dealerCards); }

int Game::LeastSmallestFor(const Pile& list, const Pile& hand) const {
    const int r = GetSmallestRank(list);
    if (r > 9 && r != kNoCard && !GreaterThan3For(hand)) return GetSmallest(hand);
    return GetSmallest(list);
}

bool Game::GreaterThan3() const { return GreaterThan3For(Hand->g_dealerCards); }

bool Game::GreaterThan3For(const Pile& hand) {
    const auto high = std::count_if(hand.begin(), hand.end(), [](const Card* c) { return c->_rank > Rank::Jack; });
    return high > 2;
}

int Game::GetRandomNumber() { return engine().random().Range(0, 100); }

// ---------------------------------------------------------------- match end

int Game::GetScore(const Pile& cards) {
    int score = 0;
    for (const Card* c : cards) {
        if (c->_rank == Rank::Ace)
            score += 20;
        else if (c->_rank >= Rank::Jack)
            score += 10;
        else
            score += 5;
    }
    return score;
}

int Game::GetPlayerScore() const { return GetScore(Hand->g_playerVault); }
int Game::GetDealerScore() const { return GetScore(Hand->g_dealerVault); }

void Game::OnStop() {
    g_state = GameStates::EOG;
    acceptingTaps_ = false;
    playing_ = false;
    Hand->g_playerScore = GetPlayerScore();
    Hand->g_dealerScore = GetDealerScore();
    const std::string p = std::to_string(Hand->g_playerScore);
    const std::string d = std::to_string(Hand->g_dealerScore);
    // History, best, payout, statistics and the log land as one change; SetResults ends it.
    matchEnd_.emplace(PlayerPrefsManager::BeginTransaction());
    ScoreKeeper::Synchronize({p, d});
    const std::string message = SetMessage();
    PlayerPrefsManager::SetLastScore(p + " - " + d);
    Manager::SetActiveAll(false);
    if (listener) listener->OnMatchEnd(Hand->g_playerScore, Hand->g_dealerScore, message);
    SetResults(message);
}

std::string Game::SetMessage() {
    // The result and its payout land together or not at all.
    auto tx = PlayerPrefsManager::BeginTransaction();
    if (Hand->g_playerScore > Hand->g_dealerScore) {
        Manager::p_gameWons += 1;
        OnWin();
        return kWin;
    }
    if (Hand->g_dealerScore > Hand->g_playerScore) {
        Manager::d_gameWons += 1;
        OnLost();
        return kLose;
    }
    PlayerPrefsManager::AddMoney(PlayerPrefsManager::GetCurrentBet());
    return kTie;
}

void Game::OnWin() {
    auto tx = PlayerPrefsManager::BeginTransaction();
    const int won = PlayerPrefsManager::GetGamesWon() + 1;
    const int played = PlayerPrefsManager::GetGamesPlayed() + 1;
    const int streak = PlayerPrefsManager::GetWinStreak() + 1;
    PlayerPrefsManager::SetGamesWon(won);
    PlayerPrefsManager::SetGamesPlayed(played);
    if (won >= 2) PlayerPrefsManager::SetPlayerLevel(won / 2);
    PlayerPrefsManager::SetWinStreak(streak);
    if (streak > PlayerPrefsManager::GetLongestWinStreak()) PlayerPrefsManager::SetLongestWinStreak(streak);
    PlayerPrefsManager::AddMoney(2 * PlayerPrefsManager::GetCurrentBet());
    SetSuccessRate();
}

void Game::OnLost() {
    auto tx = PlayerPrefsManager::BeginTransaction();
    PlayerPrefsManager::SetGamesLost(PlayerPrefsManager::GetGamesLost() + 1);
    PlayerPrefsManager::SetGamesPlayed(PlayerPrefsManager::GetGamesPlayed() + 1);
    PlayerPrefsManager::SetWinStreak(0);
    SetSuccessRate();
}

void Game::SetSuccessRate() {
    const int won = PlayerPrefsManager::GetGamesWon();
    const int played = PlayerPrefsManager::GetGamesPlayed();
    if (played <= 0) return;
    const float rate = static_cast<float>(won) / static_cast<float>(played) * 100.0f;
    // Halves go to the even neighbour (12.5 → 12, 37.5 → 38).
    PlayerPrefsManager::SetSuccessRate(static_cast<int>(std::nearbyint(rate)));
}

void Game::SetResults(const std::string& s) {
    const std::string path = engine().persistentDataPath() + "/game.dat";
    const std::string content =
        s + "\n" + std::to_string(Hand->g_playerScore) + "\n" + std::to_string(Hand->g_dealerScore) + "\n";
    TextFile::AtomicWrite(path, content, console());
    if (matchEnd_) {
        matchEnd_->Commit();
        matchEnd_.reset();
    }
    if (auto* transition = GetComponent<SceneTransition>())
        transition->PerformTransition();
    else
        console().Error("Game: no scene transition on its object; the end screen cannot be reached");
}

}  // namespace vaults
