#pragma once
#include <string>

#include "platform/core/Component.h"

namespace vaults {

class Game;
class Label;

// Says how many cards are left in the deck.
class DeckLeftCount : public ComponentBase<DeckLeftCount> {
public:
    Label* deckLeftCount = nullptr;
    Game* game = nullptr;

    void Start() override;
    void Update() override;
    static std::string ToString(int c);
};

}  // namespace vaults
