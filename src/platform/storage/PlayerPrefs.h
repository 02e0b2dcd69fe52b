#pragma once
#include <string>
#include <string_view>

#include "platform/storage/PreferencesStore.h"

namespace vaults {

// Static access to the installed preferences store, for code whose operations are
// static (the player record). With none installed, a memory-only store answers.
class PlayerPrefs {
public:
    // Makes a store the installed one while it lives; the previous one comes back after.
    // The store must outlive the Install.
    class Install {
    public:
        explicit Install(PreferencesStore& store);
        ~Install();
        Install(const Install&) = delete;
        Install& operator=(const Install&) = delete;

    private:
        PreferencesStore* previous_;
    };

    static PreferencesStore& Installed();

    static int GetInt(std::string_view key) { return Installed().GetInt(key); }
    static float GetFloat(std::string_view key) { return Installed().GetFloat(key); }
    static std::string GetString(std::string_view key) { return Installed().GetString(key); }
    // No copy; valid until the key is next written.
    static const std::string& GetStringRef(std::string_view key) { return Installed().GetStringRef(key); }
    static bool HasKey(std::string_view key) { return Installed().HasKey(key); }

    static void SetInt(std::string_view key, int value) { Installed().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Installed().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Installed().SetString(key, value); }
    static void DeleteKey(std::string_view key) { Installed().DeleteKey(key); }

    static PreferencesStore::Transaction BeginTransaction() { return Installed().BeginTransaction(); }
};

}  // namespace vaults
