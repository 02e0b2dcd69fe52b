#pragma once
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class AudioSource;
struct AudioClip;

// The table's sound effects on one audio source: 0 dealing, 1 pop, 2 reposition.
class GameSounds : public ComponentBase<GameSounds> {
public:
    std::vector<const AudioClip*> audioClips;
    AudioSource* audioSource = nullptr;
    static GameSounds* sounds;

    void Start() override;
    void OnDestroy() override;

    void PlayDealingSound() { Play(0); }
    void PlayPopSound() { Play(1); }
    void PlayReposition() { Play(2); }
    void PlayClick() {}
    void Play(int index);
};

}  // namespace vaults
