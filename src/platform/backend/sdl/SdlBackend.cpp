#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/backend/sdl/SdlContext.h"
#include "platform/backend/sdl/SdlMixer.h"
#include "platform/backend/sdl/SdlPainter.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/backend/sdl/SdlTextures.h"
#include "platform/backend/sdl/SdlWindow.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"

namespace vaults {

SdlBackend::SdlBackend(Console& console) : console_(&console) {}

SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, Console& console) {
    std::unique_ptr<SdlBackend> b(new SdlBackend(console));
    b->context_ = SdlContext::Create(console);
    if (!b->context_) return nullptr;
    b->window_ = SdlWindow::Create(options, console);
    if (!b->window_) return nullptr;
    SDL_Renderer& renderer = b->window_->renderer();
    b->text_ = std::make_unique<SdlText>(console, renderer, options.assetsDir);
    const bool software = b->window_->software();
    b->textures_ = std::make_unique<SdlTextures>(console, renderer, *b->text_, software);
    b->painter_ = std::make_unique<SdlPainter>(renderer, *b->textures_, *b->text_, software);
    b->mixer_ = std::make_unique<SdlMixer>(console, options.audio);
    // The video drivers that can sleep until an event comes.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    b->nativeWait_ = driver == "x11" || driver == "wayland" || driver == "windows" || driver == "cocoa";
    return b;
}

std::uint32_t SdlBackend::windowId() const { return window_->id(); }
const std::string& SdlBackend::rendererName() const { return window_->rendererName(); }
bool SdlBackend::vsync() const { return window_->vsync(); }
bool SdlBackend::audioOpen() const { return mixer_->open(); }
void SdlBackend::ToggleFullscreen() { window_->ToggleFullscreen(); }

void SdlBackend::Attach(Engine& engine) {
    if (engine_ == &engine) return;
    engine_ = &engine;
    pointer_ = PointerTracker();  // whatever it held belonged to the engine before
    finger_ = -1;
    console_ = &engine.console();
    text_->SetConsole(*console_);
    textures_->SetConsole(*console_);
    mixer_->SetConsole(*console_);
}

void SdlBackend::BeginFrame(double now) { mixer_->SetNow(now); }

void SdlBackend::HandleWindowEvent(int event) {
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (engine_) pointer_.Cancel(*engine_);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // What the window shows is no longer what was last drawn.
            stale_ = true;
            break;
        default:
            break;
    }
}

void SdlBackend::PollInput(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back(InputEvent{InputEvent::Kind::Quit, 0, 0, {}});
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
                if (e.key.keysym.sym == SDLK_BACKSPACE) out.push_back(InputEvent{InputEvent::Kind::Backspace, 0, 0, {}});
                break;
            case SDL_TEXTINPUT:
                out.push_back(InputEvent{InputEvent::Kind::Text, 0, 0, e.text.text});
                break;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(e.window.event);
                break;
            case SDL_RENDER_TARGETS_RESET:
                stale_ = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the device.
                textures_->Clear();
                text_->Clear();
                stale_ = true;
                break;
            // With a logical size set, SDL already gives mouse positions in table units.
            case SDL_MOUSEBUTTONDOWN:
                if (engine_ && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    pointer_.Down(*engine_, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (engine_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    pointer_.Move(*engine_, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (engine_ && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    if (auto tap = pointer_.Up(*engine_, static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
                        out.push_back(*tap);
                break;
            // Fingers come across the window from 0 to 1; only the first finger down counts.
            case SDL_FINGERDOWN:
                if (engine_ && finger_ < 0 && e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                    finger_ = e.tfinger.fingerId;
                    const SDL_FPoint p = window_->FingerToTable(e.tfinger.x, e.tfinger.y);
                    pointer_.Down(*engine_, p.x, p.y);
                }
                break;
            case SDL_FINGERMOTION:
                if (engine_ && e.tfinger.fingerId == finger_ && e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                    const SDL_FPoint p = window_->FingerToTable(e.tfinger.x, e.tfinger.y);
                    pointer_.Move(*engine_, p.x, p.y);
                }
                break;
            case SDL_FINGERUP:
                if (engine_ && e.tfinger.fingerId == finger_ && e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
                    finger_ = -1;
                    const SDL_FPoint p = window_->FingerToTable(e.tfinger.x, e.tfinger.y);
                    if (auto tap = pointer_.Up(*engine_, p.x, p.y)) out.push_back(*tap);
                }
                break;
            default:
                break;
        }
    }
}

void SdlBackend::Draw() {
    SDL_Renderer& r = window_->renderer();
    SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(&r, 0, 0, 0, 255);
    SDL_RenderClear(&r);
    painter_->Draw(drawList_.items());
}

void SdlBackend::Present(Engine& engine) {
    Attach(engine);
    const std::uint64_t hash = drawList_.Build(engine);
    skipped_ = !stale_ && presented_ > 0 && hash == shownHash_;
    if (skipped_) return;
    Draw();
    SDL_RenderPresent(&window_->renderer());
    shownHash_ = hash;
    stale_ = false;
    ++presented_;
}

bool SdlBackend::SaveScreenshot(Engine& engine, const std::string& path) {
    Attach(engine);
    shownHash_ = drawList_.Build(engine);
    Draw();
    SDL_Renderer& r = window_->renderer();
    // The table as shown, at the window's pixels, without the letterbox bars.
    SDL_Rect viewport{};
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(&r, &viewport);
    SDL_RenderGetScale(&r, &sx, &sy);
    const int w = static_cast<int>(static_cast<float>(viewport.w) * sx + 0.5f);
    const int h = static_cast<int>(static_cast<float>(viewport.h) * sy + 0.5f);
    SdlSurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    bool ok = shot && SDL_RenderReadPixels(&r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    ok = ok && IMG_SavePNG(shot.get(), path.c_str()) == 0;
    if (!ok) console_->Error("Screenshot '" + path + "' could not be saved: " + SDL_GetError());
    SDL_RenderPresent(&r);
    stale_ = false;
    ++presented_;
    return ok;
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    if (!engine_) {
        console_->Error("Screenshot '" + path + "' could not be saved: nothing presented yet");
        return false;
    }
    return SaveScreenshot(*engine_, path);
}

void SdlBackend::WaitForEvent(int timeoutMs) {
    if (nativeWait_) {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
        return;
    }
    // Elsewhere SDL would look for events every millisecond; every few is plenty for a tap.
    const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(timeoutMs);
    for (;;) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || SDL_GetTicks64() >= until) return;
        SDL_Delay(kPollMs);
    }
}

void SdlBackend::PlayClip(SourceKey source, const AudioClip& clip, float volume, bool loop) {
    mixer_->Play(source, clip, volume, loop);
}
void SdlBackend::StopClip(SourceKey source) { mixer_->Stop(source); }
void SdlBackend::SetVolume(SourceKey source, float volume) { mixer_->SetVolume(source, volume); }
bool SdlBackend::IsPlaying(SourceKey source) const { return mixer_->IsPlaying(source); }

}  // namespace vaults
