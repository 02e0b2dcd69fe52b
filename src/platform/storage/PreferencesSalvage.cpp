#include "platform/storage/PreferencesSalvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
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
int BudgetFor(std::int64_t pages) {
    const std::int64_t wanted = kBaseQueries + kQueriesPerPage * pages;
    return static_cast<int>(std::min<std::int64_t>(wanted, kQueryBudget));
}

constexpr const char* kRowColumns = "SELECT rowid, key, type, ival, fval, sval FROM prefs ";

std::string Text(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

class Reader {
public:
    Reader(const std::string& path, int applicationId) : path_(path), applicationId_(applicationId), budget_(BudgetFor(PagesOf(path))) {}
    // Reads an image of the file held in memory (a copy with its header mended) instead.
    Reader(const std::string* image, std::size_t pageSize, int applicationId)
        : image_(image), applicationId_(applicationId), budget_(BudgetFor(static_cast<std::int64_t>(image->size() / pageSize))) {}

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
        const int rc = sqlite3_open_v2(image_ ? ":memory:" : path_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        db_.reset(raw);
        if (rc != SQLITE_OK) return false;
        if (image_) {
            // READONLY: SQLite reads the caller's bytes in place and never writes them.
            auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(image_->data()));
            const auto size = static_cast<sqlite3_int64>(image_->size());
            if (sqlite3_deserialize(db_.get(), "main", bytes, size, size, SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) return false;
        }
        sqlite3_busy_timeout(db_.get(), 500);
        // Lets a file shorter than its header claims be read up to where it ends.
        sqlite3_exec(db_.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        return true;
    }

    // Runs one statement to its end; a step that fails ends it with that code.
    int Query(const char* sql, const std::function<void(sqlite3_stmt*)>& bind, const std::function<void(sqlite3_stmt*)>& onRow) {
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
            if (name != "prefs" && name != "pending_files" && name.rfind("sqlite_", 0) != 0 && foreign.empty()) foreign = name;
        });
        if (rc == SQLITE_OK && !foreign.empty()) {
            result_.refused = "it has a table '" + foreign + "'";
            result_.foreign = true;
            return false;
        }
        std::string columns;
        rc = Query("PRAGMA table_info(prefs)", nullptr, [&](sqlite3_stmt* s) { columns += Text(s, 1) + ","; });
        if (rc == SQLITE_OK && columns != "key,type,ival,fval,sval,") {
            result_.refused = columns.empty() ? "it has no preferences table" : "its preferences table has another shape";
            result_.foreign = !columns.empty();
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
            case 3: value = Text(s, 5); break;
            default: return;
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
        const int rc = Query(
            "SELECT rowid FROM prefs WHERE rowid > ?1 ORDER BY rowid LIMIT 1", [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, after); },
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
            const int rc = Query(
                sql.c_str(), [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, last); },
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
        const int rc = Query("SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key", nullptr, [&](sqlite3_stmt* s) {
            if (sqlite3_column_type(s, 0) != SQLITE_NULL && !seen_.count(Text(s, 0))) keys.push_back(Text(s, 0));
        });
        if (rc != SQLITE_OK) Damaged();
        const std::string sql = std::string(kRowColumns) + "WHERE key = ?1";
        for (const auto& key : keys) {
            const int one = Query(
                sql.c_str(), [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC); },
                [&](sqlite3_stmt* s) { Take(s); });
            if (one != SQLITE_OK) Damaged();
        }
    }

    std::string path_;
    const std::string* image_ = nullptr;
    int applicationId_;
    Db db_;
    int budget_;
    std::unordered_set<std::string> seen_;
    PreferencesSalvage::Result result_;
};

// Larger than any preferences file the game writes; past it only SQLite's own reading is tried.
constexpr std::size_t kMaxImageBytes = 64u << 20;

void Put16(std::string& bytes, std::size_t at, std::uint32_t v) {
    bytes[at] = static_cast<char>((v >> 8) & 0xff);
    bytes[at + 1] = static_cast<char>(v & 0xff);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    Put16(bytes, at, v >> 16);
    Put16(bytes, at + 2, v & 0xffff);
}

std::uint32_t Get16(const std::string& bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) { return (Get16(bytes, at) << 16) | Get16(bytes, at + 2); }

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxImageBytes) return std::nullopt;
    }
    return bytes;
}

