#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vaults {

// Engine objects a card is shown through; the rules only carry them.
class Button;
struct Sprite;

enum class Suit : std::int32_t { Spades = 0, Hearts = 1, Clubs = 2, Diamonds = 3 };

// The value is the card's strength: Two lowest, Ace highest.
enum class Rank : std::int32_t { Two = 0, Three, Four, Five, Six, Seven, Eight, Nine, Ten, Jack, Queen, King, Ace };

std::string_view ToString(Suit suit);
std::string_view ToString(Rank rank);

// One playing card of a deck build. Shown, moved and tapped through its own button.
class Card {
public:
    Card(Suit suit, Rank rank, Button* button, const Sprite* sprite)
        : _suit(suit), _rank(rank), _index(IndexOf(suit, rank)), _sprite(sprite), _button(button) {}

    const Suit _suit;
    const Rank _rank;
    const std::int32_t _index;  // rank + 13 × suit
    const Sprite* const _sprite;
    Button* const _button;

    static constexpr std::int32_t IndexOf(Suit s, Rank r) { return static_cast<std::int32_t>(r) + 13 * static_cast<std::int32_t>(s); }
};

// The card index a face image's name carries: its second "_"-separated piece, a decimal
// 16-bit number. Nothing when the name has no such piece.
std::optional<int> ParseCardIndex(std::string_view imageName);

// A pile of a match: an ordered list of cards, compared by identity.
using Pile = std::vector<Card*>;

}  // namespace vaults
