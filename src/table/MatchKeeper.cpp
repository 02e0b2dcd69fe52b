#include "table/MatchKeeper.h"

#include <algorithm>
#include <array>

#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/Game.h"
#include "rules/Hands.h"

namespace vaults {

namespace {

std::vector<int> Indices(const Pile& pile) {
    std::vector<int> out;
    out.reserve(pile.size());
    for (const Card* c : pile) out.push_back(c->_index);
    return out;
}

// Each pile of the table and the list of card indices the save keeps of it, in one place for the
// capture and the restore.
struct PileField {
    Pile Hands::*pile;
    std::vector<int> MatchSave::*indices;
};
constexpr PileField kPiles[] = {
    {&Hands::g_Deck, &MatchSave::deck},
    {&Hands::g_playerCards, &MatchSave::playerHand},
    {&Hands::g_dealerCards, &MatchSave::dealerHand},
    {&Hands::g_onBoardCards, &MatchSave::board},
    {&Hands::g_playerVault, &MatchSave::playerVault},
    {&Hands::g_dealerVault, &MatchSave::dealerVault},
};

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

MatchSave MatchKeeper::Capture(const Game& game, const Hands& hands, const Counters& counters, MatchSave::Phase phase) {
    MatchSave s;
    s.phase = phase;
    s.closedMoves = phase == MatchSave::Phase::InPlay ? game.closedMoves() : 0;
    s.turn = phase == MatchSave::Phase::InPlay ? game.g_state : GameStates::PlayerTurn;
    for (const PileField& f : kPiles) s.*f.indices = Indices(hands.*f.pile);
    s.undoPrice = counters.undoPrice;
    s.playerRestartWins = counters.playerRestartWins;
    s.dealerRestartWins = counters.dealerRestartWins;
    s.stake = PlayerPrefsManager::GetCurrentBet();
    s.random = game.engine().random().stream();
    return s;
}

void MatchKeeper::Save(Engine& engine, const MatchSave& table) {
    auto saved = PlayerPrefsManager::BeginTransaction();
    // A failure logs itself; the next closed move saves the whole table again.
    (void)TextFile::Replace(saved, PathIn(engine), table.Encode(), engine.console());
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

bool MatchKeeper::Restore(const MatchSave& save, Hands& hands, Engine& engine) {
    if (save.phase == MatchSave::Phase::Staked) {
        if (save.random) engine.random().Resume(*save.random);
        engine.console().Log("Dealing the saved match, staked and not dealt yet");
        return true;
    }
    std::array<Card*, 52> byIndex{};
    for (Card* c : hands.g_Deck)
        if (c->_index >= 0 && c->_index < 52) byIndex[static_cast<std::size_t>(c->_index)] = c;
    for (const Card* c : byIndex)
        if (!c) return false;
    auto pile = [&](const std::vector<int>& indices) {
        Pile out;
        for (int i : indices) out.push_back(byIndex[static_cast<std::size_t>(i)]);
        return out;
    };
    for (const PileField& f : kPiles) hands.*f.pile = pile(save.*f.indices);
    if (save.random) engine.random().Resume(*save.random);
    engine.console().Log("Resuming the saved match after " + std::to_string(save.closedMoves) + " moves");
    return true;
}

}  // namespace vaults
