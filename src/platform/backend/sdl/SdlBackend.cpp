#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/backend/sdl/HeapTrim.h"
#include "platform/backend/sdl/SdlContext.h"
#include "platform/backend/sdl/SdlLetterbox.h"
#include "platform/backend/sdl/SdlMixer.h"
#include "platform/backend/sdl/PngWriter.h"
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
    HeapTrim::OneArena();
    std::unique_ptr<SdlBackend> b(new SdlBackend(console));
    // The game answers Android's back key itself, and hands it back where it has no use for it.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    b->context_ = SdlContext::Create(console, options.appId);
    if (!b->context_) return nullptr;
    b->window_ = SdlWindow::Create(options, console);
    if (!b->window_) return nullptr;
    SDL_Renderer& renderer = b->window_->renderer();
    b->text_ = std::make_unique<SdlText>(console, renderer, options.assetsDir);
    const bool software = b->window_->software();
    // A picture read on the decoder's threads wakes the loop, which may be asleep on events.
    b->wakeEvent_ = SDL_RegisterEvents(1);
    b->textures_ = std::make_unique<SdlTextures>(console, renderer, *b->text_, software, [wakeEvent = b->wakeEvent_] {
        if (wakeEvent == static_cast<Uint32>(-1)) return;
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    });
    b->painter_ = std::make_unique<SdlPainter>(renderer, *b->textures_, *b->text_, software);
    b->cache_ = std::make_unique<FrameCache>(*b->window_, *b->painter_, b->table_);
    if (software) {
        // The window's pixels are first touched here, not in the first frame: that costs a full repaint again.
        SDL_SetRenderDrawColor(&renderer, 0, 0, 0, 255);
        SDL_RenderClear(&renderer);
        SDL_RenderFlush(&renderer);
    }
    b->letterbox_ = std::make_unique<SdlLetterbox>(*b->window_, *b->textures_);
    b->mixer_ = std::make_unique<SdlMixer>(console, options.audio);
    // The video drivers that can sleep until an event comes.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    b->nativeWait_ = driver == "x11" || driver == "wayland" || driver == "windows" || driver == "cocoa";
    SDL_StopTextInput();  // until a field takes typing: no input method, no on-screen keyboard
    return b;
}

std::uint32_t SdlBackend::windowId() const { return window_->id(); }
const std::string& SdlBackend::rendererName() const { return window_->rendererName(); }
bool SdlBackend::vsync() const { return window_->vsync(); }
bool SdlBackend::audioOpen() const { return mixer_->open(); }
void SdlBackend::ToggleFullscreen() { window_->ToggleFullscreen(); }
SdlPlacement SdlBackend::Placement() {
    // A move or resize the window system has told but no frame has read yet counts too.
    SDL_PumpEvents();
    window_->NoteMoved();
    return window_->Placement();
}
bool SdlBackend::WindowIsWide() const { return window_->IsWide(); }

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

void SdlBackend::BeginFrame(double now) {
    frameStart_ = SDL_GetPerformanceCounter();
    mixer_->SetNow(now);
}

