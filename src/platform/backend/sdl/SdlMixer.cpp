#include "platform/backend/sdl/SdlMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/AudioClip.h"
#include "platform/backend/sdl/HeapTrim.h"
#include "platform/backend/sdl/MixerLibrary.h"
#include "platform/core/Console.h"

namespace vaults {

namespace {

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// ALSA's own error handler prints every step of a failed device search to stderr; the outcome
// reaches the log through SDL's error instead.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Loads the ALSA library SDL will load (the same copy, so the handler holds for it) and silences it.
void* QuietAlsa() {
#if defined(__linux__) && !defined(__ANDROID__)
    const std::string before = SDL_GetError();
    void* alsa = SDL_LoadObject("libasound.so.2");
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = alsa ? reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler")) : nullptr) {
        set(&IgnoreAlsaError);
    } else if (alsa) {
        SDL_UnloadObject(alsa);
        alsa = nullptr;
    }
    SDL_SetError("%s", before.c_str());  // a missing ALSA is no error of the mixer's
    return alsa;
#else
    return nullptr;
#endif
}

}  // namespace

void SdlMixer::ObjectUnload::operator()(void* object) const { SDL_UnloadObject(object); }

SdlMixer::SdlMixer(Console& console, bool enabled) : console_(&console) {
    if (!enabled) {
        console_->Log("Sound is off");
        return;
    }
    device_ = Device::Opening;
}

void SdlMixer::Start() {
    if (device_ != Device::Opening || reader_.joinable()) return;
    reader_ = std::thread([this] {
        Open();
        Read();
    });
}

SdlMixer::~SdlMixer() {
    if (!reader_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    ready_.notify_all();
    reader_.join();
    if (opening_ != Device::Open) return;
    mix_->HaltChannel(-1);
    read_.clear();
    chunks_.clear();
    mix_->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixer::Open() {
    std::string why;
    std::unique_ptr<MixerLibrary> lib = MixerLibrary::Load(why);
    std::vector<std::pair<bool, std::string>> log;
    bool open = false;
    if (!lib) {
        log.emplace_back(true, "Sound could not be opened (" + why + "): playing nothing");
    } else {
        alsa_.reset(QuietAlsa());
        auto attempt = [&] {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            // Every sound is mono and none is panned: one channel halves each decoded clip.
            if (lib->OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, kBufferFrames) == 0) return true;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        };
        open = attempt();
        if (!open) {
            const std::string first = SDL_GetError();
            // No sound device: the dummy driver keeps the mixer's timing, so clips still end on time.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            open = attempt();
            if (open)
                log.emplace_back(false, "No sound device (" + first + "): playing to the dummy audio driver");
            else
                log.emplace_back(true, "Sound could not be opened (" + first + "; " + SDL_GetError() + "): playing nothing");
        }
    }
    const int channels = open ? lib->AllocateChannels(kChannels) : 0;
    {
        std::lock_guard lock(mutex_);
        if (open) mix_ = std::move(lib);
        channels_ = channels;
        openLog_ = std::move(log);
        opening_ = open ? Device::Open : Device::Closed;
    }
    opened_.notify_all();
}

bool SdlMixer::open() {
    if (device_ == Device::Opening) {
        Start();
        {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return opening_ != Device::Opening; });
        }
        Opened();
    }
    return open_;
}

void SdlMixer::Opened() {
    std::vector<std::pair<bool, std::string>> log;
    {
        std::lock_guard lock(mutex_);
        if (opening_ == Device::Opening) return;
        device_ = opening_;
        ownerOf_.assign(static_cast<std::size_t>(std::max(channels_, 0)), 0);
        log.swap(openLog_);
    }
    for (const auto& [error, line] : log) {
        if (error)
            console_->Error(line);
        else
            console_->Warning(line);
    }
    open_ = device_ == Device::Open && !ownerOf_.empty();
    // What was asked for meanwhile starts now, unless it would have ended already.
    std::unordered_map<SourceKey, Early> early;
    early.swap(early_);
    for (const auto& [source, e] : early) {
        if (!e.loop && now_ >= e.since + e.clip->length) continue;
        if (open_) {
            Play(source, *e.clip, e.volume, e.loop);
        } else {
            silentUntil_[source] = e.loop ? std::numeric_limits<double>::infinity() : e.since + e.clip->length;
        }
    }
    if (pausedEarly_) Pause(true);
}

