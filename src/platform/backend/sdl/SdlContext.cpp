#include "platform/backend/sdl/SdlContext.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#if defined(__linux__) && !defined(__ANDROID__)
#include <unistd.h>
#endif

#include "platform/core/Console.h"

namespace vaults {

namespace {

// Opening the X input method parses the locale's whole Compose table, a good part of SDL_Init;
// Xlib keeps the parsed table in a cache folder when given one, and later starts map it. Xlib
// keeps no cache for root, and a folder it would not trust (another owner, open to others) is not used.
void UseComposeCache() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (std::getenv("XCOMPOSECACHE") || geteuid() == 0) return;
    std::filesystem::path dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        dir = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        dir = std::filesystem::path(home) / ".cache";
    else
        return;
    dir /= "vaults";
    dir /= "compose";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    if (!ec) setenv("XCOMPOSECACHE", dir.c_str(), 0);
#endif
}

}  // namespace

std::unique_ptr<SdlContext> SdlContext::Create(Console& console, const std::string& appId) {
    // The desktop loop handles SIGINT and SIGTERM itself, to close the player's data first.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click is a click: the mouse does not also act as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    UseComposeCache();
    if (!appId.empty()) {
        // Docks group the window under the desktop entry whose StartupWMClass (X11) or name (Wayland)
        // this is. SDL reads both when video starts; a class set in the environment still wins.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        console.Error(std::string("SDL video could not start: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlContext> context(new SdlContext());
    context->ttf_ = TTF_Init() == 0;
    if (!context->ttf_) console.Warning(std::string("SDL_ttf could not start: ") + TTF_GetError());
    return context;
}

SdlContext::~SdlContext() {
    if (ttf_) TTF_Quit();
    SDL_Quit();
}

}  // namespace vaults
