/*
 * Turns labels into white textures, keeps them in a list ordered by last use, and spreads new
 * renderings over frames. A request goes through Fetch, which finds the cached texture, queues the
 * text when the frame's time is short, or has Render make it. Pump later sends queued texts down
 * the same path. BeginFrame comes first in a frame, since it sets the start the budget is measured
 * from and the time stamped on used entries. The cache owns the textures it hands out, so one
 * lasts only until its entry is evicted, swept or cleared.
 */
#include "platform/backend/sdl/SdlText.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Console.h"

namespace vaults {

namespace {

constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu/";

// The order of the candidates is the preference. The error code overload keeps an unreadable path
// from throwing: it just counts as no file.
std::string FirstExisting(std::initializer_list<std::string> candidates) {
    std::error_code ec;
    for (const auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    return {};
}

}  // namespace

// A capacity of at least 1 lets Render return the entry it has just put in front, even after
// trimming the list.
SdlText::SdlText(Console& console, SDL_Renderer& renderer, const std::string& assetsDir, std::size_t capacity)
    : console_(&console), renderer_(renderer), capacity_(std::max<std::size_t>(capacity, 1)) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(&renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxTexturePixels_ = std::min({maxTexturePixels_, info.max_texture_width, info.max_texture_height});
    const std::string own = assetsDir.empty() ? std::string() : assetsDir + "/Fonts/";
    regularPath_ = FirstExisting({own + "DejaVuSans.ttf", std::string(kSystemFonts) + "DejaVuSans.ttf"});
    boldPath_ = FirstExisting({own + "DejaVuSans-Bold.ttf", std::string(kSystemFonts) + "DejaVuSans-Bold.ttf"});
    // The regular face decides whether any text is drawn: available() looks at its path alone. A
    // missing bold file only means the regular one is opened a second time and thickened by style.
    if (regularPath_.empty()) {
        console_->Error("No DejaVu Sans font in " + own + " or " + kSystemFonts + ": labels are not drawn");
    } else if (boldPath_.empty()) {
        boldPath_ = regularPath_;
        fakeBold_ = true;
    }
}

TTF_Font* SdlText::Font(int pixelSize, bool bold) {
    Face& face = faces_[bold ? 1 : 0];
    if (!face.font) {
        if (face.failed) return nullptr;
        face.font.reset(TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize));
        if (!face.font) {
            // A face that failed to open is not tried again, and one message serves both weights.
            face.failed = true;
            if (!warned_) console_->Error(std::string("Font could not be opened: ") + TTF_GetError());
            warned_ = true;
            return nullptr;
        }
        if (bold && fakeBold_) TTF_SetFontStyle(face.font.get(), TTF_STYLE_BOLD);
        face.size = pixelSize;
    }
    // One face a weight, set to each size in turn: a face per size kept its own copy of the font's tables.
    if (face.size != pixelSize) {
        if (TTF_SetFontSize(face.font.get(), pixelSize) != 0) {
            console_->Error(std::string("Font could not be set to ") + std::to_string(pixelSize) + " pixels: " + TTF_GetError());
            // Sizes asked for are at least 1, so 0 matches none and the next call sets the size
            // again.
            face.size = 0;
            return nullptr;
        }
        face.size = pixelSize;
    }
    return face.font.get();
}

namespace {

// Byte length of the first `chars` UTF-8 characters of s (as SDL_ttf counts them: by lead bytes).
std::size_t BytesOfChars(std::string_view s, int chars) {
    // Stops at the lead byte of the character after the last one wanted, so none is cut in half:
    // for "né!" and 2 characters it passes bytes 6E, C3 and A9 and returns 3.
    std::size_t i = 0;
    for (int n = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) break;
    }
    return i;
}

}  // namespace

std::string SdlText::Fitted(TTF_Font* font, std::string_view text) const {
    // A line wider or a block taller than a texture may be is cut where it stops fitting:
    // the screen never shows that much of one label anyway.
    const int skip = std::max(1, TTF_FontLineSkip(font));
    // With a limit of 8192 pixels and a line skip of 28, 292 lines are kept.
    const int maxLines = std::max(1, maxTexturePixels_ / skip);
    std::string out;
    int lines = 0;
    while (lines < maxLines) {
        const auto end = text.find('\n');
        const std::string line(text.substr(0, end));
        int extent = 0, count = 0;
        if (TTF_MeasureUTF8(font, line.c_str(), maxTexturePixels_, &extent, &count) == 0)
            out.append(line, 0, BytesOfChars(line, count));
        else
            out += line;
        ++lines;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        if (lines < maxLines) out += '\n';
    }
    return out;
}

