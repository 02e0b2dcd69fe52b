#include "ranking/GlobalFileWriter.h"

#include "platform/core/Console.h"
#include "platform/storage/TextFile.h"

namespace vaults {

GlobalFileWriter::GlobalFileWriter(Post post, LogSink log) : post_(std::move(post)), log_(std::move(log)) {
    thread_ = std::thread([this] { Run(); });
}

GlobalFileWriter::~GlobalFileWriter() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void GlobalFileWriter::Submit(std::string path, std::string text) {
    {
        std::lock_guard lock(m_);
        newestPath_ = std::move(path);
        newestText_ = std::move(text);
        hasNewest_ = true;
        waiting_ = true;
    }
    cv_.notify_all();
}

std::optional<std::string> GlobalFileWriter::Newest(const std::string& path) const {
    std::lock_guard lock(m_);
    if (!hasNewest_ || newestPath_ != path) return std::nullopt;
    return newestText_;
}

void GlobalFileWriter::Flush() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !waiting_ && !writing_; });
}

std::size_t GlobalFileWriter::writes() const {
    std::lock_guard lock(m_);
    return writes_;
}

bool GlobalFileWriter::WriteFile(const std::string& path, const std::string& text, Console& console) {
    return TextFile::AtomicWrite(path, text, console);
}

void GlobalFileWriter::Run() {
    // The writer's own console: its lines are handed to the main loop's.
    Console console;
    console.SetCapacity(0);
    console.SetListener([this](const Console::Line& line) {
        if (!post_ || !log_) return;
        post_([log = log_, warning = line.level != Console::Level::Info, text = line.text] { log(warning, text); });
    });
    std::unique_lock lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return waiting_ || stop_; });
        if (!waiting_) return;  // stopped with nothing left to write
        const std::string path = newestPath_, text = newestText_;
        waiting_ = false;
        writing_ = true;
        lock.unlock();
        WriteFile(path, text, console);
        lock.lock();
        writing_ = false;
        ++writes_;
        cv_.notify_all();
    }
}

}  // namespace vaults
