// "settings.json": the machine's settings file, read by the ads, the messaging and the notifications.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ads/AdSettings.h"
#include "platform/net/MessagingSettings.h"
#include "platform/storage/SettingsFile.h"

using namespace vaults;

// The variables are removed before the first input, so an input gives the same result whatever
// environment the fuzzer was started from.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* name : {"VAULTS_SETTINGS", "VAULTS_AD_GAME_ID", "VAULTS_AD_TEST_MODE", "VAULTS_AD_FILL", "VAULTS_NOTIFY"})
        ::unsetenv(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Console console;
    // The console is static and outlives the call, so each input ends by clearing the lines it
    // caused.
    console.SetCapacity(100);
    fuzz::WriteDataFile("/settings.json", fuzz::Bytes(data, size));
    const std::string& folder = fuzz::DataFolder();

    const AdSettings ads = AdSettings::Load(folder, console);
    (void)AdSettings::IsValidGameId(ads.gameId);
    // This lookup answers null for every name, so the reader sees an environment with nothing set.
    // AdSettings::Load is given no lookup here.
    const MessagingSettings messaging = MessagingSettings::Load(folder, [](const char*) -> const char* { return nullptr; });
    (void)messaging;
    std::vector<std::string> problems;
    // Without a document the section lookups are skipped; both steps add to the same problem list.
    if (const auto doc = SettingsFile::Read(folder, problems, [](const char*) -> const char* { return nullptr; }))
        for (const char* section : {"ads", "messaging", "notifications"}) (void)SettingsFile::Section(*doc, section, problems);
    console.Clear();
    return 0;
}
