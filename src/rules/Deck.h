#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "rules/core/Card.h"

namespace vaults {

class Button;
class Game;
class Hands;
struct Sprite;

// Builds the 52 cards of the match scene, each with its own button cloned from a template.
class Deck : public ComponentBase<Deck> {
public:
    Deck() = default;
    Deck(const Deck&) = delete;  // owns its cards

    // Scene fields.
    const Sprite* backSprite = nullptr;
    Button* buttonPrefab = nullptr;
    SceneObject* size = nullptr;       // every card button copies its local scale
    std::string facePath = kFacePath;  // the folder of the faces, card_0 to card_51

    Pile _Deck;  // the cards of the latest build, in build order
    Game* game = nullptr;
    Hands* Hand = nullptr;

    // Every card button created since the scene started; the match controller destroys them before a rebuild.
    static std::vector<Button*> PrefabGarbage;
    static Deck* deck;

    void Start() override;
    void OnDestroy() override;

    // Rebuilds the cards with new buttons on the scene's deck and makes them the deck pile.
    static bool Reset();
    void SetButtonSprite(Button& b) const;
    // A card of a build, with its build line on the console.
    static std::unique_ptr<Card> MakeCard(Suit suit, Rank rank, Button* button, const Sprite* sprite);

    static constexpr const char* kFacePath = "Sprites/Deck";

private:
    bool Ignite();
    Button* InstantiateButton();

    std::vector<std::unique_ptr<Card>> cards_;
};

}  // namespace vaults
