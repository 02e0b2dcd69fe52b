#include "platform/backend/sdl/SdlMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/audio/AudioClip.h"
#include "platform/core/Console.h"

namespace vaults {

namespace {

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

SdlMixer::SdlMixer(Console& console, bool enabled) : console_(&console) {
    if (!enabled) {
        console_->Log("Sound is off");
        return;
    }
    open_ = Open();
    if (open_) {
        ownerOf_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kChannels)), 0);
        reader_ = std::thread([this] { Read(); });
    }
}

SdlMixer::~SdlMixer() {
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    ready_.notify_all();
    reader_.join();
    Mix_HaltChannel(-1);
    read_.clear();
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixer::Open() {
    auto attempt = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    if (attempt()) return true;
    const std::string first = SDL_GetError();
    // No sound device: the dummy driver keeps the mixer's timing, so clips still end on time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (attempt()) {
        console_->Warning("No sound device (" + first + "): playing to the dummy audio driver");
        return true;
    }
    console_->Error("Sound could not be opened (" + first + "; " + SDL_GetError() + "): playing nothing");
    return false;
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
        if (!Mix_Playing(static_cast<int>(c)) && !waits(ownerOf_[c])) return take(c);
    const int wanted = std::min(static_cast<int>(ownerOf_.size()) * 2, kMaxChannels);
    if (wanted > static_cast<int>(ownerOf_.size())) {
        const int now = Mix_AllocateChannels(wanted);
        const std::size_t first = ownerOf_.size();
        ownerOf_.resize(static_cast<std::size_t>(now), 0);
        if (ownerOf_.size() > first) return take(first);
    }
    console_->Warning("Every mixer channel is playing: a sound cuts off another");
    return take(0);
}

Mix_Chunk* SdlMixer::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(&clip); it != chunks_.end()) return it->second.get();
    SdlChunkPtr chunk;
    if (!clip.path.empty()) {
        chunk.reset(Mix_LoadWAV(clip.path.c_str()));
        if (!chunk) console_->Warning("Sound '" + clip.path + "' could not be read: " + Mix_GetError());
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
        SdlChunkPtr chunk(Mix_LoadWAV(job.second.c_str()));
        std::lock_guard lock(mutex_);
        if (!chunk) readErrors_[job.first] = Mix_GetError();
        // The sources still waiting for it start at once, on the channels they were given.
        for (auto& [source, w] : waiting_) {
            if (w.clip != job.first || w.failed) continue;
            w.failed = !chunk;
            if (!chunk) continue;
            if (Mix_PlayChannel(w.channel, chunk.get(), w.loop ? -1 : 0) < 0) {
                readErrors_[job.first] = std::string("could not be played: ") + Mix_GetError();
            } else if (paused_) {
                Mix_Pause(w.channel);
            }
        }
        for (auto it = waiting_.begin(); it != waiting_.end();) it = it->second.clip == job.first && !it->second.failed ? waiting_.erase(it) : std::next(it);
        read_.emplace_back(job.first, std::move(chunk));
    }
}

void SdlMixer::SetNow(double now) {
    now_ = now;
    if (reading_.empty()) return;
    std::vector<std::pair<const AudioClip*, SdlChunkPtr>> arrived;
    std::unordered_map<const AudioClip*, std::string> errors;
    std::lock_guard lock(mutex_);
    arrived.swap(read_);
    errors.swap(readErrors_);
    for (auto& [clip, chunk] : arrived) {
        reading_.erase(clip);
        const std::string& why = errors[clip];
        if (!chunk)
            console_->Warning("Sound '" + clip->path + "' could not be read: " + why);
        else if (!why.empty())
            console_->Warning("Sound '" + clip->name + "' " + why);
        chunks_[clip] = std::move(chunk);
    }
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

void SdlMixer::Play(SourceKey source, const AudioClip& clip, float volume, bool loop) {
    silentUntil_.erase(source);
    if (open_ && !clip.path.empty() && !chunks_.count(&clip)) {
        // Unread yet: what the source played stops now, the clip starts once read.
        Stop(source);
        const int channel = ChannelFor(source);
        Mix_Volume(channel, MixVolume(volume));
        std::lock_guard lock(mutex_);
        waiting_[source] = Waiting{&clip, channel, loop, now_};
        if (reading_.insert(&clip).second) {
            toRead_.emplace_back(&clip, clip.path);
            ready_.notify_one();
        }
        return;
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
    Mix_HaltChannel(channel);
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        console_->Warning("Sound '" + clip.name + "' could not be played: " + Mix_GetError());
}

void SdlMixer::Stop(SourceKey source) {
    silentUntil_.erase(source);
    if (!open_) return;
    std::lock_guard lock(mutex_);
    waiting_.erase(source);
    if (auto it = channelOf_.find(source); it != channelOf_.end()) Mix_HaltChannel(it->second);
}

void SdlMixer::SetVolume(SourceKey source, float volume) {
    if (!open_) return;
    if (auto it = channelOf_.find(source); it != channelOf_.end()) Mix_Volume(it->second, MixVolume(volume));
}

void SdlMixer::Pause(bool paused) {
    if (!open_) return;
    std::lock_guard lock(mutex_);
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

bool SdlMixer::IsPlaying(SourceKey source) const {
    if (auto it = silentUntil_.find(source); it != silentUntil_.end()) return now_ < it->second;
    if (!open_) return false;
    {
        std::lock_guard lock(mutex_);
        if (auto it = waiting_.find(source); it != waiting_.end())
            return it->second.loop || !it->second.failed || now_ < it->second.since + it->second.clip->length;
    }
    auto it = channelOf_.find(source);
    return it != channelOf_.end() && Mix_Playing(it->second) != 0;
}

}  // namespace vaults
