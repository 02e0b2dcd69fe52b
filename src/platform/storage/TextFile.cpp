/*
 * Reads, replaces, appends to and sets aside small files through POSIX calls. A write that comes
 * with a Transaction goes to that event's store when the store owns the path, and otherwise acts
 * on the file at once. ReadAll and Exists first ask the installed store for a pending version, so
 * they can answer with content that has not reached the disk. Immediate replacements sync the new
 * content under another name before it takes over the path, then sync the folder.
 */
#include "platform/storage/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/core/Console.h"
#include "platform/storage/PlayerPrefs.h"

namespace vaults {

namespace {

// Reads errno, so call it before any other call that could overwrite the failure being reported.
std::string Reason() { return std::strerror(errno); }

// Gives the folder to sync after a rename: "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare
// "b.txt" gives ".".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Closes the descriptor when the scope ends, so every early return is clean.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Returns the result of close so a caller can catch an error reported only then. The
    // descriptor is forgotten even on failure, which makes a second call, or the destructor, do
    // nothing instead of closing a number that may have been reused.
    int Close() {
        if (fd_ < 0) return 0;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

// A write may take only part of the data: if 4 of 10 bytes go out, the loop goes on with the other
// 6. On false, some bytes may already be in the file and errno still holds the cause.
bool WriteFully(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The installed store's name for a data file; empty for any other path.
std::string DataFileName(const std::string& path) {
    std::string name;
    if (!PlayerPrefs::Installed().OwnsDataFile(path, &name)) name.clear();
    return name;
}

// The store that keeps path as one of its data files within event, or nullptr; name then gets its name.
PreferencesStore* EventStore(const PreferencesStore::Transaction& event, const std::string& path, std::string& name) {
    // Null once the event has ended or its store has gone; the callers then act on the file
    // directly.
    PreferencesStore* store = event.store();
    return store && store->OwnsDataFile(path, &name) ? store : nullptr;
}

}  // namespace

bool TextFile::Replace(PreferencesStore::Transaction& event, const std::string& path, std::string_view content, Console& console) {
    std::string name;
    if (PreferencesStore* store = EventStore(event, path, name)) return store->WriteDataFile(name, content);
    return ReplaceNow(path, content, console);
}

bool TextFile::Remove(PreferencesStore::Transaction& event, const std::string& path, Console& console) {
    std::string name;
    if (PreferencesStore* store = EventStore(event, path, name)) return store->RemoveDataFile(name);
    // A file that is already missing counts as removed.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    console.Error("Cannot remove '" + path + "' (" + Reason() + ")");
    return false;
}

bool TextFile::AppendLine(PreferencesStore::Transaction& event, const std::string& path, std::string_view line, Console& console) {
    std::string name;
    if (!EventStore(event, path, name)) return AppendLine(path, line, console);
    // With an event of the installed store, this returns what the event has written so far, so
    // appending "a" and then "b" to a new file builds "a\nb\n".
    auto current = ReadAll(path, &console);
    // A missing file, or one the event is removing, starts out empty. One that exists but cannot
    // be read must stop here, or the replacement would hold the new line alone and lose the rest.
    if (!current && Exists(path)) {
        console.Error("Cannot append to '" + path + "': it cannot be read");
        return false;
    }
    std::string text = current.value_or(std::string());
    if (!text.empty() && text.back() != '\n') text += '\n';
    text.append(line);
    text += '\n';
    return Replace(event, path, text, console);
}

bool TextFile::ReplaceNow(const std::string& path, std::string_view content, Console& console) {
    // Kept beside the target because rename cannot cross file systems. mkostemp fills in the X's
    // in place, so temp then holds the real name.
    std::string temp = path + ".tmp-XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.ok()) {
        console.Error("Cannot save '" + path + "': cannot create a temporary file (" + Reason() + ")");
        return false;
    }
    // The reason is copied first, since closing and unlinking can change errno.
    auto fail = [&](const std::string& what) {
        const std::string reason = Reason();
        fd.Close();
        ::unlink(temp.c_str());
        console.Error("Cannot save '" + path + "': " + what + " (" + reason + ")");
        return false;
    };

    // mkstemp makes 0600; keep the mode of the file being replaced, else the usual 0644.
    struct stat old {};
    // The mask keeps the permission bits and drops the file type, so a 0600 file stays 0600.
    // fchmod ignores the umask, so the 0644 fallback is exact.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0) return fail("cannot set the file mode");
    if (!WriteFully(fd.get(), content)) return fail("write failed");
    // Must come before the rename: otherwise a crash could leave the path naming content that
    // never reached the disk.
    if (::fsync(fd.get()) != 0) return fail("sync failed");
    if (fd.Close() != 0) return fail("close failed");
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // A folder where the file belongs: swap the two, then keep the folder aside.
        if (errno != EISDIR && errno != ENOTEMPTY && errno != EEXIST) return fail("cannot replace the file");
        // After the exchange path is the new file and temp names the folder, so the next rename
        // moves the folder. The save has already succeeded by then, and a failure there is only
        // logged.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) return fail("a folder is in the way");
        const std::string aside = FreeAsideName(path);
        if (::rename(temp.c_str(), aside.c_str()) != 0) {
            console.Error("Saved '" + path + "' but the folder that was in its way stays at '" + temp + "' (" + Reason() + ")");
        } else {
            console.Alert("Moved the folder in the way of '" + path + "' aside to '" + aside + "'");
        }
    }

