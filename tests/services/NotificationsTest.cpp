#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/core/Culture.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/notify/NotificationService.h"
#include "platform/notify/ProcessRunner.h"
#include "platform/notify/RecordingNotifier.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "profile/record/PlayerPrefsManager.h"
#include "services/NotificationManager.h"
#include "services/ServiceFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using Clock = std::chrono::system_clock;

// Worked out from the real clock, so the reminder lies ahead on whatever day the tests run.
Culture::LocalDateTime Tomorrow() { return Culture::NextDay(Culture::ToLocal(Clock::now())); }

struct NotificationTest : testing::ServiceFixture {
    NotificationTest() {
        scenes["Menu"] = [](Scene& s) { s.CreateObject("Notifications").AddComponent<NotificationManager>(); };
    }
    // Call it before opening the scene, so that the manager's first reminder already goes to the
    // recorder. The reference points to the notifier the service now holds.
    RecordingNotifier& Record() { return NotificationService::Install(run.engine(), std::make_unique<RecordingNotifier>()); }
};

TEST_F(NotificationTest, TheReminderFiresAtTheStoredMomentInLocalTime) {
    const Culture::LocalDateTime tomorrow = Tomorrow();
    const std::string cases[] = {Culture::FormatShortDate(tomorrow) + " 10:00:00 AM", "1/1/2020 10:00:00 AM"};  // a past one too
    const Culture::LocalDateTime expected[] = {{tomorrow.year, tomorrow.month, tomorrow.day, 10, 0, 0}, {2020, 1, 1, 10, 0, 0}};
    RecordingNotifier& record = Record();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i]);
        P::SetNextRewardDate(cases[i]);
        Open("Menu");
        // The recorder keeps everything it was sent, so the second case must add one entry to the
        // first.
        ASSERT_EQ(record.scheduled().size(), i + 1);
        const auto& sent = record.scheduled().back();
        EXPECT_EQ(sent.channelId, "channel_id");
        EXPECT_EQ(sent.notification.title, "Cash Your Reward");
        EXPECT_EQ(sent.notification.text, "Your daily reward is ready!");
        // Turned back into local fields, so the test holds in any time zone: 10:00 stored must be
        // 10:00 on the player's clock.
        const auto at = Culture::ToLocal(sent.notification.fireTime);
        const auto& e = expected[i];
        EXPECT_EQ(std::tie(at.year, at.month, at.day, at.hour, at.minute, at.second),
                  std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second));
        EXPECT_TRUE(sent.notification.smallIcon.empty() && sent.notification.largeIcon.empty() && sent.notification.group.empty());
        EXPECT_FALSE(sent.notification.repeatInterval || sent.notification.color);
        EXPECT_EQ(sent.notification.number, 0);
    }
    const NotificationChannel& c = record.channels().front();
    EXPECT_EQ(c.id, "channel_id");
    EXPECT_EQ(c.name, "Default Channel");
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(static_cast<int>(c.importance), 4);
    EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);
    EXPECT_EQ(c.lockScreenVisibility, 0);
    EXPECT_TRUE(c.vibrationPattern.empty());
}

TEST_F(NotificationTest, EachSceneStartSchedulesOneMoreReminder) {
    RecordingNotifier& record = Record();
    P::SetNextRewardDate(Culture::FormatShortDate(Tomorrow()) + " 10:00:00 AM");
    Open("Menu");
    // Starting the same scene again repeats the whole registration: a second channel entry and a
    // second reminder, with the same time but an id of its own.
    ASSERT_TRUE(run.Start("Menu"));
    run.Step();
    ASSERT_EQ(record.scheduled().size(), 2u);
    EXPECT_EQ(record.scheduled()[0].notification.fireTime, record.scheduled()[1].notification.fireTime);
    EXPECT_NE(record.scheduled()[0].id, record.scheduled()[1].id);
    EXPECT_EQ(record.channels().size(), 2u);
}

