/*
 * StartMatch loads the dealt scene and StartTable the one without a deck; both end in Bind, which
 * collects the scene's components into the pointers that tests use. On the table, Make and Cards
 * build cards by hand, and the fixture owns them while piles hold plain pointers. Nothing that
 * touches the scene works before one of the two starts has succeeded.
 */
#pragma once
// A headless engine with the game's real scenes, an in-memory player record and a data folder of
// its own; and a table scene without the deck, where a test lays out the piles it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rules/core/Card.h"
#include "rules/Deck.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "scenes/MatchScene.h"
#include "scenes/SceneCatalog.h"
#include "table/Animations.h"
#include "table/Manager.h"
#include "table/MatchSettlement.h"
#include "table/Undo.h"

namespace vaults::testing {

// Returns the first card with that index, or null when the pile has none.
inline Card* Find(const Pile& pile, int index) {
    for (Card* c : pile)
        if (c->_index == index) return c;
    return nullptr;
}

// Keeps pile order, so a test can compare a whole pile with a list of numbers.
inline std::vector<int> Indices(const Pile& pile) {
    std::vector<int> out;
    for (const Card* c : pile) out.push_back(c->_index);
    return out;
}

class MatchFixture : public ::testing::Test {
protected:
    MatchFixture() {
        store.OpenInMemory();
        dataDir =
            std::filesystem::temp_directory_path() / ("vaults-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dataDir);
        run.engine().SetPersistentDataPath(dataDir.string());
    }
    ~MatchFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Shared by every test in the process. Together with the process id it gives each fixture its
    // own folder, also when test programs run side by side.
    static int& counter() {
        static int n = 0;
        return n;
    }

    // The real match scene, dealt from a seeded shuffle.
    void StartMatch(std::uint64_t seed = 7) {
        // Seeded before the start, so that whatever the scene draws while loading already follows
        // the seed.
        run.engine().random().Seed(seed);
        ASSERT_TRUE(run.Start(SceneCatalog::kMatch));
        Bind();
    }

    // The match scene with the deck switched off: no cards until the test makes them.
    void StartTable() {
        ASSERT_TRUE(run.Start("Table"));
        Bind();
        run.Step();
    }

    // The pointers belong to the scene loaded at this moment, so loading another one calls for a
    // new Bind.
    void Bind() {
        Scene& s = *run.scene();
        game = s.FindObjectOfType<Game>();
        manager = s.FindObjectOfType<Manager>();
        hands = s.FindObjectOfType<Hands>();
        animations = s.FindObjectOfType<Animations>();
        undo = s.FindObjectOfType<Undo>();
        settlement = s.FindObjectOfType<MatchSettlement>();
    }

    // A card with its own button, like the deck builds them.
    Card* Make(Suit suit, Rank rank) {
        Scene& s = *run.scene();
        const auto& faces = run.engine().resources().LoadAll(Deck::kFacePath);
        // The template is looked up among inactive objects too, and the clone is switched on
        // explicitly below.
        Button* prefab = s.FindIncludingInactive("CardButtonTemplate")->GetComponent<Button>();
        SceneObject& clone = s.Instantiate(prefab->gameObject(), Manager::DECK_POS, s.Find("Canvas"));
        clone.SetActive(true);
        const int index = Card::IndexOf(suit, rank);
        clone.SetName("card_" + std::to_string(index));
        Button* b = clone.GetComponent<Button>();
        // Copies the pointer, so the listener keeps the Game of this scene and does not reach
        // through the fixture.
        Game* g = game;
        b->AddListener([g] { g->OnButton(); });
        // The index also picks the face, so the loaded faces must be in Card::IndexOf order.
        // Growing the vector moves the unique_ptr and not the card, so pointers handed out earlier
        // stay valid.
        cards.push_back(Deck::MakeCard(suit, rank, b, faces[static_cast<std::size_t>(index)]));
        return cards.back().get();
    }
    vaults::Pile Cards(std::initializer_list<std::pair<Suit, Rank>> list) {
        vaults::Pile p;
        for (auto [s, r] : list) p.push_back(Make(s, r));
        return p;
    }
    void ShowFace(Card* c) { c->_button->image()->sprite = c->_sprite; }

    bool TapCard(const Card* c) { return run.TapButton(*c->_button); }

    PreferencesStore store;
    PlayerPrefs::Install install{store};
    std::filesystem::path dataDir;
    // Declared after the store and its installation, so preferences are in place when the engine
    // is built and outlive it. The deck is disabled while the scene is being built, before
    // StartTable takes its first step.
    HeadlessRunner run{[](Engine& e) {
        SceneCatalog::RegisterAll(e);
        e.RegisterScene("Table", [](Scene& s) {
            MatchScene::Build(s);
            s.FindObjectOfType<Deck>()->SetEnabled(false);
        });
    }};
    Game* game = nullptr;
    Manager* manager = nullptr;
    MatchSettlement* settlement = nullptr;
    Hands* hands = nullptr;
    Animations* animations = nullptr;
    Undo* undo = nullptr;
    std::vector<std::unique_ptr<Card>> cards;
};

}  // namespace vaults::testing
