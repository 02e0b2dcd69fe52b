#pragma once
#include "platform/core/Component.h"
#include "platform/core/WallClock.h"
#include "rules/core/UndoPrice.h"

namespace vaults {

class Card;
class Game;
class Hands;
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

    Image* face = nullptr;  // the button's picture and icon, dimmed while a press would be refused
    Image* icon = nullptr;
    Image* glow = nullptr;  // shown while the window runs

    Manager* manager = nullptr;
    Game* game = nullptr;
    Hands* Hand = nullptr;
    bool undoAvailable = false;

    // What a press would do now: be refused, buy an undo, or buy one while the window runs.
    enum class Look { Refused, Ready, Lit };
    Look look() const;

    void Awake() override;
    void Update() override;
    // The window runs on the wall clock: time spent in the background counts against it.
    void OnApplicationPause(bool paused) override;

    Routine StartTimer();
    void UndoDraw();
    void Timer_Elapsed(float i);
    void UndoPop();
    void SetBack(Card* card);
    // Closes the window for good (a restart deals a new match).
    void Cancel();

    static constexpr float kStep = 0.015f;
    static constexpr int kPriceGrowth = rules::UndoPrice::kGrowth;  // each undo bought multiplies the next one's price
    static constexpr float kDimmed = 0.4f;                          // brightness and opacity of a control that would refuse

private:
    Routine UndoTimer(float from = 0);
    void SetFill(float fill);
    void ShowLook();

    float windowAt_ = -1;  // the window's counter while its routine runs; -1 when none does
    WallClock::TimePoint pausedAt_{};
};

}  // namespace vaults