SdlMixer::ChunkPtr SdlMixer::LoadChunk(const std::string& path) const {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return ChunkPtr(nullptr, ChunkFree{mix_->FreeChunk});
    ChunkPtr chunk(mix_->LoadWAV_RW(file, 1), ChunkFree{mix_->FreeChunk});
    // The mixer converts into a buffer sized for every step of the conversion, several times the
    // sound it holds (a tune: megabytes); the rest is given back.
    if (chunk && chunk->allocated && chunk->abuf && chunk->alen > 0)
        if (void* tight = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(tight);
    return chunk;
}

int SdlMixer::ChannelFor(SourceKey source) {
    if (auto it = channelOf_.find(source); it != channelOf_.end()) return it->second;
    auto waits = [&](SourceKey owner) {
        std::lock_guard lock(mutex_);
        return waiting_.count(owner) > 0;
    };
    auto take = [&](std::size_t channel) {
        if (ownerOf_[channel]) {
            channelOf_.erase(ownerOf_[channel]);
            std::lock_guard lock(mutex_);
            waiting_.erase(ownerOf_[channel]);
        }
        ownerOf_[channel] = source;
        channelOf_[source] = static_cast<int>(channel);
        return static_cast<int>(channel);
    };
    for (std::size_t c = 0; c < ownerOf_.size(); ++c)
        if (!ownerOf_[c]) return take(c);
    // Sources come and go with scenes: a silent channel is lent to the newcomer.
    for (std::size_t c = 0; c < ownerOf_.size(); ++c)
        if (!mix_->Playing(static_cast<int>(c)) && !waits(ownerOf_[c])) return take(c);
    const int wanted = std::min(static_cast<int>(ownerOf_.size()) * 2, kMaxChannels);
    if (wanted > static_cast<int>(ownerOf_.size())) {
        const int now = mix_->AllocateChannels(wanted);
        const std::size_t first = ownerOf_.size();
        ownerOf_.resize(static_cast<std::size_t>(now), 0);
        if (ownerOf_.size() > first) return take(first);
    }
    console_->Warning("Every mixer channel is playing: a sound cuts off another");
    return take(0);
}

Mix_Chunk* SdlMixer::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(&clip); it != chunks_.end()) return it->second.get();
    ChunkPtr chunk(nullptr, ChunkFree{mix_->FreeChunk});
    if (!clip.path.empty()) {
        chunk = LoadChunk(clip.path);
        if (!chunk) console_->Warning("Sound '" + clip.path + "' could not be read: " + SDL_GetError());
    }
    Mix_Chunk* raw = chunk.get();
    chunks_.emplace(&clip, std::move(chunk));
    return raw;
}

void SdlMixer::Read() {
    for (;;) {
        std::pair<const AudioClip*, std::string> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stop_ || !toRead_.empty(); });
            if (stop_) return;
            job = std::move(toRead_.front());
            toRead_.pop_front();
        }
        ChunkPtr chunk = LoadChunk(job.second);
        // The conversion's buffers are gone: their pages go back (this thread's arena keeps them otherwise).
        HeapTrim::Now();
        std::lock_guard lock(mutex_);
        if (!chunk) readErrors_[job.first] = SDL_GetError();
        // The sources still waiting for it start at once, on the channels they were given.
        for (auto& [source, w] : waiting_) {
            if (w.clip != job.first || w.failed) continue;
            w.failed = !chunk;
            if (!chunk) continue;
            if (mix_->PlayChannelTimed(w.channel, chunk.get(), w.loop ? -1 : 0, -1) < 0) {
                readErrors_[job.first] = std::string("could not be played: ") + SDL_GetError();
            } else if (paused_) {
                mix_->Pause(w.channel);
            }
        }
        for (auto it = waiting_.begin(); it != waiting_.end();)
            it = it->second.clip == job.first && !it->second.failed ? waiting_.erase(it) : std::next(it);
        read_.emplace_back(job.first, std::move(chunk));
    }
}

void SdlMixer::TakeRead() {
    std::vector<std::pair<const AudioClip*, ChunkPtr>> arrived;
    std::unordered_map<const AudioClip*, std::string> errors;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(read_);
        errors.swap(readErrors_);
    }
    for (auto& [clip, chunk] : arrived) {
        reading_.erase(clip);
        // A tune whose source went on to another clip meanwhile is read again if asked for again.
        if (chunk && clip->length >= kTuneSeconds && !Wanted(clip)) continue;
        const std::string& why = errors[clip];
        if (!chunk)
            console_->Warning("Sound '" + clip->path + "' could not be read: " + why);
        else if (!why.empty())
            console_->Warning("Sound '" + clip->name + "' " + why);
        chunks_[clip] = std::move(chunk);
    }
}

