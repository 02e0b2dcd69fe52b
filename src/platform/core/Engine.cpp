/*
 * Drives the scenes frame by frame. Step gathers input, runs posted callbacks and the input
 * handler, starts and updates components in the persistent and then the active scene, moves
 * routines and tweens on, removes destroyed objects and last applies a requested load. Components
 * come in through Activate and go out through Retire, which keep the flags that StartAndUpdate
 * reads. For stretches with nothing due, FramesToNextDue and PassIdleFrames replace full steps.
 * Only the queue behind Post is guarded by a mutex; the other state belongs to the main loop.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace vaults {

// The persistent scene has index -1, which no registered scene can have, and no builder fills it,
// so it finishes loading here.
Engine::Engine(Backend& backend)
    : backend_(backend),
      resources_(console_),
      routines_(console_, tweens_),
      persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)) {
    persistent_->FinishLoading();
}

// The scenes end here, while the console, routines and other members that Retire and the callbacks
// may use still exist.
Engine::~Engine() {
    if (active_) active_->DestroyAll();
    persistent_->DestroyAll();
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    catalog_.push_back(CatalogEntry{std::move(name), std::move(builder)});
}

// If two scenes share a name, the one registered first is found.
int Engine::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < catalog_.size(); ++i)
        if (catalog_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string Engine::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) return {};
    return catalog_[static_cast<std::size_t>(buildIndex)].name;
}

bool Engine::LoadScene(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        console_.Error("Scene '" + std::string(name) + "' is not in the build and cannot be loaded");
        return false;
    }
    // A later request before the load is applied replaces this one.
    pendingLoad_ = index;
    return true;
}

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        console_.Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build and cannot be loaded");
        return false;
    }
    pendingLoad_ = buildIndex;
    return true;
}

bool Engine::LoadSceneNow(std::string_view name) {
    if (!LoadScene(name)) return false;
    ApplyPendingLoad();
    return true;
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    if (&root->scene() == persistent_.get()) return;
    // The root is only noted here; it stays in its scene until KeepPersistent moves it at the next
    // load.
    if (std::find(keepOnLoad_.begin(), keepOnLoad_.end(), root) == keepOnLoad_.end()) keepOnLoad_.push_back(root);
}

int Engine::AddSceneLoadedListener(SceneLoadedListener listener) {
    loadedListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void Engine::RemoveSceneLoadedListener(int id) {
    std::erase_if(loadedListeners_, [id](const auto& l) { return l.first == id; });
}

void Engine::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(fn));
    }
    // Wakes the loop after the callback is queued, so that the woken frame finds it.
    backend_.Wake();
}

double Engine::SecondsToNextDue() {
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty()) return 0;
    }
    if (!queuedInput_.empty() || pendingLoad_ || tweens_.activeCount() > 0) return 0;
    return routines_.SecondsToNextResume();
}

// Work already at hand answers 1, the very next frame. A negative count means that side has
// nothing due, so the smaller is taken only when both have one: routines 5 and tweens 12 give 5,
// routines -1 and tweens 12 give 12.
long Engine::FramesToNextDue(float dt) {
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty()) return 1;
    }
    if (!queuedInput_.empty() || pendingLoad_ || startsPending_) return 1;
    const long routines = routines_.FramesToNextResume(dt);
    const long tweens = tweens_.FramesToNextFinish(dt);
    if (routines < 0) return tweens;
    return tweens < 0 ? routines : std::min(routines, tweens);
}

// Use the same dt that FramesToNextDue was asked with, and stop short of its answer: if it said 5,
// at most 4 frames may pass here and the fifth needs Step.
void Engine::PassIdleFrames(long frames, float dt) {
    for (long i = 0; i < frames; ++i) {
        time_.BeginFrame(dt);
        routines_.BeginFrame(time_.frameCount(), dt);
        routines_.PassIdleFrame();
        tweens_.PassIdleFrame(dt, time_.frameCount());
    }
}

void Engine::RunPosted() {
    {
        std::lock_guard lock(postedMutex_);
        // The swap empties the shared queue under the lock and the callbacks run without it. A
        // callback can therefore call Post without a deadlock, and what it posts waits for the
        // next frame.
        running_.swap(posted_);
    }
    for (auto& fn : running_) fn();
    running_.clear();
}

void Engine::CollectInput() {
    input_.clear();
    backend_.PollInput(input_);
    input_.insert(input_.end(), queuedInput_.begin(), queuedInput_.end());
    queuedInput_.clear();
}

// Goes to the background or comes back as the events say; false while the app stays away.
bool Engine::ApplyLifecycle() {
    // Remembers a trip to the background even when the return came in the same batch: Background,
    // Tap, Foreground ends not suspended, yet the tap is dropped.
    bool away = false;
    for (const auto& e : input_) {
        if (e.kind == InputEvent::Kind::Background) {
            SetSuspended(true);
            away = true;
        }
        if (e.kind == InputEvent::Kind::Foreground) SetSuspended(false);
        // Noted here because Step returns before RunInput while the app is away.
        if (e.kind == InputEvent::Kind::Quit) quit_ = true;
    }
    // A tap that came with a trip to the background was not meant for what shows on return.
    if (away || suspended_) std::erase_if(input_, [](const InputEvent& e) { return e.kind != InputEvent::Kind::Quit; });
    return !suspended_;
}

void Engine::SetSuspended(bool suspended) {
    // A repeated event changes nothing, so components hear of each change once.
    if (suspended_ == suspended) return;
    suspended_ = suspended;
    console_.Log(suspended ? "App in the background: sound and play hold" : "App back in the foreground");
    backend_.PauseAudio(suspended);
    for (Scene* scene : {persistent_.get(), active_.get()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->objects_.size(); ++i) {
            SceneObject* o = scene->objects_[i].get();
            if (!o->activeInHierarchy() || o->destroyRequested()) continue;
            for (std::size_t k = 0; k < o->components_.size(); ++k) {
                Component& c = *o->components_[k];
                if (c.enabled_ && !c.destroyed_ && c.awoken_) c.OnApplicationPause(suspended);
            }
        }
    }
}

void Engine::RunInput() {
    for (const auto& e : input_) {
        if (e.kind == InputEvent::Kind::Quit) {
            quit_ = true;
            continue;
        }
        if (e.kind == InputEvent::Kind::Background || e.kind == InputEvent::Kind::Foreground) continue;
        if (e.kind == InputEvent::Kind::Tap) ++taps_;
        if (inputHandler_) inputHandler_(e);
    }
}

// Serves both passes: without update it calls Start on components that have not had it, with
// update it calls Update on those that have. A component activated during the update pass thus
// waits for its Start until the next frame.
void Engine::StartAndUpdate(Scene& scene, bool update) {
    // Index loops: objects and components may be added while callbacks run.
    for (std::size_t i = 0; i < scene.objects_.size(); ++i) {
        SceneObject* o = scene.objects_[i].get();
        if (update && o->pollers_ == 0) continue;  // no Update here would do anything
        if (!o->activeInHierarchy() || o->destroyRequested()) continue;
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            if (update && !c.polls_) continue;
            if (!c.enabled_ || c.destroyed_ || !c.awoken_) continue;
            if (!update) {
                if (!c.started_) {
                    c.started_ = true;
                    c.Start();
                }
            } else if (c.started_) {
                c.Update();
            }
            // The callback may have deactivated its own object; the components after it then get
            // no call in this pass.
            if (!o->activeInHierarchy()) break;
        }
    }
}

void Engine::Step(float dt) {
    CollectInput();
    // Leaving before BeginFrame keeps game time and timed waits still; posted callbacks stay
    // queued until the app is back.
    if (!ApplyLifecycle()) return;
    time_.BeginFrame(dt);
    routines_.BeginFrame(time_.frameCount(), dt);
    tweens_.SetFrame(time_.frameCount());
    backend_.BeginFrame(time_.time());
    RunPosted();
    // Comes before RunInput so that taps meet the new arrangement.
    RefreshShape();
    RunInput();
    if (startsPending_) {
        startsPending_ = false;  // a Start that activates another sets it again
        StartAndUpdate(*persistent_, false);
        if (active_) StartAndUpdate(*active_, false);
    }
    StartAndUpdate(*persistent_, true);
    if (active_) StartAndUpdate(*active_, true);
    routines_.ResumeReady();
    tweens_.Advance(dt, time_.frameCount());
    persistent_->FlushDestroyed();
    if (active_) active_->FlushDestroyed();
    // Last in the frame, when no component, routine or tween of the old scene is in the middle of
    // its work.
    ApplyPendingLoad();
}

// Each object is handed over by itself, so the children must follow one by one or they would end
// with the old scene.
void Engine::MoveTree(Scene& from, SceneObject& object) {
    persistent_->Adopt(from.Take(object));
    for (auto* child : object.children()) MoveTree(from, *child);
}

void Engine::KeepPersistent(Scene& from) {
    for (SceneObject* root : keepOnLoad_)
        if (&root->scene() == &from && !root->destroyRequested()) MoveTree(from, *root);
    keepOnLoad_.clear();
}

int Engine::AddShapeListener(std::function<void(bool)> listener) {
    const int id = nextListenerId_++;
    shapeListeners_.emplace_back(id, std::move(listener));
    return id;
}

void Engine::RemoveShapeListener(int id) {
    std::erase_if(shapeListeners_, [id](const auto& entry) { return entry.first == id; });
}

void Engine::RefreshShape() {
    const bool wide = landscapeAllowed_ && backend_.WindowIsWide();
    if (wide == landscape_) return;
    landscape_ = wide;
    console_.Log(std::string("Table arrangement: ") + (wide ? "landscape" : "portrait"));
    // Walks a copy, so a listener may add or remove listeners; one removed during the walk is
    // still called this time.
    auto listeners = shapeListeners_;
    for (auto& [id, fn] : listeners) fn(wide);
}

void Engine::ApplyPendingLoad() {
    if (!pendingLoad_) return;
    const int index = *pendingLoad_;
    // Cleared before anything runs, so a LoadScene called by the builder or an Awake stands as a
    // new request.
    pendingLoad_.reset();
    if (active_) {
        // Kept objects must leave before DestroyAll, which would end them with the scene.
        KeepPersistent(*active_);
        active_->DestroyAll();
        active_.reset();
    }
    // A kept object could still be selected or focused, but a new scene begins with neither.
    selected_ = nullptr;
    focused_ = nullptr;
    // Settles the arrangement first, so the builder reads the right table size.
    RefreshShape();
    active_ = std::make_unique<Scene>(*this, catalog_[static_cast<std::size_t>(index)].name, index);
    catalog_[static_cast<std::size_t>(index)].builder(*active_);
    time_.MarkLevelLoaded();
    active_->FinishLoading();
    auto listeners = loadedListeners_;
    for (auto& [id, fn] : listeners) fn(*active_);
}

// Awake runs once, even for a disabled component; OnEnable also needs the component enabled and
// its object active. Those conditions are read after Awake, which may change them. Each flag is
// set before its callback, so a nested activation does not repeat the call.
void Engine::Activate(Component& c) {
    if (c.destroyed_) return;
    if (!c.started_) startsPending_ = true;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyed_ && c.object_->activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void Engine::Deactivate(Component& c) {
    // OnDisable only answers an earlier OnEnable, so callers need not check whether there was one.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

// Ends a component once: OnDisable, OnDestroy, then its routines. The routines are stopped last,
// so one started inside OnDestroy ends too. A component that never awoke gets no OnDestroy.
void Engine::Retire(Component& c) {
    if (c.destroyed_) return;
    Deactivate(c);
    if (c.awoken_) c.OnDestroy();
    c.destroyed_ = true;
    routines_.StopAll(&c);
    if (selected_ == c.object_) selected_ = nullptr;
    if (focused_ == c.object_) focused_ = nullptr;
}

}  // namespace vaults
