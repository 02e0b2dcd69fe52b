#pragma once

namespace vaults {

class PreferencesStore;

// The files the game keeps beside the player record: their writes land as parts of the
// player's events, all or nothing with the record.
class GameFiles {
public:
    // Before the store opens, so it finishes what a kill left half written in them.
    static void Register(PreferencesStore& store);
};

}  // namespace vaults
