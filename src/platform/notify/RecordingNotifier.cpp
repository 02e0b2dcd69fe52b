/*
 * Stores each notification with its channel under the next identifier, counting up from 1.
 */
#include "platform/notify/RecordingNotifier.h"

namespace vaults {

int RecordingNotifier::Send(const Notification& notification, const std::string& channelId) {
    scheduled_.push_back(Scheduled{nextId_, channelId, notification});
    return nextId_++;
}

}  // namespace vaults
