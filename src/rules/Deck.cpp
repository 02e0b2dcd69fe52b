/*
 * Builds the deck of a match: one card per suit and rank, each tied to a hidden button cloned from
 * the template. Start finds the piles and the rules engine, builds, publishes the cards as the
 * draw pile and then asks the match controller to deal; Reset repeats the build on the running
 * deck and leaves the dealing to its caller. The deck owns the cards while the piles hold plain
 * pointers, so the piles must drop the old cards before a rebuild.
 */
#include "rules/Deck.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rules/Game.h"
#include "rules/Hands.h"

namespace vaults {

std::vector<Button*> Deck::PrefabGarbage;
Deck* Deck::deck = nullptr;

void Deck::Start() {
    PrefabGarbage.clear();
    deck = this;
    Hand = scene().FindObjectOfType<Hands>();
    game = scene().FindObjectOfType<Game>();
    if (!Hand || !game) {
        console().Error("Deck: the scene has no Hands or Game; no cards are built");
        return;
    }
    Hand->g_Deck.clear();
    if (!Ignite()) return;
    Hand->g_Deck = _Deck;
    // The draw pile has to be filled before this call, because dealing works from it.
    if (game->manager) game->manager->Deal();
}

void Deck::OnDestroy() {
    // A newer deck may have started already; its pointer and its button list must survive the end
    // of an older one.
    if (deck == this) {
        deck = nullptr;
        PrefabGarbage.clear();
    }
}

bool Deck::Reset() {
    if (!deck || !deck->Hand) return false;
    if (!deck->Ignite()) {
        // A failed build leaves the previous cards alive, so the draw pile is emptied here to keep
        // them from being dealt again.
        deck->Hand->g_Deck.clear();
        return false;
    }
    deck->Hand->g_Deck = deck->_Deck;
    return true;
}

bool Deck::Ignite() {
    const auto& faces = engine().resources().LoadAll(facePath);
    // Cards and pile grow in locals, so returning halfway leaves cards_ and _Deck as they were.
    // Buttons cloned up to then are already listed in PrefabGarbage.
    std::vector<std::unique_ptr<Card>> cards;
    Pile list;
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 0; rank < 13; ++rank) {
            // Faces are expected suit by suit, 13 to a suit: suit 2 with rank 5 takes face 13 * 2
            // + 5 = 31.
            const std::size_t face = static_cast<std::size_t>(13 * suit + rank);
            if (face >= faces.size()) {
                console().Error("Deck: face image " + std::to_string(face) + " is missing under \"" + facePath + "\" (" +
                                std::to_string(faces.size()) + " found); the deck is not built");
                return false;
            }
            Button* b = InstantiateButton();
            if (!b) return false;
            cards.push_back(MakeCard(static_cast<Suit>(suit), static_cast<Rank>(rank), b, faces[face]));
            Card& c = *cards.back();
            b->gameObject().SetName("card_" + std::to_string(c._index));
            list.push_back(&c);
        }
    }
    // The earlier build's cards are no longer in any pile when the deck is rebuilt.
    cards_ = std::move(cards);
    _Deck = std::move(list);
    return true;
}

Button* Deck::InstantiateButton() {
    SceneObject* canvas = scene().Find("Canvas");
    if (!canvas || !buttonPrefab) {
        console().Error("Deck: the scene has no \"Canvas\" object or no card button template");
        return nullptr;
    }
    SceneObject& clone = scene().Instantiate(buttonPrefab->gameObject(), game->GetDeckPos(), canvas);
    auto* button = clone.GetComponent<Button>();
    Game* g = game;
    // The listener carries no card; Game::OnButton finds the tapped one through the engine's
    // selected object.
    button->AddListener([g] { g->OnButton(); });
    if (size) clone.transform().SetLocalScale(size->transform().localScale());
    SetButtonSprite(*button);
    PrefabGarbage.push_back(button);
    return button;
}

std::unique_ptr<Card> Deck::MakeCard(Suit suit, Rank rank, Button* button, const Sprite* sprite) {
    auto card = std::make_unique<Card>(suit, rank, button, sprite);
    if (button) {
        std::string line(ToString(rank));
        line += " of ";
        line += ToString(suit);
        line += " with ";
        line += sprite ? sprite->name : std::string();
        button->console().Log(line);
    }
    return card;
}

void Deck::SetButtonSprite(Button& b) const {
    if (auto* img = b.image()) img->sprite = backSprite;
    b.gameObject().SetActive(false);
}

}  // namespace vaults
