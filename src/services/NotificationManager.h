#pragma once
#include "platform/core/Component.h"

namespace vaults {

struct Notification;
struct NotificationChannel;

// Asks the system to remind the player when the daily chest opens again; once per scene start.
class NotificationManager : public ComponentBase<NotificationManager> {
public:
    static constexpr const char* kChannelId = "channel_id";

    void Start() override;

    static NotificationChannel Channel();
    static Notification Reminder();
};

}  // namespace vaults
