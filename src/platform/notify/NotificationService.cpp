#include "platform/notify/NotificationService.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/notify/RecordingNotifier.h"
#include "platform/storage/TextFile.h"

namespace vaults {

namespace {

// "desktop", "record" or empty (no choice made).
std::string BackendSetting(const std::string& dataDir, Console& console) {
    if (const char* env = std::getenv("VAULTS_NOTIFY"); env && *env) return env;
    const auto text = TextFile::ReadAll(dataDir + "/settings.json");
    if (!text) return {};
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        console.Warning("Notifications: " + dataDir + "/settings.json is not a JSON object; its settings are ignored");
        return {};
    }
    const auto it = doc.find("notifications");
    if (it == doc.end() || !it->is_object()) return {};
    const auto b = it->find("backend");
    return b != it->end() && b->is_string() ? b->get<std::string>() : std::string();
}

}  // namespace

NotificationService& NotificationService::Of(Engine& engine) {
    Scene& keep = engine.persistentScene();
    for (const auto& o : keep.objects())
        if (!o->destroyRequested())
            if (auto* s = o->GetComponent<NotificationService>()) return *s;
    return keep.CreateObject("NotificationService").AddComponent<NotificationService>();
}

void NotificationService::Awake() {
    const std::string& dataDir = engine().persistentDataPath();
    std::string choice = BackendSetting(dataDir, console());
    if (choice.empty()) choice = std::string(engine().backend().name()) == "headless" ? "record" : "desktop";
    if (choice != "desktop" && choice != "record") {
        console().Warning("Notifications: unknown backend \"" + choice + "\" (desktop or record); recording instead");
        choice = "record";
    }
    if (choice == "desktop" && !dataDir.empty())
        notifier_ = std::make_unique<DesktopNotifier>(dataDir, console(), DesktopNotifier::SystemHooks());
    else
        notifier_ = std::make_unique<RecordingNotifier>();
    console().Log(std::string("Notifications: using the ") + notifier_->name() + " backend");
}

void NotificationService::Update() { notifier_->Poll(engine().clock().Now()); }

}  // namespace vaults
