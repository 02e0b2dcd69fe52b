#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notify/Notifier.h"

namespace vaults {

class Console;

// Notifications on a Linux desktop. The schedule is kept in "notifications.json" in the data
// folder, so a reminder outlives the game: one that falls due is shown through the desktop's
// notification service while the game runs, or at its next start. Where a user systemd
// instance and notify-send exist, each reminder also gets a transient timer, so it fires
// while the game is closed; the game then leaves that reminder to its timer.
class DesktopNotifier : public Notifier {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The outside world, replaceable for tests.
    struct Hooks {
        // Shows one notification now; false and a reason when it could not.
        std::function<bool(const std::string& title, const std::string& text, Importance importance, std::string& error)> show;
        // Runs a helper with an argument vector (ProcessRunner::Run).
        std::function<int(const std::vector<std::string>& argv)> run;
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
    };

    static constexpr const char* kScheduleFile = "/notifications.json";
    static constexpr const char* kAppName = "Vaults";

    DesktopNotifier(const std::string& dataDir, Console& console, Hooks hooks);

    const char* name() const override { return "desktop"; }
    void RegisterChannel(const NotificationChannel& channel) override;
    int Send(const Notification& notification, const std::string& channelId) override;
    void Poll(TimePoint now) override;

    const std::vector<Entry>& pending() const { return pending_; }
    // The command that registers the timer of an entry (argument vector, no shell).
    std::vector<std::string> TimerCommand(const Entry& entry, const std::string& notifySend) const;

private:
    void Load();
    bool Save();
    bool TimersAvailable();
    Importance ImportanceOf(const std::string& channelId) const;

    std::string path_;
    Console& console_;
    Hooks hooks_;
    std::map<std::string, NotificationChannel, std::less<>> channels_;
    std::vector<Entry> pending_;
    int nextId_ = 1;
    std::optional<bool> timers_;
    std::string notifySend_;
};

}  // namespace vaults
