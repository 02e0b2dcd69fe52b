#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vaults {

class Console;

// Writes "/global.dat" through the data folder's durable writer, from the main loop only.
// Rankings that arrive faster than the file is worth rewriting are coalesced: the newest waiting
// text wins, at most one write is in the durable writer at a time and at most one is handed over
// per interval. The newest text submitted is at hand at once (Newest), so the scoreboard shows
// it even before it reaches the disk. Not thread-safe: main loop only, like the preferences.
class GlobalFileWriter {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr Clock::duration kInterval = std::chrono::milliseconds(250);
    // A write whose bytes are still pending this long failed (it stays with the durable writer,
    // which retries it with the next event); a newer text is then handed over anyway.
    static constexpr Clock::duration kStuck = std::chrono::seconds(5);

    explicit GlobalFileWriter(Console& console, Now now = &Clock::now);
    // Hands over what is still waiting.
    ~GlobalFileWriter();
    GlobalFileWriter(const GlobalFileWriter&) = delete;
    GlobalFileWriter& operator=(const GlobalFileWriter&) = delete;

    // Replaces any text still waiting; handed over at once when nothing holds it back.
    void Submit(std::string path, std::string text);
    // Once a frame: hands the waiting text over when the last write has landed and the interval passed.
    void Pump();
    // The newest text submitted for path, written or not.
    std::optional<std::string> Newest(const std::string& path) const;
    // Hands over what waits and returns once it is on disk (tests, shutdown).
    void Flush();
    bool waiting() const { return waiting_; }
    // Writes handed to the disk so far.
    std::size_t writes() const { return writes_; }

private:
    bool InFlight(Clock::time_point now) const;
    void Write(Clock::time_point now);

    Console& console_;
    Now now_;
    std::string newestPath_, newestText_;
    bool hasNewest_ = false;
    bool waiting_ = false;  // newestText_ has not been handed over yet
    std::optional<Clock::time_point> lastWrite_;
    std::size_t writes_ = 0;
};

}  // namespace vaults
