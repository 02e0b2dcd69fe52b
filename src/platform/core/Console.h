#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vaults {

// The engine's console: single log lines, kept for tests, handed to a listener (the log file)
// and echoed to the terminal as far as the echo setting asks.
class Console {
public:
    enum class Level { Info, Warning, Error };
    // What reaches the terminal: nothing, only what a person has to act on, or every line.
    enum class Echo { None, Attention, All };

    struct Line {
        Level level;
        std::string text;
        bool attention = false;  // a person has to act on it (see Alert)

        // Errors always ask for a person; warnings only when raised with Alert.
        bool NeedsAttention() const { return attention || level == Level::Error; }
        // "error: " / "warning: " before the text, as in the log file and on the terminal.
        std::string Tagged() const;
    };

    void Log(std::string_view text) { Write(Level::Info, text); }
    void Warning(std::string_view text) { Write(Level::Warning, text); }
    void Error(std::string_view text) { Write(Level::Error, text); }
    // A warning a person has to act on: a data folder that cannot be written, a damaged file
    // set aside, a broken setting. It reaches the terminal even when the rest goes only to the log.
    void Alert(std::string_view text) { Write(Level::Warning, text, true); }
    void Write(Level level, std::string_view text, bool attention = false);

    // Echo to a terminal stream (stderr unless told otherwise) as lines are written.
    void SetEcho(Echo echo, std::FILE* out = stderr);
    void SetEcho(bool echo) { SetEcho(echo ? Echo::All : Echo::None); }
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
    void EchoLine(const Line& line);

    std::vector<Line> lines_;
    std::size_t capacity_ = 100000;
    Echo echo_ = Echo::None;
    std::FILE* echoTo_ = stderr;
    // Texts already put before a person: a setting read by three components is told once.
    std::unordered_set<std::string> toldOnce_;
    std::function<void(const Line&)> listener_;
};

}  // namespace vaults