    // The rename is durable only once the folder is synced. The new content is already
    // in place, so a folder that cannot be synced is a warning, not a failed save.
    Fd dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok() || ::fsync(dir.get()) != 0) console.Warning("Saved '" + path + "' but could not sync its folder (" + Reason() + ")");
    return true;
}

std::optional<std::string> TextFile::ReadAll(const std::string& path, Console* console) {
    // A pending removal gives an empty inner value, returned as nullopt just like a missing file,
    // even while the old bytes are still on disk.
    if (const std::string name = DataFileName(path); !name.empty())
        if (auto pending = PlayerPrefs::Installed().PendingDataFile(name)) return *pending;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.ok()) return std::nullopt;
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the type belongs to the very file that
    // is read below.
    if (::fstat(fd.get(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        if (console) console->Error("Refused to read '" + path + "': " + KindOf(st.st_mode) + ", not a regular file");
        return std::nullopt;
    }

    std::string bytes;
    // The size is only a hint for the allocation; the loop reads until end of file, so a file that
    // grows meanwhile is still taken in.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::optional<std::vector<std::string>> TextFile::ReadAllLines(const std::string& path, Console* console) {
    auto bytes = ReadAll(path, console);
    if (!bytes) return std::nullopt;
    return SplitLines(*bytes);
}

// Cuts at each "\n", keeping empty lines: "a\r\n\nb" gives "a", "" and "b", "a\n" gives one line,
// and empty text gives none.
std::vector<std::string> TextFile::SplitLines(std::string_view text) {
    std::string_view rest = text;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);

    std::vector<std::string> lines;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Without a line end the whole rest is consumed; npos + 1 would wrap to 0 and the loop
        // would never finish.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

bool TextFile::AppendLine(const std::string& path, std::string_view line, Console& console) {
    // Read access is needed for the pread below, while O_APPEND puts the write at the end of the
    // file.
    Fd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644));
    if (!fd.ok()) {
        console.Error("Cannot append to '" + path + "' (" + Reason() + ")");
        return false;
    }
    std::string text;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && !S_ISREG(st.st_mode)) {
        console.Error("Refused to append to '" + path + "': " + KindOf(st.st_mode) + ", not a regular file");
        return false;
    }
    // Starting from '\n' means an empty file or a failed read adds no extra line end. Appending
    // "c" to "a\nb" writes "\nc\n"; to "a\nb\n" it writes "c\n".
    char last = '\n';
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0 && ::pread(fd.get(), &last, 1, st.st_size - 1) == 1 && last != '\n') text += '\n';
    text.append(line);
    text += '\n';
    if (!WriteFully(fd.get(), text) || ::fsync(fd.get()) != 0) {
        console.Error("Cannot append to '" + path + "' (" + Reason() + ")");
        return false;
    }
    return true;
}