// The file with a header of our own writing: every field the way the game's files have it, the
// page size and count as given. The pages themselves are left as found.
std::string WithHeaderMended(const std::string& file, std::size_t pageSize, int applicationId) {
    std::string image = file;
    image.resize((file.size() + pageSize - 1) / pageSize * pageSize, '\0');
    if (image.size() < pageSize) image.resize(pageSize, '\0');
    image.replace(0, 16, "SQLite format 3\0", 16);
    Put16(image, 16, pageSize == 65536 ? 1 : static_cast<std::uint32_t>(pageSize));
    image[18] = image[19] = 1;  // no log: the copy is read alone
    image[20] = 0;              // no bytes reserved at the end of a page
    image[21] = 64;
    image[22] = 32;
    image[23] = 32;
    Put32(image, 24, 1);  // change counter, and below the same as valid-for: the page count holds
    Put32(image, 28, static_cast<std::uint32_t>(image.size() / pageSize));
    for (std::size_t at = 32; at < 92; at += 4) Put32(image, at, 0);
    Put32(image, 44, 4);  // schema format
    Put32(image, 56, 1);  // UTF-8
    Put32(image, 68, static_cast<std::uint32_t>(applicationId));
    Put32(image, 92, 1);
    Put32(image, 96, SQLITE_VERSION_NUMBER);
    return image;
}

// A bounded SQLite varint at bytes[at, end); nullopt when it runs past end.
std::optional<std::uint64_t> Varint(const std::string& bytes, std::size_t& at, std::size_t end) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const auto b = static_cast<unsigned char>(bytes[at++]);
        if (i == 8) return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) return v;
    }
    return v;
}

// One column of a record, as the serial type stored it.
struct Column {
    enum class Kind { Null, Int, Real, Text, Blob } kind = Kind::Null;
    std::int64_t i = 0;
    double r = 0;
    std::string text;
};

std::optional<Column> ColumnAt(const std::string& bytes, std::uint64_t type, std::size_t& at, std::size_t end) {
    Column c;
    auto need = [&](std::size_t n) { return at + n <= end; };
    if (type == 0) return c;
    if (type == 8 || type == 9) {
        c.kind = Column::Kind::Int;
        c.i = type == 9 ? 1 : 0;
        return c;
    }
    if (type <= 7) {
        static constexpr std::size_t kWidth[] = {0, 1, 2, 3, 4, 6, 8, 8};
        const std::size_t n = kWidth[type];
        if (!need(n)) return std::nullopt;
        std::uint64_t u = 0;
        for (std::size_t k = 0; k < n; ++k) u = (u << 8) | static_cast<unsigned char>(bytes[at + k]);
        at += n;
        if (type == 7) {
            c.kind = Column::Kind::Real;
            std::memcpy(&c.r, &u, sizeof c.r);
            return c;
        }
        // Sign-extend from n bytes.
        const unsigned shift = static_cast<unsigned>(64 - 8 * n);
        c.kind = Column::Kind::Int;
        c.i = static_cast<std::int64_t>(u << shift) >> shift;
        return c;
    }
    if (type < 12) return std::nullopt;
    const std::size_t n = static_cast<std::size_t>((type - 12) / 2);
    if (!need(n)) return std::nullopt;
    c.kind = type % 2 ? Column::Kind::Text : Column::Kind::Blob;
    c.text.assign(bytes, at, n);
    at += n;
    return c;
}

