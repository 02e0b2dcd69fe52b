#include "platform/notify/LibNotify.h"

#include <dlfcn.h>

namespace vaults {

namespace {

template <class F>
bool Resolve(void* handle, F& fn, const char* name, std::string& error) {
    // The GLib functions come with libnotify, from the libraries it depends on.
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn && error.empty()) error = std::string(name) + " is missing from libnotify";
    return fn != nullptr;
}

}  // namespace

std::unique_ptr<LibNotify> LibNotify::Load(std::string& error) { return Load("libnotify.so.4", error); }

std::unique_ptr<LibNotify> LibNotify::Load(const char* file, std::string& error) {
    std::unique_ptr<LibNotify> lib(new LibNotify());
    lib->handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle_) {
        const char* why = dlerror();
        error = std::string("libnotify could not be loaded: ") + (why ? why : file);
        return nullptr;
    }
    error.clear();
    void* h = lib->handle_;
    bool ok = Resolve(h, lib->init, "notify_init", error);
    ok = Resolve(h, lib->uninit, "notify_uninit", error) && ok;
    ok = Resolve(h, lib->isInitted, "notify_is_initted", error) && ok;
    ok = Resolve(h, lib->notificationNew, "notify_notification_new", error) && ok;
    ok = Resolve(h, lib->setUrgency, "notify_notification_set_urgency", error) && ok;
    ok = Resolve(h, lib->show, "notify_notification_show", error) && ok;
    ok = Resolve(h, lib->objectUnref, "g_object_unref", error) && ok;
    ok = Resolve(h, lib->errorFree, "g_error_free", error) && ok;
    if (!ok) return nullptr;
    lib->keep_ = true;
    return lib;
}

LibNotify::~LibNotify() {
    // GLib's types cannot be unregistered: a libnotify that could run stays for the process.
    if (handle_ && !keep_) dlclose(handle_);
}

}  // namespace vaults
