#pragma once
#include <chrono>
#include <optional>

namespace vaults {

// The date and time of day as the device tells it. Tests and scripts may fix it.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    TimePoint Now() const {
        if (!fixed_) return std::chrono::system_clock::now();
        return *fixed_ +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::steady_clock::now() - fixedAt_) * frozen_;
    }
    // Fixes the clock at t; it stands still, unless `running`.
    void Set(TimePoint t, bool running = false) {
        fixed_ = t;
        fixedAt_ = std::chrono::steady_clock::now();
        frozen_ = running ? 1 : 0;
    }
    void Advance(std::chrono::seconds s) {
        if (fixed_) *fixed_ += s;
    }
    // Moves the clock on by s, as if that much time had passed (a script's trip to the background).
    void Skip(std::chrono::system_clock::duration s) {
        if (!fixed_) Set(Now(), true);
        *fixed_ += s;
    }
    void Release() { fixed_.reset(); }

private:
    std::optional<TimePoint> fixed_;
    std::chrono::steady_clock::time_point fixedAt_{};
    int frozen_ = 0;
};

}  // namespace vaults
