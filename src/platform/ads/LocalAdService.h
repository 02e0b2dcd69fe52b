#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/AdClient.h"
#include "platform/ads/AdSettings.h"
#include "platform/core/Component.h"

namespace vaults {

class AdVideo;

// The advertising service of our own: no network, it plays a short full-screen promotion
// drawn by the engine and reports how it ended. It lives on "AdService" in the scene that
// outlives every load, so a video goes on across a scene change; its picture is drawn in the
// active scene, on top of everything, and redrawn in the next scene when one loads.
class LocalAdService : public ComponentBase<LocalAdService> {
public:
    static constexpr double kVideoSeconds = 5.0;
    static constexpr double kSkipAfterSeconds = 2.0;

    // The engine's service, made on first use.
    static LocalAdService& Of(Engine& engine);

    LocalAdService() = default;
    LocalAdService(const LocalAdService&) = delete;  // one per engine, never cloned

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void Initialize(std::string_view gameId, bool testMode);
    bool IsReady(std::string_view placement) const;
    // Starts a video; onResult (may be empty) gets its end on the main loop.
    void Play(std::string_view placement, std::function<void(ShowResult)> onResult);
    // Reports a show that could not start.
    void Fail(std::string_view placement, std::string_view why, std::function<void(ShowResult)> onResult);
    // The Skip button; ignored before the skip delay has passed.
    void Skip();

    bool initialized() const { return initialized_; }
    bool testMode() const { return testMode_; }
    const std::string& gameId() const { return gameId_; }
    const AdSettings& settings() const { return settings_; }
    bool playing() const { return playback_.has_value(); }
    double elapsed() const { return playback_ ? playback_->elapsed : 0.0; }

private:
    friend class AdVideo;
    struct Playback {
        std::string placement;
        double elapsed = 0;
        std::function<void(ShowResult)> onResult;
    };

    void Finish(ShowResult result);
    void Deliver(std::function<void(ShowResult)> onResult, ShowResult result);
    void ShowPicture();
    void OnVideoDestroyed(const AdVideo* video);

    AdSettings settings_;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    bool toldNoGameId_ = false;
    std::optional<Playback> playback_;
    AdVideo* video_ = nullptr;
    int loadedListener_ = 0;
};

}  // namespace vaults
