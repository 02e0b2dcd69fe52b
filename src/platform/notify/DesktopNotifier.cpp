#include "platform/notify/DesktopNotifier.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Console.h"
#include "platform/core/Culture.h"
#include "platform/notify/LibNotify.h"
#include "platform/notify/ProcessRunner.h"
#include "platform/storage/TextFile.h"

namespace vaults {

namespace {

using json = nlohmann::json;

std::int64_t ToSeconds(DesktopNotifier::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// A stored count beyond what the clock's nanoseconds hold is pinned to its ends, never overflowed.
DesktopNotifier::TimePoint FromSeconds(std::int64_t s) {
    using Seconds = std::chrono::duration<std::int64_t>;
    using Duration = DesktopNotifier::TimePoint::duration;
    constexpr std::int64_t lo = std::chrono::duration_cast<Seconds>(Duration::min()).count() + 1;
    constexpr std::int64_t hi = std::chrono::duration_cast<Seconds>(Duration::max()).count() - 1;
    return DesktopNotifier::TimePoint(std::chrono::duration_cast<Duration>(Seconds(std::clamp(s, lo, hi))));
}

// The service manager expands "$NAME" in a unit's command line; "$$" stands for "$".
std::string EscapeForUnit(std::string_view s) {
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '$') out += '$';
    }
    return out;
}

const char* UrgencyName(Importance importance) { return importance <= Importance::Low ? "low" : "normal"; }

// One libnotify session for as long as any hook holding it lives; the library is loaded on the first show.
class LibNotifySession {
public:
    LibNotifySession() = default;
    LibNotifySession(const LibNotifySession&) = delete;
    LibNotifySession& operator=(const LibNotifySession&) = delete;
    ~LibNotifySession() {
        if (started_) lib_->uninit();
    }
    // The library, started; null with the reason when it cannot be.
    LibNotify* Start(std::string& error) {
        if (!lib_ && loadError_.empty()) lib_ = LibNotify::Load(loadError_);
        if (!lib_) {
            error = loadError_;
            return nullptr;
        }
        if (lib_->isInitted()) return lib_.get();
        started_ = lib_->init(DesktopNotifier::kAppName);
        if (!started_) {
            error = "the desktop notification service cannot be reached";
            return nullptr;
        }
        return lib_.get();
    }

private:
    std::unique_ptr<LibNotify> lib_;
    std::string loadError_;
    bool started_ = false;
};

bool ShowWithLibNotify(LibNotifySession& session, const std::string& title, const std::string& text, Importance importance,
                       std::string& error) {
    LibNotify* lib = session.Start(error);
    if (!lib) return false;
    NotifyNotification* raw = lib->notificationNew(title.c_str(), text.c_str(), nullptr);
    if (!raw) {
        error = "libnotify could not make the notification";
        return false;
    }
    const auto unref = [lib](NotifyNotification* n) { lib->objectUnref(n); };
    std::unique_ptr<NotifyNotification, decltype(unref)> n(raw, unref);
    lib->setUrgency(n.get(), importance <= Importance::Low ? NOTIFY_URGENCY_LOW : NOTIFY_URGENCY_NORMAL);
    GError* err = nullptr;
    if (!lib->show(n.get(), &err)) {
        error = err && err->message ? err->message : "the notification service refused it";
        if (err) lib->errorFree(err);
        return false;
    }
    return true;
}

std::string ReadBootId() {
    const auto text = TextFile::ReadAll("/proc/sys/kernel/random/boot_id");
    if (!text) return {};
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

}  // namespace

DesktopNotifier::Hooks DesktopNotifier::SystemHooks() {
    Hooks h;
    auto session = std::make_shared<LibNotifySession>();
    h.show = [session](const std::string& title, const std::string& text, Importance importance, std::string& error) {
        return ShowWithLibNotify(*session, title, text, importance, error);
    };
    h.run = [](const std::vector<std::string>& argv) { return ProcessRunner::Run(argv); };
    h.find = [](std::string_view program) { return ProcessRunner::Find(program); };
    h.bootId = ReadBootId;
    h.now = [] { return std::chrono::system_clock::now(); };
    return h;
}

DesktopNotifier::DesktopNotifier(const std::string& dataDir, Console& console, Hooks hooks)
    : path_(dataDir + kScheduleFile), console_(console), hooks_(std::move(hooks)) {
    Load();
}

void DesktopNotifier::Load() {
    const auto text = TextFile::ReadAll(path_, &console_);
    if (!text) return;
    const json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        console_.Alert("Notifications: " + path_ + " is damaged; starting an empty schedule");
        TextFile::MoveAside(path_, console_);
        return;
    }
    nextId_ = std::max(1, doc.value("nextId", 1));
    if (auto it = doc.find("channels"); it != doc.end() && it->is_object()) {
        for (const auto& [id, c] : it->items()) {
            if (!c.is_object()) continue;
            NotificationChannel ch;
            ch.id = id;
            ch.name = c.value("name", "");
            ch.description = c.value("description", "");
            ch.importance = static_cast<Importance>(c.value("importance", static_cast<int>(Importance::Default)));
            channels_[id] = ch;
        }
    }
    if (auto it = doc.find("pending"); it != doc.end() && it->is_array()) {
        for (const auto& e : *it) {
            if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("fireTime") ||
                !e["fireTime"].is_number_integer()) {
                console_.Warning("Notifications: a damaged entry in " + path_ + " was dropped");
                continue;
            }
            Entry entry;
            entry.id = e["id"].get<int>();
            entry.fireTime = e["fireTime"].get<std::int64_t>();
            entry.channelId = e.value("channel", "");
            entry.title = e.value("title", "");
            entry.text = e.value("text", "");
            entry.timer = e.value("timer", "");
            entry.boot = e.value("boot", "");
            nextId_ = std::max(nextId_, entry.id + 1);
            pending_.push_back(std::move(entry));
        }
    }
}

