#include "platform/storage/PreferencesSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>

namespace vaults {

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Bounds the work on a file damaged in every page: each query costs a few page reads.
constexpr int kQueryBudget = 20000;
// A damaged stretch costs at most two seeks per bit of a rowid to step over; a file has no more
// stretches than pages, so this many queries per page read all a file can hold.
constexpr int kQueriesPerPage = 130;
constexpr int kBaseQueries = 64;

// Pages in the file at the page size its header gives (the smallest one when the header is bad).
std::int64_t PagesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[18] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    std::int64_t pageSize = (header[16] << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) pageSize = 512;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::int64_t>((bytes + static_cast<std::uintmax_t>(pageSize) - 1) / static_cast<std::uintmax_t>(pageSize));
}

// A small file must not cost the start-up thousands of queries it can never need.
int BudgetFor(const std::string& path) {
    const std::int64_t wanted = kBaseQueries + kQueriesPerPage * PagesOf(path);
    return static_cast<int>(std::min<std::int64_t>(wanted, kQueryBudget));
}

constexpr const char* kRowColumns = "SELECT rowid, key, type, ival, fval, sval FROM prefs ";

std::string Text(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

class Reader {
public:
    Reader(const std::string& path, int applicationId) : path_(path), applicationId_(applicationId), budget_(BudgetFor(path)) {}

    PreferencesSalvage::Result Run() {
        if (!Reopen()) {
            result_.refused = "it cannot be opened";
            return std::move(result_);
        }
        if (!result_.refused.empty() || !Belongs()) return std::move(result_);
        ScanByRowid();
        ScanByKey();
        return std::move(result_);
    }

private:
    bool Reopen() {
        db_.reset();
        sqlite3* raw = nullptr;
        // Read-only: the damaged file stays exactly as it was found, its log included.
        const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        db_.reset(raw);
        if (rc != SQLITE_OK) return false;
        sqlite3_busy_timeout(db_.get(), 500);
        // Lets a file shorter than its header claims be read up to where it ends.
        sqlite3_exec(db_.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        return true;
    }

    // Runs one statement to its end; a step that fails ends it with that code.
    int Query(const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
              const std::function<void(sqlite3_stmt*)>& onRow) {
        if (--budget_ < 0 || !db_) return SQLITE_ABORT;
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
        Stmt stmt(raw);
        if (rc != SQLITE_OK) return rc;
        if (bind) bind(stmt.get());
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) onRow(stmt.get());
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // A file of another program (or no database at all) gives nothing, even where it reads.
    bool Belongs() {
        int appId = 0;
        int rc = Query("PRAGMA application_id", nullptr, [&](sqlite3_stmt* s) { appId = sqlite3_column_int(s, 0); });
        if ((rc & 0xff) == SQLITE_NOTADB) {
            result_.refused = "it is not a database";
            return false;
        }
        if (rc == SQLITE_OK && appId != 0 && appId != applicationId_) {
            result_.refused = "it belongs to another program";
            return false;
        }
        std::string foreign;
        rc = Query("SELECT name FROM sqlite_master WHERE type = 'table'", nullptr, [&](sqlite3_stmt* s) {
            const std::string name = Text(s, 0);
            if (name != "prefs" && name != "pending_files" && name.rfind("sqlite_", 0) != 0 && foreign.empty())
                foreign = name;
        });
        if (rc == SQLITE_OK && !foreign.empty()) {
            result_.refused = "it has a table '" + foreign + "'";
            return false;
        }
        std::string columns;
        rc = Query("PRAGMA table_info(prefs)", nullptr, [&](sqlite3_stmt* s) { columns += Text(s, 1) + ","; });
        if (rc == SQLITE_OK && columns != "key,type,ival,fval,sval,") {
            result_.refused = columns.empty() ? "it has no preferences table" : "its preferences table has another shape";
            return false;
        }
        return true;
    }

    // Columns as kRowColumns selects them; a row that makes no sense is counted, not kept.
    void Take(sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 1) == SQLITE_NULL) return;
        std::string key = Text(s, 1);
        if (seen_.count(key)) return;
        PreferencesSalvage::Value value;
        switch (sqlite3_column_int(s, 2)) {
        case 1: {
            const sqlite3_int64 v = sqlite3_column_int64(s, 3);
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return;
            value = static_cast<std::int32_t>(v);
            break;
        }
        case 2:
            value = sqlite3_column_type(s, 4) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                               : static_cast<float>(sqlite3_column_double(s, 4));
            break;
        case 3:
            value = Text(s, 5);
            break;
        default:
            return;
        }
        seen_.insert(key);
        result_.rows.emplace_back(std::move(key), std::move(value));
    }

    void Damaged() {
        ++result_.failures;
        Reopen();  // a connection that met damage may keep a bad page cached
    }

    enum class Probe { Row, End, Error };
    // The first rowid after `after`, reading as little as a seek does.
    Probe First(sqlite3_int64 after, sqlite3_int64& found) {
        bool got = false;
        const int rc = Query("SELECT rowid FROM prefs WHERE rowid > ?1 ORDER BY rowid LIMIT 1",
                             [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, after); },
                             [&](sqlite3_stmt* s) {
                                 found = sqlite3_column_int64(s, 0);
                                 got = true;
                             });
        if (rc != SQLITE_OK) {
            Damaged();
            return Probe::Error;
        }
        return got ? Probe::Row : Probe::End;
    }

    // Past a stretch that fails to read: widen the jump until a seek succeeds, then narrow it
    // back so the rows just behind the damage are not skipped. Nothing when no row follows.
    std::optional<sqlite3_int64> NextReadable(sqlite3_int64 after) {
        constexpr sqlite3_int64 kMax = std::numeric_limits<sqlite3_int64>::max();
        sqlite3_int64 bad = after;  // seeks from here fail
        sqlite3_int64 step = 1;
        sqlite3_int64 found = 0;
        Probe p = Probe::Error;
        sqlite3_int64 good = 0;
        while (budget_ > 0) {
            if (after > kMax - step) return std::nullopt;
            good = after + step;
            p = First(good, found);
            if (p != Probe::Error) break;
            bad = good;
            if (step > kMax / 2) return std::nullopt;
            step *= 2;
        }
        if (p == Probe::Error) return std::nullopt;
        while (good - bad > 1 && budget_ > 0) {
            const sqlite3_int64 mid = bad + (good - bad) / 2;
            sqlite3_int64 midFound = 0;
            const Probe m = First(mid, midFound);
            if (m == Probe::Error) {
                bad = mid;
            } else {
                good = mid;
                p = m;
                found = midFound;
            }
        }
        if (p == Probe::End) return std::nullopt;
        return found;
    }

    void ScanByRowid() {
        const std::string sql = std::string(kRowColumns) + "WHERE rowid > ?1 ORDER BY rowid";
        sqlite3_int64 last = std::numeric_limits<sqlite3_int64>::min();
        while (budget_ > 0) {
            const int rc = Query(sql.c_str(), [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, last); },
                                 [&](sqlite3_stmt* s) {
                                     last = sqlite3_column_int64(s, 0);
                                     Take(s);
                                 });
            if (rc == SQLITE_OK) return;
            Damaged();
            const auto next = NextReadable(last);
            if (!next) return;
            last = *next - 1;
        }
    }

    // The key index lives on pages of its own: rows whose place in the table scan was lost
    // may still be reached through it.
    void ScanByKey() {
        std::vector<std::string> keys;
        const int rc = Query("SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key", nullptr,
                             [&](sqlite3_stmt* s) {
                                 if (sqlite3_column_type(s, 0) != SQLITE_NULL && !seen_.count(Text(s, 0)))
                                     keys.push_back(Text(s, 0));
                             });
        if (rc != SQLITE_OK) Damaged();
        const std::string sql = std::string(kRowColumns) + "WHERE key = ?1";
        for (const auto& key : keys) {
            const int one = Query(sql.c_str(),
                                  [&](sqlite3_stmt* s) {
                                      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                                  },
                                  [&](sqlite3_stmt* s) { Take(s); });
            if (one != SQLITE_OK) Damaged();
        }
    }

    std::string path_;
    int applicationId_;
    Db db_;
    int budget_;
    std::unordered_set<std::string> seen_;
    PreferencesSalvage::Result result_;
};

}  // namespace

PreferencesSalvage::Result PreferencesSalvage::Read(const std::string& dbPath, int applicationId) {
    return Reader(dbPath, applicationId).Run();
}

}  // namespace vaults