SdlSurfacePtr SdlText::RenderSurface(std::string_view text, int pixelSize, bool bold, int align) {
    if (!available() || text.empty()) return nullptr;
    TTF_Font* font = Font(std::clamp(pixelSize, 1, 1024), bold);
    if (!font) return nullptr;
    const std::string s = Fitted(font, text);
    const SDL_Color white{255, 255, 255, 255};
    if (s.find('\n') == std::string::npos) return SdlSurfacePtr(TTF_RenderUTF8_Blended(font, s.c_str(), white));
    // Line breaks only; labels are laid out by the scenes.
    TTF_SetFontWrappedAlign(font, align);
    // A wrap width of 0 breaks at newlines only.
    return SdlSurfacePtr(TTF_RenderUTF8_Blended_Wrapped(font, s.c_str(), white, 0));
}

SdlText::Texture SdlText::Get(std::string_view text, int pixelSize, bool bold, int align) {
    return Fetch(text, pixelSize, bold, align, true);
}

SdlText::Texture SdlText::Fetch(std::string_view text, int pixelSize, bool bold, int align, bool mayWait) {
    // The suffix holds no \x1f, so different requests cannot share a key: "Go" at 24, bold, align
    // 1 ends in 24b1. Render stores its entry under this member, so it must run right after the
    // key is built.
    key_.assign(text);
    key_ += '\x1f';
    key_ += std::to_string(pixelSize);
    key_ += bold ? 'b' : 'r';
    key_ += static_cast<char>('0' + align);
    if (auto it = index_.find(key_); it != index_.end()) {
        // Splicing moves the node without invalidating the iterator held in index_.
        entries_.splice(entries_.begin(), entries_, it->second);
        Entry& e = entries_.front();
        e.usedMs = nowMs_;
        return {e.texture.get(), e.w, e.h};
    }
    if (mayWait && OverBudget(pixelSize, bold)) {
        const bool known = std::any_of(deferred_.begin(), deferred_.end(), [&](const Deferred& d) {
            return d.pixelSize == pixelSize && d.bold == bold && d.align == align && d.text == text;
        });
        // A text turned away by a full queue is still reported as deferred; it gets in only if
        // asked for again.
        if (!known && deferred_.size() < kMaxDeferred) deferred_.push_back(Deferred{std::string(text), pixelSize, bold, align});
        return {nullptr, 0, 0, true};
    }
    return Render(text, pixelSize, bold, align);
}

SdlText::Texture SdlText::Render(std::string_view text, int pixelSize, bool bold, int align) {
    const Uint64 start = SDL_GetPerformanceCounter();
    // Asked before rendering, because RenderSurface sets the face to this size and the answer
    // would then be false.
    const bool opens = Opens(pixelSize, bold);
    SdlSurfacePtr surface = RenderSurface(text, pixelSize, bold, align);
    if (!surface) return {};
    SdlTexturePtr texture(SDL_CreateTextureFromSurface(&renderer_, surface.get()));
    (opens ? openCost_ : textCost_) =
        static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
    if (!texture) return {};
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    entries_.push_front(Entry{key_, std::move(texture), surface->w, surface->h, nowMs_});
    index_[key_] = entries_.begin();
    while (entries_.size() > capacity_) {
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    const Entry& e = entries_.front();
    return {e.texture.get(), e.w, e.h};
}

void SdlText::BeginFrame(double budget, Uint64 since) {
    budget_ = budget;
    frameStart_ = since ? since : SDL_GetPerformanceCounter();
    nowMs_ = ms_();
    if (nowMs_ >= sweptMs_ + kSweepMs) {
        sweptMs_ = nowMs_;
        Sweep();
    }
}

void SdlText::Sweep() {
    // The least recently asked for are last.
    while (!entries_.empty() && entries_.back().usedMs + kIdleMs < nowMs_) {
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

bool SdlText::OverBudget(int pixelSize, bool bold) const {
    if (budget_ <= 0) return false;
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) / static_cast<double>(SDL_GetPerformanceFrequency());
    // A text begun must end within the budget: one at a new size (its font opened) can take milliseconds.
    const bool opens = Opens(pixelSize, bold);
    // With a budget of 0.004 s and 0.003 s spent, an opening cost of 0.0015 makes the text wait,
    // while a text cost of 0.0003 lets it through.
    return spent + (opens ? openCost_ : textCost_) > budget_;
}

bool SdlText::Opens(int pixelSize, bool bold) const {
    const Face& face = faces_[bold ? 1 : 0];
    // Clamped as in RenderSurface, so a request for 2000 matches a face set to 1024.
    return !face.font || face.size != std::clamp(pixelSize, 1, 1024);
}

bool SdlText::Pump() {
    bool any = false;
    // One text a frame whatever the budget, so a machine whose every step is slow still gets them all.
    while (!deferred_.empty() && (!any || !OverBudget(deferred_.front().pixelSize, deferred_.front().bold))) {
        // Taken out of the queue first, since Fetch may append to it. The first text may not wait,
        // so it is rendered even over budget; a later one can be queued again.
        const Deferred d = std::move(deferred_.front());
        deferred_.erase(deferred_.begin());
        Fetch(d.text, d.pixelSize, d.bold, d.align, any);
        any = true;
    }
    return any;
}

void SdlText::Clear() {
    index_.clear();
    entries_.clear();
    deferred_.clear();
}

}  // namespace vaults
