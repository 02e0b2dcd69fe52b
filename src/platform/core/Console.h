#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vaults {

// The engine's console: single log lines, kept for tests and echoed by the desktop build.
class Console {
public:
    enum class Level { Info, Warning, Error };

    struct Line {
        Level level;
        std::string text;
    };

    void Log(std::string_view text) { Write(Level::Info, text); }
    void Warning(std::string_view text) { Write(Level::Warning, text); }
    void Error(std::string_view text) { Write(Level::Error, text); }
    void Write(Level level, std::string_view text);

    // Echo every line to stderr as it is written (desktop build and the command line).
    void SetEcho(bool echo) { echo_ = echo; }
    // Keep at most this many lines in memory; the oldest are dropped first. 0 keeps none.
    void SetCapacity(std::size_t lines) { capacity_ = lines; }
    // An extra listener, called for every line (the simulator's transcript, a log file).
    void SetListener(std::function<void(const Line&)> listener) { listener_ = std::move(listener); }

    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    std::size_t Count(std::string_view text) const;
    bool HasErrors() const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    std::size_t capacity_ = 100000;
    bool echo_ = false;
    std::function<void(const Line&)> listener_;
};

}  // namespace vaults