bool TextFile::Exists(const std::string& path) {
    // A file waiting to be removed already counts as gone, and one waiting to be written already
    // counts as there.
    if (const std::string name = DataFileName(path); !name.empty())
        if (auto pending = PlayerPrefs::Installed().PendingDataFile(name)) return pending->has_value();
    // lstat: a link that leads nowhere is still there, and must not read as a missing file.
    struct stat st {};
    // Only these two errors show that nothing is there. Others, such as a folder that may not be
    // searched, count as present so that callers do not start afresh over existing data.
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// Opens with the same flags as ReadAll but looks at the disk alone, without asking for pending
// writes.
std::string TextFile::WhyUnreadable(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.ok()) {
        const int error = errno;
        struct stat link {};
        // open follows the link and reports its missing target, while lstat sees the link itself.
        // The error was saved first because lstat may change errno.
        if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return "a dangling symbolic link";
        if (error == ELOOP) return "a loop of symbolic links";
        if (error == ENXIO) return "a socket";
        return std::strerror(error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Reason();
    return S_ISREG(st.st_mode) ? std::string() : KindOf(st.st_mode);
}

std::string TextFile::FreeAsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    const std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    struct stat st {};
    // lstat makes even a dangling link count as taken. A second file set aside in the same second
    // gets "-1", the next "-2". The name is only found free, not reserved.
    for (int n = 1; ::lstat(target.c_str(), &st) == 0; ++n) target = base + "-" + std::to_string(n);
    return target;
}

// Only the name changes, within the same folder, so the content is kept as it was. newPath is set
// on success alone.
bool TextFile::MoveAside(const std::string& path, Console& console, std::string* newPath) {
    const std::string target = FreeAsideName(path);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        console.Error("Cannot move damaged file '" + path + "' aside (" + Reason() + ")");
        return false;
    }
    console.Alert("Moved damaged file '" + path + "' aside to '" + target + "'");
    if (newPath) *newPath = target;
    return true;
}

bool TextFile::ReplaceDamaged(const std::string& path, std::string_view content, Console& console, std::string* asidePath) {
    // The new content is written under the aside name first; the exchange then gives each
    // name the other's content, so no instant shows the path missing.
    const std::string aside = FreeAsideName(path);
    {
        Fd fd(::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        bool ok = fd.ok() && WriteFully(fd.get(), content) && ::fsync(fd.get()) == 0;
        if (fd.Close() != 0) ok = false;
        if (!ok) {
            console.Error("Cannot replace damaged file '" + path + "' (" + Reason() + ")");
            ::unlink(aside.c_str());
            return false;
        }
    }
    // Once the exchange succeeds, the aside name holds the damaged file.
    std::string kept = aside;
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
        // The exchange needs both names to exist, and aside was just written, so it is path that
        // has vanished.
        if (errno == ENOENT) {
            kept.clear();  // nothing there any more to keep
        } else {
            // No exchange on this file system: move the damaged one aside, then put the new one in.
            kept = FreeAsideName(path);
            // The aside name still holds the new content, so the damaged file needs a second free
            // name. Between this rename and the next one the path is briefly missing.
            if (::rename(path.c_str(), kept.c_str()) != 0) {
                console.Error("Cannot move damaged file '" + path + "' aside (" + Reason() + ")");
                ::unlink(aside.c_str());
                return false;
            }
        }
        if (::rename(aside.c_str(), path.c_str()) != 0) {
            console.Error("Cannot replace damaged file '" + path + "' (" + Reason() + ")");
            return false;
        }
    }
    Fd dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.ok() || ::fsync(dir.get()) != 0) console.Warning("Replaced '" + path + "' but could not sync its folder (" + Reason() + ")");
    if (!kept.empty()) console.Alert("Moved damaged file '" + path + "' aside to '" + kept + "'");
    // Empty when there was no damaged file left to keep; untouched when the call fails.
    if (asidePath) *asidePath = kept;
    return true;
}

}  // namespace vaults