void SdlBackend::HandleWindowEvent(int event, std::vector<InputEvent>& out) {
    switch (event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: out.push_back(InputEvent{InputEvent::Kind::Background, 0, 0, {}, {}}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (engine_) pointer_.Cancel(*engine_);
            break;
        case SDL_WINDOWEVENT_MOVED: window_->NoteMoved(); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // What the window shows is no longer what was last drawn.
            stale_ = true;
            window_->NoteMoved();
            if (event == SDL_WINDOWEVENT_SHOWN || event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_MAXIMIZED)
                out.push_back(InputEvent{InputEvent::Kind::Foreground, 0, 0, {}, {}});
            break;
        default: break;
    }
}

void SdlBackend::HandleKey(int sym, int mod, bool repeat, std::vector<InputEvent>& out) {
    if (sym == SDLK_BACKSPACE) {
        out.push_back(InputEvent{InputEvent::Kind::Backspace, 0, 0, {}, {}});
        return;
    }
    // Held down, Tab and the arrows go on moving the focus; any other key is one press, as a finger held down is one tap.
    const bool moves = sym == SDLK_TAB || sym == SDLK_UP || sym == SDLK_DOWN || sym == SDLK_LEFT || sym == SDLK_RIGHT;
    if (repeat && !moves) return;
    if (sym == SDLK_F11) {
        ToggleFullscreen();
        return;
    }
    Key key{};
    switch (sym) {
        // clang-format off
        case SDLK_ESCAPE: key = Key::Escape; break;
        case SDLK_AC_BACK: key = Key::Back; break;
        case SDLK_RETURN: case SDLK_KP_ENTER: key = Key::Enter; break;
        case SDLK_SPACE: key = Key::Space; break;
        case SDLK_1: case SDLK_KP_1: key = Key::Digit1; break;
        case SDLK_2: case SDLK_KP_2: key = Key::Digit2; break;
        case SDLK_3: case SDLK_KP_3: key = Key::Digit3; break;
        case SDLK_4: case SDLK_KP_4: key = Key::Digit4; break;
        case SDLK_5: case SDLK_KP_5: key = Key::Digit5; break;
        case SDLK_u: key = Key::U; break;
        case SDLK_h: key = Key::H; break;
        case SDLK_TAB: key = (mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab; break;
        case SDLK_UP: key = Key::Up; break;
        case SDLK_DOWN: key = Key::Down; break;
        case SDLK_LEFT: key = Key::Left; break;
        case SDLK_RIGHT: key = Key::Right; break;
        // clang-format on
        default: return;
    }
    out.push_back(InputEvent{InputEvent::Kind::Key, 0, 0, {}, key});
}

void SdlBackend::PollInput(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == wakeEvent_) wakeQueued_ = false;  // the posts it woke for run this frame
        switch (e.type) {
            case SDL_QUIT: out.push_back(InputEvent{InputEvent::Kind::Quit, 0, 0, {}, {}}); break;
            case SDL_KEYDOWN: HandleKey(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0, out); break;
            // Android's pause and resume.
            case SDL_APP_WILLENTERBACKGROUND: out.push_back(InputEvent{InputEvent::Kind::Background, 0, 0, {}, {}}); break;
            case SDL_APP_DIDENTERFOREGROUND:
                stale_ = true;
                out.push_back(InputEvent{InputEvent::Kind::Foreground, 0, 0, {}, {}});
                break;
            case SDL_TEXTINPUT: out.push_back(InputEvent{InputEvent::Kind::Text, 0, 0, e.text.text, {}}); break;
            case SDL_TEXTEDITING: out.push_back(InputEvent{InputEvent::Kind::Composition, 0, 0, e.edit.text, {}}); break;
            case SDL_WINDOWEVENT: HandleWindowEvent(e.window.event, out); break;
            case SDL_RENDER_TARGETS_RESET:
                cache_->Forget();
                stale_ = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the device.
                textures_->Clear();
                text_->Clear();
                letterbox_->Clear();
                cache_->Drop();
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
            default: break;
        }
    }
}

void SdlBackend::Draw(std::size_t from) {
    SDL_Renderer& r = window_->renderer();
    painter_->Begin();
    // Under a sheet or a felt that hides the whole table nothing of the window's old pixels shows, bars aside.
    if (from == 0 && (drawList_.items().empty() || !painter_->HidesTable(drawList_.items().front()) || HasBars())) {
        SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(&r, 0, 0, 0, 255);
        SDL_RenderClear(&r);
    }
    if (from == 0) letterbox_->Fill(drawList_.items());
    painter_->ClearInexact();
    if (bounds_.size() == drawList_.items().size()) {
        painter_->Prefetch(drawList_.items(), 0, from);
        painter_->DrawCulled(drawList_.items(), bounds_, table_, from);
    } else {
        painter_->Draw(drawList_.items());
    }
    letterbox_->Cover(drawList_.items());
}

