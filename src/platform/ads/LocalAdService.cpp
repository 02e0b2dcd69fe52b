/*
 * Runs one ad at a time from its start to its reported result. Play checks the conditions and
 * fills playback_, Update advances the time, and Finish ends it at full length or on Skip.
 * playback_ decides whether an ad is running, while video_ only points to its current picture and
 * may be null for a while; ShowPicture then makes a new one. Results leave through Deliver, which
 * posts them to the engine, so a callback runs after the call that caused it has returned.
 */
#include "platform/ads/LocalAdService.h"

#include "platform/ads/AdVideo.h"
#include "platform/core/Engine.h"

namespace vaults {

LocalAdService& LocalAdService::Of(Engine& engine) { return engine.persistentScene().FindOrCreate<LocalAdService>("AdService"); }

void LocalAdService::Awake() {
    settings_ = AdSettings::Load(engine().persistentDataPath(), console());
    // A load can take the old picture with it; ShowPicture then builds one in the new scene at the
    // time already reached. The listener captures this, so OnDestroy has to remove it.
    loadedListener_ = engine().AddSceneLoadedListener([this](Scene&) {
        if (playback_) ShowPicture();
    });
}

void LocalAdService::OnDestroy() {
    engine().RemoveSceneLoadedListener(loadedListener_);
    if (video_) {
        // Detached first, so that the picture's own OnDestroy does not call back into a service
        // that is going away.
        video_->Detach();
        video_->scene().Destroy(video_->gameObject());
        video_ = nullptr;
    }
    playback_.reset();
}

void LocalAdService::Initialize(std::string_view gameId, bool testMode) {
    if (gameId.empty()) {
        if (!toldNoGameId_)
            console().Warning(
                "Ads: no game identifier set (VAULTS_AD_GAME_ID, or \"gameId\" under \"ads\" in settings.json); ads stay off");
        toldNoGameId_ = true;
        return;
    }
    // A refused identifier changes nothing: an earlier initialisation stays in force.
    if (!AdSettings::IsValidGameId(gameId)) {
        console().Error("Ads: the game identifier \"" + std::string(gameId) + "\" is not seven digits; ignored");
        return;
    }
    if (initialized_ && gameId_ == gameId && testMode_ == testMode) return;
    gameId_ = std::string(gameId);
    testMode_ = testMode;
    initialized_ = true;
    console().Log("Ads: initialised for game " + gameId_ + (testMode_ ? " in test mode" : ""));
}

bool LocalAdService::IsReady(std::string_view placement) const {
    // Fill::Fail still counts as ready, so the failure only comes out when Play is called.
    return initialized_ && !placement.empty() && settings_.fill != AdSettings::Fill::Off && !playback_;
}

void LocalAdService::Play(std::string_view placement, std::function<void(ShowResult)> onResult) {
    if (!initialized_) return Fail(placement, "the ads are not initialised", std::move(onResult));
    if (playback_) return Fail(placement, "a video is already on screen", std::move(onResult));
    if (settings_.fill == AdSettings::Fill::Off) return Fail(placement, "it has no video to show", std::move(onResult));
    if (settings_.fill == AdSettings::Fill::Fail) return Fail(placement, "the video failed to load", std::move(onResult));
    if (!engine().activeScene()) return Fail(placement, "there is no scene to show it in", std::move(onResult));
    // Set before ShowPicture, which draws nothing without a playback.
    playback_ = Playback{std::string(placement), 0.0, std::move(onResult)};
    console().Log("Ads: playing \"" + playback_->placement + "\"" + (testMode_ ? " (test ad)" : ""));
    ShowPicture();
}

void LocalAdService::Fail(std::string_view placement, std::string_view why, std::function<void(ShowResult)> onResult) {
    console().Warning("Ads: cannot show \"" + std::string(placement) + "\": " + std::string(why));
    Deliver(std::move(onResult), ShowResult::Failed);
}

void LocalAdService::Skip() {
    if (!playback_ || playback_->elapsed < kSkipAfterSeconds) return;
    Finish(ShowResult::Skipped);
}

void LocalAdService::Update() {
    if (!playback_) return;
    playback_->elapsed += time().deltaTime();
    if (playback_->elapsed >= kVideoSeconds) {
        Finish(ShowResult::Finished);
        return;
    }
    ShowPicture();
}

void LocalAdService::Finish(ShowResult result) {
    // Moved out and reset first, so playback_ is already empty when the callback runs and that
    // callback can start the next video.
    Playback done = std::move(*playback_);
    playback_.reset();
    if (video_) {
        video_->scene().Destroy(video_->gameObject());
        video_ = nullptr;
    }
    console().Log("Ads: \"" + done.placement + "\" " + std::string(ToString(result)));
    Deliver(std::move(done.onResult), result);
}

void LocalAdService::Deliver(std::function<void(ShowResult)> onResult, ShowResult result) {
    // Never from inside Show or a frame's update: the caller's state settles first.
    if (onResult) engine().Post([onResult = std::move(onResult), result] { onResult(result); });
}

void LocalAdService::ShowPicture() {
    if (!playback_) return;
    if (!video_) {
        Scene* scene = engine().activeScene();
        if (!scene) return;
        video_ = &AdVideo::Create(*scene, *this);
    }
    video_->Present(playback_->elapsed, testMode_);
}

void LocalAdService::OnVideoDestroyed(const AdVideo* video) {
    // Compared because the end of an older picture must not clear the pointer to a newer one.
    if (video_ == video) video_ = nullptr;
}

}  // namespace vaults
