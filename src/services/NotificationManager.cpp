/*
 * Registers a notification channel and schedules one reminder for the stored next reward time.
 * That time is kept as local text, so it is parsed and then converted before use; if either step
 * fails, a warning is logged and no reminder is sent.
 */
#include "services/NotificationManager.h"

#include "platform/core/Culture.h"
#include "platform/core/Engine.h"
#include "platform/notify/NotificationClient.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

NotificationChannel NotificationManager::Channel() {
    NotificationChannel c;
    c.id = kChannelId;
    c.name = "Default Channel";
    c.description = "Generic notifications";
    c.importance = Importance::High;
    c.canBypassDnd = false;
    c.canShowBadge = false;
    c.enableLights = false;
    c.enableVibration = false;
    c.lockScreenVisibility = 0;
    return c;
}

Notification NotificationManager::Reminder() {
    Notification n;
    n.title = "Cash Your Reward";
    n.text = "Your daily reward is ready!";
    return n;
}

void NotificationManager::Start() {
    NotificationClient notifications(engine());
    // The channel comes before the notification, because Android does not show one sent to an
    // unknown channel. Both use kChannelId and must keep matching.
    notifications.RegisterChannel(Channel());

    const std::string stored = PlayerPrefsManager::GetNextRewardDate();
    const auto local = Culture::ParseGeneral(stored);
    // Text that does not parse skips the conversion, so the single check below covers both
    // failures.
    const auto fireTime = local ? Culture::FromLocal(*local) : std::nullopt;
    if (!fireTime) {
        console().Warning("NotificationManager: next reward time \"" + stored + "\" cannot be read; no reminder scheduled");
        return;
    }
    Notification reminder = Reminder();
    reminder.fireTime = *fireTime;
    notifications.SendNotification(reminder, kChannelId);
}

}  // namespace vaults
