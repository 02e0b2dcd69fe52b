#pragma once
#include <optional>
#include <string>

#include "platform/storage/PreferencesStore.h"
#include "rules/MatchSave.h"
#include "rules/core/UndoPrice.h"

namespace vaults {

class Console;
class Engine;
class Game;
class Hands;

// Keeps the match in progress in "/match.dat" between moves, so a killed game comes back to its
// table. Every save joins the open event of the player's data (or is one of its own) and goes
// to the threaded writer: a frame never waits for it.
class MatchKeeper {
public:
    enum class Found { None, Save, Damaged };
    struct Loaded {
        Found found = Found::None;
        std::optional<MatchSave> save;
        bool readable = false;  // a plain file whose bytes are in `bytes`
        std::string bytes;      // what a damaged file held
        std::string why;
    };

    static std::string PathIn(const Engine& engine);
    static Loaded Load(Engine& engine);

    // What the match controller keeps beside the piles, and a save holds with them.
    struct Counters {
        int undoPrice = rules::UndoPrice::kFirst;
        int playerRestartWins = 0;
        int dealerRestartWins = 0;
    };

    // The table as it stands now, between two moves.
    static MatchSave Capture(const Game& game, const Hands& hands, const Counters& counters, MatchSave::Phase phase);
    // The table between two moves, an event of its own.
    static void Save(Engine& engine, const MatchSave& table);
    // Part of the stake's event: a kill before the deal still comes back to a match, freshly dealt,
    // and the record holds the stake until the match settles it.
    static void SaveStaked(Engine& engine);
    // Part of a stake's event: the record shows the stake taken and not yet settled.
    static void HoldStake(int stake);
    // Part of event: the match it held is paid, counted or given up with it, and its stake is
    // no longer held. Without one, its own event (which joins the open one).
    static void Discard(PreferencesStore::Transaction& event, Engine& engine);
    static void Discard(Engine& engine);
    // A damaged or foreign save: its bytes kept beside it, and in one event the file goes and
    // the stake the record still holds for it comes back, once.
    static void SetAside(Engine& engine, const Loaded& loaded);

    // Puts the saved piles back on the cards just built and the saved draws back in the engine;
    // a staked save has no piles yet, only its draws. The caller lays the table out and plays on.
    // False when the save does not fit the deck (nothing is changed then).
    static bool Restore(const MatchSave& save, Hands& hands, Engine& engine);
};

}  // namespace vaults
