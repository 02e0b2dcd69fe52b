#pragma once
#include <string>
#include <string_view>

#include "platform/notify/Notification.h"

namespace vaults {

class Engine;
class NotificationService;

// The game's way to local notifications: register a channel, schedule a notification on it.
class NotificationClient {
public:
    explicit NotificationClient(Engine& engine);

    void RegisterChannel(const NotificationChannel& channel);
    // Returns the notification's identifier.
    int SendNotification(const Notification& notification, std::string_view channelId);

private:
    NotificationService& service_;
};

}  // namespace vaults
