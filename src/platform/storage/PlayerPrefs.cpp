#include "platform/storage/PlayerPrefs.h"

namespace vaults {

namespace {

// The one mutable global: the player record's operations are static, so they need a
// slot to find the game's store in. Non-owning; Install scopes set and restore it.
PreferencesStore* g_installed = nullptr;

PreferencesStore& MemoryOnly() {
    static PreferencesStore store;  // never opened: memory only
    return store;
}

}  // namespace

PlayerPrefs::Install::Install(PreferencesStore& store) : previous_(g_installed) { g_installed = &store; }

PlayerPrefs::Install::~Install() { g_installed = previous_; }

PreferencesStore& PlayerPrefs::Installed() { return g_installed ? *g_installed : MemoryOnly(); }

}  // namespace vaults
