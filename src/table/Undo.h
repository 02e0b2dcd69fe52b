#pragma once
#include "platform/core/Component.h"

namespace vaults {

class Card;
class Image;
class Label;
class Manager;
struct Sprite;

// For gold, throws back the card just drawn and draws another, within a short window after the draw.
class Undo : public ComponentBase<Undo> {
public:
    Image* loadingCircleImg = nullptr;
    Label* gemsNeeded = nullptr;
    const Sprite* cardBack = nullptr;

    Manager* manager = nullptr;
    bool undoAvailable = false;

    void Awake() override;
    void Update() override;

    Routine StartTimer();
    void UndoDraw();
    void Timer_Elapsed(float i);
    void UndoPop();
    void SetBack(Card* card);
    // Closes the window for good (a restart deals a new match).
    void Cancel();

    static constexpr float kStep = 0.015f;

private:
    Routine UndoTimer();
    void SetFill(float fill);
};

}  // namespace vaults
