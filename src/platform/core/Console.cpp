#include "platform/core/Console.h"

#include <algorithm>
#include <cstdio>

namespace vaults {

void Console::Write(Level level, std::string_view text) {
    // A line is one line: embedded line breaks would split it in the log file.
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (echo_) {
        const char* tag = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%s\n", tag, line.c_str());
    }
    if (listener_) listener_(Line{level, line});
    if (capacity_ == 0) return;
    if (lines_.size() >= capacity_) lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(capacity_ / 2));
    lines_.push_back(Line{level, std::move(line)});
}

bool Console::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
}

std::size_t Console::Count(std::string_view text) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

bool Console::HasErrors() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.level == Level::Error; });
}

}  // namespace vaults
