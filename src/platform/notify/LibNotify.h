#pragma once
#include <libnotify/notify.h>

#include <memory>
#include <string>

#include "platform/core/SharedLibrary.h"

namespace vaults {

// libnotify, loaded the first time a notification is shown instead of with the program: it brings
// GIO, GdkPixbuf and their libraries along, which most runs never need.
class LibNotify {
public:
    // The library and the functions the game calls; null with the reason when any is missing.
    static std::unique_ptr<LibNotify> Load(std::string& error);
    // The same from a named file, for tests.
    static std::unique_ptr<LibNotify> Load(const char* file, std::string& error);
    LibNotify(const LibNotify&) = delete;
    LibNotify& operator=(const LibNotify&) = delete;

    decltype(&notify_init) init = nullptr;
    decltype(&notify_uninit) uninit = nullptr;
    decltype(&notify_is_initted) isInitted = nullptr;
    decltype(&notify_notification_new) notificationNew = nullptr;
    decltype(&notify_notification_set_urgency) setUrgency = nullptr;
    decltype(&notify_notification_show) show = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;

private:
    explicit LibNotify(const char* file);
    SharedLibrary library_;
};

}  // namespace vaults
