#pragma once
#include <string>

namespace vaults {

// One running game per data folder: an advisory lock on a file inside it, taken before
// anything reads, writes or mends the folder. The kernel drops the lock with the process, a
// kill -9 included, and every path that reaches the folder (a symbolic link, "..") reaches the
// same lock file.
class DataFolderLock {
public:
    static constexpr const char* kName = "vaults.lock";

    enum class State {
        Held,         // ours until this object goes
        Busy,         // another running game holds it
        Unsupported,  // the folder's file system keeps no locks
        Failed,       // no lock file could be opened
    };

    // Takes the lock of an existing folder without waiting.
    static DataFolderLock Take(const std::string& dir);

    DataFolderLock() = default;
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    State state() const { return state_; }
    // The folder as the lock found it, every link resolved.
    const std::string& folder() const { return folder_; }
    // Why the lock is not held (Unsupported, Failed).
    const std::string& error() const { return error_; }
    // The process that holds it when Busy, as it wrote itself down; 0 when unknown.
    long holder() const { return holder_; }

private:
    void Release();

    int fd_ = -1;
    State state_ = State::Failed;
    std::string folder_;
    std::string error_;
    long holder_ = 0;
};

}  // namespace vaults