std::size_t SdlBackend::CoverIndex() const {
    const std::vector<DrawItem>& items = drawList_.items();
    for (std::size_t i = items.size(); i-- > 1;) {
        const DrawItem& item = items[i];
        if (!item.sprite && item.color.a >= 1 && letterbox_->CoversTable(item)) return i;
    }
    return 0;
}

std::size_t SdlBackend::StillCut(std::size_t unchanged) const {
    const std::vector<std::uint64_t>& hashes = drawList_.itemHashes();
    for (std::size_t i = hashes.size(); i-- > unchanged;) {
        const bool changed = stale_ || i >= shownHashes_.size() || shownHashes_[i] != hashes[i];
        // A new picture: the sheets over all of it (a fade, a dimmer) are the likely movers.
        const bool large = bounds_[i].Intersect(table_).area() >= kLargeShare * table_.area();
        if (changed && large && (!stale_ || !drawList_.items()[i].sprite)) return i;
    }
    // Only small changes: they are repainted in the kept drawing of everything.
    return hashes.size();
}

bool SdlBackend::UpdateStill(std::size_t cut, Uint64 deadline, bool rebuild, bool atLeastOne) {
    const FrameCache::Frame frame{drawList_.items(), drawList_.itemHashes(), bounds_, table_};
    const FrameCache::Window window{!stale_ && presented_ > 0 && damage_.hasShown(), damage_, inexactHashes_};
    const FrameCache::Update update = cache_->Bring(frame, cut, deadline, window, rebuild, atLeastOne);
    itemsDrawn_ += update.drawn;
    return update.complete;
}

SdlBackend::Outcome SdlBackend::DrawOverStill(std::size_t unchanged) {
    SDL_Renderer& r = window_->renderer();
    const std::vector<DrawItem>& items = drawList_.items();
    const std::size_t cut = StillCut(unchanged);
    // With nothing large moving, a kept drawing that needs a whole repaint is not worth the copy.
    if (cut < kMinStillItems || !UpdateStill(cut, 0, cut < items.size())) {
        Draw();
        return Outcome::Full;
    }
    if (HasBars()) {
        SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(&r, 0, 0, 0, 255);
        SDL_RenderClear(&r);
        letterbox_->Fill(items);
    }
    cache_->Show(table_);
    painter_->DrawCulled(items, bounds_, table_, cut);
    letterbox_->Cover(items);
    return Outcome::OverStill;
}

void SdlBackend::DrawDamaged(const std::vector<DamageRect>& rects) {
    SDL_Renderer& r = window_->renderer();
    for (const DamageRect& rect : rects) painter_->DrawRegion(drawList_.items(), bounds_, rect);
    SDL_RenderFlush(&r);
    // Table units to window pixels, past the letterbox bars; rounded outwards.
    SDL_Rect viewport{};
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(&r, &viewport);
    SDL_RenderGetScale(&r, &sx, &sy);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(&r, &ow, &oh);
    pixelRects_.clear();
    for (const DamageRect& d : rects) {
        const int x0 = std::max(0, static_cast<int>(std::floor((static_cast<float>(viewport.x) + d.x0) * sx)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor((static_cast<float>(viewport.y) + d.y0) * sy)) - 1);
        const int x1 = std::min(ow, static_cast<int>(std::ceil((static_cast<float>(viewport.x) + d.x1) * sx)) + 1);
        const int y1 = std::min(oh, static_cast<int>(std::ceil((static_cast<float>(viewport.y) + d.y1) * sy)) + 1);
        if (x1 > x0 && y1 > y0) pixelRects_.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
    if (pixelRects_.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(&window_->window(), pixelRects_.data(), static_cast<int>(pixelRects_.size())) != 0)
        SDL_RenderPresent(&r);
}

bool SdlBackend::HasBars() const {
    const SDL_Rect table = window_->TableInOutput();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(&window_->renderer(), &ow, &oh);
    return table.w < ow || table.h < oh;
}

bool SdlBackend::picturesPending() const { return textures_->loading() || text_->pending() || hold_.buildingAhead(); }

double SdlBackend::SecondsToNextDecoration(double now) const {
    return drawList_.animated() ? std::max(0.0, drawList_.nextTick() - now) : -1;
}

void SdlBackend::PushKey(Key key) {
    static constexpr SDL_Keycode kCodes[] = {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_RETURN, SDLK_SPACE, SDLK_1,    SDLK_2,
                                             SDLK_3,      SDLK_4,       SDLK_5,      SDLK_u,     SDLK_h,    SDLK_TAB,
                                             SDLK_TAB,    SDLK_UP,      SDLK_DOWN,   SDLK_LEFT,  SDLK_RIGHT};
    static_assert(std::size(kCodes) == static_cast<std::size_t>(Key::Right) + 1, "a code for every key, in its order");
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_->id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = kCodes[static_cast<int>(key)];
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        if (key == Key::BackTab) e.key.keysym.mod = KMOD_LSHIFT;
        SDL_PushEvent(&e);
    }
}