TEST_F(NotificationTest, AnUnreadableMomentRegistersTheChannelOnly) {
    RecordingNotifier& record = Record();
    // Besides empty and plain text, these look like dates but name a month 13, a 30 February and
    // an hour 25, so matching the format alone is not enough.
    const char* cases[] = {"", "tomorrow", "13/1/2020 10:00:00 AM", "2/30/2021 10:00:00 AM", "1/2/2021 25:00:00 AM"};
    std::size_t n = 0;
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        P::SetNextRewardDate(text);
        Open("Menu");
        // The channel is registered on each open even though the date fails, so the count grows
        // with the cases while the schedule stays empty.
        EXPECT_EQ(record.channels().size(), ++n);
        EXPECT_TRUE(record.scheduled().empty());
        EXPECT_TRUE(run.console().Contains(std::string("NotificationManager: next reward time \"") + text +
                                           "\" cannot be read; no reminder scheduled"));
    }
}

TEST_F(NotificationTest, AHeadlessRunOnlyRecords) { EXPECT_STREQ(NotificationService::Of(run.engine()).notifier().name(), "recording"); }

// systemctl and systemd-run first in PATH, each holding until the test lets them go and then
// taking 300 ms more, as a busy user systemd does; notify-send there too.
struct SlowHelpers {
    explicit SlowHelpers(testing::EnvGuard& env, const std::filesystem::path& parent) : dir(parent / "bin") {
        std::filesystem::create_directories(dir);
        for (const char* name : {"systemctl", "systemd-run"}) {
            // The script notes its name and first argument in "calls", then looks every 10 ms for
            // the file "go". The note comes first, so the calls are listed in the order they
            // began.
            std::ofstream(dir / name) << "#!/bin/sh\n"
                                      << "echo \"$(basename \"$0\") $1\" >> '" << (dir / "calls").string() << "'\n"
                                      << "while [ ! -e '" << (dir / "go").string() << "' ]; do sleep 0.01; done\n"
                                      << "sleep 0.3\n";
        }
        std::ofstream(dir / "notify-send") << "#!/bin/sh\n";
        // A freshly written file is not executable, and a search of PATH for programs would pass
        // it by.
        for (const char* name : {"systemctl", "systemd-run", "notify-send"})
            std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        // The old PATH stays behind the new folder because the scripts themselves need sleep and
        // basename.
        env.Set("PATH", dir.string() + ":" + (path ? path : "/usr/bin:/bin"));
        env.Set("VAULTS_NOTIFY", "desktop");
    }
    // Creating the file is the signal; both helpers look for the same one, so a single call frees
    // them for good.
    void LetGo() const { std::ofstream(dir / "go").put('\n'); }
    std::string Calls() const {
        std::ifstream in(dir / "calls");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path dir;
};

TEST_F(NotificationTest, TheMenuRunsOnWhileTheSystemHelpersAnswer) {
    const SlowHelpers helpers(env, dataDir);
    P::SetNextRewardDate(Culture::FormatShortDate(Tomorrow()) + " 10:00:00 AM");
    Open("Menu");  // the helpers cannot have answered: they wait for LetGo
    auto* desktop = dynamic_cast<DesktopNotifier*>(&NotificationService::Of(run.engine()).notifier());
    ASSERT_NE(desktop, nullptr);
    ASSERT_EQ(desktop->pending().size(), 1u);
    // An empty timer name means that the answer has not landed. Opening the scene has returned all
    // the same, so the menu did not wait.
    EXPECT_TRUE(desktop->pending()[0].timer.empty());

    helpers.LetGo();
    // Frames go on as the game's loop runs them; the answer lands through a posted callback.
    int frames = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // only to fail, never to pass
    // Each pass runs one frame, which is where posted callbacks get their turn, and then rests 1
    // ms so that the helpers get processor time.
    while (desktop->pending()[0].timer.empty() && std::chrono::steady_clock::now() < giveUp) {
        run.Step();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // rfind with position 0 is a test for a prefix; the part after it depends on the day the test
    // runs.
    EXPECT_EQ(desktop->pending()[0].timer.rfind("vaults-reminder-1-", 0), 0u) << "after " << frames << " frames";
    EXPECT_GT(frames, 0);
    // The check for a user systemd comes first and the timer second, once each.
    EXPECT_EQ(helpers.Calls(), "systemctl --user\nsystemd-run --user\n");
}

// The desktop backend with the outside world replaced: nothing is shown, nothing registered.
struct DesktopNotifierTest : ::testing::Test {
    DesktopNotifierTest() {
        // The process id keeps parallel test runs apart, and the counter separates the tests
        // within one process.
        dir = std::filesystem::temp_directory_path() / ("vaults-notify-" + std::to_string(::getpid()) + "-" + std::to_string(n()++));
        std::filesystem::create_directories(dir);
    }
    ~DesktopNotifierTest() override {
        // With an error code remove_all reports trouble instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static int& n() {
        static int k = 0;
        return k;
    }

    // The hooks read the fixture's fields at each call, so a test can change the clock, the boot
    // id or an exit code after Launch. Commands are recorded while helpers run, so read them only
    // after Settle.
    DesktopNotifier::Hooks Hooks() {
        DesktopNotifier::Hooks h;
        h.show = [this](const std::string& title, const std::string& text, Importance, std::string&) {
            shown.push_back(title + " / " + text);
            return true;
        };
        h.run = [this](const std::vector<std::string>& argv, std::stop_token) {
            commands.push_back(argv);
            // Two exit codes, so a test can let the check for systemd pass and still have the
            // timer fail.
            return argv[0] == "systemctl" ? systemctlExit : systemdRunExit;
        };
        h.find = [this](std::string_view program) { return program == "notify-send" ? notifySend : std::string(); };
        h.bootId = [this] { return boot; };
        h.now = [this] { return now; };
        return h;
    }
    // A new notifier on the same data folder: the game started again.
    std::unique_ptr<DesktopNotifier> Launch() {
        auto notifier = std::make_unique<DesktopNotifier>(dir.string(), console, Hooks(), [this](std::function<void()> fn) {
            // Answers may be posted from a helper's thread while the test's thread takes the list
            // in Settle, hence the lock.
            std::lock_guard lock(postedMutex);
            posted.push_back(std::move(fn));
        });
        NotificationChannel c;
        c.id = "channel_id";
        c.importance = Importance::High;
        notifier->RegisterChannel(c);
        return notifier;
    }
    // The helper calls made so far have answered and the main loop has run what they posted.
    void Settle(DesktopNotifier& game) {
        // Waiting comes first: an answer posted after the swap below would be left for the next
        // Settle.
        game.WaitForHelpers();
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(postedMutex);
            // The callbacks are moved out and run after the lock is released, so one that posts
            // again does not block on the mutex.
            run.swap(posted);
        }
        for (auto& fn : run) fn();
    }
    Notification At(Clock::time_point when, std::string title = "Cash Your Reward") {
        Notification n;
        n.title = std::move(title);
        n.text = "Your daily reward is ready!";
        n.fireTime = when;
        return n;
    }

    std::filesystem::path dir;
    Console console;
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> commands;
    // By default the check for a user systemd fails, so a test that wants timers sets this to 0
    // before sending.
    int systemctlExit = 1;
    int systemdRunExit = 0;
    std::string notifySend = "/usr/bin/notify-send";
    std::string boot = "boot-1";
    // The reminder is due the next morning, 11 hours and 45 minutes after this moment.
    Clock::time_point now = *Culture::FromLocal({2031, 5, 13, 22, 15, 0});
    Clock::time_point fire = *Culture::FromLocal({2031, 5, 14, 10, 0, 0});
};

TEST_F(DesktopNotifierTest, WithoutUserTimersTheGameShowsADueReminderAtItsNextStart) {
    {
        auto game = Launch();
        game->Send(At(fire), "channel_id");
        Settle(*game);
        game->Poll(now);
        Settle(*game);
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(testing::Mentions(console, "no user systemd instance"));
        ASSERT_EQ(commands.size(), 1u);  // only the check
    }
    // The block above has destroyed the first notifier, so what the next one knows comes from the
    // schedule file.
    now = fire + std::chrono::hours(2);
    {
        auto game = Launch();
        ASSERT_EQ(game->pending().size(), 1u);
        game->Poll(now);
        Settle(*game);
        EXPECT_EQ(shown, std::vector<std::string>{"Cash Your Reward / Your daily reward is ready!"});
        EXPECT_TRUE(game->pending().empty());
    }
    auto again = Launch();
    again->Poll(now);
    Settle(*again);
    EXPECT_EQ(shown.size(), 1u);  // shown once, not at every start
}

TEST_F(DesktopNotifierTest, AUserTimerFiresTheReminderWhileTheGameIsClosed) {
    systemctlExit = 0;
    auto game = Launch();
    // The title holds characters a shell would act on. Only the dollar sign changes, to $$,
    // because systemd expands variables in a command line itself; the rest must arrive as written.
    game->Send(At(fire, "Cash $HOME; rm -rf ~"), "channel_id");
    Settle(*game);
    ASSERT_EQ(commands.size(), 2u);
    // The unit name joins the reminder's number and its due time in seconds since the epoch. The
    // second "--" keeps a title that begins with a dash from being read as an option.
    const std::vector<std::string> expected = {
        "systemd-run",
        "--user",
        "--quiet",
        "--collect",
        "--unit=vaults-reminder-1-" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(fire.time_since_epoch()).count()),
        "--description=Vaults reminder",
        "--on-calendar=2031-05-14 10:00:00",
        "--timer-property=AccuracySec=1s",
        "--",
        "/usr/bin/notify-send",
        "--app-name=Vaults",
        "--urgency=normal",
        "--",
        "Cash $$HOME; rm -rf ~",
        "Your daily reward is ready!"};
    EXPECT_EQ(commands[1], expected);
    ASSERT_EQ(game->pending().size(), 1u);
    // The boot id is stored with the reminder because a transient timer does not survive a
    // restart; comparing ids later tells whether it can still have fired.
    EXPECT_EQ(game->pending()[0].boot, "boot-1");
    game.reset();

