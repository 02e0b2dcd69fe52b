#include "platform/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace vaults {

namespace {

std::string Reason(int error) { return std::strerror(error); }

long PidIn(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 && end != text && (*end == '\n' || *end == '\0') ? pid : 0;
}

}  // namespace

DataFolderLock DataFolderLock::Take(const std::string& dir) {
    DataFolderLock lock;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(dir.c_str(), nullptr), &std::free);
    if (!real) {
        lock.error_ = "the folder cannot be found (" + Reason(errno) + ")";
        return lock;
    }
    lock.folder_ = real.get();
    const std::string path = (lock.folder_ == "/" ? std::string() : lock.folder_) + "/" + kName;

    // Never through a link: two games could then lock two different files for one folder.
    constexpr int flags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | flags, 0644);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | flags, 0644);
    if (fd < 0) {
        const int error = errno;
        lock.error_ = "'" + path + "' cannot be opened (" + (error == ELOOP ? std::string("it is a symbolic link") : Reason(error)) + ")";
        return lock;
    }
    lock.fd_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lock.error_ = "'" + path + "' is not a regular file";
        lock.Release();
        return lock;
    }

    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            lock.state_ = State::Busy;
            lock.holder_ = PidIn(fd);
        } else {
            lock.state_ = State::Unsupported;
            lock.error_ = "'" + path + "' cannot be locked (" + Reason(error) + ")";
        }
        lock.Release();
        return lock;
    }
    lock.state_ = State::Held;
    // Who holds it, for the message of a second copy; the lock itself does not depend on it.
    // A lock file we may only read still locks; it just names no one.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::Failed)),
      folder_(std::move(other.folder_)),
      error_(std::move(other.error_)),
      holder_(other.holder_) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Failed);
        folder_ = std::move(other.folder_);
        error_ = std::move(other.error_);
        holder_ = other.holder_;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() {
    if (fd_ < 0) return;
    // Names no one once we let go; a kill leaves our id, which the next holder writes over.
    if (state_ == State::Held) {
        [[maybe_unused]] const int cleared = ::ftruncate(fd_, 0);
    }
    ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
}

}  // namespace vaults
