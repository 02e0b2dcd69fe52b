/*
 * Picks the notification backend and drives it. Of finds or creates the component in the
 * persistent scene, Awake reads the setting and fills notifier_, and Update polls it with the
 * engine clock's time. Update and notifier() dereference notifier_ without a check, so Awake or
 * Install must have set it before either is used.
 */
#include "platform/notify/NotificationService.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/notify/RecordingNotifier.h"
#include "platform/storage/SettingsFile.h"

namespace vaults {

namespace {

// "desktop", "record" or empty (no choice made).
std::string BackendSetting(const std::string& dataDir, Console& console) {
    // The environment wins, and settings.json is then not read at all. A variable set to nothing
    // counts as unset.
    if (const char* env = std::getenv("VAULTS_NOTIFY"); env && *env) return env;
    std::vector<std::string> problems;
    const auto doc = SettingsFile::Read(dataDir, problems);
    const nlohmann::json* section = doc ? SettingsFile::Section(*doc, "notifications", problems) : nullptr;
    for (const auto& p : problems) console.Alert("Notifications: " + p);
    if (!section) return {};
    const auto b = section->find("backend");
    return b != section->end() && b->is_string() ? b->get<std::string>() : std::string();
}

}  // namespace

NotificationService& NotificationService::Of(Engine& engine) {
    return engine.persistentScene().FindOrCreate<NotificationService>("NotificationService");
}

void NotificationService::Awake() {
    const std::string& dataDir = engine().persistentDataPath();
    std::string choice = BackendSetting(dataDir, console());
    if (choice.empty()) choice = std::string(engine().backend().name()) == "headless" ? "record" : "desktop";
    if (choice != "desktop" && choice != "record") {
        console().Alert("Notifications: unknown backend \"" + choice + "\" (desktop or record); recording instead");
        choice = "record";
    }
    // The desktop notifier is built on the data folder, so with an empty path even an explicit
    // "desktop" ends in the recording one. Its callbacks go through Engine::Post.
    if (choice == "desktop" && !dataDir.empty())
        notifier_ = std::make_unique<DesktopNotifier>(dataDir, console(), DesktopNotifier::SystemHooks(),
                                                      [&engine = engine()](std::function<void()> fn) { engine.Post(std::move(fn)); });
    else
        notifier_ = std::make_unique<RecordingNotifier>();
    console().Log(std::string("Notifications: using the ") + notifier_->name() + " backend");
}

void NotificationService::Update() { notifier_->Poll(engine().clock().Now()); }

}  // namespace vaults
