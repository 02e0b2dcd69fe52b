/*
 * Answers preference reads from a map in memory and saves changes to a SQLite file through a
 * DataWriter. Open checks the file, loads its rows into values_ and starts the writer; a file that
 * fails the checks is set aside and replaced by one built from the rows still readable. A setter
 * changes the map first, then submits a DurableEvent of its own or, inside a transaction, adds to
 * the one in open_, which the outermost commit submits whole. Without a writer the map alone
 * serves. The writer works on the store's database handle, so Close stops it before closing that
 * handle.
 */
#include "platform/storage/PreferencesStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/core/Console.h"
#include "platform/storage/PreferencesSalvage.h"
#include "platform/storage/TextFile.h"

namespace vaults {

namespace {

// Marks the file as ours, so a database of some other program is never taken for it.
constexpr int kApplicationId = 0x5641554C;  // "VAUL"

// GetStringRef returns a reference, so a missing key needs a string that outlives the call.
const std::string kEmpty;

// Extended result codes carry the primary code in their low byte, so the mask folds them together:
// SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_CANTOPEN;
}

}  // namespace

// sqlite3_open_v2 can fail and still hand back a handle that has to be closed, so TryOpen gives
// the handle an owner before it looks at the result code.
void PreferencesStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void PreferencesStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

// ---- Transaction ------------------------------------------------------------------

PreferencesStore::Transaction::Transaction(Transaction&& other) noexcept : store_(std::move(other.store_)) { other.store_.reset(); }

// Ends the group held now before taking over the other. In t = store.BeginTransaction() the right
// side runs first: depth_ goes from 1 to 2, then the old group's Commit brings it back to 1. The
// batch therefore stays open, and the old group's changes are saved together with the new one's.
PreferencesStore::Transaction& PreferencesStore::Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        (void)Commit();  // a failed save is logged by the writer and kept to be tried again
        store_ = std::move(other.store_);
        other.store_.reset();
    }
    return *this;
}

// A group left to its scope: a failed save is logged by the writer and kept to be tried again.
PreferencesStore::Transaction::~Transaction() { (void)Commit(); }

// Lets go of the store before ending the group, so a second Commit, or the destructor after an
// explicit one, finds nothing to lock and cannot take a level of depth_ that belongs to another
// group.
bool PreferencesStore::Transaction::Commit() {
    const auto store = store_.lock();
    store_.reset();
    return store ? (*store)->EndTransaction() : true;
}

// Null once the group has been committed or moved from, and also after the store was closed, since
// Close replaces self_.
PreferencesStore* PreferencesStore::Transaction::store() const {
    const auto store = store_.lock();
    return store ? *store : nullptr;
}

// ---- Store ------------------------------------------------------------------------

PreferencesStore::PreferencesStore()
    : self_(std::make_shared<PreferencesStore*>(this)), alive_(std::make_shared<PreferencesStore*>(this)) {}

// ---- Save watch -------------------------------------------------------------------

PreferencesStore::SaveWatch& PreferencesStore::SaveWatch::operator=(SaveWatch&& other) noexcept {
    if (this != &other) {
        // The old watch goes first, while id_ still names it. For a watch reassigned from
        // WatchSaves the new id is already current by then, so this release leaves the new
        // callback in place.
        Release();
        store_ = std::move(other.store_);
        id_ = other.id_;
        other.store_.reset();
    }
    return *this;
}

PreferencesStore::SaveWatch::~SaveWatch() { Release(); }

// Only the newest watch may clear the callback. If watch 1 is followed by watch 2, watchId_ is 2,
// and dropping watch 1 changes nothing.
void PreferencesStore::SaveWatch::Release() {
    const auto store = store_.lock();
    store_.reset();
    if (!store || (*store)->watchId_ != id_) return;
    PreferencesStore& s = **store;
    s.watcher_ = nullptr;
    if (s.writer_) s.writer_->SetTroubleWatcher(nullptr);
}

