/*
 * Picks the resource folder of the player's deck, falling back to the classic one, and builds the
 * path of a single face.
 */
#include "profile/CardFaces.h"

#include "platform/core/Console.h"
#include "platform/core/Resources.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

const char* CardFaces::Chosen(Resources& resources, Console& console) {
    if (!PlayerPrefsManager::GetFourColourDeck()) return kClassic;
    // Counts what loads and does not check names: 51 faces fall back to the classic deck, 52 pass.
    const std::size_t found = resources.LoadAll(kFourColour).size();
    if (found >= static_cast<std::size_t>(kCount)) return kFourColour;
    console.Warning("Four-colour deck: " + std::to_string(found) + " of its " + std::to_string(kCount) + " faces under \"" + kFourColour +
                    "\"; the classic deck is dealt");
    return kClassic;
}

std::string CardFaces::Face(bool fourColour, int index) { return std::string(Folder(fourColour)) + "/card_" + std::to_string(index); }

}  // namespace vaults