    now = fire + std::chrono::minutes(1);
    game = Launch();
    game->Poll(now);  // same boot: the timer has shown it
    Settle(*game);
    EXPECT_TRUE(shown.empty());

    // After a reboot the transient timer is gone, so the game shows it.
    now = *Culture::FromLocal({2031, 5, 13, 22, 15, 0});
    game = Launch();
    game->Send(At(fire), "channel_id");
    Settle(*game);
    boot = "boot-2";
    now = fire + std::chrono::minutes(1);
    game = Launch();
    game->Poll(now);
    Settle(*game);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DesktopNotifierTest, APastMomentGetsNoTimerAndShowsAtOnce) {
    systemctlExit = 0;
    auto game = Launch();
    game->Send(At(now - std::chrono::hours(1)), "channel_id");
    game->Poll(now);
    Settle(*game);
    // Not even the check for systemd is made when the moment has already passed.
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DesktopNotifierTest, AReminderWaitingForItsTimerIsLeftToItUnlessItFails) {
    systemctlExit = 0;
    // With exit 0 the timer takes the reminder over and the game stays silent; with exit 1 the
    // game must show it itself. Either way it leaves the pending list.
    for (const int exit : {0, 1}) {
        SCOPED_TRACE(exit);
        systemdRunExit = exit;
        shown.clear();
        auto game = Launch();
        game->Send(At(fire), "channel_id");
        game->Poll(fire);  // due before the timer's answer is back: not shown meanwhile
        game->WaitForHelpers();
        EXPECT_TRUE(game->pending().back().timer.empty());  // the answer waits for the main loop
        Settle(*game);
        game->Poll(fire);
        Settle(*game);
        EXPECT_EQ(shown.size(), exit == 0 ? 0u : 1u);
        EXPECT_TRUE(game->pending().empty());
    }
    // An answer that comes back after the game has gone changes nothing.
    auto game = Launch();
    game->Send(At(fire), "channel_id");
    game->WaitForHelpers();
    game.reset();
    // The posted list still holds the answer meant for the destroyed notifier, and Settle runs it
    // here; it must not reach into the object that is gone.
    Settle(*Launch());
}

