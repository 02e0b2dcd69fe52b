#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vaults {

// How much a channel's notifications may interrupt: none 0, low 2, default 3, high 4.
enum class Importance : int { None = 0, Low = 2, Default = 3, High = 4 };

// A channel the game's notifications are sent on; they are shown with its settings.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 0;
    std::vector<std::int64_t> vibrationPattern;
};

// A notification to show at its fire time. Fields left at their defaults take the
// service's own presentation.
struct Notification {
    using TimePoint = std::chrono::system_clock::time_point;

    std::string title;
    std::string text;
    TimePoint fireTime{};
    std::string smallIcon;
    std::string largeIcon;
    std::optional<std::chrono::seconds> repeatInterval;
    bool shouldAutoCancel = false;
    std::string group;
    std::string sortKey;
    std::optional<std::uint32_t> color;  // 0xAARRGGBB
    int number = 0;
    int style = 0;  // 0: the plain style
};

}  // namespace vaults