void SdlMixer::SetNow(double now) {
    now_ = now;
    if (device_ == Device::Opening) Opened();
    if (reading_.empty()) return;
    TakeRead();
    std::lock_guard lock(mutex_);
    // An unreadable clip plays unheard for its length, from when it was asked for.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (!it->second.failed) {
            ++it;
            continue;
        }
        silentUntil_[it->first] = it->second.loop ? std::numeric_limits<double>::infinity() : it->second.since + it->second.clip->length;
        it = waiting_.erase(it);
    }
}

bool SdlMixer::Wanted(const AudioClip* clip) const {
    return std::any_of(clipOf_.begin(), clipOf_.end(), [clip](const auto& c) { return c.second == clip; });
}

void SdlMixer::Play(SourceKey source, const AudioClip& clip, float volume, bool loop) {
    silentUntil_.erase(source);
    if (device_ == Device::Opening) {
        early_[source] = Early{&clip, volume, loop, now_};
        return;
    }
    const AudioClip*& last = clipOf_[source];
    const AudioClip* before = last;
    last = &clip;
    // The tune this source played before goes unless another source has it (the splash's, once
    // the menu's starts); freeing a chunk stops the channels playing it.
    if (before && before != &clip && before->length >= kTuneSeconds && !Wanted(before)) chunks_.erase(before);
    if (open_ && !clip.path.empty() && !chunks_.count(&clip)) {
        // Unread yet: what the source played stops now, the clip starts once read.
        Stop(source);
        const int channel = ChannelFor(source);
        mix_->Volume(channel, MixVolume(volume));
        {
            // Under the worker's lock: either it has not finished the read and will start this
            // source too, or the read has landed and this play takes it below. A wait for a read
            // already done would never end.
            std::lock_guard lock(mutex_);
            const bool landed = std::any_of(read_.begin(), read_.end(), [&](const auto& r) { return r.first == &clip; });
            if (!landed) {
                waiting_[source] = Waiting{&clip, channel, loop, now_};
                if (reading_.insert(&clip).second) {
                    toRead_.emplace_back(&clip, clip.path);
                    ready_.notify_one();
                }
                return;
            }
        }
        TakeRead();
    }
    {
        std::lock_guard lock(mutex_);
        waiting_.erase(source);
    }
    Mix_Chunk* chunk = open_ ? ChunkFor(clip) : nullptr;
    if (!chunk) {
        Stop(source);
        silentUntil_[source] = loop ? std::numeric_limits<double>::infinity() : now_ + clip.length;
        return;
    }
    const int channel = ChannelFor(source);
    mix_->HaltChannel(channel);
    mix_->Volume(channel, MixVolume(volume));
    if (mix_->PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0)
        console_->Warning("Sound '" + clip.name + "' could not be played: " + SDL_GetError());
}

void SdlMixer::Stop(SourceKey source) {
    silentUntil_.erase(source);
    early_.erase(source);
    if (!open_) return;
    std::lock_guard lock(mutex_);
    waiting_.erase(source);
    if (auto it = channelOf_.find(source); it != channelOf_.end()) mix_->HaltChannel(it->second);
}

void SdlMixer::SetVolume(SourceKey source, float volume) {
    if (auto it = early_.find(source); it != early_.end()) it->second.volume = volume;
    if (!open_) return;
    if (auto it = channelOf_.find(source); it != channelOf_.end()) mix_->Volume(it->second, MixVolume(volume));
}

void SdlMixer::Pause(bool paused) {
    pausedEarly_ = paused;
    if (!open_) return;
    std::lock_guard lock(mutex_);
    paused_ = paused;
    if (paused)
        mix_->Pause(-1);
    else
        mix_->Resume(-1);
}

bool SdlMixer::IsPlaying(SourceKey source) const {
    if (auto it = silentUntil_.find(source); it != silentUntil_.end()) return now_ < it->second;
    if (auto it = early_.find(source); it != early_.end()) return it->second.loop || now_ < it->second.since + it->second.clip->length;
    if (!open_) return false;
    {
        std::lock_guard lock(mutex_);
        if (auto it = waiting_.find(source); it != waiting_.end())
            return it->second.loop || !it->second.failed || now_ < it->second.since + it->second.clip->length;
    }
    auto it = channelOf_.find(source);
    return it != channelOf_.end() && mix_->Playing(it->second) != 0;
}

}  // namespace vaults
