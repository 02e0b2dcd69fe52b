#include "platform/notify/LibNotify.h"

namespace vaults {

// The GLib functions come through libnotify's handle, from the libraries it depends on.
LibNotify::LibNotify(const char* file) : library_(SharedLibrary::System(), file, "libnotify") {}

std::unique_ptr<LibNotify> LibNotify::Load(std::string& error) { return Load("libnotify.so.4", error); }

std::unique_ptr<LibNotify> LibNotify::Load(const char* file, std::string& error) {
    std::unique_ptr<LibNotify> lib(new LibNotify(file));
    SharedLibrary& so = lib->library_;
    if (!so.Opened(error)) return nullptr;
    so.Resolve(lib->init, "notify_init");
    so.Resolve(lib->uninit, "notify_uninit");
    so.Resolve(lib->isInitted, "notify_is_initted");
    so.Resolve(lib->notificationNew, "notify_notification_new");
    so.Resolve(lib->setUrgency, "notify_notification_set_urgency");
    so.Resolve(lib->show, "notify_notification_show");
    so.Resolve(lib->objectUnref, "g_object_unref");
    so.Resolve(lib->errorFree, "g_error_free");
    if (!so.Complete(error)) return nullptr;
    // GLib's types cannot be unregistered: a libnotify that could run stays for the process.
    so.Keep();
    return lib;
}

}  // namespace vaults