void SdlBackend::PushTap(float x, float y, bool finger) {
    const SDL_FPoint at = window_->TableToWindow(x, y);
    int w = 0, h = 0;
    SDL_GetWindowSize(&window_->window(), &w, &h);
    for (const bool down : {true, false}) {
        SDL_Event e{};
        if (finger) {
            e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 1;
            e.tfinger.windowID = window_->id();
            e.tfinger.x = w > 0 ? at.x / static_cast<float>(w) : 0;
            e.tfinger.y = h > 0 ? at.y / static_cast<float>(h) : 0;
            e.tfinger.pressure = down ? 1.0f : 0.0f;
        } else {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = window_->id();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
        }
        SDL_PushEvent(&e);
    }
}

void SdlBackend::Present(Engine& engine) {
    Attach(engine);
    itemsDrawn_ = 0;
    const Uint64 now = SDL_GetTicks64();
    if (cache_->DropIfIdle(now)) HeapTrim::Now();
    FollowEngine(engine, now);
    // What the step spent counts against the loading budget too.
    const Uint64 frameStart = frameStart_ ? frameStart_ : SDL_GetPerformanceCounter();
    frameStart_ = 0;
    const bool arrived = TakeArrivals(frameStart);
    const HoldPolicy::Step step = hold_.Begin(now, textures_->loading() || text_->pending(), window_->software());
    // The last picture stays up while the new scene's pictures are read.
    const FrameEnd frame = step == HoldPolicy::Step::Keep ? FrameEnd{} : DrawFrame(engine, step, arrived, frameStart);
    EndPresent(frame);
}

void SdlBackend::FollowEngine(Engine& engine, Uint64 now) {
    if (engine.landscape() != window_->wide()) {
        // The window changed shape: the table is drawn anew in the other arrangement.
        if (!window_->SetWide(engine.landscape())) console_->Error(std::string("The table could not be turned: ") + SDL_GetError());
        table_ = DamageRect{0, 0, static_cast<float>(window_->tableWidth()), static_cast<float>(window_->tableHeight())};
        damage_ = DamageTracker(table_);
        cache_->Reshape(table_);
        letterbox_->Clear();
        stale_ = true;
    }
    const double loadedAt = engine.time().time() - engine.time().timeSinceLevelLoad();
    if (hold_.NoteScene(engine.activeScene(), loadedAt, now, presented_ > 0, window_->software())) {
        // A scene load: its pictures are read anew and the old ones let go.
        textures_->SceneChanged();
        cache_->Forget();
        stale_ = true;
    }
}

bool SdlBackend::TakeArrivals(Uint64 frameStart) {
    text_->BeginFrame(kLoadBudget, frameStart);
    textures_->BeginFrame(kLoadBudget, frameStart);
    const bool arrived = textures_->Pump();
    if (arrived && HasBars()) stale_ = true;  // the bars' felt may be among what came
    const bool rendered = text_->Pump();
    // What came is drawn into the kept layers when they next serve.
    if (arrived || rendered) cache_->PicturesArrived();
    return arrived || rendered;
}

