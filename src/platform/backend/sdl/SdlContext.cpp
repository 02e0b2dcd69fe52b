#include "platform/backend/sdl/SdlContext.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/core/Console.h"

namespace vaults {

std::unique_ptr<SdlContext> SdlContext::Create(Console& console) {
    // The desktop loop handles SIGINT and SIGTERM itself, to close the player's data first.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click is a click: the mouse does not also act as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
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
