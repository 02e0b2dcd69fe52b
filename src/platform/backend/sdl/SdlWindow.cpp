/*
 * Opens the table's window and gives it a renderer whose logical size is the table's, so drawing
 * code works in table units whatever size the window has. Creation goes in a fixed order: size,
 * place, window, accelerated renderer if wanted, software renderer if none stands, logical size,
 * full screen. Full screen goes through SDL where the desktop acts on it, and otherwise by
 * stretching a borderless window over the display. Both ways rely on the last windowed place,
 * which is recorded only while the window is neither full screen, minimised nor maximised. The
 * remaining functions convert between finger, table, window and output coordinates.
 */
#include "platform/backend/sdl/SdlWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/backend/sdl/ImageDecoder.h"
#include "platform/backend/sdl/RendererChoice.h"
#include "platform/backend/sdl/X11Desktop.h"
#include "platform/core/Console.h"

namespace vaults {

namespace {

// GL_RENDERER of the accelerated renderer's context, when it draws through OpenGL.
std::string GlRendererName(SDL_Renderer& renderer, const SDL_RendererInfo& info) {
    // The prefix test also takes in SDL's "opengles" and "opengles2" drivers; other drivers give
    // an empty name, as does each failure below.
    if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // SDL queues its drawing, so the queue is flushed before GL is called past it.
    if (!getString || SDL_RenderFlush(&renderer) != 0) return {};
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

// Displays whose bounds can't be read are left out. With none left, OnSomeDisplay() is false and a
// remembered place gives way to a centred window.
std::vector<SDL_Rect> DisplayBounds() {
    std::vector<SDL_Rect> all;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(i, &b) == 0) all.push_back(b);
    }
    return all;
}

// The icon docks and task bars show for the window.
void SetIcon(SDL_Window& window, const std::string& path, Console& console) {
    if (path.empty()) return;
    std::string error;
    SdlSurfacePtr icon = ImageDecoder::Read(path, error);
    if (!icon) {
        console.Warning("The window's icon '" + path + "' could not be read: " + error);
        return;
    }
    // SDL keeps its own copy of the pixels, so the surface may be freed on return.
    SDL_SetWindowIcon(&window, icon.get());
}

}  // namespace

