/*
 * Gives suits and ranks their English names and reads a card index out of an image name. Both work
 * on plain values and report bad input by their result, "Unknown" or nothing.
 */
#include "rules/core/Card.h"

#include <limits>

namespace vaults {

std::string_view ToString(Suit suit) {
    static constexpr std::string_view names[] = {"Spades", "Hearts", "Clubs", "Diamonds"};
    // A negative value becomes a huge unsigned one, so the single comparison below catches both
    // ends. The names must keep the order of the enum.
    const auto i = static_cast<std::size_t>(suit);
    return i < 4 ? names[i] : "Unknown";
}

std::string_view ToString(Rank rank) {
    static constexpr std::string_view names[] = {"Two",  "Three", "Four", "Five",  "Six",  "Seven", "Eight",
                                                 "Nine", "Ten",   "Jack", "Queen", "King", "Ace"};
    const auto i = static_cast<std::size_t>(rank);
    return i < 13 ? names[i] : "Unknown";
}

std::optional<int> ParseCardIndex(std::string_view name) {
    const auto first = name.find('_');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = name.find('_', first + 1);
    // Without a second "_" the piece runs to the end, so "card_12" and "card_12_x" both give 12.
    const std::string_view piece = name.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    int value = 0;
    // Six characters hold "-32768" and keep the sum within an int; the 16-bit range is tested at
    // the end.
    bool ok = !piece.empty() && piece.size() <= 6;
    std::size_t i = 0;
    bool negative = false;
    if (ok && (piece[0] == '-' || piece[0] == '+')) {
        negative = piece[0] == '-';
        i = 1;
        ok = piece.size() > 1;
    }
    for (; ok && i < piece.size(); ++i) {
        if (piece[i] < '0' || piece[i] > '9')
            ok = false;
        else
            value = value * 10 + (piece[i] - '0');
    }
    if (negative) value = -value;
    if (!ok || value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) return std::nullopt;
    return value;
}

}  // namespace vaults
