/*
 * Turns each message into a single line and hands it on in a fixed order: terminal echo, listener,
 * then memory. The queries look only at what memory still holds, so a line dropped or cleared no
 * longer counts.
 */
#include "platform/core/Console.h"

#include <algorithm>

namespace vaults {

namespace {

// A bound on the remembered terminal lines; past it repeats may show again.
constexpr std::size_t kToldOnceLimit = 1024;

}  // namespace

std::string Console::Line::Tagged() const {
    const char* tag = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
    return tag + text;
}

void Console::SetEcho(Echo echo, std::FILE* out) {
    echo_ = echo;
    echoTo_ = out ? out : stderr;
}

void Console::Write(Level level, std::string_view text, bool attention) {
    // A line is one line: embedded line breaks would split it in the log file.
    std::string text1(text);
    std::replace(text1.begin(), text1.end(), '\n', ' ');
    Line line{level, std::move(text1), attention};
    EchoLine(line);
    if (listener_) listener_(line);
    if (capacity_ == 0) return;
    if (lines_.size() >= capacity_) lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(capacity_ / 2));
    lines_.push_back(std::move(line));
}

void Console::EchoLine(const Line& line) {
    if (echo_ == Echo::None) return;
    if (echo_ == Echo::Attention) {
        if (!line.NeedsAttention()) return;
        if (toldOnce_.size() >= kToldOnceLimit) toldOnce_.clear();
        // Repeats are judged by the tagged text: the same words raised once as a warning and once
        // as an error are both shown.
        if (!toldOnce_.insert(line.Tagged()).second) return;
    }
    std::fprintf(echoTo_, "%s\n", line.Tagged().c_str());
    std::fflush(echoTo_);
}

bool Console::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
}

std::size_t Console::Count(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

bool Console::HasErrors() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.level == Level::Error; });
}

}  // namespace vaults
