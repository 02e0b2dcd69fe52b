#pragma once
#include <SDL_mixer.h>

#include <memory>
#include <string>

#include "platform/core/SharedLibrary.h"

namespace vaults {

// SDL_mixer, loaded when sound is first opened instead of with the program: it brings a dozen
// codec and synthesiser libraries with it, and loading those would hold the first frame back.
class MixerLibrary {
public:
    // The library and every function the mixer calls; null with the reason when any is missing.
    static std::unique_ptr<MixerLibrary> Load(std::string& error);
    // The same from a named file, for tests.
    static std::unique_ptr<MixerLibrary> Load(const char* file, std::string& error);
    MixerLibrary(const MixerLibrary&) = delete;
    MixerLibrary& operator=(const MixerLibrary&) = delete;

    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;

private:
    explicit MixerLibrary(const char* file);
    SharedLibrary library_;
};

}  // namespace vaults