// There is one callback at a time: a new watch replaces the last. The watch is tied to alive_
// rather than self_, so it survives Close and a later Open, where StartWriter hands watcher_ to
// the new writer.
PreferencesStore::SaveWatch PreferencesStore::WatchSaves(std::function<void()> onChange) {
    watcher_ = std::move(onChange);
    if (writer_) writer_->SetTroubleWatcher(watcher_);
    return SaveWatch(alive_, ++watchId_);
}

DataWriter::Trouble PreferencesStore::saveTrouble() const {
    if (writer_) return writer_->trouble();
    return db_ ? DataWriter::Trouble::None : openTrouble_;
}

PreferencesStore::~PreferencesStore() { Close(); }

// Until a console has been handed over, messages from this and the two methods below are dropped.
void PreferencesStore::Error(const std::string& text) const {
    if (console_) console_->Error(text);
}

void PreferencesStore::Warning(const std::string& text) const {
    if (console_) console_->Warning(text);
}

void PreferencesStore::Alert(const std::string& text) const {
    if (console_) console_->Alert(text);
}

// False means that nothing will be saved, not that the store is unusable: values_ then holds what
// was salvaged, and the setters go on changing it in memory.
bool PreferencesStore::Open(const std::string& dbPath, Console& console) {
    Close();
    values_.clear();
    console_ = &console;
    path_ = dbPath;
    openTrouble_ = DataWriter::Trouble::None;

    std::string reason;
    // Odd files are dealt with before SQLite touches the path. A refused path counts as Damaged,
    // so it takes the same way aside as a corrupt database.
    OpenResult result = RefuseOddFiles(dbPath, reason) ? OpenResult::Damaged : TryOpen(dbPath, reason);
    std::vector<std::pair<std::string, Value>> salvaged;
    // One repair and one more attempt, with no loop. When the second attempt succeeds the values
    // come from the replacement file; salvaged is needed only when it fails.
    if (result == OpenResult::Damaged) {
        salvaged = MoveAsideDamaged(dbPath, reason);
        // TryOpen fills values_ as it reads, so an attempt that failed partway may have left some
        // rows behind.
        values_.clear();
        result = TryOpen(dbPath, reason);
    }
    if (result == OpenResult::Ok) {
        StartWriter();
        return true;
    }

    // Whatever could be read still serves this run.
    values_.clear();
    for (auto& [key, value] : salvaged) values_.insert_or_assign(std::move(key), std::move(value));
    Error("Preferences cannot be saved to '" + dbPath + "' (" + reason + "); changes will be lost when the game closes");
    openTrouble_ = DataWriter::Trouble::CannotWrite;
    return false;
}

void PreferencesStore::OpenInMemory(Console* console) {
    Close();
    values_.clear();
    path_.clear();
    if (console) console_ = console;
}

