#pragma once
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class AudioSource;
struct AudioClip;

// Scene music and interface tones. Survives every scene load; lives in a scene that loads once per run.
class MusicManager : public ComponentBase<MusicManager> {
public:
    std::vector<const AudioClip*> musicClips;  // by build index; 4 win tune, 5 loss tune
    AudioSource* musicSource = nullptr;
    AudioSource* clickSource = nullptr;
    std::vector<const AudioClip*> clips;  // 0 click, 1 error, 2 success

    static MusicManager* m_manager;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    static void PlayClick();
    static void PlayErrorTone();
    static void PlaySuccessTone();
    static void PlayEndGame(int index);
    void SetVolume(float volume);

private:
    void Play(int index);
    void OnLevelFinishedLoading();
    std::vector<int> listeners_;
};

}  // namespace vaults
