/*
 * Binds SDL_mixer's functions to members at run time, from a file name that is either the
 * platform's own or the caller's. Load opens the file, resolves each function by its exported
 * name, and returns the object only when Opened and then Complete both succeed.
 */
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

// SDL's own loading calls, so one loader serves whichever platform's file is named above.
const SharedLibrary::Loader kSdlLoader{SDL_LoadObject, SDL_LoadFunction, SDL_UnloadObject, SDL_GetError};

}  // namespace

MixerLibrary::MixerLibrary(const char* file) : library_(kSdlLoader, file, "SDL_mixer") {}

std::unique_ptr<MixerLibrary> MixerLibrary::Load(std::string& error) { return Load(kMixerFile, error); }

std::unique_ptr<MixerLibrary> MixerLibrary::Load(const char* file, std::string& error) {
    std::unique_ptr<MixerLibrary> lib(new MixerLibrary(file));
    SharedLibrary& so = lib->library_;
    // This early return and the one after Complete destroy lib, so the caller gets null instead of
    // a half-filled object.
    if (!so.Opened(error)) return nullptr;
    so.Resolve(lib->OpenAudio, "Mix_OpenAudio");
    so.Resolve(lib->CloseAudio, "Mix_CloseAudio");
    so.Resolve(lib->AllocateChannels, "Mix_AllocateChannels");
    so.Resolve(lib->LoadWAV_RW, "Mix_LoadWAV_RW");
    so.Resolve(lib->FreeChunk, "Mix_FreeChunk");
    so.Resolve(lib->PlayChannelTimed, "Mix_PlayChannelTimed");
    so.Resolve(lib->HaltChannel, "Mix_HaltChannel");
    so.Resolve(lib->Volume, "Mix_Volume");
    so.Resolve(lib->Playing, "Mix_Playing");
    so.Resolve(lib->Pause, "Mix_Pause");
    so.Resolve(lib->Resume, "Mix_Resume");
    if (!so.Complete(error)) return nullptr;
    return lib;
}

}  // namespace vaults
