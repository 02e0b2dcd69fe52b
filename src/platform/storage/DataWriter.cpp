/*
 * Saves preference rows and whole data files together, so that a crash leaves either all of an
 * event or none of it. Submit numbers an event and saves it at once or queues it; Save commits the
 * rows and a copy of each file's bytes to SQLite, then writes the real files and drops the copies.
 * RollForward finishes at the next start what a crash cut short. Failed commits wait in carry_ and
 * failed files in unwritten_, while overlay_ lets readers see bytes not yet on disk. mutex_ guards
 * the queue, overlay, log and counters, but not carry_ or unwritten_, which belong to the saving
 * thread.
 */
#include "platform/storage/DataWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <sqlite3.h>

#include "platform/storage/TextFile.h"

namespace vaults {

namespace {

bool IsTemporaryName(std::string_view name) {
    // mkstemp's six characters after our ".tmp-".
    const auto at = name.rfind(".tmp-");
    // For "save.dat.tmp-a1B2c3" the mark is at 8 and the length is 19, which is 8 + 5 + 6. A name
    // that starts with the mark is refused, as no file name stands before it.
    if (at == std::string_view::npos || at == 0 || name.size() != at + 5 + 6) return false;
    for (char c : name.substr(at + 5))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Matches the probe that DataFolder::Ensure makes, such as ".write-probe-4120": the prefix and
// then digits only.
bool IsProbeName(std::string_view name) {
    constexpr std::string_view prefix = ".write-probe-";
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return false;
    for (char c : name.substr(prefix.size()))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes a data file and makes the removal durable; a file already gone is no failure.
bool RemoveNow(const std::string& folder, const std::string& name, std::string& error) {
    const std::string path = folder + name;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove '" + path + "' (" + std::strerror(errno) + ")";
        return false;
    }
    // An unlink lives in the folder's own entry list, so it is the folder that must be synced for
    // the removal to survive a power cut.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Applies one file of an event; the bytes are in place when it returns true.
bool ApplyFile(const std::string& folder, const std::string& name, const std::optional<std::string>& bytes, std::string& error) {
    // No bytes means the file is to be removed; an empty string means an empty file.
    if (!bytes) return RemoveNow(folder, name, error);
    // ReplaceNow reports to a console. A local one catches its message, so the caller can put it
    // in its own log line, possibly on the worker thread.
    Console scratch;
    if (TextFile::ReplaceNow(folder + name, *bytes, scratch)) return true;
    error = scratch.Lines().empty() ? "cannot write '" + folder + name + "'" : scratch.Lines().back().text;
    return false;
}

std::string KeysOf(const DurableEvent& event) {
    std::string keys;
    for (const auto& [key, value] : event.rows) {
        // Shortens the list for the log once it has passed 200 characters. File names are added
        // after it regardless.
        if (keys.size() > 200) {
            keys += ", ...";
            break;
        }
        if (!keys.empty()) keys += ", ";
        keys += "'" + key + "'";
    }
    for (const auto& [name, bytes] : event.files) keys += (keys.empty() ? "" : ", ") + name;
    return keys;
}

}  // namespace

// Folds a later event into this one so that saving the result equals saving both in order. A later
// clear discards the earlier rows but not the files: {a=1} followed by clear and {b=2} becomes
// clear and {b=2}. For the same key or file the later value wins, removals included.
void DurableEvent::MergeLater(DurableEvent&& later) {
    if (later.clearRecord) {
        clearRecord = true;
        rows.clear();
    }
    for (auto& [key, value] : later.rows) rows.insert_or_assign(key, std::move(value));
    for (auto& [name, bytes] : later.files) files.insert_or_assign(name, std::move(bytes));
}

void DataWriter::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

// Each row is a file change that is committed but perhaps not yet in the folder. The removed
// column tells a removal from an empty file.
const char* DataWriter::SchemaSql() {
    return "CREATE TABLE IF NOT EXISTS pending_files(name TEXT PRIMARY KEY, content BLOB, removed INTEGER NOT NULL)";
}

DataWriter::DataWriter(sqlite3* db, std::string folder, Mode mode, Files unwritten) : db_(db), folder_(std::move(folder)), mode_(mode) {
    // Files still owed from an earlier run get sequence 0, below that of any submitted event, so a
    // newer write of the same file replaces them. The overlay copies the bytes before the next
    // line moves them away.
    for (auto& [name, bytes] : unwritten) {
        overlay_.insert_or_assign(name, Overlay{0, bytes});
        unwritten_.insert_or_assign(name, Overlay{0, std::move(bytes)});
    }
    if (!unwritten_.empty()) {
        fileTrouble_ = TroubleOf(SQLITE_OK);
        trouble_.store(fileTrouble_, std::memory_order_release);
    }
    auto prepare = [&](const char* sql, Stmt& out) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        if (rc != SQLITE_OK && setupError_.empty()) setupError_ = sqlite3_errmsg(db_);
    };
    prepare("INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)", upsert_);
    prepare("DELETE FROM prefs WHERE key = ?1", erase_);
    prepare("DELETE FROM prefs", eraseAll_);
    prepare("INSERT OR REPLACE INTO pending_files(name, content, removed) VALUES(?1, ?2, ?3)", pendingPut_);
    prepare("DELETE FROM pending_files WHERE name = ?1", pendingDrop_);
    // The worker starts last because it uses the statements and unwritten_ without a lock. If a
    // statement could not be prepared there is no worker, and Submit saves on the caller's thread
    // instead.
    if (mode_ == Mode::Threaded && setupError_.empty()) worker_ = std::thread([this] { Run(); });
}

DataWriter::~DataWriter() { Stop(); }

// The order matters: the queue is flushed, the worker is told to stop and joined, and only then
// does this thread touch carry_ and unwritten_, which the worker used without a lock. A second
// call, such as the destructor's after an explicit Stop, does nothing.
void DataWriter::Stop() {
    if (stopped_) return;
    stopped_ = true;
    Flush();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // A change that failed is given one more chance before the file closes.
    // What fails again stays in carry_ and is logged as lost just below.
    if (carry_ || !unwritten_.empty()) (void)Save(carrySeq_, DurableEvent{});
    if (carry_) {
        Log(Console::Level::Error, "Preference " + KeysOf(*carry_) + " could not be saved before closing; the change is lost");
        carry_.reset();
    }
}

// Messages wait here until DrainLog, so the worker thread never writes to the game's console
// itself.
void DataWriter::Log(Console::Level level, std::string text) {
    std::lock_guard lock(mutex_);
    log_.push_back({level, std::move(text)});
    logged_.store(true, std::memory_order_release);
}

void DataWriter::DrainLog(Console& console) {
    // The flag spares callers the lock when there is nothing to print. It is cleared under the
    // same lock as the swap, so a line logged meanwhile sets it again and is not missed.
    if (!logged_.load(std::memory_order_acquire)) return;
    std::vector<Console::Line> lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(log_);
        logged_.store(false, std::memory_order_relaxed);
    }
    for (const auto& line : lines) console.Write(line.level, line.text);
}

// When the event is queued, true means only that it was accepted; when it is saved here, the
// result tells whether it was committed.
bool DataWriter::Submit(DurableEvent event) {
    if (event.empty()) return true;
    std::unique_lock lock(mutex_);
    const std::uint64_t seq = ++submitted_;
    // Entered before the save starts, so that Pending returns the new bytes at once.
    for (const auto& [name, bytes] : event.files) overlay_.insert_or_assign(name, Overlay{seq, bytes});
    if (mode_ == Mode::Synchronous || (mode_ == Mode::Threaded && !worker_.joinable())) {
        lock.unlock();
        return Save(seq, std::move(event));
    }
    // At most one event waits. If 5 and 6 arrive while 4 is being saved, they merge into one
    // commit numbered 6, and finishing 6 finishes both.
    if (queued_) {
        queued_->event.MergeLater(std::move(event));
        queued_->seq = seq;
    } else {
        queued_.emplace(Queued{seq, std::move(event)});
    }
    lock.unlock();
    wake_.notify_one();
    return true;
}

void DataWriter::Flush() {
    std::unique_lock lock(mutex_);
    // In deferred mode this is where the queued event is saved, on the caller's thread. The lock
    // is let go first because Save takes it itself.
    if (mode_ == Mode::Deferred && queued_) {
        Queued held = std::move(*queued_);
        queued_.reset();
        lock.unlock();
        // A failed save logs itself and is kept in carry_, tried again at Stop.
        (void)Save(held.seq, std::move(held.event));
        lock.lock();
    }
    // Failed saves count as finished too, so this does not hang on a full disk, but its return is
    // no proof that everything was saved.
    idle_.wait(lock, [&] { return finished_ >= submitted_; });
}

// The outer optional is empty when the disk copy is current. An inner empty one means the file has
// been removed, though it may still be on disk.
std::optional<std::optional<std::string>> DataWriter::Pending(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = overlay_.find(name);
    if (it == overlay_.end()) return std::nullopt;
    return it->second.bytes;
}

std::uint64_t DataWriter::lastSubmitted() const {
    std::lock_guard lock(mutex_);
    return submitted_;
}

void DataWriter::SetTroubleWatcher(std::function<void()> watcher) {
    std::lock_guard lock(watcherMutex_);
    watcher_ = std::move(watcher);
}

void DataWriter::SetTrouble(Trouble trouble) {
    // Only a change of state calls the watcher, not each failed retry. In threaded mode the call
    // can come from the worker thread.
    if (trouble_.exchange(trouble, std::memory_order_acq_rel) == trouble) return;
    std::lock_guard lock(watcherMutex_);
    if (watcher_) watcher_();
}

DataWriter::Trouble DataWriter::TroubleOf(int sqliteRc) const {
    // The low byte of an extended SQLite code is its primary code, so the extended forms of "full"
    // match as well. Callers reporting a failed file write pass SQLITE_OK and are judged by the
    // free space alone.
    if ((sqliteRc & 0xff) == SQLITE_FULL) return Trouble::DiskFull;
    // A file write says only that it failed: a folder with next to no room left is full.
    struct statvfs fs {};
    // The limit is 65536 bytes: with 4096-byte fragments, 15 free give 61440 and count as full,
    // while 16 do not.
    if (::statvfs(folder_.c_str(), &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 64 * 1024)
        return Trouble::DiskFull;
    return Trouble::CannotWrite;
}

void DataWriter::Run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        // What could not be saved is tried again now and then, with or without a new event.
        const bool retry = carry_ || !unwritten_.empty();
        const auto ready = [&] { return stopping_ || queued_.has_value(); };
        if (retry)
            wake_.wait_for(lock, kRetryEvery, ready);
        else
            wake_.wait(lock, ready);
        // A queued event is still saved after stopping_ is set; the thread ends on a later pass,
        // when the queue is empty.
        if (!queued_ && stopping_) return;  // nothing left; Stop tries a failed change once more
        std::optional<Queued> next;
        // The event leaves the queue before the lock is released, so Submit can go on during the
        // disk work and starts a fresh queued event.
        next.swap(queued_);
        lock.unlock();
        // A failed save logs itself, stays in carry_ and sets trouble(); this loop tries it again.
        if (next)
            (void)Save(next->seq, std::move(next->event));
        else
            (void)Save(carrySeq_, DurableEvent{});
    }
}

