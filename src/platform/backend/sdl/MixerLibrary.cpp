#include "platform/backend/sdl/MixerLibrary.h"

#include <SDL.h>

namespace vaults {

namespace {

// The file each platform's SDL_mixer is found under.
#if defined(__ANDROID__)
constexpr const char* kMixerFile = "libSDL2_mixer.so";
#elif defined(_WIN32)
constexpr const char* kMixerFile = "SDL2_mixer.dll";
#elif defined(__APPLE__)
constexpr const char* kMixerFile = "libSDL2_mixer-2.0.0.dylib";
#else
constexpr const char* kMixerFile = "libSDL2_mixer-2.0.so.0";
#endif

template <class F>
bool Resolve(void* handle, F& fn, const char* name, std::string& error) {
    fn = reinterpret_cast<F>(SDL_LoadFunction(handle, name));
    if (!fn && error.empty()) error = std::string(name) + " is missing from SDL_mixer";
    return fn != nullptr;
}

}  // namespace

std::unique_ptr<MixerLibrary> MixerLibrary::Load(std::string& error) { return Load(kMixerFile, error); }

std::unique_ptr<MixerLibrary> MixerLibrary::Load(const char* file, std::string& error) {
    std::unique_ptr<MixerLibrary> lib(new MixerLibrary());
    lib->handle_ = SDL_LoadObject(file);
    if (!lib->handle_) {
        error = std::string("SDL_mixer could not be loaded: ") + SDL_GetError();
        return nullptr;
    }
    error.clear();
    void* h = lib->handle_;
    bool ok = Resolve(h, lib->OpenAudio, "Mix_OpenAudio", error);
    ok = Resolve(h, lib->CloseAudio, "Mix_CloseAudio", error) && ok;
    ok = Resolve(h, lib->AllocateChannels, "Mix_AllocateChannels", error) && ok;
    ok = Resolve(h, lib->LoadWAV_RW, "Mix_LoadWAV_RW", error) && ok;
    ok = Resolve(h, lib->FreeChunk, "Mix_FreeChunk", error) && ok;
    ok = Resolve(h, lib->PlayChannelTimed, "Mix_PlayChannelTimed", error) && ok;
    ok = Resolve(h, lib->HaltChannel, "Mix_HaltChannel", error) && ok;
    ok = Resolve(h, lib->Volume, "Mix_Volume", error) && ok;
    ok = Resolve(h, lib->Playing, "Mix_Playing", error) && ok;
    ok = Resolve(h, lib->Pause, "Mix_Pause", error) && ok;
    ok = Resolve(h, lib->Resume, "Mix_Resume", error) && ok;
    if (!ok) return nullptr;
    return lib;
}

MixerLibrary::~MixerLibrary() {
    if (handle_) SDL_UnloadObject(handle_);
}

}  // namespace vaults
