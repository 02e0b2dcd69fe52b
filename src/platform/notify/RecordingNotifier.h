/*
 * A notifier that stores what it is given, in call order, for reading back through channels() and
 * scheduled(). It leaves Poll as the base class has it, so fire times have no effect.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/notify/Notifier.h"

namespace vaults {

// Shows nothing: keeps every channel registration and every scheduled notification.
class RecordingNotifier : public Notifier {
public:
    struct Scheduled {
        int id;
        std::string channelId;
        Notification notification;
    };

    const char* name() const override { return "recording"; }
    // Registering the same id again adds another entry.
    void RegisterChannel(const NotificationChannel& channel) override { channels_.push_back(channel); }
    int Send(const Notification& notification, const std::string& channelId) override;

    const std::vector<NotificationChannel>& channels() const { return channels_; }
    const std::vector<Scheduled>& scheduled() const { return scheduled_; }

private:
    std::vector<NotificationChannel> channels_;
    std::vector<Scheduled> scheduled_;
    int nextId_ = 1;
};

}  // namespace vaults