SdlBackend::FrameEnd SdlBackend::DrawFrame(Engine& engine, HoldPolicy::Step step, bool arrived, Uint64 frameStart) {
    const std::uint64_t hash = drawList_.Build(engine);
    if (!stale_ && presented_ > 0 && hash == shownHash_ && !(incomplete_ && arrived)) return FrameEnd{Outcome::Skip, hash};
    LayOut();
    const DamageTracker::Damage damage = Damaged(arrived);
    const std::size_t cover = damage.full ? CoverIndex() : 0;
    const Ahead ahead = DrawAhead(damage, cover, frameStart);
    if (ahead == Ahead::Held) return FrameEnd{Outcome::Hold, hash};
    hold_.Shown(cover > 0 && ahead != Ahead::Ready);  // shown in full from now on, unless a sheet hides what is still to come
    if (!damage.full) {
        painter_->ClearInexact();
        DrawDamaged(damage.rects);
        float area = 0;
        for (const DamageRect& r : damage.rects) area += r.area();
        return FrameEnd{Outcome::Partial, hash, area / table_.area()};
    }
    Outcome drawn = Outcome::Full;
    if (cover > 0) {
        Draw(cover);
    } else if (window_->software() && presented_ > 0) {
        drawn = DrawOverStill(damage.unchanged);
    } else {
        Draw();
    }
    if (step == HoldPolicy::Step::Ask) {
        // Drawn only to ask for its pictures: shown once they are read, or the wait is up.
        hold_.Asked();
        return FrameEnd{Outcome::Hold, hash};
    }
    SDL_RenderPresent(&window_->renderer());
    return FrameEnd{drawn, hash};
}

void SdlBackend::LayOut() {
    const std::vector<DrawItem>& items = drawList_.items();
    const std::vector<std::uint64_t>& hashes = drawList_.itemHashes();
    painter_->Begin();
    // An item the same as the one shown at its place covers the same box.
    shownBounds_.swap(bounds_);
    bounds_.clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        bounds_.push_back(!stale_ && i < shownHashes_.size() && i < shownBounds_.size() && shownHashes_[i] == hashes[i]
                              ? shownBounds_[i]
                              : painter_->Bounds(items[i]));
}

DamageTracker::Damage SdlBackend::Damaged(bool arrived) {
    if (arrived && incomplete_) damage_.Invalidate(inexactHashes_);
    // Only the software renderer keeps the last frame's pixels to paint over.
    if (window_->software() && !stale_ && presented_ > 0) return damage_.Compare(drawList_.itemHashes(), bounds_);
    DamageTracker::Damage damage;
    damage.full = true;
    return damage;
}

SdlBackend::Ahead SdlBackend::DrawAhead(const DamageTracker::Damage& damage, std::size_t cover, Uint64 frameStart) {
    // Frames of a new scene held back, or whose sheet hides the table, draw the kept layers
    // ahead a slice a frame, so the frame that shows them all costs no full repaint.
    if (!window_->software() || !damage.full || !(hold_.buildingAhead() || cover > 0)) return Ahead::Short;
    const Uint64 deadline = frameStart + static_cast<Uint64>(kBuildBudget * static_cast<double>(SDL_GetPerformanceFrequency()));
    painter_->Prefetch(drawList_.items(), 0, drawList_.items().size());
    // A held frame shows nothing, so it always has time for one; one whose sheet is shown may not.
    const bool built = UpdateStill(cover > 0 ? cover : StillCut(damage.unchanged), deadline, true, cover == 0);
    const bool ready = built && !textures_->loading() && !text_->pending();
    // The last picture stays up meanwhile, as while the new scene's pictures are read.
    if (hold_.buildingAhead() && cover == 0 && !ready) return Ahead::Held;
    return ready ? Ahead::Ready : Ahead::Short;
}

