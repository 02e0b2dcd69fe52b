#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Culture.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/notify/NotificationService.h"
#include "platform/notify/ProcessRunner.h"
#include "platform/notify/RecordingNotifier.h"
#include "profile/record/PlayerPrefsManager.h"
#include "services/NotificationManager.h"
#include "services/ServiceFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using Clock = std::chrono::system_clock;

Culture::LocalDateTime Tomorrow() { return Culture::NextDay(Culture::ToLocal(Clock::now())); }

struct NotificationTest : testing::ServiceFixture {
    NotificationTest() {
        scenes["Menu"] = [](Scene& s) { s.CreateObject("Notifications").AddComponent<NotificationManager>(); };
    }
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
        ASSERT_EQ(record.scheduled().size(), i + 1);
        const auto& sent = record.scheduled().back();
        EXPECT_EQ(sent.channelId, "channel_id");
        EXPECT_EQ(sent.notification.title, "Cash Your Reward");
        EXPECT_EQ(sent.notification.text, "Your daily reward is ready!");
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
    ASSERT_TRUE(run.Start("Menu"));
    run.Step();
    ASSERT_EQ(record.scheduled().size(), 2u);
    EXPECT_EQ(record.scheduled()[0].notification.fireTime, record.scheduled()[1].notification.fireTime);
    EXPECT_NE(record.scheduled()[0].id, record.scheduled()[1].id);
    EXPECT_EQ(record.channels().size(), 2u);
}

TEST_F(NotificationTest, AnUnreadableMomentRegistersTheChannelOnly) {
    RecordingNotifier& record = Record();
    const char* cases[] = {"", "tomorrow", "13/1/2020 10:00:00 AM", "2/30/2021 10:00:00 AM", "1/2/2021 25:00:00 AM"};
    std::size_t n = 0;
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        P::SetNextRewardDate(text);
        Open("Menu");
        EXPECT_EQ(record.channels().size(), ++n);
        EXPECT_TRUE(record.scheduled().empty());
        EXPECT_TRUE(run.console().Contains(std::string("NotificationManager: next reward time \"") + text +
                                           "\" cannot be read; no reminder scheduled"));
    }
}

TEST_F(NotificationTest, AHeadlessRunOnlyRecords) {
    EXPECT_STREQ(NotificationService::Of(run.engine()).notifier().name(), "recording");
}

// The desktop backend with the outside world replaced: nothing is shown, nothing registered.
struct DesktopNotifierTest : ::testing::Test {
    DesktopNotifierTest() {
        dir = std::filesystem::temp_directory_path() / ("vaults-notify-" + std::to_string(::getpid()) + "-" + std::to_string(n()++));
        std::filesystem::create_directories(dir);
    }
    ~DesktopNotifierTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static int& n() {
        static int k = 0;
        return k;
    }

