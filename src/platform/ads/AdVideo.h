#pragma once
#include <array>

#include "platform/core/Component.h"

namespace vaults {

class Image;
class Label;
class LocalAdService;

// The picture of a local video: a full-screen promotion for the game, laid out from the
// moment of the video alone, so it can be redrawn in a new scene without a jump. Its root
// "AdOverlay" swallows every tap but the Skip button's ("AdSkipButton").
class AdVideo : public ComponentBase<AdVideo> {
public:
    static AdVideo& Create(Scene& scene, LocalAdService& service);

    AdVideo() = default;
    AdVideo(const AdVideo&) = delete;  // belongs to one playback, never cloned

    // Lays out the frame `elapsed` seconds into the video and keeps it on top of the scene.
    void Present(double elapsed, bool testMode);
    void Detach() { service_ = nullptr; }
    void OnDestroy() override;

private:
    void Build();

    LocalAdService* service_ = nullptr;
    Label* title_ = nullptr;
    Label* tagline_ = nullptr;
    Label* offer_ = nullptr;
    Label* countdown_ = nullptr;
    Image* progress_ = nullptr;
    SceneObject* coin_ = nullptr;
    SceneObject* playNow_ = nullptr;
    SceneObject* testMark_ = nullptr;
    SceneObject* skip_ = nullptr;
    std::array<SceneObject*, 4> cards_{};
};

}  // namespace vaults
