#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vaults {

class Console;

// Writes "/global.dat" off the main loop, so a frame never waits for the disk. Rankings that
// arrive faster than the file is written are coalesced: only the newest waiting text is
// written. The newest text submitted is at hand at once (Newest), so a reader on the main loop
// shows the newest ranking even before it reaches the disk.
class GlobalFileWriter {
public:
    using Task = std::function<void()>;
    using Post = std::function<void(Task)>;  // runs a task on the main loop
    using LogSink = std::function<void(bool warning, const std::string& line)>;  // main loop only

    GlobalFileWriter(Post post, LogSink log);
    // Writes what is still waiting, then stops.
    ~GlobalFileWriter();
    GlobalFileWriter(const GlobalFileWriter&) = delete;
    GlobalFileWriter& operator=(const GlobalFileWriter&) = delete;

    // Main loop. Replaces any text still waiting for the same file.
    void Submit(std::string path, std::string text);
    // The newest text submitted for path, written or not.
    std::optional<std::string> Newest(const std::string& path) const;
    // Waits until nothing is waiting (tests, shutdown).
    void Flush();
    // Files written so far.
    std::size_t writes() const;

    // The one place the text reaches the disk: whole or not at all.
    static bool WriteFile(const std::string& path, const std::string& text, Console& console);

private:
    void Run();

    Post post_;
    LogSink log_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::string newestPath_, newestText_;
    bool hasNewest_ = false;
    bool waiting_ = false;  // newestText_ is not on disk yet
    bool writing_ = false;
    bool stop_ = false;
    std::size_t writes_ = 0;
    std::thread thread_;
};

}  // namespace vaults