// Works on a local handle and moves it into db_ only at the very end, so a failed attempt leaves
// the store without a database. Damaged tells Open to replace the file, Failed to leave it where
// it is. Reason is set on both.
PreferencesStore::OpenResult PreferencesStore::TryOpen(const std::string& dbPath, std::string& reason) {
    sqlite3* raw = nullptr;
    const int openRc = sqlite3_open_v2(dbPath.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);  // closed on every return below unless kept
    // The message is read from the handle while it is still open; db is null only if SQLite could
    // not allocate one.
    auto failWith = [&](int rc, const std::string& what) {
        reason = what + (db ? std::string(": ") + sqlite3_errmsg(db.get()) : std::string());
        // A file we cannot open is damaged only when it is there; a missing folder is not.
        if ((rc & 0xff) == SQLITE_CANTOPEN && !TextFile::Exists(dbPath)) return OpenResult::Failed;
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    };
    if (openRc != SQLITE_OK) return failWith(openRc, "cannot open");
    sqlite3_extended_result_codes(db.get(), 1);
    // Another copy of the game may hold the file for a moment.
    sqlite3_busy_timeout(db.get(), 2000);

    // Runs one statement, passes each row to onRow and turns SQLITE_DONE into SQLITE_OK, so
    // callers compare with a single success code. Prepare compiles only the first statement of its
    // text, which is why the setup script with two of them goes through sqlite3_exec.
    auto query = [&](const char* sql, auto&& onRow) -> int {
        sqlite3_stmt* rawStmt = nullptr;
        int rc = sqlite3_prepare_v2(db.get(), sql, -1, &rawStmt, nullptr);
        Stmt stmt(rawStmt);
        if (rc != SQLITE_OK) return rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) onRow(stmt.get());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    // A NULL column gives an empty string. The length is asked for after the text, when it counts
    // the UTF-8 bytes, and using it keeps any zero bytes inside the value.
    auto text = [](sqlite3_stmt* stmt, int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
    };

    // The full check: the quick one passes an index that disagrees with its table, and every write then fails.
    std::string check;
    if (int rc = query("PRAGMA integrity_check",
                       [&](sqlite3_stmt* s) {
                           // A sound database gives the single row "ok"; otherwise there is a row
                           // for each problem, and the first is enough for the reason.
                           if (check.empty()) check = text(s, 0);
                       });
        rc != SQLITE_OK) {
        // A header SQLite refuses to read by (an unknown schema format) is damage too.
        const OpenResult result = failWith(rc, "cannot be read");
        // failWith takes the generic SQLITE_ERROR for a plain failure, so that one code is raised
        // to Damaged here. Others, such as SQLITE_BUSY when another process holds the file, stay
        // Failed and the file is not replaced.
        return result == OpenResult::Failed && (rc & 0xff) == SQLITE_ERROR ? OpenResult::Damaged : result;
    }
    if (check != "ok") {
        reason = "failed its check: " + check;
        return OpenResult::Damaged;
    }

    // Three signs decide whose file this is: the application id, any table or view besides prefs,
    // the pending table and SQLite's own sqlite_ names, and the exact columns of prefs. An id of 0
    // passes, as SQLite reports 0 for a new database that has not been stamped.
    int appId = 0;
    bool hasPrefs = false;
    std::string foreign;
    std::string columns;
    int rc = query("PRAGMA application_id", [&](sqlite3_stmt* s) { appId = sqlite3_column_int(s, 0); });
    if (rc == SQLITE_OK)
        rc = query("SELECT name FROM sqlite_master WHERE type IN ('table','view')", [&](sqlite3_stmt* s) {
            const std::string name = text(s, 0);
            if (name == "prefs")
                hasPrefs = true;
            else if (name != DataWriter::kPendingTable && name.rfind("sqlite_", 0) != 0 && foreign.empty())
                foreign = name;
        });
    // Each name is followed by a comma, so the expected text below ends in one too. The order
    // counts as well as the names.
    if (rc == SQLITE_OK && hasPrefs) rc = query("PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) { columns += text(s, 1) + ","; });
    if (rc != SQLITE_OK) return failWith(rc, "cannot be read");
    if ((appId != 0 && appId != kApplicationId) || !foreign.empty() || (hasPrefs && columns != "key,type,ival,fval,sval,")) {
        reason = foreign.empty() ? "not a preferences file" : "not a preferences file: it has a table '" + foreign + "'";
        return OpenResult::Damaged;
    }

    // WAL with FULL sync: each commit is on disk before the call returns, even across a
    // power cut, and readers never see half a batch.
    std::string mode;
    rc = query("PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = text(s, 0); });
    if (rc == SQLITE_OK) rc = query("PRAGMA synchronous=FULL", [](sqlite3_stmt*) {});
    // A small log, checkpointed by the writer's own commits every few pages and cut back after,
    // keeps a nearly full disk able to take a whole match: its space is reused rather than grown.
    if (rc == SQLITE_OK) rc = query("PRAGMA wal_autocheckpoint=4", [](sqlite3_stmt*) {});
    // After a checkpoint the log file is cut back to at most 32768 bytes, that is 32 KiB, instead
    // of keeping its largest size.
    if (rc == SQLITE_OK) rc = query("PRAGMA journal_size_limit=32768", [](sqlite3_stmt*) {});
    if (rc == SQLITE_OK && !hasPrefs) {
        const std::string create =
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER, ival INTEGER, fval REAL, sval TEXT);"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) + ";";
        rc = sqlite3_exec(db.get(), create.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), DataWriter::SchemaSql(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failWith(rc, "cannot be set up");

    // Rows that cannot be used are counted and skipped, so one bad entry does not cost the others.
    // They stay in the file.
    int unreadable = 0;
    rc = query("SELECT key, type, ival, fval, sval FROM prefs", [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) == SQLITE_NULL) {
            ++unreadable;
            return;
        }
        std::string key = text(s, 0);
        switch (static_cast<Type>(sqlite3_column_int(s, 1))) {
            case Type::Int: {
                const sqlite3_int64 v = sqlite3_column_int64(s, 2);
                // The column holds 64 bits but the value only 32: 2147483648 is one past the
                // largest int and would come out of a plain cast as a negative number, so it is
                // counted as unreadable.
                if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
                    ++unreadable;
                    return;
                }
                values_.insert_or_assign(std::move(key), Value(static_cast<std::int32_t>(v)));
                return;
            }
            case Type::Float:
                // SQLite keeps NaN as NULL.
                values_.insert_or_assign(std::move(key),
                                         Value(sqlite3_column_type(s, 3) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                                                        : static_cast<float>(sqlite3_column_double(s, 3))));
                return;
            case Type::String: values_.insert_or_assign(std::move(key), Value(text(s, 4))); return;
        }
        // Reached only by a type number that none of the cases handles, since each case returns.
        ++unreadable;
    });
    if (rc != SQLITE_OK) return failWith(rc, "cannot be read");

    if (unreadable > 0) Alert("Ignored " + std::to_string(unreadable) + " unreadable preference entries in '" + dbPath + "'");
    // SQLite falls back to a read-only handle when the file is write-protected, so a successful
    // open does not prove that it can be written.
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        Alert("Preferences file '" + dbPath + "' is read-only; changes will not be saved");
    else if (mode != "wal")
        Warning("Preferences file '" + dbPath + "' runs without its write-ahead log (" + mode + ")");
    db_ = std::move(db);
    return OpenResult::Ok;
}

