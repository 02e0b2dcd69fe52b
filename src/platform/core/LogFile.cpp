/*
 * Gathers console lines in memory and writes them to a size-capped file, moving the full file
 * aside and starting a new one at the cap. Open, Append, Flush and the destructor take the mutex,
 * and the private helpers rely on it being held. A negative descriptor means closed: Append then
 * ignores lines, and a failed write or reopen leads to that state until Open succeeds.
 */
#include "platform/core/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vaults {

LogFile::~LogFile() {
    std::lock_guard lock(mutex_);
    FlushLocked();
    Close();
}

bool LogFile::Open(const std::string& path, Options options) {
    std::lock_guard lock(mutex_);
    Close();
    path_ = path;
    options_ = options;
    options_.maxBytes = std::max<std::size_t>(options_.maxBytes, 1);
    // A batch never overflows the cap by itself.
    options_.bufferBytes = std::clamp<std::size_t>(options_.bufferBytes, 1, options_.maxBytes);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    struct stat st {};
    fileBytes_ = ::fstat(fd_, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    lastFlush_ = std::chrono::steady_clock::now();
    error_.clear();
    return true;
}

void LogFile::Append(const Console::Line& line) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    const std::string text = line.Tagged();
    // Flushing first keeps a batch within bufferBytes, newline included. A line longer than that
    // enters an empty buffer and leaves by the size test below.
    if (!buffer_.empty() && buffer_.size() + text.size() + 1 > options_.bufferBytes) FlushLocked();
    buffer_ += text;
    buffer_ += '\n';
    const auto now = std::chrono::steady_clock::now();
    if (line.NeedsAttention() || buffer_.size() >= options_.bufferBytes || now - lastFlush_ >= options_.flushEvery) FlushLocked();
}

void LogFile::Flush() {
    std::lock_guard lock(mutex_);
    FlushLocked();
}

void LogFile::FlushLocked() {
    lastFlush_ = std::chrono::steady_clock::now();
    std::size_t done = 0;
    while (fd_ >= 0 && done < buffer_.size()) {
        const std::size_t left = buffer_.size() - done;
        // With a cap of 100, 90 bytes in the file and three 10-byte lines waiting, room is 10: the
        // first line is written, the file rotates, and the other two go into the new one.
        const std::size_t room = options_.maxBytes > fileBytes_ ? options_.maxBytes - fileBytes_ : 0;
        std::size_t take = left;
        if (left > room) {
            // Whole lines up to the cap, then a fresh file; a line longer than the cap goes alone.
            const auto cut = room == 0 ? std::string::npos : buffer_.rfind('\n', done + room - 1);
            // The backward search may land on a newline before done, in bytes already written;
            // that means no whole line fits.
            if (cut != std::string::npos && cut >= done) {
                take = cut + 1 - done;
            } else if (fileBytes_ > 0) {
                // fileBytes_ is zero afterwards, so the retry can't come back to this branch and
                // loop.
                Rotate();
                continue;
            } else {
                take = buffer_.find('\n', done) + 1 - done;
            }
        }
        if (!WriteAll(buffer_.data() + done, take)) break;
        done += take;
        fileBytes_ += take;
        if (done < buffer_.size()) Rotate();
    }
    // Also drops what a failed write left behind, so the buffer can't pile up.
    buffer_.clear();
}

bool LogFile::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk loses log lines, never the game: stop writing.
            error_ = std::strerror(errno);
            Close();
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void LogFile::Rotate() {
    Close();
    const std::string older = path_ + ".1";
    std::rename(path_.c_str(), older.c_str());
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) error_ = std::strerror(errno);
    fileBytes_ = 0;
}

void LogFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace vaults
