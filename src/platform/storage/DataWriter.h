#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "platform/core/Console.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vaults {

// One change of the player's data: record rows and data files that land together or not at all.
struct DurableEvent {
    using Value = std::variant<std::int32_t, float, std::string>;

    bool clearRecord = false;                                              // every row goes first
    std::map<std::string, std::optional<Value>, std::less<>> rows;         // nullopt deletes the key
    std::map<std::string, std::optional<std::string>, std::less<>> files;  // "/x.dat" → bytes; nullopt removes

    bool empty() const { return !clearRecord && rows.empty() && files.empty(); }
    // Folds a later event in, so both land as one.
    void MergeLater(DurableEvent&& later);
};

// The one way the record and the data files reach the disk. An event commits in one SQLite
// transaction that holds its rows and the new bytes of its files ("pending_files"); the files are
// then replaced atomically and their pending rows dropped. A kill in between is finished by
// RollForward at the next open, so the folder shows each event wholly or not at all.
// Threaded mode keeps the events' order on one worker thread; the caller never waits on a disk.
// Events that queue up behind the one being saved are folded into one, so a file written again
// reaches the disk only in its newest bytes and the queue never outgrows one value per key and file.
// Deferred mode folds every event into one that lands at Flush or Stop: for a folder that need not
// survive a crash mid-run (the simulator's) yet must end as the same events would leave it.
class DataWriter {
public:
    enum class Mode { Synchronous, Threaded, Deferred };
    // Why the newest change is not yet all on disk; None once it is.
    enum class Trouble { None, DiskFull, CannotWrite };
    // How often the worker tries again what could not be saved.
    static constexpr std::chrono::milliseconds kRetryEvery{1000};
    // Names of a file that could not be written, and what it should hold (nullopt: removed).
    using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;

    static constexpr const char* kPendingTable = "pending_files";
    // The names of the files that go through events, as appended to the folder's path ("/x.dat").
    using Names = std::set<std::string, std::less<>>;
    // Creates the table of unfinished file writes when missing.
    static const char* SchemaSql();

    // db stays owned by the caller and must outlive the writer. unwritten: what RollForward
    // could not write, read from the writer from now on and written as soon as the disk takes it.
    DataWriter(sqlite3* db, std::string folder, Mode mode, Files unwritten = {});
    ~DataWriter();
    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    // Empty when ready; otherwise why the statements could not be prepared.
    const std::string& setupError() const { return setupError_; }
    Mode mode() const { return mode_; }

    // Queues the event (threaded) or saves it now (synchronous). False only when a synchronous
    // save failed: the event then stays in memory and is tried again with the next one. A queued
    // event still waiting for the worker takes this one in, and both land as one.
    [[nodiscard]] bool Submit(DurableEvent event);
    // Returns once every submitted event has been saved or has failed.
    void Flush();
    // What a data file holds once the submitted events have landed; nullopt when none of them
    // touches it; an empty inner value when an event removes it.
    std::optional<std::optional<std::string>> Pending(std::string_view name) const;
    // Moves the lines the writer logged to the console (main thread).
    void DrainLog(Console& console);

    Trouble trouble() const { return trouble_.load(std::memory_order_acquire); }
    // The ticket of the newest event submitted, and of the newest whose record is on disk (its
    // files are then in place, or written at the latest by the next start).
    std::uint64_t lastSubmitted() const;
    std::uint64_t savedThrough() const { return committed_.load(std::memory_order_acquire); }
    // Called on the writer's thread whenever trouble() changes. Setting another (or none)
    // returns only once no call of the old one is running.
    void SetTroubleWatcher(std::function<void()> watcher);

    // Saves what is queued, ends the worker and tries a failed change once more. Nothing may be
    // submitted after.
    void Stop();

    // At open, before anything reads the files: replaces the files of events whose record part
    // was committed but whose files were not all written, then clears their rows. A name not in
    // dataFiles is dropped unwritten. Returns the files it could not write; their rows stay.
    static Files RollForward(sqlite3* db, const std::string& folder, const Names& dataFiles, Console& console);
    // Deletes temporaries of our own naming that a kill left in the folder ("x.dat.tmp-XXXXXX",
    // ".write-probe-PID"). Returns how many went.
    static int RemoveStaleTemporaries(const std::string& folder, Console& console);

private:
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
    struct Queued {
        std::uint64_t seq;
        DurableEvent event;
    };
    struct Overlay {
        std::uint64_t seq;
        std::optional<std::string> bytes;
    };

    [[nodiscard]] bool Save(std::uint64_t seq, DurableEvent event);  // worker side (or caller, synchronous)
    [[nodiscard]] bool CommitRecord(const DurableEvent& event, std::string& error, int& rc);
    Trouble TroubleOf(int sqliteRc) const;
    void SetTrouble(Trouble trouble);
    void DropPending(const std::vector<std::string>& names);
    bool Exec(const char* sql);
    void Log(Console::Level level, std::string text);
    void Run();

    sqlite3* db_;
    std::string folder_;
    Mode mode_;
    std::string setupError_;
    Stmt upsert_, erase_, eraseAll_, pendingPut_, pendingDrop_;
    std::optional<DurableEvent> carry_;  // an event that could not be saved, retried with the next
    std::uint64_t carrySeq_ = 0;
    Trouble carryTrouble_ = Trouble::None;
    std::map<std::string, Overlay, std::less<>> unwritten_;  // saved in the record, not yet in place
    Trouble fileTrouble_ = Trouble::None;
    std::atomic<Trouble> trouble_{Trouble::None};
    std::atomic<std::uint64_t> committed_{0};
    std::mutex watcherMutex_;
    std::function<void()> watcher_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Queued> queued_;  // what waits behind the event being saved, folded into one
    std::map<std::string, Overlay, std::less<>> overlay_;
    std::vector<Console::Line> log_;
    std::atomic<bool> logged_{false};  // lets the caller skip the lock when there is nothing to drain
    std::uint64_t submitted_ = 0;
    std::uint64_t finished_ = 0;
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread worker_;
};

}  // namespace vaults