// Returns null, with the reason on the console, when the window, both kinds of renderer or the
// logical size fail. An unreadable icon or a place off the displays doesn't stop it.
std::unique_ptr<SdlWindow> SdlWindow::Create(const SdlOptions& options, Console& console) {
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    int width = options.width, height = options.height;
    // Fitted before the place is checked, so the check below judges the size the window will
    // really open at.
    if (options.fitToDisplay) FitToDisplay(width, height);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.positioned) {
        if (OnSomeDisplay({options.x, options.y, width, height}, DisplayBounds())) {
            x = options.x;
            y = options.y;
        } else {
            console.Log("The window's place " + std::to_string(options.x) + "," + std::to_string(options.y) +
                        " is off every display; it opens centred");
        }
    }
    w->window_.reset(SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags));
    if (!w->window_) {
        console.Error(std::string("The window could not be opened: ") + SDL_GetError());
        return nullptr;
    }
    SetIcon(*w->window_, options.iconPath, console);
    w->NoteMoved();
    // Smooth scaling: the table is drawn at 1080 × 1920 and almost always shown smaller.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    RendererChoice choice = RendererChoice::FromSystem(options.forceSoftware);
    if (!choice.warning.empty()) console.Warning(choice.warning);
    if (choice.kind != RendererChoice::Kind::Software) {
        w->renderer_.reset(SDL_CreateRenderer(w->window_.get(), -1, SDL_RENDERER_ACCELERATED | vsync));
        SDL_RendererInfo info{};
        if (!w->renderer_) {
            choice = {RendererChoice::Kind::Software, std::string("no accelerated renderer (") + SDL_GetError() + ")", {}};
        } else if (SDL_GetRendererInfo(w->renderer_.get(), &info) == 0) {
            const std::string gl = GlRendererName(*w->renderer_, info);
            // Only a probing choice turns a software rasteriser down; any other accelerated choice
            // keeps the renderer it got.
            if (choice.kind == RendererChoice::Kind::Probe && RendererChoice::IsSoftwareRasteriser(gl)) {
                // A window holds one renderer at a time, so this one must go before the software
                // one is made.
                w->renderer_.reset();
                choice = {RendererChoice::Kind::Software, "the only OpenGL is " + gl + ", a software rasteriser", {}};
            } else if (choice.kind == RendererChoice::Kind::Probe) {
                choice.why += gl.empty() ? std::string("a GPU renderer") : "OpenGL on " + gl;
            } else if (!gl.empty()) {
                choice.why += ", OpenGL on " + gl;
            }
        }
    }
    if (!w->renderer_) {
        // Software drawing goes straight to the window's pixels, not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // No vsync asked: SDL would only fake it with a sleep in every present; the loop paces itself.
        w->renderer_.reset(SDL_CreateRenderer(w->window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!w->renderer_) {
        console.Error(std::string("No renderer could be made: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->renderer_.get(), &info);
    w->rendererName_ = info.name ? info.name : "?";
    // Read back from the renderer that was made, since it can differ from what was asked for.
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (SDL_RenderSetLogicalSize(w->renderer_.get(), kPortraitWidth, kPortraitHeight) != 0) {
        console.Error(std::string("The table could not be fitted to the window: ") + SDL_GetError());
        return nullptr;
    }
    // Full screen once the window stands, so it goes the way F11 takes it, with or without a window manager.
    if (options.fullscreen) w->SetFullscreen(true);
    console.Log("Renderer: " + w->rendererName_ + (w->software_ ? " (software" : " (accelerated") + (w->vsync_ ? ", vsync)" : ")") + ": " +
                choice.why);
    return w;
}

void SdlWindow::ToggleFullscreen() { SetFullscreen(!fullscreen()); }

bool SdlWindow::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP is more than one bit and shares one with plain full screen, so
    // the whole mask is compared.
    return coverFullscreen_ || (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlWindow::SetFullscreen(bool on) {
    if (on == fullscreen()) return;
    SDL_Window* w = window_.get();
    if (coverFullscreen_) {
        // Back from covering the display: the frame and the place it had.
        coverFullscreen_ = false;
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowSize(w, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(w, windowed_.x, windowed_.y);
        return;
    }
    // Leaving full screen needs no question to the desktop: SDL took the window there, as the
    // covering case has returned above.
    if (!on || X11Desktop::TakesFullscreen(*w)) {
        SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // No window manager would act on SDL's request, so the window covers its display itself.
    NoteMoved();
    SDL_Rect display{};
    // An unknown display index (negative) becomes display 0. Without bounds the window stays as it
    // was, since nothing has been changed yet.
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &display) != 0) return;
    // Set after NoteMoved(), which does nothing in full screen, and before the resizing, so that
    // the covering size is never noted as the windowed place.
    coverFullscreen_ = true;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, display.x, display.y);
    SDL_SetWindowSize(w, display.w, display.h);
    SDL_RaiseWindow(w);
}

void SdlWindow::NoteMoved() {
    if (fullscreen()) return;
    const Uint32 flags = SDL_GetWindowFlags(window_.get());
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_.get(), &windowed_.w, &windowed_.h);
}

SdlPlacement SdlWindow::Placement() const { return {windowed_.x, windowed_.y, windowed_.w, windowed_.h, fullscreen()}; }

bool SdlWindow::OnSomeDisplay(const SDL_Rect& window, const std::vector<SDL_Rect>& displays) {
    for (const SDL_Rect& d : displays) {
        SDL_Rect on{};
        if (!SDL_IntersectRect(&window, &d, &on)) continue;
        // Each display is judged alone. A window 540 wide at x 1900 shows 20 pixels on a 1920-wide
        // display, under 64, so that display doesn't count. A side shorter than 64 must show
        // whole.
        if (on.w >= std::min(kMinOnDisplay, window.w) && on.h >= std::min(kMinOnDisplay, window.h)) return true;
    }
    return false;
}

SDL_FPoint SdlWindow::FingerToTable(float nx, float ny) const {
    // In portrait (0.5, 0.25) gives (540, 480); in landscape (960, 270).
    return {nx * static_cast<float>(tableWidth()), ny * static_cast<float>(tableHeight())};
}

bool SdlWindow::SetWide(bool wide) {
    if (wide == wide_) return true;
    // Changed first, because tableWidth() and tableHeight() read it.
    wide_ = wide;
    return SDL_RenderSetLogicalSize(renderer_.get(), tableWidth(), tableHeight()) == 0;
}

bool SdlWindow::IsWide() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    // Measures the window itself, not the layout in use; a square window counts as portrait.
    return w > h;
}

SDL_FPoint SdlWindow::TableToWindow(float x, float y) const {
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(renderer_.get(), x, y, &wx, &wy);
    return {static_cast<float>(wx), static_cast<float>(wy)};
}

SDL_Rect SdlWindow::TableInOutput() const {
    SDL_Rect viewport{};
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(renderer_.get(), &viewport);
    SDL_RenderGetScale(renderer_.get(), &sx, &sy);
    auto px = [](int v, float k) { return static_cast<int>(static_cast<float>(v) * k + 0.5f); };
    // SDL gives the viewport in table units, so it is scaled back and rounded. In a 1000 × 960
    // output the portrait scale is 0.5, and a viewport x of 460 becomes a bar of 230 pixels.
    return {px(viewport.x, sx), px(viewport.y, sy), px(viewport.w, sx), px(viewport.h, sy)};
}

void SdlWindow::FitToDisplay(int& width, int& height) {
    SDL_Rect usable{};
    // Measured against display 0; a size that isn't positive, or a display that can't be measured,
    // leaves both values untouched.
    if (width <= 0 || height <= 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    if (width <= usable.w && height <= usable.h) return;
    // A window taller than the screen would cut the table off; keep its shape, make it smaller.
    const double k = std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
    // For 1080 × 1920 in a usable 1920 × 960, k is the smaller of 1.78 and 0.5, giving 540 × 960.
    // Very flat shapes keep at least one pixel each way.
    width = std::max(1, static_cast<int>(width * k));
    height = std::max(1, static_cast<int>(height * k));
}

}  // namespace vaults
