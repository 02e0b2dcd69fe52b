#pragma once
#include <memory>
#include <string>

namespace vaults {

class Console;

// SDL and SDL_ttf started for the life of one backend; shut down with it.
class SdlContext {
public:
    // appId: the X11 class and Wayland app id of the windows (empty: SDL's default, the program's name).
    static std::unique_ptr<SdlContext> Create(Console& console, const std::string& appId = {});
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;

private:
    SdlContext() = default;
    bool ttf_ = false;
};

}  // namespace vaults
