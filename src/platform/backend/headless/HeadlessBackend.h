#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"

namespace vaults {

// No window and no sound card: every sound played is recorded, and a clip "plays" for its length.
class HeadlessBackend : public Backend {
public:
    struct Play {
        double time;
        SourceKey source;
        std::string clip;
        float volume;
        bool loop;
    };

    const char* name() const override { return "headless"; }
    void BeginFrame(double now) override { now_ = now; }
    void PollInput(std::vector<InputEvent>&) override {}
    void Present(Engine&) override { ++presented_; }

    void PlayClip(SourceKey source, const AudioClip& clip, float volume, bool loop) override;
    void StopClip(SourceKey source) override { playing_.erase(source); }
    void SetVolume(SourceKey source, float volume) override;
    bool IsPlaying(SourceKey source) const override;
    void PauseAudio(bool paused) override { audioPaused_ = paused; }
    void LeaveApp() override { ++leaveRequests_; }
    void SetTextInput(bool on) override { textInput_ = on; }
    bool textInput() const { return textInput_; }
    // The window it stands for: its shape chooses the table's arrangement.
    bool WindowIsWide() const override { return windowW_ > windowH_; }
    void SetWindowSize(int w, int h) {
        windowW_ = w;
        windowH_ = h;
    }

    const std::vector<Play>& plays() const { return plays_; }
    void ClearPlays() { plays_.clear(); }
    // Keep no record of plays (long simulations).
    void SetRecording(bool on) { recording_ = on; }
    float VolumeOf(SourceKey source) const;
    std::size_t presentedFrames() const { return presented_; }
    bool audioPaused() const { return audioPaused_; }
    // Back presses the game left to the system.
    int leaveRequests() const { return leaveRequests_; }

private:
    struct Playing {
        double until;
        float volume;
    };
    double now_ = 0;
    bool recording_ = true;
    std::size_t presented_ = 0;
    bool audioPaused_ = false;
    int leaveRequests_ = 0;
    bool textInput_ = false;
    int windowW_ = 1080, windowH_ = 1920;
    std::vector<Play> plays_;
    std::map<SourceKey, Playing> playing_;
};

}  // namespace vaults
