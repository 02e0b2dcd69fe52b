/*
 * Passes channel registrations and notifications straight to the backend that the engine's
 * NotificationService holds at the moment of the call, so a backend installed later is used too.
 */
#include "platform/notify/NotificationClient.h"

#include "platform/notify/NotificationService.h"

namespace vaults {

NotificationClient::NotificationClient(Engine& engine) : service_(NotificationService::Of(engine)) {}

void NotificationClient::RegisterChannel(const NotificationChannel& channel) { service_.notifier().RegisterChannel(channel); }

int NotificationClient::SendNotification(const Notification& notification, std::string_view channelId) {
    return service_.notifier().Send(notification, std::string(channelId));
}

}  // namespace vaults