// Returns true only when the database path itself is something other than a regular file. The
// companions are examined with lstat, so a symbolic link in their place counts as odd; the
// database is examined with stat, so a link to a regular file is accepted. A missing database is
// no refusal, and TryOpen then creates it.
bool PreferencesStore::RefuseOddFiles(const std::string& dbPath, std::string& reason) {
    struct stat st {};
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string companion = dbPath + suffix;
        if (::lstat(companion.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
        Console scratch;
        TextFile::MoveAside(companion, scratch);
        Alert("Preferences log '" + companion + "' is not a regular file; refused and moved aside");
    }
    if (::stat(dbPath.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    reason = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    return true;
}

// Returns the salvaged rows on every path, including those where the file could not be replaced,
// so Open can still serve them from memory.
std::vector<std::pair<std::string, PreferencesStore::Value>> PreferencesStore::MoveAsideDamaged(const std::string& dbPath,
                                                                                                const std::string& reason) {
    struct stat st {};
    PreferencesSalvage::Result salvage;
    // Folders and other odd files refused by RefuseOddFiles arrive here too; only a regular file
    // is worth reading for rows.
    if (::stat(dbPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) salvage = PreferencesSalvage::Read(dbPath, kApplicationId);
    std::vector<std::pair<std::string, Value>> rows;
    for (auto& [key, value] : salvage.rows) rows.emplace_back(std::move(key), std::move(value));

    // The replacement is built under the aside name and the two are then swapped in one step,
    // so no instant shows the path missing or empty (which would read as a first launch).
    const std::string built = TextFile::FreeAsideName(dbPath);
    // The rollback journal is on the list because a new database uses one until it has been
    // switched to WAL.
    auto removeBuilt = [&] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((built + suffix).c_str());
    };
    bool ready = false;
    std::string why;
    {
        // Declared before fresh so that it outlives it: fresh's destructor calls Close, which may
        // still write to its console.
        Console scratch;  // its setup lines say nothing the line below does not
        PreferencesStore fresh;
        fresh.console_ = &scratch;
        if (fresh.TryOpen(built, why) == OpenResult::Ok) {
            fresh.path_ = built;
            fresh.StartWriter();  // saves at once: the default write mode
            // One transaction for all the rows, so they reach the writer as a single event and not
            // as one save per key.
            auto transaction = fresh.BeginTransaction();
            for (const auto& [key, value] : rows) fresh.Store(key, value);
            ready = transaction.Commit();
            if (!ready) why = "the readable entries could not be written";
        }
        fresh.Close();
    }
    // Closed after a full checkpoint: its log holds nothing.
    std::remove((built + "-wal").c_str());
    std::remove((built + "-shm").c_str());
    if (!ready) {
        removeBuilt();
        Error("Preferences file '" + dbPath + "' is damaged (" + reason + ") and cannot be replaced: " + why);
        return rows;
    }

    // The log and index travel with the damaged file, keeping the set openable for a look
    // later. A log left behind would be replayed into the new file, so failing that, delete it.
    auto moveCompanions = [&](const std::string& from, const std::string& to) {
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string companion = from + suffix;
            if (::lstat(companion.c_str(), &st) == 0 && std::rename(companion.c_str(), (to + suffix).c_str()) != 0)
                std::remove(companion.c_str());
        }
    };
    // Must come before the swap, or the new database would for a moment sit beside the old log.
    // After the exchange the damaged file bears the name in built, so its companions already match
    // it.
    moveCompanions(dbPath, built);
    std::string moved = built;
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, dbPath.c_str(), RENAME_EXCHANGE) != 0) {
        // No exchange on this file system: two renames, with a moment between them.
        moved = TextFile::FreeAsideName(dbPath);
        // ENOENT is let through: if nothing is at the path any more, there is nothing to move and
        // the replacement can simply take the name.
        if (std::rename(dbPath.c_str(), moved.c_str()) != 0 && errno != ENOENT) {
            Error("Preferences file '" + dbPath + "' is damaged (" + reason + ") and cannot be moved aside: " + std::strerror(errno));
            removeBuilt();
            return rows;
        }
        // The companions were parked under built, but the damaged file now has a different aside
        // name, so they have to follow it.
        moveCompanions(built, moved);
        if (std::rename(built.c_str(), dbPath.c_str()) != 0) {
            Error("Preferences file '" + dbPath + "' was moved aside but nothing could take its place: " + std::strerror(errno));
            return rows;
        }
    }
    // Syncing the folder makes the renames themselves last through a power cut. The path is cut
    // after its last slash and given a dot: "/data/prefs.db" becomes "/data/.", while "prefs.db"
    // has no slash, npos + 1 wraps to 0, and the result is ".".
    const int dir = ::open(dbPath.substr(0, dbPath.find_last_of('/') + 1).append(".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }

    std::string kept;
    if (rows.empty()) {
        kept = "nothing in it could be read";
        if (!salvage.refused.empty()) kept += " (" + salvage.refused + ")";
    } else {
        kept = "kept its " + std::to_string(rows.size()) + " readable entries:";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Names at most 24 keys to keep the line short: with 30 rows the text says 30, lists
            // the first 24 and ends in "...".
            if (i == 24) {
                kept += " ...";
                break;
            }
            kept += (i ? ", " : " ") + rows[i].first;
        }
    }
    if (salvage.failures > 0) kept += "; " + std::to_string(salvage.failures) + " reads met damage";
    Alert("Preferences file '" + dbPath + "' was damaged (" + reason + "); moved it aside to '" + moved +
          "' and started fresh preferences; " + kept);
    return rows;
}

// Needs db_, path_ and console_ set, so it runs only after a successful TryOpen. Whatever
// RollForward could not finish is passed to the new writer and not dropped.
void PreferencesStore::StartWriter() {
    const auto slash = path_.rfind('/');
    folder_ = slash == std::string::npos ? "." : path_.substr(0, slash);
    // Before anything reads the files: what a kill cut short is finished, then its litter goes.
    auto unwritten = DataWriter::RollForward(db_.get(), folder_, dataFiles_, *console_);
    DataWriter::RemoveStaleTemporaries(folder_, *console_);
    writer_ = std::make_unique<DataWriter>(db_.get(), folder_, mode_, std::move(unwritten));
    if (!writer_->setupError().empty()) {
        Error("Preferences file '" + path_ + "' cannot be written (" + writer_->setupError() +
              "); changes will be lost when the game closes");
        writer_.reset();
        openTrouble_ = DataWriter::Trouble::CannotWrite;
        return;
    }
    // Each Open makes a new writer, so a watch set earlier, or while there was no writer, is
    // attached again here.
    if (watcher_) writer_->SetTroubleWatcher(watcher_);
}

// Can be called at any time and more than once. values_ is left alone, so reads still answer after
// a close; Open and OpenInMemory clear it themselves.
void PreferencesStore::Close() {
    if (depth_ > 0 && db_) Warning("Preferences closed in the middle of a batch of changes; the batch was not saved");
    depth_ = 0;
    open_.reset();
    if (writer_) {
        // The order matters: the writer stops while its database is still open, its last messages
        // are then drained, and only after that may the handle be closed.
        writer_->Stop();
        if (console_) writer_->DrainLog(*console_);
        writer_.reset();
    }
    if (db_) {
        // Copies the log into the database and cuts it to zero length, so the main file holds
        // everything by itself.
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        db_.reset();
    }
    folder_.clear();
    // Transactions still held by callers point at the old self_ and expire here. A late Commit
    // from one cannot end a batch begun after the next Open.
    self_ = std::make_shared<PreferencesStore*>(this);
}

// Changes staged in an open transaction are not part of this; they reach the writer only when the
// outermost group ends.
void PreferencesStore::Flush() {
    if (!writer_) return;
    writer_->Flush();
    if (console_) writer_->DrainLog(*console_);
}

// ---- Reads ------------------------------------------------------------------------

int PreferencesStore::GetInt(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : 0;
}

float PreferencesStore::GetFloat(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0.0f;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string PreferencesStore::GetString(std::string_view key) const { return GetStringRef(key); }

// The reference points into values_, so copy the string if it is needed beyond the next change to
// that key.
const std::string& PreferencesStore::GetStringRef(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return kEmpty;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : kEmpty;
}

bool PreferencesStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// ---- Writes -----------------------------------------------------------------------

void PreferencesStore::SetInt(std::string_view key, int value) { Store(key, Value(std::int32_t{value})); }

void PreferencesStore::SetFloat(std::string_view key, float value) { Store(key, Value(value)); }

void PreferencesStore::SetString(std::string_view key, std::string_view value) { Store(key, Value(std::string(value))); }

void PreferencesStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    // Deleting an absent key stops here, so it causes no save.
    if (it == values_.end()) return;
    values_.erase(it);
    Persist(key, nullptr);
}

void PreferencesStore::DeleteAll() {
    values_.clear();
    if (!writer_) return;
    DurableEvent event;
    event.clearRecord = true;
    // Inside a batch the rows staged so far are dropped, because the clear covers them, while rows
    // set afterwards are staged beside the flag. Staged data files are not touched.
    if (open_) {
        open_->rows.clear();
        open_->clearRecord = true;
        return;
    }
    (void)SubmitEvent(std::move(event));  // the setters report nothing: a failure is logged and kept in memory
}

// Replaces the old value even when its type differs. The map changes before anything is saved, so
// reads see the new value inside a batch and after a failed save. An unchanged value is still
// passed on.
void PreferencesStore::Store(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end())
        it = values_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    Persist(it->first, &it->second);
}

