#pragma once
#include <string>

namespace vaults {

// A library opened while the game runs and the functions taken from it by name: the one body
// behind the services loaded only when first needed. How a file is opened, a name found and a
// failure told is the caller's platform (dlopen, SDL_LoadObject), handed in as plain functions.
class SharedLibrary {
public:
    struct Loader {
        void* (*open)(const char* file);
        void* (*find)(void* handle, const char* name);
        void (*close)(void* handle);
        const char* (*why)();  // the platform's reason for the last failure, or null
    };
    // The system's own loader (dlopen), for libraries that need no SDL to be found.
    static const Loader& System();

    // Opens the file; `name` is the library as the log names it ("SDL_mixer").
    SharedLibrary(const Loader& loader, const char* file, const char* name);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // True when the file opened; else false with the reason in error.
    bool Opened(std::string& error);

    // Sets fn to the function of that name, null when the library lacks it.
    template <class F>
    void Resolve(F& fn, const char* name) {
        fn = reinterpret_cast<F>(handle_ ? loader_.find(handle_, name) : nullptr);
        if (!fn && missing_.empty()) missing_ = name;
    }

    // True when Resolve found every function; else false, the first one missing named in error.
    bool Complete(std::string& error) const;
    // The first function Resolve did not find, or empty.
    const std::string& FirstMissing() const { return missing_; }

    // Leaves the library loaded for the rest of the process.
    void Keep() { kept_ = true; }

private:
    Loader loader_;
    std::string file_;
    std::string name_;
    void* handle_ = nullptr;
    std::string missing_;
    bool kept_ = false;
};

}  // namespace vaults
