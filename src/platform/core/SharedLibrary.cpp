/*
 * Opens a library through a table of plain functions and closes it on destruction unless Keep was
 * called. The constructor opens without reporting, so Opened tells the outcome, and Complete is
 * asked after the Resolve calls.
 */
#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace vaults {

const SharedLibrary::Loader& SharedLibrary::System() {
    static const Loader loader{
        [](const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); },
        // A function of a library this one depends on comes through this one's handle too.
        [](void* handle, const char* name) { return dlsym(handle, name); },
        [](void* handle) { dlclose(handle); },
        []() -> const char* { return dlerror(); },
    };
    return loader;
}

SharedLibrary::SharedLibrary(const Loader& loader, const char* file, const char* name)
    : loader_(loader), file_(file), name_(name), handle_(loader.open(file)) {}

SharedLibrary::~SharedLibrary() {
    if (handle_ && !kept_) loader_.close(handle_);
}

bool SharedLibrary::Opened(std::string& error) {
    if (handle_) {
        error.clear();
        return true;
    }
    // Read once into a local, since dlerror clears its message when read; with no reason given,
    // the file name stands in.
    const char* why = loader_.why();
    error = name_ + " could not be loaded: " + (why ? why : file_);
    return false;
}

bool SharedLibrary::Complete(std::string& error) const {
    if (missing_.empty()) return true;
    error = missing_ + " is missing from " + name_;
    return false;
}

}  // namespace vaults
