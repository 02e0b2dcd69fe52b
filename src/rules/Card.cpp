/*
 * Gives suits and ranks their display names and builds a card, which takes its index from suit and
 * rank and logs itself through its button.
 */
#include "rules/Card.h"

#include <string>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Sprite.h"
#include "platform/ui/Button.h"

namespace vaults {

std::string_view ToString(Suit suit) {
    static constexpr std::string_view names[] = {"Spades", "Hearts", "Clubs", "Diamonds"};
    const auto i = static_cast<std::size_t>(suit);
    // The enum value is the position in the table; a negative value becomes a huge unsigned one
    // and also ends as "Unknown".
    return i < 4 ? names[i] : "Unknown";
}

std::string_view ToString(Rank rank) {
    static constexpr std::string_view names[] = {"Two",  "Three", "Four",  "Five", "Six",  "Seven", "Eight",
                                                 "Nine", "Ten",   "Jack",  "Queen", "King", "Ace"};
    const auto i = static_cast<std::size_t>(rank);
    return i < 13 ? names[i] : "Unknown";
}

Card::Card(Suit suit, Rank rank, Button* button, const Sprite* sprite)
    : _suit(suit), _rank(rank), _index(IndexOf(suit, rank)), _sprite(sprite), _button(button) {
    // The console is reached through the button, so a card without one is built silently.
    if (button) {
        std::string line(ToString(rank));
        line += " of ";
        line += ToString(suit);
        line += " with ";
        line += sprite ? sprite->name : std::string();
        button->console().Log(line);
    }
}

}  // namespace vaults
