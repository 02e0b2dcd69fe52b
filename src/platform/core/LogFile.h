#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "platform/core/Console.h"

namespace vaults {

// The console's file in the data folder. Lines are buffered and written in batches, never
// synced, so a frame that logs pays for a copy into memory; a line a person must act on is
// written at once. The file is kept under a size cap with one older file beside it (".1").
class LogFile {
public:
    static constexpr const char* kName = "vaults.log";

    struct Options {
        std::size_t maxBytes = 1u << 20;      // the live file never grows past this
        std::size_t bufferBytes = 16u << 10;  // written when this much is waiting
        std::chrono::milliseconds flushEvery{1000};
    };

    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    // Appends to path (creating it); false, with the reason in error(), when it cannot be written.
    bool Open(const std::string& path, Options options);
    bool Open(const std::string& path) { return Open(path, Options{}); }
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    // Takes one console line; safe from any thread.
    void Append(const Console::Line& line);
    void Flush();

private:
    void FlushLocked();
    bool WriteAll(const char* data, std::size_t size);
    void Rotate();
    void Close();

    std::mutex mutex_;
    std::string path_;
    std::string error_;
    Options options_;
    int fd_ = -1;
    std::size_t fileBytes_ = 0;
    std::string buffer_;
    std::chrono::steady_clock::time_point lastFlush_{};
};

}  // namespace vaults
