#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace vaults {

class Console;

// Key-value preferences: 32-bit ints, floats and strings, each key keeping the type it
// was written with. Everything is held in memory so reads cost a hash lookup; every
// write is committed to the SQLite file before the setter returns.
// Not thread-safe: the game touches preferences from its main thread only.
class PreferencesStore {
public:
    // A group of writes that lands all or nothing. Groups nest: only the outermost one
    // commits. A Transaction that outlives its store (or a Close) does nothing.
    class Transaction {
    public:
        Transaction() = default;
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&& other) noexcept;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();

        // Ends this group now; commits if it is the outermost. False if the commit failed.
        bool Commit();

    private:
        friend class PreferencesStore;
        explicit Transaction(std::weak_ptr<PreferencesStore*> store) : store_(std::move(store)) {}
        std::weak_ptr<PreferencesStore*> store_;
    };

    PreferencesStore();
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // Loads the file at dbPath, creating it when missing. A damaged or foreign file is
    // moved aside and a fresh one started. False only when no file could be used at all;
    // the store then keeps working from memory.
    bool Open(const std::string& dbPath, Console& console);
    // Memory only, nothing saved (tests, and play without a data folder).
    void OpenInMemory();
    // Checkpoints and closes the file; the values stay readable from memory.
    void Close();
    bool IsPersistent() const { return db_ != nullptr; }

    int GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    // No copy; the reference is valid until the key is next written or deleted.
    const std::string& GetStringRef(std::string_view key) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    Transaction BeginTransaction();

private:
    enum class Type : int { Int = 1, Float = 2, String = 3 };
    using Value = std::variant<std::int32_t, float, std::string>;

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

    enum class OpenResult { Ok, Damaged, Failed };
    OpenResult TryOpen(const std::string& dbPath, std::string& reason);
    bool Prepare();
    bool Load(std::string& reason);
    void MoveAsideDamaged(const std::string& dbPath, const std::string& reason);

    void Store(std::string_view key, Value value);
    // Writes one key (nullptr deletes it) unless no file is open or the open batch failed.
    void Persist(std::string_view key, const Value* value);
    bool Exec(const char* sql);
    bool EndTransaction();
    void Error(const std::string& text) const;
    void Warning(const std::string& text) const;
    void Alert(const std::string& text) const;  // a warning a person has to act on

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    Db db_;
    Stmt upsert_;
    Stmt erase_;
    Stmt eraseAll_;
    std::string path_;
    Console* console_ = nullptr;
    int depth_ = 0;          // live Transactions
    bool batchFailed_ = false;  // a write of the open batch failed; the batch is rolled back
    // Transactions hold a weak reference, so they turn inert when the store closes or dies.
    std::shared_ptr<PreferencesStore*> self_;
};

}  // namespace vaults