    DesktopNotifier::Hooks Hooks() {
        DesktopNotifier::Hooks h;
        h.show = [this](const std::string& title, const std::string& text, Importance, std::string&) {
            shown.push_back(title + " / " + text);
            return true;
        };
        h.run = [this](const std::vector<std::string>& argv) {
            commands.push_back(argv);
            return argv[0] == "systemctl" ? systemctlExit : systemdRunExit;
        };
        h.find = [this](std::string_view program) { return program == "notify-send" ? notifySend : std::string(); };
        h.bootId = [this] { return boot; };
        h.now = [this] { return now; };
        return h;
    }
    // A new notifier on the same data folder: the game started again.
    std::unique_ptr<DesktopNotifier> Launch() {
        auto notifier = std::make_unique<DesktopNotifier>(dir.string(), console, Hooks());
        NotificationChannel c;
        c.id = "channel_id";
        c.importance = Importance::High;
        notifier->RegisterChannel(c);
        return notifier;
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
    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> commands;
    int systemctlExit = 1;
    int systemdRunExit = 0;
    std::string notifySend = "/usr/bin/notify-send";
    std::string boot = "boot-1";
    Clock::time_point now = *Culture::FromLocal({2031, 5, 13, 22, 15, 0});
    Clock::time_point fire = *Culture::FromLocal({2031, 5, 14, 10, 0, 0});
};

TEST_F(DesktopNotifierTest, WithoutUserTimersTheGameShowsADueReminderAtItsNextStart) {
    {
        auto game = Launch();
        game->Send(At(fire), "channel_id");
        game->Poll(now);
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(testing::Mentions(console, "no user systemd instance"));
        ASSERT_EQ(commands.size(), 1u);  // only the check
    }
    now = fire + std::chrono::hours(2);
    {
        auto game = Launch();
        ASSERT_EQ(game->pending().size(), 1u);
        game->Poll(now);
        EXPECT_EQ(shown, std::vector<std::string>{"Cash Your Reward / Your daily reward is ready!"});
        EXPECT_TRUE(game->pending().empty());
    }
    Launch()->Poll(now);
    EXPECT_EQ(shown.size(), 1u);  // shown once, not at every start
}

TEST_F(DesktopNotifierTest, AUserTimerFiresTheReminderWhileTheGameIsClosed) {
    systemctlExit = 0;
    auto game = Launch();
    game->Send(At(fire, "Cash $HOME; rm -rf ~"), "channel_id");
    ASSERT_EQ(commands.size(), 2u);
    const std::vector<std::string> expected = {"systemd-run", "--user", "--quiet", "--collect", "--unit=vaults-reminder-1-" +
                                               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(fire.time_since_epoch()).count()),
                                               "--description=Vaults reminder", "--on-calendar=2031-05-14 10:00:00",
                                               "--timer-property=AccuracySec=1s", "--", "/usr/bin/notify-send", "--app-name=Vaults",
                                               "--urgency=normal", "--", "Cash $$HOME; rm -rf ~", "Your daily reward is ready!"};
    EXPECT_EQ(commands[1], expected);
    ASSERT_EQ(game->pending().size(), 1u);
    EXPECT_EQ(game->pending()[0].boot, "boot-1");
    game.reset();

    now = fire + std::chrono::minutes(1);
    Launch()->Poll(now);  // same boot: the timer has shown it
    EXPECT_TRUE(shown.empty());

    // After a reboot the transient timer is gone, so the game shows it.
    systemctlExit = 0;
    now = *Culture::FromLocal({2031, 5, 13, 22, 15, 0});
    Launch()->Send(At(fire), "channel_id");
    boot = "boot-2";
    now = fire + std::chrono::minutes(1);
    Launch()->Poll(now);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DesktopNotifierTest, APastMomentGetsNoTimerAndShowsAtOnce) {
    systemctlExit = 0;
    auto game = Launch();
    game->Send(At(now - std::chrono::hours(1)), "channel_id");
    EXPECT_TRUE(commands.empty());
    game->Poll(now);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DesktopNotifierTest, ADamagedScheduleIsSetAsideAndANewOneStarted) {
    std::ofstream(dir / "notifications.json") << "{\"pending\": [";
    auto game = Launch();
    EXPECT_TRUE(testing::Mentions(console, "is damaged"));
    bool kept = false;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().filename().string().rfind("notifications.json.damaged", 0) == 0) kept = true;
    EXPECT_TRUE(kept);
    game->Send(At(fire), "channel_id");
    EXPECT_EQ(Launch()->pending().size(), 1u);
}

TEST(ProcessRunnerTest, RunsAnArgumentVectorWithoutAShell) {
    EXPECT_EQ(ProcessRunner::Run({"true"}), 0);
    EXPECT_EQ(ProcessRunner::Run({"false"}), 1);
    EXPECT_EQ(ProcessRunner::Run({"test", "a b; exit 7", "=", "a b; exit 7"}), 0);  // each argument stays whole
    EXPECT_EQ(ProcessRunner::Run({"vaults-no-such-program"}), -1);
    EXPECT_EQ(ProcessRunner::Run({"sleep", "5"}, std::chrono::milliseconds(100)), -1);
    EXPECT_FALSE(ProcessRunner::Find("sh").empty());
    EXPECT_TRUE(ProcessRunner::Find("vaults-no-such-program").empty());
}

}  // namespace
}  // namespace vaults
