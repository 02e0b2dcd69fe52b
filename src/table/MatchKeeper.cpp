#include "table/MatchKeeper.h"

#include <algorithm>
#include <array>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "table/Animations.h"
#include "table/Manager.h"

namespace vaults {

namespace {

std::vector<int> Indices(const Pile& pile) {
    std::vector<int> out;
    out.reserve(pile.size());
    for (const Card* c : pile) out.push_back(c->_index);
    return out;
}

}  // namespace

std::string MatchKeeper::PathIn(const Engine& engine) { return engine.persistentDataPath() + MatchSave::kFileName; }

MatchKeeper::Loaded MatchKeeper::Load(Engine& engine) {
    Loaded out;
    const std::string path = PathIn(engine);
    if (!TextFile::Exists(path)) return out;
    auto bytes = TextFile::ReadAll(path, &engine.console());
    out.found = Found::Damaged;
    if (!bytes) {
        out.why = "it cannot be read";
        return out;
    }
    out.readable = true;
    out.save = MatchSave::Decode(*bytes, &out.why);
    if (out.save) {
        out.found = Found::Save;
        return out;
    }
    out.bytes = std::move(*bytes);
    return out;
}

MatchSave MatchKeeper::Capture(Manager& manager, MatchSave::Phase phase) {
    const Hands& h = *manager.Hand;
    MatchSave s;
    s.phase = phase;
    s.closedMoves = phase == MatchSave::Phase::InPlay ? manager.game->closedMoves() : 0;
    s.turn = phase == MatchSave::Phase::InPlay ? manager.game->g_state : GameStates::PlayerTurn;
    s.deck = Indices(h.g_Deck);
    s.playerHand = Indices(h.g_playerCards);
    s.dealerHand = Indices(h.g_dealerCards);
    s.board = Indices(h.g_onBoardCards);
    s.playerVault = Indices(h.g_playerVault);
    s.dealerVault = Indices(h.g_dealerVault);
    s.undoPrice = manager.goldNeeded;
    s.playerRestartWins = Manager::p_gameWons;
    s.dealerRestartWins = Manager::d_gameWons;
    s.stake = PlayerPrefsManager::GetCurrentBet();
    s.random = manager.engine().random().stream();
    return s;
}

void MatchKeeper::Save(Manager& manager, MatchSave::Phase phase) {
    Engine& engine = manager.engine();
    // Once paid, counted or given up, the match must not come back at the next launch.
    if (manager.MatchOver()) {
        engine.console().Log("The match is over; its table is not saved again");
        return;
    }
    auto saved = PlayerPrefsManager::BeginTransaction();  // the table between two moves, an event of its own
    // A failure logs itself; the next closed move saves the whole table again.
    (void)TextFile::Replace(saved, PathIn(engine), Capture(manager, phase).Encode(), engine.console());
}

void MatchKeeper::SaveStaked(Engine& engine) {
    auto staked = PlayerPrefsManager::BeginTransaction();
    MatchSave s;
    s.phase = MatchSave::Phase::Staked;
    s.stake = PlayerPrefsManager::GetCurrentBet();
    s.random = engine.random().stream();
    HoldStake(s.stake);
    (void)TextFile::Replace(staked, PathIn(engine), s.Encode(), engine.console());  // part of the stake's event, which says the rest
}

void MatchKeeper::HoldStake(int stake) { PlayerPrefsManager::SetStakeHeld(stake); }

void MatchKeeper::Discard(PreferencesStore::Transaction& event, Engine& engine) {
    (void)TextFile::Remove(event, PathIn(engine), engine.console());  // part of event, which says the rest
    PlayerPrefsManager::SetStakeHeld(0);
}

void MatchKeeper::Discard(Engine& engine) {
    auto settled = PlayerPrefsManager::BeginTransaction();
    Discard(settled, engine);
}

void MatchKeeper::SetAside(Engine& engine, const Loaded& loaded) {
    Console& console = engine.console();
    const std::string path = PathIn(engine);
    // Only a stake the record still holds comes back, so a save that outlived its match pays
    // nothing however it is damaged. A record from before the key holds none: a damaged file
    // alone never proves a stake unsettled.
    const int stake = std::max(0, PlayerPrefsManager::GetStakeHeld());
    std::string aside;
    bool copied = false;
    if (loaded.readable) {
        // A copy first: were the game killed before the event below, the next launch does it again.
        aside = TextFile::FreeAsideName(path);
        copied = TextFile::ReplaceNow(aside, loaded.bytes, console);
    }
    {
        auto event = PlayerPrefsManager::BeginTransaction();  // the stake back and no longer held, the save gone, together
        if (copied)
            Discard(event, engine);
        else
            PlayerPrefsManager::SetStakeHeld(0);
        if (stake > 0) PlayerPrefsManager::AddMoney(stake);
    }
    // Not copied (not a plain file, or a copy the disk refused): only a rename gets it out of the
    // way with its bytes kept, after the event, so a kill in between finds the stake already settled.
    if (!copied) TextFile::MoveAside(path, console, &aside);
    if (stake > 0)
        console.Warning("The saved match could not be resumed (" + loaded.why + "); it is kept as '" + aside + "' and its stake of " +
                        std::to_string(stake) + " is returned");
    else
        console.Warning("The saved match could not be resumed (" + loaded.why + "); it is kept as '" + aside +
                        "'; the record holds no stake for it, so nothing is returned");
}

bool MatchKeeper::Restore(Manager& manager, const MatchSave& save) {
    if (save.phase == MatchSave::Phase::Staked) {
        if (save.random) manager.engine().random().Resume(*save.random);
        manager.engine().console().Log("Dealing the saved match, staked and not dealt yet");
        manager.DistributeCards();
        return true;
    }
    Hands& h = *manager.Hand;
    std::array<Card*, 52> byIndex{};
    for (Card* c : h.g_Deck)
        if (c->_index >= 0 && c->_index < 52) byIndex[static_cast<std::size_t>(c->_index)] = c;
    for (const Card* c : byIndex)
        if (!c) return false;
    auto pile = [&](const std::vector<int>& indices) {
        Pile out;
        for (int i : indices) out.push_back(byIndex[static_cast<std::size_t>(i)]);
        return out;
    };
    h.g_Deck = pile(save.deck);
    h.g_playerCards = pile(save.playerHand);
    h.g_dealerCards = pile(save.dealerHand);
    h.g_onBoardCards = pile(save.board);
    h.g_playerVault = pile(save.playerVault);
    h.g_dealerVault = pile(save.dealerVault);
    manager.goldNeeded = save.undoPrice;
    Manager::p_gameWons = save.playerRestartWins;
    Manager::d_gameWons = save.dealerRestartWins;
    if (save.random) manager.engine().random().Resume(*save.random);
    manager.engine().console().Log("Resuming the saved match after " + std::to_string(save.closedMoves) + " moves");
    manager.SetScore();
    Game& game = *manager.game;
    if (save.phase == MatchSave::Phase::Dealt) {
        if (game.listener) {
            std::vector<int> order = save.playerHand;  // the order the deal was dealt from
            for (const auto* rest : {&save.dealerHand, &save.board, &save.deck}) order.insert(order.end(), rest->begin(), rest->end());
            game.listener->OnShuffled(order);
        }
        manager.animations->Distribute();
        return true;
    }
    // The table as it stood: hands and board in their slots, vaults stacked with the top run showing.
    Animations& a = *manager.animations;
    auto place = [&](Card* c, Vec3 pos, bool faceUp) {
        SceneObject& button = c->_button->gameObject();
        button.transform().SetPosition(pos);
        button.SetAsLastSibling();
        if (faceUp) a.SetSprite(c);
    };
    for (std::size_t i = 0; i < h.g_playerCards.size(); ++i) place(h.g_playerCards[i], a.GetNextPlayerPos(static_cast<int>(i)), true);
    for (std::size_t i = 0; i < h.g_dealerCards.size(); ++i) place(h.g_dealerCards[i], a.GetNextDealerPos(static_cast<int>(i)), false);
    for (std::size_t i = 0; i < h.g_onBoardCards.size(); ++i) place(h.g_onBoardCards[i], a.GetNextBoardPos(static_cast<int>(i)), true);
    for (Card* c : h.g_playerVault) place(c, Manager::PV_POS, true);
    for (Card* c : h.g_dealerVault) place(c, Manager::DV_POS, true);
    a.SetActive();
    Manager::Set2ndCard();
    game.ResumePlay(save.turn, save.closedMoves);
    return true;
}

}  // namespace vaults