// A cell's record as a preference row (key, type, ival, fval, sval), or nothing when it is any
// other record: a file's pending bytes, a schema row, half a cell.
std::optional<std::pair<std::string, PreferencesSalvage::Value>> PreferenceRow(const std::string& bytes, std::size_t at, std::size_t end) {
    std::size_t header = at;
    const auto headerSize = Varint(bytes, header, end);
    if (!headerSize || *headerSize < 2 || *headerSize > end - at) return std::nullopt;
    const std::size_t headerEnd = at + static_cast<std::size_t>(*headerSize);
    std::vector<std::uint64_t> types;
    while (header < headerEnd) {
        const auto t = Varint(bytes, header, headerEnd);
        if (!t || types.size() == 5) return std::nullopt;
        types.push_back(*t);
    }
    if (types.size() != 5) return std::nullopt;
    std::size_t body = headerEnd;
    Column c[5];
    for (int k = 0; k < 5; ++k) {
        auto column = ColumnAt(bytes, types[static_cast<std::size_t>(k)], body, end);
        if (!column) return std::nullopt;
        c[k] = std::move(*column);
    }
    using K = Column::Kind;
    if (c[0].kind != K::Text || c[1].kind != K::Int) return std::nullopt;
    switch (c[1].i) {
        case 1:
            if (c[2].kind != K::Int || c[3].kind != K::Null || c[4].kind != K::Null) return std::nullopt;
            if (c[2].i < std::numeric_limits<std::int32_t>::min() || c[2].i > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
            return std::make_pair(c[0].text, PreferencesSalvage::Value(static_cast<std::int32_t>(c[2].i)));
        case 2: {
            if (c[2].kind != K::Null || c[4].kind != K::Null) return std::nullopt;
            // A real with no fraction is stored as an integer; SQLite keeps NaN as NULL.
            float f = std::numeric_limits<float>::quiet_NaN();
            if (c[3].kind == K::Real)
                f = static_cast<float>(c[3].r);
            else if (c[3].kind == K::Int)
                f = static_cast<float>(c[3].i);
            else if (c[3].kind != K::Null)
                return std::nullopt;
            return std::make_pair(c[0].text, PreferencesSalvage::Value(f));
        }
        case 3:
            if (c[2].kind != K::Null || c[3].kind != K::Null || c[4].kind != K::Text) return std::nullopt;
            return std::make_pair(c[0].text, PreferencesSalvage::Value(c[4].text));
        default: return std::nullopt;
    }
}

// Pages the file's free list names: what they hold was deleted, never to be taken back.
std::unordered_set<std::uint32_t> FreePages(const std::string& file, std::size_t pageSize) {
    std::unordered_set<std::uint32_t> free;
    const auto pages = static_cast<std::uint32_t>(file.size() / pageSize);
    std::uint32_t trunk = file.size() >= 40 ? Get32(file, 32) : 0;
    while (trunk >= 2 && trunk <= pages && free.insert(trunk).second) {
        const std::size_t base = (trunk - 1) * pageSize;
        const std::uint32_t leaves = Get32(file, base + 4);
        for (std::uint32_t k = 0; k < leaves && 8 + 4 * (k + 1) <= pageSize; ++k) free.insert(Get32(file, base + 8 + 4 * k));
        trunk = Get32(file, base);
    }
    return free;
}

// The rows of every table leaf page still whole, reached without the pages above them. A key
// found with two values (one of them left behind by an older write) is not taken.
std::vector<std::pair<std::string, PreferencesSalvage::Value>> LeafRows(const std::string& file, std::size_t pageSize) {
    const std::unordered_set<std::uint32_t> free = FreePages(file, pageSize);
    const std::size_t maxLocal = pageSize - 35;  // a longer payload spills onto pages not checked here
    std::vector<std::pair<std::string, PreferencesSalvage::Value>> rows;
    std::unordered_set<std::string> doubtful;
    for (std::size_t page = 1; page * pageSize <= file.size(); ++page) {
        if (free.count(static_cast<std::uint32_t>(page))) continue;
        const std::size_t base = (page - 1) * pageSize;
        const std::size_t header = base + (page == 1 ? 100 : 0);
        if (static_cast<unsigned char>(file[header]) != 0x0D) continue;
        const std::uint32_t cells = Get16(file, header + 3);
        const std::size_t pageEnd = base + pageSize;
        if (header + 8 + 2 * static_cast<std::size_t>(cells) > pageEnd) continue;
        for (std::uint32_t k = 0; k < cells; ++k) {
            std::size_t at = base + Get16(file, header + 8 + 2 * k);
            if (at < header + 8 + 2 * cells || at >= pageEnd) continue;
            const auto payload = Varint(file, at, pageEnd);
            const auto rowid = Varint(file, at, pageEnd);
            if (!payload || !rowid || *payload > maxLocal || at + *payload > pageEnd) continue;
            auto row = PreferenceRow(file, at, at + static_cast<std::size_t>(*payload));
            if (!row || doubtful.count(row->first)) continue;
            const auto same = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == row->first; });
            if (same == rows.end()) {
                rows.push_back(std::move(*row));
            } else if (same->second != row->second) {
                doubtful.insert(same->first);
                rows.erase(same);
            }
        }
    }
    return rows;
}

void TakeNew(PreferencesSalvage::Result& into, std::vector<std::pair<std::string, PreferencesSalvage::Value>> rows) {
    std::unordered_set<std::string> seen;
    for (const auto& row : into.rows) seen.insert(row.first);
    for (auto& row : rows)
        if (seen.insert(row.first).second) into.rows.push_back(std::move(row));
}

}  // namespace

PreferencesSalvage::Result PreferencesSalvage::Read(const std::string& dbPath, int applicationId) {
    // First as found, its log included: the newest values are there.
    Result result = Reader(dbPath, applicationId).Run();
    if (result.foreign) return result;
    const auto file = ReadFile(dbPath);
    if (!file || file->size() <= 100) return result;

    // A header that lies (magic, page size, encoding, format) hides whole pages of good rows.
    std::optional<Result> best;
    for (std::size_t pageSize = 512; pageSize <= 65536; pageSize *= 2) {
        const std::string image = WithHeaderMended(*file, pageSize, applicationId);
        Result mended = Reader(&image, pageSize, applicationId).Run();
        if (mended.foreign) return result;
        if (!best || mended.rows.size() > best->rows.size()) best = std::move(mended);
    }
    const bool whole = best->refused.empty() && best->failures == 0;
    TakeNew(result, std::move(best->rows));

    // Pages that led to the rows are lost: the leaves may still hold them.
    if (!whole) {
        std::vector<std::pair<std::string, Value>> leaves;
        for (std::size_t pageSize = 512; pageSize <= 65536; pageSize *= 2) {
            auto found = LeafRows(WithHeaderMended(*file, pageSize, applicationId), pageSize);
            if (found.size() > leaves.size()) leaves = std::move(found);
        }
        TakeNew(result, std::move(leaves));
    }
    if (!result.rows.empty()) result.refused.clear();
    return result;
}

}  // namespace vaults
