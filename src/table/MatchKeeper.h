#pragma once
#include <optional>
#include <string>

#include "platform/storage/PreferencesStore.h"
#include "rules/MatchSave.h"

namespace vaults {

class Console;
class Engine;
class Manager;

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

    // The table as it stands now, between two moves.
    static MatchSave Capture(Manager& manager, MatchSave::Phase phase);
    // Nothing once the match is over (paid, counted as lost or given up).
    static void Save(Manager& manager, MatchSave::Phase phase);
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

    // Lays the saved table out on the cards just built and plays on from it. False when the
    // save does not fit the deck (nothing is changed then).
    static bool Restore(Manager& manager, const MatchSave& save);
};

}  // namespace vaults
