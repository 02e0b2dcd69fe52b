#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "rules/MatchAnimations.h"
#include "rules/MatchController.h"
#include "rules/MatchListener.h"
#include "rules/MatchResults.h"
#include "rules/core/Card.h"
#include "rules/core/DealerChoice.h"
#include "rules/core/GameStates.h"
#include "rules/core/Piles.h"
#include "rules/core/TurnRules.h"

namespace vaults {

class Hands;

// The rules engine of one match: whose turn it is, draws, moves (captures, stacking or a
// discard), the next mover, the dealer's choice and the end of the match. It never waits:
// the animations and the match controller call back into it when cards have moved. The
// rules themselves are the plain functions of rules/core; this component applies them to
// the scene's piles.
class Game : public ComponentBase<Game> {
public:
    static constexpr int kNoCard = rules::kNoCard;

    volatile bool OwnVault = false;
    CardStates c_state = CardStates::NoState;
    GameStates g_state = GameStates::DealerTurn;
    // The table above, found by their interfaces when the component is created.
    MatchAnimations* animations = nullptr;
    MatchController* manager = nullptr;
    MatchResults* results = nullptr;
    Hands* Hand = nullptr;
    Card* Poped = nullptr;

    // Not owned; watches the match when set.
    MatchListener* listener = nullptr;

    void Awake() override;

    // Turn engine.
    void Begin();
    // Begin in two steps, so the table can be saved between them.
    void ChooseFirstMover();
    // A saved match plays on: the side to move draws, as after the move that closed last.
    void ResumePlay(GameStates next, int closedMoves);
    int closedMoves() const { return closedMoves_; }
    void Pop();
    void GameLoop();
    void OnButton();
    void PlayerTurn(Card* card);
    void DealerTurn(Card* card);
    void RegulateTurns();
    bool IsPopable() const;
    int GetOnDeckLeftCount() const;
    Pile GetTopCards(const Pile& cards) const { return rules::GetTopCards(cards); }
    Card* GetLastCard(const Pile& cards) const { return rules::GetLastCard(cards); }
    Card* Get2ndTop(const Pile& cards) const { return rules::Get2ndTop(cards); }
    Card* Get2ndLast(const Pile& cards) const { return rules::Get2ndLast(cards); }
    // flag 1: the player's vault, 0: the dealer's; 0 for any other.
    int GetTopCardCount(int flag) const;
    int GetSecTopCount(int flag) const;
    void Activate();
    void SetActive(const Pile& cards, bool flag);
    int GetState() const;
    Vec3 GetDeckPos() const;
    Card* IndexToCard(int index) const;

    // True while the player may play: it is his turn, no move is pending and no draw is in flight.
    bool AwaitingPlayer() const { return acceptingTaps_; }
    // A tap on a card of the player's hand would start a move now.
    bool TapWouldMove() const;
    // Names the move in progress; a card transfer closes only the move it belongs to.
    int moveSerial() const { return moveSerial_; }
    // From the first mover's draw until the match ends or is abandoned.
    bool inPlay() const { return playing_; }
    // Forgets every move and draw in flight (a restart rebuilds the table).
    void ResetMatchFlow();

    // Dealer strategy: the dealer's side of rules::ChooseCard, played through CardClicked.
    void PlayAsDealer();
    int GetDealerPlayable() const;
    std::vector<Pile> GetPlayableLists() const;
    Pile GetDealerSames(const Pile& cards, Card* card) const { return rules::GetDealerSames(cards, card); }
    int GetPlayable(const Pile& playables) const { return rules::GetPlayable(playables); }
    int GetLargest(const Pile& cards) const { return rules::GetLargest(cards); }
    int GetSmallest(const Pile& cards) const { return rules::GetSmallest(cards); }
    int GetSmallestRank(const Pile& cards) const { return rules::GetSmallestRank(cards); }
    int GetSimilar(const Pile& cards) const;
    int LeastSmallest(const Pile& list) const;
    bool GreaterThan3() const;
    int GetRandomNumber();
    // The dealer's rule applied to either side (the simulator plays the player's side with it).
    int ChooseCard(GameStates side) const;

    // Match end: the rules decide, the results interface records, pays out and writes the log.
    void OnStop();
    static int GetScore(const Pile& cards) { return rules::GetScore(cards); }
    int GetPlayerScore() const;
    int GetDealerScore() const;
    std::string SetMessage();
    void OnWin();
    void OnLost();
    void SetSuccessRate();
    // Lands the match end's event with the log; without one the log is a change of its own.
    void SetResults(const std::string& s, MatchResults::Event matchEnd = {});

    static constexpr const char* kWin = rules::kWin;
    static constexpr const char* kLose = rules::kLose;
    static constexpr const char* kTie = rules::kTie;

private:
    rules::SideView SideOf(GameStates side) const;

    void SetFirstTurn();
    void CardClicked(int index);
    void Move(Card* card, Pile& hand, Pile& ownVault, Pile& opponentVault, Vec3 dest);
    void Loot(Pile& source, Pile& dest, Card* card, rules::LootFrom from, Vec3 destPos);
    void TransferCards(Pile& source, Pile& dest, const Pile& listToAdd, Vec3 destPos);
    bool SearchCard(const Pile& cards, const Card* card) const { return rules::SearchCard(cards, card); }
    Pile GetSameCards(const Pile& cards, const Card* card) const { return rules::GetSameCards(cards, card); }
    Vec3 GetNextBoardPos() const;
    int GetSpriteIndex(const SceneObject& obj) const;
    int Get2ndCount(const Pile& cards) const { return rules::Get2ndCount(cards); }
    const Pile* VaultOf(int flag) const;

    // Every draw attempt ends in exactly one GameLoop; the match goes on only when none is outstanding.
    int pendingLoops_ = 0;
    int moveSerial_ = 0;
    int closedMoves_ = 0;
    bool acceptingTaps_ = false;
    bool playing_ = false;
    MoveRecord move_;
};

}  // namespace vaults
