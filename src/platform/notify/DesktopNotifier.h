#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notify/HelperThread.h"
#include "platform/notify/Notifier.h"

namespace vaults {

class Console;

// Notifications on a Linux desktop. The schedule is kept in "notifications.json" in the data
// folder, so a reminder outlives the game: one that falls due is shown through the desktop's
// notification service while the game runs, or at its next start. Where a user systemd
// instance and notify-send exist, each reminder also gets a transient timer, so it fires
// while the game is closed; the game then leaves that reminder to its timer.
// Helper programs and the notification service may take seconds to answer, so they are called
// on a helper thread and their results come back to the main loop through `post`.
class DesktopNotifier : public Notifier {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    // Runs a callback on the main loop at its next frame (Engine::Post).
    using Post = std::function<void(std::function<void()>)>;

    // The outside world, replaceable for tests. show, run and find are called on the helper
    // thread, bootId and now on the main loop.
    struct Hooks {
        // Shows one notification now; false and a reason when it could not.
        std::function<bool(const std::string& title, const std::string& text, Importance importance, std::string& error)> show;
        // Runs a helper with an argument vector (ProcessRunner::Run); gives up once stop is set.
        std::function<int(const std::vector<std::string>& argv, std::stop_token stop)> run;
        // The full path of a program on PATH, or empty.
        std::function<std::string(std::string_view program)> find;
        // Changes at every boot: transient timers do not survive one.
        std::function<std::string()> bootId;
        std::function<TimePoint()> now;
    };
    // libnotify, systemd-run, /proc and the system clock.
    static Hooks SystemHooks();

    struct Entry {
        int id = 0;
        std::string channelId;
        std::string title;
        std::string text;
        std::int64_t fireTime = 0;  // seconds since the epoch
        std::string timer;          // the transient unit that fires it while the game is closed
        std::string boot;           // boot the timer was registered in
        bool timerPending = false;  // its timer is being registered (not stored)
    };

    static constexpr const char* kScheduleFile = "/notifications.json";
    static constexpr const char* kAppName = "Vaults";

    DesktopNotifier(const std::string& dataDir, Console& console, Hooks hooks, Post post);
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    const char* name() const override { return "desktop"; }
    void RegisterChannel(const NotificationChannel& channel) override;
    int Send(const Notification& notification, const std::string& channelId) override;
    void Poll(TimePoint now) override;

    const std::vector<Entry>& pending() const { return pending_; }
    // Returns once every helper call made so far has finished and posted its result (tests).
    void WaitForHelpers() { helper_.WaitIdle(); }
    // The command that registers the timer of an entry (argument vector, no shell).
    static std::vector<std::string> TimerCommand(const Entry& entry, const std::string& notifySend, Importance importance);
    // The transient unit of an entry's timer.
    static std::string UnitName(const Entry& entry);

private:
    void Load();
    // A failed write logs why; the schedule stays in memory and is written whole at its next change.
    void Save();
    Importance ImportanceOf(const std::string& channelId) const;
    // Helper thread: whether transient timers can be had, asked once.
    bool TimersAvailable(std::stop_token stop);
    void RegisterTimer(Entry& entry);
    bool Show(const Entry& entry);
    // Hands a result to the main loop; it is dropped there if this notifier is gone.
    void PostBack(std::function<void(DesktopNotifier&)> fn);
    // Main loop: the answer of systemd-run, or nullopt when there are no timers to be had.
    void TimerRegistered(int id, std::optional<int> exitCode);

    std::string path_;
    Console& console_;
    Hooks hooks_;
    Post post_;
    std::map<std::string, NotificationChannel, std::less<>> channels_;
    std::vector<Entry> pending_;
    int nextId_ = 1;
    std::optional<bool> timers_;  // main loop: what the helper thread found out, once it has
    std::string boot_;
    // Helper thread only.
    std::optional<bool> helperTimers_;
    std::string notifySend_;
    // Results posted back hold it weakly, so they do nothing once this notifier is gone.
    std::shared_ptr<DesktopNotifier*> self_;
    HelperThread helper_;  // last: stopped and joined before the rest goes
};

}  // namespace vaults
