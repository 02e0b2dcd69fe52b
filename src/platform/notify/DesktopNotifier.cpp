/*
 * Keeps reminders in memory and in a JSON file, and has them shown by a systemd timer or by the
 * game. Send stores an entry and queues its timer's registration; the answer returns through
 * PostBack to TimerRegistered, which notes the timer in the entry. Poll takes due entries off the
 * list and queues Show for those that no timer of this boot covers. The list, the channels and the
 * file belong to the main loop; helper jobs work on copies and post their results back, so these
 * need no lock.
 */
#include "platform/notify/DesktopNotifier.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Console.h"
#include "platform/core/Culture.h"
#include "platform/notify/LibNotify.h"
#include "platform/notify/ProcessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/TextFile.h"

namespace vaults {

namespace {

using json = nlohmann::json;

// The fraction is cut off: 10.9 s is stored as 10, so Poll may count a reminder as due up to a
// second early.
std::int64_t ToSeconds(DesktopNotifier::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// A stored count beyond what the clock's nanoseconds hold is pinned to its ends, never overflowed.
DesktopNotifier::TimePoint FromSeconds(std::int64_t s) {
    using Seconds = std::chrono::duration<std::int64_t>;
    using Duration = DesktopNotifier::TimePoint::duration;
    // The bounds are whole seconds, one inside each end, so the conversion back cannot overflow.
    // With a 64-bit nanosecond clock the maximum is 9223372036.85 s, which makes hi 9223372035.
    constexpr std::int64_t lo = std::chrono::duration_cast<Seconds>(Duration::min()).count() + 1;
    constexpr std::int64_t hi = std::chrono::duration_cast<Seconds>(Duration::max()).count() - 1;
    return DesktopNotifier::TimePoint(std::chrono::duration_cast<Duration>(Seconds(std::clamp(s, lo, hi))));
}

// The service manager expands "$NAME" in a unit's command line; "$$" stands for "$".
std::string EscapeForUnit(std::string_view s) {
    // "Costs $5" becomes "Costs $$5", which the service manager turns back into "Costs $5".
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
        // Ends the libnotify session only if this object began it; one that was already running
        // when Start looked is left alone.
        if (started_) lib_->uninit();
    }
    // The library, started; null with the reason when it cannot be.
    LibNotify* Start(std::string& error) {
        // A failed load leaves its reason in loadError_ and is not tried again. A failed init is
        // not remembered, so the next notification tries the service afresh.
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
    // The new notification comes with a reference owned by the caller; the guard gives it back on
    // both the failing and the successful return.
    const auto unref = [lib](NotifyNotification* n) { lib->objectUnref(n); };
    std::unique_ptr<NotifyNotification, decltype(unref)> n(raw, unref);
    lib->setUrgency(n.get(), importance <= Importance::Low ? NOTIFY_URGENCY_LOW : NOTIFY_URGENCY_NORMAL);
    GError* err = nullptr;
    if (!lib->show(n.get(), &err)) {
        // The message belongs to the GError, so it is copied into error before errorFree releases
        // it.
        error = err && err->message ? err->message : "the notification service refused it";
        if (err) lib->errorFree(err);
        return false;
    }
    return true;
}

std::string ReadBootId() {
    // The id is compared as a string with the one stored in the schedule, so the trailing newline
    // is stripped. An unreadable file gives an empty id, which Poll treats as matching no timer.
    const auto text = TextFile::ReadAll("/proc/sys/kernel/random/boot_id");
    if (!text) return {};
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

}  // namespace

DesktopNotifier::Hooks DesktopNotifier::SystemHooks() {
    Hooks h;
    // Hooks can be copied, and each copy of show shares this one session; it ends when the last
    // copy is destroyed.
    auto session = std::make_shared<LibNotifySession>();
    h.show = [session](const std::string& title, const std::string& text, Importance importance, std::string& error) {
        return ShowWithLibNotify(*session, title, text, importance, error);
    };
    h.run = [](const std::vector<std::string>& argv, std::stop_token stop) {
        return ProcessRunner::Run(argv, std::chrono::seconds(5), std::move(stop));
    };
    h.find = [](std::string_view program) { return ProcessRunner::Find(program); };
    h.bootId = ReadBootId;
    h.now = [] { return std::chrono::system_clock::now(); };
    return h;
}

DesktopNotifier::DesktopNotifier(const std::string& dataDir, Console& console, Hooks hooks, Post post)
    : path_(dataDir + kScheduleFile),
      console_(console),
      hooks_(std::move(hooks)),
      post_(std::move(post)),
      self_(std::make_shared<DesktopNotifier*>(this)) {
    // Read once, as the boot cannot change while the process lives. It is stored with new timers
    // and compared with the stored ones in Poll.
    boot_ = hooks_.bootId ? hooks_.bootId() : std::string();
    Load();
}

// Members go in reverse order, so helper_ is joined while self_, post_ and hooks_ still exist; its
// running job may use them until then. A result still waiting in the main loop afterwards finds
// self_ expired.
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::PostBack(std::function<void(DesktopNotifier&)> fn) {
    if (!post_) return;
    // The weak pointer is locked when the callback runs, not when it is posted. This protects fn
    // only as long as the notifier is destroyed on the same loop that runs the callbacks.
    post_([self = std::weak_ptr<DesktopNotifier*>(self_), fn = std::move(fn)] {
        if (const auto alive = self.lock()) fn(**alive);
    });
}

void DesktopNotifier::Load() {
    const auto text = TextFile::ReadAll(path_, &console_);
    if (!text) return;
    // The last argument turns parse exceptions off; broken text comes back as a discarded value
    // and is handled below.
    const json doc = json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        console_.Alert("Notifications: " + path_ + " is damaged; starting an empty schedule");
        TextFile::MoveAside(path_, console_);
        return;
    }
    // Ids start at 1. The entries read below can push the counter further: a stored nextId of 3
    // with an entry of id 7 ends as 8, so a new reminder cannot take the id of a pending one.
    nextId_ = std::max(1, doc.value("nextId", 1));
    if (auto it = doc.find("channels"); it != doc.end() && it->is_object()) {
        for (const auto& [id, c] : it->items()) {
            if (!c.is_object()) continue;
            NotificationChannel ch;
            ch.id = id;
            ch.name = c.value("name", "");
            ch.description = c.value("description", "");
            // The importance is stored as its number, so renumbering the enum would change the
            // meaning of schedules already on disk.
            ch.importance = static_cast<Importance>(c.value("importance", static_cast<int>(Importance::Default)));
            channels_[id] = ch;
        }
    }
    if (auto it = doc.find("pending"); it != doc.end() && it->is_array()) {
        for (const auto& e : *it) {
            // Only id and fireTime are required. A missing timer or boot reads as empty, which
            // makes Poll show the reminder itself.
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

void DesktopNotifier::Save() {
    json doc;
    doc["nextId"] = nextId_;
    json channels = json::object();
    for (const auto& [id, c] : channels_)
        channels[id] = {{"name", c.name}, {"description", c.description}, {"importance", static_cast<int>(c.importance)}};
    doc["channels"] = channels;
    json pending = json::array();
    // fireLocal is there for people reading the file; Load ignores it and takes fireTime.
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
    auto event = PlayerPrefs::BeginTransaction();                         // the schedule as it stands, an event of its own
    (void)TextFile::Replace(event, path_, doc.dump(2) + "\n", console_);  // see Save's note; the event lands as it ends
}

void DesktopNotifier::RegisterChannel(const NotificationChannel& channel) {
    // A second registration under the same id replaces the first. Channels are saved too, so
    // reminders loaded at the next start find their importance before the channel is registered
    // again.
    channels_[channel.id] = channel;
    Save();
}

Importance DesktopNotifier::ImportanceOf(const std::string& channelId) const {
    const auto it = channels_.find(channelId);
    return it == channels_.end() ? Importance::Default : it->second.importance;
}

bool DesktopNotifier::TimersAvailable(std::stop_token stop) {
    // The first completed answer holds for the life of this notifier; a systemd instance that
    // appears later is not noticed.
    if (helperTimers_) return *helperTimers_;
    notifySend_ = hooks_.find ? hooks_.find("notify-send") : std::string();
    std::string why;
    // This command has to reach the user's service manager to succeed, so exit code 0 shows that
    // one is running.
    if (!hooks_.run || hooks_.run({"systemctl", "--user", "show-environment"}, stop) != 0)
        why = "no user systemd instance";
    else if (notifySend_.empty())
        why = "notify-send not found";
    if (stop.stop_requested()) return false;  // the game is closing: nothing was learnt
    helperTimers_ = why.empty();
    // timers_ is the main loop's own copy of the answer, so neither thread reads the other's
    // variable. The code gets here once, because helperTimers_ is set by now, and so the reason is
    // logged once.
    PostBack([ok = why.empty(), why](DesktopNotifier& n) {
        n.timers_ = ok;
        if (!ok) n.console_.Log("Notifications: " + why + "; reminders are shown while the game runs or at its next start");
    });
    return *helperTimers_;
}

// Id 7 at 1700000000 gives "vaults-reminder-7-1700000000". The time keeps names apart when ids
// start over, as they do after a damaged schedule is moved aside.
std::string DesktopNotifier::UnitName(const Entry& entry) {
    return "vaults-reminder-" + std::to_string(entry.id) + "-" + std::to_string(entry.fireTime);
}

std::vector<std::string> DesktopNotifier::TimerCommand(const Entry& entry, const std::string& notifySend, Importance importance) {
    // A calendar expression without a zone is read as local time, hence the conversion. The result
    // looks like "2030-03-05 09:07:00".
    const Culture::LocalDateTime at = Culture::ToLocal(FromSeconds(entry.fireTime));
    char calendar[32];
    std::snprintf(calendar, sizeof calendar, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day, at.hour, at.minute, at.second);
    std::string urgency = "--urgency=";
    urgency += UrgencyName(importance);
    // --collect unloads the unit even if it failed, and AccuracySec replaces systemd's default
    // leeway of a minute. The first "--" ends the options of systemd-run and the second those of
    // notify-send, so a title such as "-5 gold" is taken as text.
    return {"systemd-run",
            "--user",
            "--quiet",
            "--collect",
            "--unit=" + UnitName(entry),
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
    // timers_ is still empty until the helper has answered, and an empty optional compares unequal
    // to false, so early reminders do ask for a timer. Once the answer is no, nothing more is
    // queued and Poll shows them.
    entry.timerPending = notification.fireTime > now && ImportanceOf(channelId) != Importance::None && timers_ != false;
    const std::string when = Culture::FormatGeneral(Culture::ToLocal(notification.fireTime));
    console_.Log("Notifications: reminder " + std::to_string(entry.id) + " \"" + entry.title + "\" scheduled for " + when);
    pending_.push_back(std::move(entry));
    // The entry is stored first because RegisterTimer may clear timerPending through the reference
    // when the queue is full; a local copy would leave the stored entry waiting for an answer that
    // cannot come.
    if (pending_.back().timerPending) RegisterTimer(pending_.back());
    Save();
    return pending_.back().id;
}

void DesktopNotifier::RegisterTimer(Entry& entry) {
    const Importance importance = ImportanceOf(entry.channelId);
    // The job captures the entry by value: pending_ may grow or be rebuilt by Poll while the
    // helper works, which would invalidate a reference.
    const bool queued = helper_.Push([this, entry, importance](std::stop_token stop) {
        if (!TimersAvailable(stop)) {
            // nullopt releases the entry without a warning per reminder, as TimersAvailable has
            // already given the reason.
            PostBack([id = entry.id](DesktopNotifier& n) { n.TimerRegistered(id, std::nullopt); });
            return;
        }
        const auto argv = TimerCommand(entry, notifySend_, importance);
        const int rc = hooks_.run(argv, stop);
        // After a stop the exit code says nothing reliable about the timer, so no result is
        // posted.
        if (stop.stop_requested()) return;
        PostBack([id = entry.id, rc](DesktopNotifier& n) { n.TimerRegistered(id, rc); });
    });
    if (!queued) {
        console_.Warning("Notifications: too many helper calls waiting; reminder " + std::to_string(entry.id) + " is shown by the game");
        entry.timerPending = false;
    }
}

void DesktopNotifier::TimerRegistered(int id, std::optional<int> exitCode) {
    // Looked up by id, since the entry may have moved within pending_ since the job was queued.
    const auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == pending_.end()) return;
    // Cleared before the outcome is looked at, so that a failed registration also hands the
    // reminder back to Poll.
    it->timerPending = false;
    if (!exitCode) return;
    if (*exitCode != 0) {
        console_.Warning("Notifications: the timer for reminder " + std::to_string(id) + " could not be registered (exit " +
                         std::to_string(*exitCode) + "); the game shows it itself");
        return;
    }
    // The name is rebuilt from id and fireTime, the same values TimerCommand used. Timer and boot
    // are set together because Poll relies on a timer only when both fit.
    it->timer = UnitName(*it);
    it->boot = boot_;
    console_.Log("Notifications: reminder " + std::to_string(id) + " fires from timer " + it->timer + " while the game is closed");
    Save();
}

bool DesktopNotifier::Show(const Entry& entry) {
    const Importance importance = ImportanceOf(entry.channelId);
    // True means queued, not shown. Poll then drops the entry, so a failure reported later by the
    // service is logged and not retried.
    return helper_.Push([this, id = entry.id, title = entry.title, text = entry.text, importance](std::stop_token stop) {
        if (stop.stop_requested()) return;
        std::string error;
        const bool shown = hooks_.show && hooks_.show(title, text, importance, error);
        PostBack([id, shown, error](DesktopNotifier& n) {
            if (shown)
                n.console_.Log("Notifications: reminder " + std::to_string(id) + " shown");
            else
                n.console_.Warning("Notifications: reminder " + std::to_string(id) + " could not be shown: " + error);
        });
    });
}

void DesktopNotifier::Poll(TimePoint now) {
    const std::int64_t nowSeconds = ToSeconds(now);
    // A reminder whose timer is on its way waits for the answer, so it is never shown twice.
    const auto due = [nowSeconds](const Entry& e) { return e.fireTime <= nowSeconds && !e.timerPending; };
    // Most frames can end here, without rebuilding the list or writing the file.
    if (std::none_of(pending_.begin(), pending_.end(), due)) return;
    std::vector<Entry> later;
    bool changed = false;
    // Entries to keep are moved into later in their old order; the others are left behind and
    // vanish when the lists are swapped below.
    for (Entry& e : pending_) {
        if (!due(e)) {
            later.push_back(std::move(e));
            continue;
        }
        // A timer of this boot has fired (or fires now) by itself; one of an earlier boot is gone.
        const bool firedByTimer = !e.timer.empty() && !boot_.empty() && e.boot == boot_;
        // Show comes last so that it is queued only when needed. A reminder covered by its timer,
        // or in a channel of importance None, skips it and is dropped silently.
        if (!firedByTimer && ImportanceOf(e.channelId) != Importance::None && !Show(e)) {
            later.push_back(std::move(e));  // the helper thread is full: tried again at a later frame
            continue;
        }
        // Set only when an entry leaves the list; one kept because the helper was full changes
        // nothing on disk.
        changed = true;
    }
    pending_ = std::move(later);
    if (changed) Save();
}

}  // namespace vaults
