#pragma once
#include "platform/core/Component.h"

namespace vaults {

class Game;
class Label;

// Tells the player whose move it is, every frame: "YOUR TURN" only while a tap will be taken
// and his cards have landed face up.
class TurnIndicator : public ComponentBase<TurnIndicator> {
public:
    Label* label = nullptr;
    Game* game = nullptr;

    void Start() override;
    void Update() override;

private:
    bool HandLanded() const;

public:
    static constexpr const char* kPlayer = "YOUR TURN";
    static constexpr const char* kDealer = "DEALER'S TURN";
    static constexpr const char* kWait = "";
};

}  // namespace vaults
