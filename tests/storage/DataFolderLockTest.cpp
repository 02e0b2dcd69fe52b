#include "platform/storage/DataFolderLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/TestSupport.h"

namespace vaults {
namespace {

using State = DataFolderLock::State;

// Another process that takes the folder's lock and keeps it until it is killed.
class Holder {
public:
    explicit Holder(const std::string& dir) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const DataFolderLock lock = DataFolderLock::Take(dir);
            const char held = lock.state() == State::Held ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char held = 'n';
        held_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~Holder() { Kill(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool held() const { return held_; }
    pid_t pid() const { return pid_; }
    // As a crash would: no destructor, no close of its own.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// Every path to the folder meets the one lock: through a link, through "..", with a trailing
// slash; a kill -9 of the holder frees it at once.
TEST(DataFolderLockTest, OneHolderPerFolderWhateverThePathAndAKillFreesIt) {
    test::TempDir root;
    const std::string dir = root.File("data");
    std::filesystem::create_directory(dir);
    std::filesystem::create_directory(root.File("other"));
    std::filesystem::create_directory_symlink(dir, root.File("link"));
    const std::string canonical = std::filesystem::canonical(dir).string();

    Holder holder(dir);
    ASSERT_TRUE(holder.held());
    for (const std::string& path : {dir, root.File("link"), root.File("link") + "/", root.File("other/../data")}) {
        SCOPED_TRACE(path);
        const DataFolderLock second = DataFolderLock::Take(path);
        EXPECT_EQ(second.state(), State::Busy);
        EXPECT_EQ(second.folder(), canonical);
        EXPECT_EQ(second.holder(), holder.pid());
    }
    EXPECT_EQ(DataFolderLock::Take(root.File("other")).state(), State::Held);  // another folder is free

    holder.Kill();
    const DataFolderLock after = DataFolderLock::Take(root.File("link"));
    EXPECT_EQ(after.state(), State::Held);
    // Within one process too, a second copy is refused until the first lets go.
    EXPECT_EQ(DataFolderLock::Take(dir).state(), State::Busy);
}

TEST(DataFolderLockTest, ALockFileThatIsNoPlainFileIsRefusedNotFollowed) {
    test::TempDir root;
    std::filesystem::create_symlink(root.File("elsewhere.lock"), root.File(DataFolderLock::kName));
    const DataFolderLock viaLink = DataFolderLock::Take(root.path());
    EXPECT_EQ(viaLink.state(), State::Failed);
    EXPECT_NE(viaLink.error().find("symbolic link"), std::string::npos) << viaLink.error();
    EXPECT_FALSE(std::filesystem::exists(root.File("elsewhere.lock")));

    std::filesystem::remove(root.File(DataFolderLock::kName));
    std::filesystem::create_directory(root.File(DataFolderLock::kName));
    EXPECT_EQ(DataFolderLock::Take(root.path()).state(), State::Failed);
    EXPECT_EQ(DataFolderLock::Take(root.File("missing")).state(), State::Failed);
}

}  // namespace
}  // namespace vaults
