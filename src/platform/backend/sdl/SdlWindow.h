#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/backend/sdl/SdlOptions.h"

namespace vaults {

class Console;

// The window and its renderer, set to draw the table letterboxed in the window: 1080 × 1920 in
// portrait, 1920 × 1080 in landscape.
class SdlWindow {
public:
    static constexpr int kPortraitWidth = 1080;
    static constexpr int kPortraitHeight = 1920;

    static std::unique_ptr<SdlWindow> Create(const SdlOptions& options, Console& console);

    SDL_Window& window() const { return *window_; }
    SDL_Renderer& renderer() const { return *renderer_; }
    Uint32 id() const { return SDL_GetWindowID(window_.get()); }
    const std::string& rendererName() const { return rendererName_; }
    bool software() const { return software_; }
    bool vsync() const { return vsync_; }

    void ToggleFullscreen();
    void SetFullscreen(bool on);
    bool fullscreen() const;
    // Where the window stands now, with its size out of full screen.
    SdlPlacement Placement() const;
    // The window was moved or resized: out of full screen, that is the place to come back to.
    void NoteMoved();
    int tableWidth() const { return wide_ ? kPortraitHeight : kPortraitWidth; }
    int tableHeight() const { return wide_ ? kPortraitWidth : kPortraitHeight; }
    bool wide() const { return wide_; }
    // Lays the table out in landscape or portrait; false when the renderer refused.
    bool SetWide(bool wide);
    // Whether the window is wider than tall.
    bool IsWide() const;
    // A finger's position on the table. With a logical size set, SDL already gives fingers
    // from 0 to 1 across the table itself, past the letterbox bars.
    SDL_FPoint FingerToTable(float nx, float ny) const;
    // Where a point of the table shows, in window coordinates (what mouse events carry).
    SDL_FPoint TableToWindow(float x, float y) const;
    // The table's place in the renderer's output, in pixels; the rest are letterbox bars.
    SDL_Rect TableInOutput() const;
    // The largest size of the same shape as wanted that fits the usable area of the display.
    static void FitToDisplay(int& width, int& height);
    // Whether enough of a window at this place shows on one of the displays to be taken hold of.
    static bool OnSomeDisplay(const SDL_Rect& window, const std::vector<SDL_Rect>& displays);
    static constexpr int kMinOnDisplay = 64;  // pixels of the window, each way, on one display

private:
    SdlWindow() = default;

    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    std::string rendererName_;
    bool software_ = false;
    bool vsync_ = false;
    // Full screen by covering the display ourselves, where no window manager would do it.
    bool coverFullscreen_ = false;
    SDL_Rect windowed_{};  // the place out of full screen
    bool wide_ = false;
};

}  // namespace vaults