bool DesktopNotifier::Save() {
    json doc;
    doc["nextId"] = nextId_;
    json channels = json::object();
    for (const auto& [id, c] : channels_)
        channels[id] = {{"name", c.name}, {"description", c.description}, {"importance", static_cast<int>(c.importance)}};
    doc["channels"] = channels;
    json pending = json::array();
    for (const Entry& e : pending_) {
        pending.push_back({{"id", e.id},
                           {"channel", e.channelId},
                           {"title", e.title},
                           {"text", e.text},
                           {"fireTime", e.fireTime},
                           {"fireLocal", Culture::FormatGeneral(Culture::ToLocal(FromSeconds(e.fireTime)))},
                           {"timer", e.timer},
                           {"boot", e.boot}});
    }
    doc["pending"] = pending;
    return TextFile::AtomicWrite(path_, doc.dump(2) + "\n", console_);
}

void DesktopNotifier::RegisterChannel(const NotificationChannel& channel) {
    channels_[channel.id] = channel;
    Save();
}

Importance DesktopNotifier::ImportanceOf(const std::string& channelId) const {
    const auto it = channels_.find(channelId);
    return it == channels_.end() ? Importance::Default : it->second.importance;
}

bool DesktopNotifier::TimersAvailable() {
    if (timers_) return *timers_;
    notifySend_ = hooks_.find ? hooks_.find("notify-send") : std::string();
    if (!hooks_.run || hooks_.run({"systemctl", "--user", "show-environment"}) != 0) {
        console_.Log("Notifications: no user systemd instance; reminders are shown while the game runs or at its next start");
        timers_ = false;
    } else if (notifySend_.empty()) {
        console_.Log("Notifications: notify-send not found; reminders are shown while the game runs or at its next start");
        timers_ = false;
    } else {
        timers_ = true;
    }
    return *timers_;
}

std::vector<std::string> DesktopNotifier::TimerCommand(const Entry& entry, const std::string& notifySend) const {
    const Culture::LocalDateTime at = Culture::ToLocal(FromSeconds(entry.fireTime));
    char calendar[32];
    std::snprintf(calendar, sizeof calendar, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day, at.hour, at.minute,
                  at.second);
    std::string unit = "vaults-reminder-";
    unit += std::to_string(entry.id);
    unit += '-';
    unit += std::to_string(entry.fireTime);
    std::string urgency = "--urgency=";
    urgency += UrgencyName(ImportanceOf(entry.channelId));
    return {"systemd-run",
            "--user",
            "--quiet",
            "--collect",
            "--unit=" + unit,
            "--description=Vaults reminder",
            std::string("--on-calendar=") + calendar,
            "--timer-property=AccuracySec=1s",
            "--",
            notifySend,
            std::string("--app-name=") + kAppName,
            urgency,
            "--",
            EscapeForUnit(entry.title),
            EscapeForUnit(entry.text)};
}

int DesktopNotifier::Send(const Notification& notification, const std::string& channelId) {
    if (!channels_.count(channelId))
        console_.Warning("Notifications: channel \"" + channelId + "\" is not registered; its defaults are used");
    Entry entry;
    entry.id = nextId_++;
    entry.channelId = channelId;
    entry.title = notification.title;
    entry.text = notification.text;
    entry.fireTime = ToSeconds(notification.fireTime);
    const TimePoint now = hooks_.now ? hooks_.now() : std::chrono::system_clock::now();
    if (notification.fireTime > now && ImportanceOf(channelId) != Importance::None && TimersAvailable()) {
        const auto argv = TimerCommand(entry, notifySend_);
        const int rc = hooks_.run(argv);
        if (rc == 0) {
            entry.timer = argv[4].substr(std::string_view("--unit=").size());
            entry.boot = hooks_.bootId ? hooks_.bootId() : std::string();
        } else {
            console_.Warning("Notifications: the timer for reminder " + std::to_string(entry.id) + " could not be registered (exit " +
                             std::to_string(rc) + "); the game shows it itself");
        }
    }
    const std::string when = Culture::FormatGeneral(Culture::ToLocal(notification.fireTime));
    console_.Log("Notifications: reminder " + std::to_string(entry.id) + " \"" + entry.title + "\" scheduled for " + when +
                 (entry.timer.empty() ? "" : " with timer " + entry.timer));
    pending_.push_back(std::move(entry));
    Save();
    return pending_.back().id;
}

void DesktopNotifier::Poll(TimePoint now) {
    const std::int64_t nowSeconds = ToSeconds(now);
    const bool due = std::any_of(pending_.begin(), pending_.end(), [&](const Entry& e) { return e.fireTime <= nowSeconds; });
    if (!due) return;
    const std::string boot = hooks_.bootId ? hooks_.bootId() : std::string();
    std::vector<Entry> later;
    for (Entry& e : pending_) {
        if (e.fireTime > nowSeconds) {
            later.push_back(std::move(e));
            continue;
        }
        // A timer of this boot has fired (or fires now) by itself; one of an earlier boot is gone.
        if (!e.timer.empty() && !boot.empty() && e.boot == boot) continue;
        const Importance importance = ImportanceOf(e.channelId);
        if (importance == Importance::None) continue;
        std::string error;
        if (hooks_.show && hooks_.show(e.title, e.text, importance, error))
            console_.Log("Notifications: reminder " + std::to_string(e.id) + " shown");
        else
            console_.Warning("Notifications: reminder " + std::to_string(e.id) + " could not be shown: " + error);
    }
    pending_ = std::move(later);
    Save();
}

}  // namespace vaults
