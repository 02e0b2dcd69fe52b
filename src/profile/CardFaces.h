#pragma once
#include <string>

namespace vaults {

class Console;
class Resources;

// The two decks of faces the generator draws. Both folders hold card_0 to card_51, named by card
// index, because the match reads a card's index from its face's name.
class CardFaces {
public:
    static constexpr const char* kClassic = "Sprites/Deck";
    static constexpr const char* kFourColour = "Sprites/FourColourDeck";
    static constexpr int kCount = 52;

    static const char* Folder(bool fourColour) { return fourColour ? kFourColour : kClassic; }
    // The folder of the deck the player chose, or the classic one, with a warning, when the
    // chosen deck's faces are not all there (assets of an older build).
    static const char* Chosen(Resources& resources, Console& console);
    // The resource path of one face: "Sprites/Deck/card_12".
    static std::string Face(bool fourColour, int index);
};

}  // namespace vaults