// A null value means the key was deleted and is staged as an empty optional. Within a batch the
// last change to a key wins: setting it and then deleting it leaves one entry, the deletion.
void PreferencesStore::Persist(std::string_view key, const Value* value) {
    if (!writer_) return;
    std::optional<Value> row;
    if (value) row = *value;
    if (open_) {
        open_->rows.insert_or_assign(std::string(key), std::move(row));
        return;
    }
    DurableEvent event;
    event.rows.emplace(std::string(key), std::move(row));
    (void)SubmitEvent(std::move(event));  // the setters report nothing: a failure is logged and kept in memory
}

// Needs a writer, which callers ensure by testing writer_ or by holding open_, which exists only
// if there was a writer when the batch began. Draining at once puts a failed save on the console
// next to the change that caused it.
bool PreferencesStore::SubmitEvent(DurableEvent event) {
    const bool saved = writer_->Submit(std::move(event));
    if (console_) writer_->DrainLog(*console_);
    return saved;
}

bool PreferencesStore::OwnsDataFile(std::string_view path, std::string* name) const {
    if (!writer_ || path.size() <= folder_.size() || path.substr(0, folder_.size()) != folder_) return false;
    const std::string_view rest = path.substr(folder_.size());
    if (dataFiles_.find(rest) == dataFiles_.end()) return false;
    if (name) *name = std::string(rest);
    return true;
}

