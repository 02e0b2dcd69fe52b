#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/WallClock.h"

namespace vaults {

class Component;

// The runtime: scenes in build order, the frame loop, routines, tweens, time, random numbers,
// resources and the console. One frame: posted callbacks and input, Start and Update of every
// active component, routines, tweens, destruction, then the scene load requested this frame.
// In the background a frame only reads the events that may bring the app back.
class Engine {
public:
    using SceneBuilder = std::function<void(Scene&)>;
    using SceneLoadedListener = std::function<void(Scene&)>;

    explicit Engine(Backend& backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Backend& backend() { return backend_; }
    Console& console() { return console_; }
    Time& time() { return time_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }
    RoutineScheduler& routines() { return routines_; }
    TweenSystem& tweens() { return tweens_; }
    WallClock& clock() { return clock_; }
    ComponentTypes& componentTypes() { return componentTypes_; }

    const std::string& persistentDataPath() const { return dataPath_; }
    void SetPersistentDataPath(std::string path) { dataPath_ = std::move(path); }

    // Scenes take their build index from the order they are registered in.
    void RegisterScene(std::string name, SceneBuilder builder);
    int sceneCountInBuildSettings() const { return static_cast<int>(catalog_.size()); }
    int BuildIndexOf(std::string_view name) const;
    std::string SceneNameAt(int buildIndex) const;
    // Requests a load; it takes effect at the end of the frame. Unknown scenes are logged and ignored.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Loads at once (start-up and tests, between frames).
    bool LoadSceneNow(std::string_view name);
    bool loadPending() const { return pendingLoad_.has_value(); }
    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }
    // The object (a root) survives every later scene load.
    void DontDestroyOnLoad(SceneObject& object);
    int AddSceneLoadedListener(SceneLoadedListener listener);
    void RemoveSceneLoadedListener(int id);

    // The table's arrangement follows the window's shape: portrait 1080 × 1920, landscape 1920 × 1080.
    static constexpr float kPortraitWidth = 1080, kPortraitHeight = 1920;
    bool landscape() const { return landscape_; }
    float tableWidth() const { return landscape_ ? kPortraitHeight : kPortraitWidth; }
    float tableHeight() const { return landscape_ ? kPortraitWidth : kPortraitHeight; }
    // Called with the new arrangement when the window changes shape, before that frame's components run.
    int AddShapeListener(std::function<void(bool landscape)> listener);
    void RemoveShapeListener(int id);
    // Asks the backend for the window's shape and re-lays the table if it changed.
    void RefreshShape();
    // Off, every window keeps the portrait table, letterboxed (a test that needs it so).
    void AllowLandscape(bool on) { landscapeAllowed_ = on; }

    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // The UI object whose click handlers are running, or that was clicked last.
    SceneObject* selectedObject() const { return selected_; }
    void SetSelectedObject(SceneObject* object) { selected_ = object; }
    // The control the keyboard is on, and whether its ring shows: keys show it, the pointer hides it.
    SceneObject* focusedObject() const { return focused_; }
    void SetFocusedObject(SceneObject* object) { focused_ = object; }
    bool focusShown() const { return focusShown_; }
    void ShowFocus(bool shown) { focusShown_ = shown; }

    // From any thread: runs fn on the main loop at the start of the next frame, waking it.
    void Post(std::function<void()> fn);
    void SetInputHandler(std::function<void(const InputEvent&)> handler) { inputHandler_ = std::move(handler); }
    void QueueInput(const InputEvent& event) { queuedInput_.push_back(event); }
    // Taps handled since the engine started: what tells a component that the player tapped anywhere.
    std::uint64_t tapCount() const { return taps_; }

    void Step(float dt);
    // Frame time until the next step has work of its own beyond polling components: 0 for a
    // posted callback, input, a scene load, a running tween or a routine waiting a frame; the
    // time left of the shortest timed wait; negative when only an event can bring work.
    double SecondsToNextDue();
    // Frames of dt seconds until the first that does more than poll components and move tweens
    // on: a posted callback, input, a start or scene load, a routine resuming or a tween landing.
    // -1 when only an event can bring work.
    long FramesToNextDue(float dt);
    // Passes frames of dt in which FramesToNextDue says nothing is due: time, waits and tweens
    // count them, and no component is polled (polling would find nothing changed).
    void PassIdleFrames(long frames, float dt);
    // Nothing is drawn while the app is in the background.
    void Render() {
        if (!suspended_) backend_.Present(*this);
    }
    // In the background: sound holds, frames run no component, routine or tween, and game
    // time stands still until a Foreground event.
    bool suspended() const { return suspended_; }

    // Component lifecycle, driven by objects and scenes.
    void Activate(Component& c);
    void Deactivate(Component& c);
    void Retire(Component& c);

private:
    void RunPosted();
    void CollectInput();
    bool ApplyLifecycle();
    void SetSuspended(bool suspended);
    void RunInput();
    void StartAndUpdate(Scene& scene, bool update);
    void ApplyPendingLoad();
    void KeepPersistent(Scene& from);
    void MoveTree(Scene& from, SceneObject& object);

    struct CatalogEntry {
        std::string name;
        SceneBuilder builder;
    };

    Backend& backend_;
    Console console_;
    Time time_;
    Random random_;
    WallClock clock_;
    Resources resources_;
    TweenSystem tweens_;
    RoutineScheduler routines_;
    ComponentTypes componentTypes_;  // before the scenes: their components are looked up as they end
    std::string dataPath_;
    std::vector<CatalogEntry> catalog_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::optional<int> pendingLoad_;
    std::vector<std::pair<int, SceneLoadedListener>> loadedListeners_;
    int nextListenerId_ = 1;
    std::vector<SceneObject*> keepOnLoad_;
    SceneObject* selected_ = nullptr;
    SceneObject* focused_ = nullptr;
    bool focusShown_ = false;
    bool quit_ = false;
    bool landscape_ = false;
    bool landscapeAllowed_ = true;
    std::vector<std::pair<int, std::function<void(bool)>>> shapeListeners_;
    // A component may be waiting for its Start: set by every activation, cleared by the pass that starts them.
    bool startsPending_ = true;
    bool suspended_ = false;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_;
    std::vector<InputEvent> queuedInput_;
    std::uint64_t taps_ = 0;
    std::vector<InputEvent> input_;
    std::function<void(const InputEvent&)> inputHandler_;
};

}  // namespace vaults
