/*
 * Keeps one newest text and hands it to the preferences' durable writer. Submit and Pump go
 * through the interval and in-flight checks before Write; Flush and the destructor skip both, so a
 * waiting text is handed over whatever the timing.
 */
#include "ranking/GlobalFileWriter.h"

#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/TextFile.h"

namespace vaults {

GlobalFileWriter::GlobalFileWriter(Console& console, Now now) : console_(console), now_(std::move(now)) {}

GlobalFileWriter::~GlobalFileWriter() {
    if (waiting_) Write(now_());
}

void GlobalFileWriter::Submit(std::string path, std::string text) {
    newestPath_ = std::move(path);
    newestText_ = std::move(text);
    hasNewest_ = true;
    waiting_ = true;
    Pump();
}

void GlobalFileWriter::Pump() {
    if (!waiting_) return;
    const Clock::time_point now = now_();
    // The first text finds lastWrite_ empty and goes out at once. With submits at 0, 100 and 200
    // ms, the first is written, the second is replaced by the third, and the third waits for a
    // Pump at 250 ms or later.
    if (lastWrite_ && now - *lastWrite_ < kInterval) return;
    if (InFlight(now)) return;
    Write(now);
}

std::optional<std::string> GlobalFileWriter::Newest(const std::string& path) const {
    if (!hasNewest_ || newestPath_ != path) return std::nullopt;
    return newestText_;
}

void GlobalFileWriter::Flush() {
    if (waiting_) Write(now_());
    PlayerPrefs::Installed().Flush();
}

bool GlobalFileWriter::InFlight(Clock::time_point now) const {
    if (!lastWrite_ || now - *lastWrite_ >= kStuck) return false;
    const PreferencesStore& store = PlayerPrefs::Installed();
    std::string name;
    return store.OwnsDataFile(newestPath_, &name) && store.PendingDataFile(name).has_value();
}

void GlobalFileWriter::Write(Clock::time_point now) {
    // An event of its own; threaded, this only queues it and the worker does the disk work.
    auto event = PlayerPrefs::BeginTransaction();
    (void)TextFile::Replace(event, newestPath_, newestText_, console_);  // a failure logs itself; the next ranking rewrites the file whole
    waiting_ = false;
    lastWrite_ = now;
    ++writes_;
}

}  // namespace vaults
