#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"

namespace vaults {

class Animations;
class Card;
class Game;
class Image;
class Manager;

// Marks the card the dealer's own rule would play from the player's seat: it rises with a soft
// glow until the next tap or move. Free; plays nothing and writes nothing.
class Hint : public ComponentBase<Hint> {
public:
    Image* glow = nullptr;   // the light under a hinted card
    Image* face = nullptr;   // the control's picture, dimmed while there is no move to hint
    Image* label = nullptr;  // its caption's backing, dimmed with it (optional)

    Game* game = nullptr;
    Manager* manager = nullptr;
    Animations* animations = nullptr;

    static constexpr float kRise = 0.2f;  // of the card's height
    static constexpr float kDimmed = 0.4f;

    void Awake() override;
    void Update() override;

    // Shows the hint when a tap on a hand card would be a move; tells whether it did.
    bool ShowHint();
    // Whether a press would show a hint now.
    bool Available() const;
    const Card* hinted() const { return hinted_; }

private:
    void Settle();

    Card* hinted_ = nullptr;
    Vec3 rest_{}, raised_{};
    int serial_ = 0;
    std::uint64_t taps_ = 0;
};

}  // namespace vaults