void SdlBackend::EndPresent(const FrameEnd& frame) {
    skipped_ = frame.outcome == Outcome::Skip || frame.outcome == Outcome::Hold;
    partial_ = frame.outcome == Outcome::Partial;
    if (skipped_) {
        // A held frame the hardware renderer drew is not what the window shows.
        if (frame.outcome == Outcome::Hold && !window_->software()) stale_ = true;
        textures_->EndFrame(frame.outcome == Outcome::Hold);
        return;
    }
    repainted_ = frame.repainted;
    // Items drawn without their right picture are drawn again when it comes.
    itemsDrawn_ += painter_->drawn().size();
    const std::vector<std::uint64_t>& hashes = drawList_.itemHashes();
    if (!partial_) inexactHashes_.clear();
    for (std::size_t i : painter_->drawn()) inexactHashes_.erase(hashes[i]);
    for (std::size_t i : painter_->inexact()) inexactHashes_.insert(hashes[i]);
    if (frame.outcome == Outcome::OverStill) inexactHashes_.insert(cache_->inexact().begin(), cache_->inexact().end());
    incomplete_ = !inexactHashes_.empty();
    shownHashes_ = hashes;
    damage_.Shown(shownHashes_, bounds_);
    textures_->EndFrame(true);
    shownHash_ = frame.hash;
    stale_ = false;
    ++presented_;
    // Loading the mixer holds the loader's lock, which new threads wait on: not before the first frame.
    mixer_->Start();
}

bool SdlBackend::SaveScreenshot(Engine& engine, const std::string& path) {
    Attach(engine);
    shownHash_ = drawList_.Build(engine);
    // A picture shows everything the frame holds: its images are read first, its texts all rendered.
    text_->BeginFrame(0);
    textures_->BeginFrame(0, 0);
    painter_->Begin();
    bounds_.clear();
    for (const DrawItem& item : drawList_.items()) bounds_.push_back(painter_->Bounds(item));
    Draw();
    const Uint64 giveUp = SDL_GetTicks64() + kScreenshotWaitMs;
    while (textures_->loading() && SDL_GetTicks64() < giveUp) {
        SDL_Delay(1);
        if (textures_->Pump()) Draw();
    }
    damage_.Forget();  // the next frame repaints in full
    cache_->Forget();  // the pictures it waited for are not marked in the kept layers
    stale_ = true;
    SDL_Renderer& r = window_->renderer();
    // The window as shown, at its pixels, bars and all.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(&r, &w, &h);
    SDL_RenderSetLogicalSize(&r, 0, 0);
    SDL_RenderSetScale(&r, 1, 1);
    SDL_RenderSetViewport(&r, nullptr);
    SdlSurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    bool ok = shot && SDL_RenderReadPixels(&r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    SDL_RenderSetLogicalSize(&r, window_->tableWidth(), window_->tableHeight());
    std::string error = ok ? std::string() : SDL_GetError();
    ok = ok && PngWriter::Write(*shot, path, error);
    if (!ok) console_->Error("Screenshot '" + path + "' could not be saved: " + error);
    SDL_RenderPresent(&r);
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

void SdlBackend::PlayClip(SourceKey source, const AudioClip& clip, float volume, bool loop) { mixer_->Play(source, clip, volume, loop); }
void SdlBackend::StopClip(SourceKey source) { mixer_->Stop(source); }
void SdlBackend::PauseAudio(bool paused) { mixer_->Pause(paused); }

void SdlBackend::Wake() {
    // One wake in the queue at a time: a burst of posts wakes the loop once.
    if (wakeEvent_ == static_cast<Uint32>(-1) || wakeQueued_.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    if (SDL_PushEvent(&e) <= 0) wakeQueued_ = false;
}

void SdlBackend::SetTextInput(bool on) {
    if (on == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlBackend::LeaveApp() {
#ifdef __ANDROID__
    SDL_AndroidBackButton();
#endif
}
void SdlBackend::SetVolume(SourceKey source, float volume) { mixer_->SetVolume(source, volume); }
bool SdlBackend::IsPlaying(SourceKey source) const { return mixer_->IsPlaying(source); }

}  // namespace vaults