// The schedule is one of the game's data files: a write of it joins the event under way.
TEST_F(DesktopNotifierTest, TheScheduleIsWrittenThroughTheDataWriter) {
    PreferencesStore store;
    store.RegisterDataFile(DesktopNotifier::kScheduleFile);  // as the game does at start
    ASSERT_TRUE(store.Open((dir / "prefs.db").string(), console));
    PlayerPrefs::Install install(store);
    {
        // While this transaction is open, the schedule is held in the store and not written to
        // disk. The file appears when the block ends, and by then the notifier, declared later, is
        // already destroyed.
        auto event = store.BeginTransaction();
        auto game = Launch();
        game->Send(At(fire), "channel_id");
        EXPECT_FALSE(std::filesystem::exists(dir / "notifications.json"));
        ASSERT_TRUE(store.PendingDataFile(DesktopNotifier::kScheduleFile).has_value());
        Settle(*game);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "notifications.json"));
    EXPECT_EQ(Launch()->pending().size(), 1u);
    store.Close();
}

TEST_F(DesktopNotifierTest, ADamagedScheduleIsSetAsideAndANewOneStarted) {
    // JSON cut off in the middle, as an interrupted write would leave it.
    std::ofstream(dir / "notifications.json") << "{\"pending\": [";
    auto game = Launch();
    EXPECT_TRUE(testing::Mentions(console, "is damaged"));
    bool kept = false;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().filename().string().rfind("notifications.json.damaged", 0) == 0) kept = true;
    EXPECT_TRUE(kept);
    game->Send(At(fire), "channel_id");
    // A second notifier reads the folder afresh, which proves that the new schedule was written in
    // place of the damaged one.
    EXPECT_EQ(Launch()->pending().size(), 1u);
}

