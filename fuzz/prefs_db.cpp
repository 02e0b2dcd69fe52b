// "prefs.db": the player record's SQLite file, opened from whatever bytes are on disk, then
// read and written as the game does.
#include <string>

#include "FuzzSupport.h"
#include "platform/storage/PreferencesStore.h"

using namespace vaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Console console;
    console.SetCapacity(100);
    fuzz::ClearDataFolder();
    const std::string path = fuzz::WriteDataFile("/prefs.db", fuzz::Bytes(data, size));
    bool saved = false;
    {
        PreferencesStore store;
        saved = store.Open(path, console);
        for (const char* key : {"money_in_acc", "gold_in_acc", "player_name", "next_reward", "highest_score", "posted"}) {
            (void)store.GetInt(key);
            (void)store.GetFloat(key);
            (void)store.GetString(key);
        }
        {
            auto event = store.BeginTransaction();
            store.SetInt("money_in_acc", store.GetInt("money_in_acc") + 2000);
            store.SetString("next_reward", "12/24/2026 10:00:00 AM");
        }
        store.Close();
    }
    // What was written is there at the next start.
    PreferencesStore again;
    if (saved && again.Open(path, console) && again.GetString("next_reward") != "12/24/2026 10:00:00 AM") {
        for (const auto& line : console.Lines()) std::fprintf(stderr, "  %s\n", line.text.c_str());
        std::fprintf(stderr, "  next_reward reads \"%s\"\n", again.GetString("next_reward").c_str());
        fuzz::Fail("a committed write is gone at the next open");
    }
    console.Clear();
    return 0;
}
