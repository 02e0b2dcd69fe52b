#pragma once
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "rules/MatchAnimations.h"
#include "table/TableAnimations.h"

namespace vaults {

class Button;
class Card;
class Game;
class GameSounds;
class Hands;
class Manager;
class Undo;

// Moves the cards' buttons on the table and, when a phase has finished moving, calls the
// match controller on: the deal ends in StartGame, a draw in GameLoop, a transfer in Regulate.
class Animations : public ComponentBase<Animations>, public MatchAnimations, public TableAnimations {
public:
    // Whether a card that lands shows its face; a card kept as it is may be turned later.
    enum class Face : std::int32_t { Kept = 0, Up = 1 };

    Undo* undo = nullptr;
    Manager* manager = nullptr;
    Game* game = nullptr;
    Hands* Hand = nullptr;
    GameSounds* sounds = nullptr;

    void Awake() override;

    void Distribute() override;
    void Pop(DrawnTo hand, Card* card) override;
    void Transfer(Card* card, Vec3 dest, GameStates mover) override;
    void Reposition() override;
    void LayOut() override;
    Vec3 GetNextPlayerPos(int index) const;
    Vec3 GetNextDealerPos(int index) const;
    Vec3 GetNextBoardPos(int index) const override;
    void SetSprite(Card* card);
    void SetDealerVaultSprites();
    void SetActive();
    float GetAnimationTime() const;
    void NotPopable();
    void StopAll() override;
    Routine Animate(Card* card, Vec3 dest, float time, Face face);

    static constexpr float kDealTime = 0.5f;
    static constexpr float kDealPause = 0.3f;
    static constexpr float kRelayoutTime = 0.1f;

private:
    // The piles laid out in slots, in dealing order, with how their cards land.
    struct Row {
        std::vector<Card*>* pile;
        const std::vector<Button*>* slots;
        Face face;
    };
    std::array<Row, 3> Rows() const;

    Routine AnimateDistribution();
    Routine AnimatePop(DrawnTo hand, Card* card);
    Routine AnimateTransfer(Card* card, Vec3 dest, Face face, float t, int moveSerial);
    Routine AnimateReposition();
};

}  // namespace vaults
