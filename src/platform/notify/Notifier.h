#pragma once
#include <chrono>
#include <string>

#include "platform/notify/Notification.h"

namespace vaults {

// Where notifications go: the desktop, or a record for tests and headless runs.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual const char* name() const = 0;
    // Registering a channel again replaces its settings.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules the notification; returns its identifier.
    virtual int Send(const Notification& notification, const std::string& channelId) = 0;
    // Called every frame with the wall clock: shows what has fallen due.
    virtual void Poll(std::chrono::system_clock::time_point /*now*/) {}
};

}  // namespace vaults
