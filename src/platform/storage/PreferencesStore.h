#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/storage/DataWriter.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vaults {

class Console;

// Key-value preferences: 32-bit ints, floats and strings, each key keeping the type it
// was written with. Everything is held in memory so reads cost a hash lookup. Writes, and the
// data files the game registered beside the file, reach the disk through a DataWriter: a
// Transaction is one event that lands whole or not at all; a write outside one is its own.
// Synchronous writes (the default) are saved before the setter returns; threaded ones are
// queued in order and saved off the caller's thread.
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

        // Ends this group now; commits if it is the outermost. False if a synchronous commit failed.
        [[nodiscard]] bool Commit();
        // The store whose event this group belongs to; nullptr once it has ended or the store has gone.
        PreferencesStore* store() const;

    private:
        friend class PreferencesStore;
        explicit Transaction(std::weak_ptr<PreferencesStore*> store) : store_(std::move(store)) {}
        std::weak_ptr<PreferencesStore*> store_;
    };

    // Keeps a watcher of the saves while it lives; see WatchSaves.
    class SaveWatch {
    public:
        SaveWatch() = default;
        SaveWatch(SaveWatch&& other) noexcept = default;
        SaveWatch& operator=(SaveWatch&& other) noexcept;
        SaveWatch(const SaveWatch&) = delete;
        SaveWatch& operator=(const SaveWatch&) = delete;
        ~SaveWatch();

        // False once the store it watches has gone.
        bool watching() const { return !store_.expired(); }

    private:
        friend class PreferencesStore;
        SaveWatch(std::weak_ptr<PreferencesStore*> store, std::uint64_t id) : store_(std::move(store)), id_(id) {}
        void Release();
        std::weak_ptr<PreferencesStore*> store_;
        std::uint64_t id_ = 0;
    };

    PreferencesStore();
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // Loads the file at dbPath, creating it when missing. A damaged or foreign file is
    // moved aside and a fresh one started. False only when no file could be used at all;
    // the store then keeps working from memory.
    [[nodiscard]] bool Open(const std::string& dbPath, Console& console);
    // Memory only, nothing saved (tests, and play without a data folder); lines go to console if given.
    void OpenInMemory(Console* console = nullptr);
    // Saves every queued event, checkpoints and closes the file; the values stay readable from memory.
    void Close();
    bool IsPersistent() const { return db_ != nullptr; }
    // Where the store's lines go, for the record's own notes; nullptr when it has none.
    Console* console() const { return console_; }

    // Takes effect at the next Open. The game runs threaded so no frame waits on a disk.
    void SetWriteMode(DataWriter::Mode mode) { mode_ = mode; }
    // Returns once everything written so far is on disk (or has failed, with a log line).
    void Flush();

    // Why changes are not reaching the disk now; None when they are (or nothing is saved at all).
    DataWriter::Trouble saveTrouble() const;
    // A ticket for every change made so far; IsSaved tells once the record holds all of them.
    std::uint64_t lastChange() const { return writer_ ? writer_->lastSubmitted() : 0; }
    bool IsSaved(std::uint64_t change) const {
        return writer_ ? writer_->savedThrough() >= change : openTrouble_ == DataWriter::Trouble::None;
    }
    // onChange runs on the writer's thread each time saveTrouble() changes, until the watch ends
    // (one watcher at a time: a newer watch replaces it).
    SaveWatch WatchSaves(std::function<void()> onChange);

    // Makes name (as appended to the folder, "/x.dat") one of the data files beside the file, whose
    // writes land as parts of events. Registered before Open, so the interrupted writes of the last
    // run are finished there; a name it does not know is dropped.
    void RegisterDataFile(std::string_view name) { dataFiles_.emplace(name); }
    // True when path is one of the registered data files beside the open file; name then gets its
    // name as appended to the folder.
    bool OwnsDataFile(std::string_view path, std::string* name = nullptr) const;
    // Replaces or removes a data file as part of the open Transaction, or as an event of its own.
    [[nodiscard]] bool WriteDataFile(std::string_view name, std::string_view bytes);
    [[nodiscard]] bool RemoveDataFile(std::string_view name);
    // What a data file holds with the writes not yet on disk: nullopt when none touches it, an
    // empty inner value when it is being removed.
    std::optional<std::optional<std::string>> PendingDataFile(std::string_view name) const;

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
    // Keeps the damaged file aside and puts a file holding every row still readable from it
    // in its place; returns those rows.
    std::vector<std::pair<std::string, Value>> MoveAsideDamaged(const std::string& dbPath, const std::string& reason);
    // A folder, FIFO or device where the file or its log should be: refused before SQLite
    // opens it, since reading a FIFO would wait forever.
    bool RefuseOddFiles(const std::string& dbPath, std::string& reason);

    void Store(std::string_view key, Value value);
    // Records one key (nullptr deletes it) in the open event, or saves it as its own.
    void Persist(std::string_view key, const Value* value);
    // Finishes what a kill interrupted and starts the writer, once the file is open.
    void StartWriter();
    [[nodiscard]] bool SubmitEvent(DurableEvent event);
    [[nodiscard]] bool EndTransaction();
    void Error(const std::string& text) const;
    void Warning(const std::string& text) const;
    void Alert(const std::string& text) const;  // a warning a person has to act on

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    Db db_;
    std::unique_ptr<DataWriter> writer_;
    DataWriter::Mode mode_ = DataWriter::Mode::Synchronous;
    std::string path_;
    std::string folder_;
    DataWriter::Names dataFiles_;
    Console* console_ = nullptr;
    int depth_ = 0;                     // live Transactions
    std::optional<DurableEvent> open_;  // the event of the outermost live Transaction
    // Transactions hold a weak reference, so they turn inert when the store closes or dies.
    std::shared_ptr<PreferencesStore*> self_;
    DataWriter::Trouble openTrouble_ = DataWriter::Trouble::None;  // the file could not be opened for writing
    std::function<void()> watcher_;
    std::uint64_t watchId_ = 0;
    std::shared_ptr<PreferencesStore*> alive_;  // for watches, which outlast a Close
};

}  // namespace vaults