TEST(ProcessRunnerTest, RunsAnArgumentVectorWithoutAShell) {
    EXPECT_EQ(ProcessRunner::Run({"true"}), 0);
    EXPECT_EQ(ProcessRunner::Run({"false"}), 1);
    // A shell would split at the spaces and the semicolon and end with 7; test sees two equal
    // strings and returns 0.
    EXPECT_EQ(ProcessRunner::Run({"test", "a b; exit 7", "=", "a b; exit 7"}), 0);  // each argument stays whole
    EXPECT_EQ(ProcessRunner::Run({"vaults-no-such-program"}), -1);
    // -1 stands for a run without an exit code of its own: a program not found, one that outlives
    // its time limit, as this 5 second sleep does at 100 ms, or a stop requested beforehand.
    EXPECT_EQ(ProcessRunner::Run({"sleep", "5"}, std::chrono::milliseconds(100)), -1);
    std::stop_source closing;
    closing.request_stop();
    EXPECT_EQ(ProcessRunner::Run({"true"}, std::chrono::seconds(5), closing.get_token()), -1);
    EXPECT_FALSE(ProcessRunner::Find("sh").empty());
    EXPECT_TRUE(ProcessRunner::Find("vaults-no-such-program").empty());
}

}  // namespace
}  // namespace vaults