bool DataWriter::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Writes the whole event in one transaction: the clear first, so that rows set after it survive,
// then the rows, then the files' bytes into pending_files. On failure nothing of it stays, and
// error and rc say why.
bool DataWriter::CommitRecord(const DurableEvent& event, std::string& error, int& rc) {
    // Clearing the bindings matters because each row binds only its own columns. Without it, an
    // integer saved after a string would still carry the string's pointer in sval.
    auto step = [&](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    };
    // IMMEDIATE takes the write lock first, so no statement of the event can find it busy.
    if (!Exec("BEGIN IMMEDIATE")) {
        error = sqlite3_errmsg(db_);
        rc = sqlite3_extended_errcode(db_);
        return false;
    }
    bool ok = !event.clearRecord || step(eraseAll_.get());
    for (auto it = event.rows.begin(); ok && it != event.rows.end(); ++it) {
        const auto& [key, value] = *it;
        sqlite3_stmt* stmt = value ? upsert_.get() : erase_.get();
        // An empty key may have no data pointer, which SQLite would bind as NULL.
        sqlite3_bind_text(stmt, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            // The type column names the column that holds the value: 1 for ival, 2 for fval, 3 for
            // sval. The other two stay NULL.
            if (const auto* i = std::get_if<std::int32_t>(&*value)) {
                sqlite3_bind_int(stmt, 2, 1);
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const auto* f = std::get_if<float>(&*value)) {
                sqlite3_bind_int(stmt, 2, 2);
                sqlite3_bind_double(stmt, 4, static_cast<double>(*f));
            } else {
                const auto& s = std::get<std::string>(*value);
                sqlite3_bind_int(stmt, 2, 3);
                sqlite3_bind_text(stmt, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        ok = step(stmt);
    }
    for (auto it = event.files.begin(); ok && it != event.files.end(); ++it) {
        const auto& [name, bytes] = *it;
        sqlite3_bind_text(pendingPut_.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        // An empty file is bound as a zero-length blob through a non-null pointer. For a removal,
        // content stays unbound and so NULL.
        if (bytes)
            sqlite3_bind_blob(pendingPut_.get(), 2, bytes->empty() ? "" : bytes->data(), static_cast<int>(bytes->size()), SQLITE_STATIC);
        sqlite3_bind_int(pendingPut_.get(), 3, bytes ? 0 : 1);
        ok = step(pendingPut_.get());
    }
    // The commit point of the whole event: from here a kill is finished by RollForward.
    if (ok && Exec("COMMIT")) return true;
    // Read before the rollback, which would replace the connection's last error.
    error = sqlite3_errmsg(db_);
    rc = sqlite3_extended_errcode(db_);
    // SQLite ends the transaction by itself on some errors, such as a full disk; autocommit is
    // then back on and there is nothing to roll back.
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    return false;
}

void DataWriter::DropPending(const std::vector<std::string>& names) {
    // Losing this commit to a power cut only makes the next open write the same bytes again,
    // and a later event's synced commit carries it anyway: it need not wait for the disk.
    Exec("PRAGMA synchronous=NORMAL");
    bool ok = Exec("BEGIN IMMEDIATE");
    for (const auto& name : names) {
        if (!ok) break;
        sqlite3_bind_text(pendingDrop_.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        ok = sqlite3_step(pendingDrop_.get()) == SQLITE_DONE;
        sqlite3_reset(pendingDrop_.get());
    }
    if (!(ok && Exec("COMMIT")) && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    // SQLite does not change this setting inside a transaction, so the commit or rollback must
    // come first. Full syncing has to return here because the next event's commit must reach the
    // disk before its files are replaced.
    Exec("PRAGMA synchronous=FULL");
}

// Runs one save attempt: commit, write this event's files, retry the files still owed, then drop
// the finished copies and publish the result. An empty event makes it a pure retry. It returns
// whether rows and file copies were committed, which can be true while a file itself is still
// waiting.
bool DataWriter::Save(std::uint64_t seq, DurableEvent event) {
    const bool wasCarrying = carry_.has_value();
    if (carry_) {
        // The event kept from a failed commit goes underneath the new one, so newer values win and
        // the order of changes is kept.
        DurableEvent merged = std::move(*carry_);
        carry_.reset();
        merged.MergeLater(std::move(event));
        event = std::move(merged);
    }
    std::string error;
    int rc = SQLITE_OK;
    const bool committed = !event.empty() && CommitRecord(event, error, rc);
    std::vector<std::pair<std::string, std::uint64_t>> written;
    if (committed) {
        committed_.store(seq, std::memory_order_release);
        if (wasCarrying) Log(Console::Level::Info, "Saved the changes that could not be saved before");
        carryTrouble_ = Trouble::None;
        for (const auto& [name, bytes] : event.files) {
            // Forgetting the older bytes keeps the retry below from putting them over the newer
            // ones. It also tells whether this file's failure has been logged already.
            const bool failedBefore = unwritten_.erase(name) > 0;  // this event's bytes supersede them
            std::string fileError;
            if (ApplyFile(folder_, name, bytes, fileError)) {
                written.emplace_back(name, seq);
                continue;
            }
            if (!failedBefore)
                Log(Console::Level::Error, "Saved the change of " + name + " but could not write the file yet (" + fileError +
                                               "); it is tried again, and written at the next start");
            unwritten_.insert_or_assign(name, Overlay{seq, bytes});
            fileTrouble_ = TroubleOf(SQLITE_OK);
        }
    } else if (!event.empty()) {
        if (!wasCarrying)
            Log(Console::Level::Error, "Cannot save preference " + KeysOf(event) + ": " + error +
                                           "; the change is kept in memory and tried again until it is saved");
        // The merged event is kept whole under the newest number, so committing it later also
        // covers the events folded into it.
        carry_ = std::move(event);
        carrySeq_ = seq;
        carryTrouble_ = TroubleOf(rc);
    }
    // Files of earlier events that the disk did not take.
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        if (std::any_of(written.begin(), written.end(), [&](const auto& w) { return w.first == it->first; })) {
            ++it;
            continue;
        }
        std::string fileError;
        if (!ApplyFile(folder_, it->first, it->second.bytes, fileError)) {
            fileTrouble_ = TroubleOf(SQLITE_OK);
            ++it;
            continue;
        }
        Log(Console::Level::Info, "Wrote " + it->first + ", which could not be written before");
        written.emplace_back(it->first, it->second.seq);
        it = unwritten_.erase(it);
    }
    if (unwritten_.empty()) fileTrouble_ = Trouble::None;
    // The copies go only after the real files are in place. A crash between the two makes
    // RollForward write the same bytes again, which changes nothing.
    if (!written.empty()) {
        std::vector<std::string> names;
        for (const auto& w : written) names.push_back(w.first);
        DropPending(names);
    }

    {
        // Runs after the files are written; dropping an overlay entry earlier would send readers
        // to the old bytes on disk. If sequence 4 has just been written but 5 is already submitted
        // for the same file, the entry stays until 5 is written.
        std::lock_guard lock(mutex_);
        // Reads go to the disk again for files now in place, unless a later event wrote them anew.
        for (const auto& [name, at] : written)
            if (auto it = overlay_.find(name); it != overlay_.end() && it->second.seq <= at) overlay_.erase(it);
        finished_ = std::max(finished_, seq);
        idle_.notify_all();
    }
    // An uncommitted change outranks a file that is merely late, since the late file's bytes are
    // already in the database.
    SetTrouble(carry_ ? carryTrouble_ : fileTrouble_);
    return committed;
}

// Applies the file changes that were committed but not confirmed before the last run ended. Rows
// that are applied or refused are deleted; rows whose file cannot be written stay in the table,
// and their changes are returned so that a DataWriter can go on trying.
DataWriter::Files DataWriter::RollForward(sqlite3* db, const std::string& folder, const Names& dataFiles, Console& console) {
    Files unwritten;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, content, removed FROM pending_files", -1, &raw, nullptr) != SQLITE_OK) return unwritten;
    Stmt select(raw);
    std::vector<std::string> done;
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        const std::string name = text ? text : "";
        // The name becomes part of a path, so only names listed in dataFiles are applied.
        if (dataFiles.find(name) == dataFiles.end()) {
            console.Warning("Dropped an unfinished write of '" + name + "': not one of the game's data files");
            done.push_back(name);
            continue;
        }
        std::optional<std::string> bytes;
        if (sqlite3_column_int(select.get(), 2) == 0) {
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(select.get(), 1));
            // SQLite returns a null pointer for a zero-length blob, which here stands for an empty
            // file.
            bytes.emplace(blob ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1)));
        }
        std::string error;
        if (ApplyFile(folder, name, bytes, error)) {
            console.Warning("Finished an interrupted save of " + name);
            done.push_back(name);
        } else {
            console.Error("Cannot finish an interrupted save of " + name + " (" + error + "); tried again until it is written");
            unwritten.emplace_back(name, std::move(bytes));
        }
    }
    select.reset();
    if (done.empty()) return unwritten;
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto& name : done) {
        if (!ok) break;
        sqlite3_stmt* drop = nullptr;
        ok = sqlite3_prepare_v2(db, "DELETE FROM pending_files WHERE name = ?1", -1, &drop, nullptr) == SQLITE_OK;
        Stmt guard(drop);
        if (ok) {
            sqlite3_bind_text(drop, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            ok = sqlite3_step(drop) == SQLITE_DONE;
        }
    }
    // If the deletion fails, the rows remain and the next start writes the same bytes once more.
    if (!(ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return unwritten;
}

// A temporary file of a save still under way matches these names too, so this must run while
// nothing is writing to the folder.
int DataWriter::RemoveStaleTemporaries(const std::string& folder, Console& console) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (!IsTemporaryName(name) && !IsProbeName(name)) continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link or folder with a matching name is
        // left alone.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    if (removed > 0)
        console.Warning("Removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                        " left by an interrupted save in '" + folder + "'");
    return removed;
}

}  // namespace vaults