// Inside a batch, true means only that the bytes were staged; whether they were saved is told by
// the Commit that ends the outermost group.
bool PreferencesStore::WriteDataFile(std::string_view name, std::string_view bytes) {
    if (!writer_) return false;
    if (open_) {
        open_->files.insert_or_assign(std::string(name), std::string(bytes));
        return true;
    }
    DurableEvent event;
    event.files.emplace(std::string(name), std::string(bytes));
    return SubmitEvent(std::move(event));
}

bool PreferencesStore::RemoveDataFile(std::string_view name) {
    if (!writer_) return false;
    if (open_) {
        // An empty optional stands for removal and replaces any bytes staged for the same name
        // earlier in the batch.
        open_->files.insert_or_assign(std::string(name), std::nullopt);
        return true;
    }
    DurableEvent event;
    event.files.emplace(std::string(name), std::nullopt);
    return SubmitEvent(std::move(event));
}

// The outer optional tells whether a change is waiting, the inner one what it is: bytes to write,
// or empty for a removal. The open batch is asked first, as its changes are newer than those
// already submitted.
std::optional<std::optional<std::string>> PreferencesStore::PendingDataFile(std::string_view name) const {
    if (open_)
        if (const auto it = open_->files.find(name); it != open_->files.end()) return it->second;
    return writer_ ? writer_->Pending(name) : std::nullopt;
}

PreferencesStore::Transaction PreferencesStore::BeginTransaction() {
    // The depth is counted even without a writer, so begins and ends still pair up. Only the
    // outermost begin creates the event; nested groups add to the same one.
    if (depth_++ == 0 && writer_) open_.emplace();
    return Transaction(self_);
}

bool PreferencesStore::EndTransaction() {
    // The zero test comes first so that a stray end cannot push the depth below zero. An inner
    // group returns true with nothing saved yet: going from 2 to 1 only counts down, and going
    // from 1 to 0 submits.
    if (depth_ == 0 || --depth_ > 0) return true;
    if (!open_) return true;
    DurableEvent event = std::move(*open_);
    // The batch is closed before it is submitted, so a later change starts an event of its own
    // instead of joining one already moved from.
    open_.reset();
    return SubmitEvent(std::move(event));
}

}  // namespace vaults
