#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "platform/storage/PreferencesStore.h"
#include "rules/Card.h"
#include "rules/GameStates.h"
#include "rules/MatchListener.h"

namespace vaults {

class Animations;
class Hands;
class Manager;

// The rules engine of one match: whose turn it is, draws, moves (captures, stacking or a
// discard), the next mover, the dealer's choice and the end of the match. It never waits:
// the animations and the match controller call back into it when cards have moved.
class Game : public ComponentBase<Game> {
public:
    static constexpr int kNoCard = 69;

    volatile bool OwnVault = false;
    CardStates c_state = CardStates::NoState;
    GameStates g_state = GameStates::DealerTurn;
    Animations* animations = nullptr;
    Manager* manager = nullptr;
    Hands* Hand = nullptr;
    Card* Poped = nullptr;

    // Not owned; watches the match when set.
    MatchListener* listener = nullptr;

    void Awake() override;

    // Turn engine.
    void Begin();
    void Pop();
    void GameLoop();
    void OnButton();
    void PlayerTurn(Card* card);
    void DealerTurn(Card* card);
    void RegulateTurns();
    bool IsPopable() const;
    int GetOnDeckLeftCount() const;
    Pile GetTopCards(const Pile& cards) const;
    Card* GetLastCard(const Pile& cards) const;
    Card* Get2ndTop(const Pile& cards) const;
    Card* Get2ndLast(const Pile& cards) const;
    int GetTopCardCount(int flag) const;
    int GetSecTopCount(int flag) const;
    void Activate();
    void SetActive(const Pile& cards, bool flag);
    int GetState() const;
    Vec3 GetDeckPos() const;
    Card* IndexToCard(int index) const;

    // True while the player may play: it is his turn, no move is pending and no draw is in flight.
    bool AwaitingPlayer() const { return acceptingTaps_; }
    // Names the move in progress; a card transfer closes only the move it belongs to.
    int moveSerial() const { return moveSerial_; }
    // From the first mover's draw until the match ends or is abandoned.
    bool inPlay() const { return playing_; }
    // Forgets every move and draw in flight (a restart rebuilds the table).
    void ResetMatchFlow();

    // Dealer strategy.
    void PlayAsDealer();
    int GetDealerPlayable() const;
    std::vector<Pile> GetPlayableLists() const;
    Pile GetDealerSames(const Pile& cards, Card* card) const;
    int GetPlayable(const Pile& playables) const;
    int GetLargest(const Pile& cards) const;
    int GetSmallest(const Pile& cards) const;
    int GetSmallestRank(const Pile& cards) const;
    int GetSimilar(const Pile& cards) const;
    int LeastSmallest(const Pile& list) const;
    bool GreaterThan3() const;
    int GetRandomNumber();
    // The dealer's rule applied to either side (the simulator plays the player's side with it).
    int ChooseCard(GameStates side) const;

    // Match end.
    void OnStop();
    static int GetScore(const Pile& cards);
    int GetPlayerScore() const;
    int GetDealerScore() const;
    std::string SetMessage();
    void OnWin();
    void OnLost();
    void SetSuccessRate();
    void SetResults(const std::string& s);

    static constexpr const char* kWin = "You Win!";
    static constexpr const char* kLose = "You Lose!";
    static constexpr const char* kTie = "Tie";

private:
    struct Side {
        const Pile& hand;
        const Pile& ownVault;
        const Pile& opponentVault;
    };
    Side SideOf(GameStates side) const;
    int GetPlayableFor(const Side& side) const;
    int LeastSmallestFor(const Pile& list, const Pile& hand) const;
    static bool GreaterThan3For(const Pile& hand);

    void SetFirstTurn();
    void CardClicked(int index);
    void Move(Card* card, Pile& hand, Pile& ownVault, Pile& opponentVault, Vec3 dest);
    void Loot(Pile& source, Pile& dest, Card* card, int flag, Vec3 destPos);
    void TransferCards(Pile& source, Pile& dest, const Pile& listToAdd, Vec3 destPos);
    bool SearchCard(const Pile& cards, const Card* card) const;
    Pile GetSameCards(const Pile& cards, const Card* card) const;
    Vec3 GetNextBoardPos() const;
    int GetSpriteIndex(const SceneObject& obj) const;
    int Get2ndCount(const Pile& cards) const;
    const Pile* VaultOf(int flag) const;

    // Every draw attempt ends in exactly one GameLoop; the match goes on only when none is outstanding.
    int pendingLoops_ = 0;
    int moveSerial_ = 0;
    bool acceptingTaps_ = false;
    std::optional<PreferencesStore::Transaction> matchEnd_;  // the match end's one change, open until the log is written
    bool playing_ = false;
    MoveRecord move_;
};

}  // namespace vaults
