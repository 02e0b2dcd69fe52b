#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/notify/Notifier.h"

namespace vaults {

// Holds the engine's notification backend on "NotificationService", in the scene that
// outlives every load, and lets it show what falls due. The backend comes from the setting
// VAULTS_NOTIFY (or "backend" under "notifications" in settings.json): "desktop" or "record";
// without one, the desktop for a windowed run and the record for a headless one.
class NotificationService : public ComponentBase<NotificationService> {
public:
    static NotificationService& Of(Engine& engine);
    // Replaces the backend (tests install a RecordingNotifier this way); returns it.
    template <class T>
    static T& Install(Engine& engine, std::unique_ptr<T> notifier) {
        T& ref = *notifier;
        Of(engine).notifier_ = std::move(notifier);
        return ref;
    }

    NotificationService() = default;
    NotificationService(const NotificationService&) = delete;  // one per engine, never cloned

    void Awake() override;
    void Update() override;

    Notifier& notifier() { return *notifier_; }

private:
    std::unique_ptr<Notifier> notifier_;
};

}  // namespace vaults
