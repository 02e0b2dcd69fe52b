#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/MessagingSettings.h"
#include "platform/net/RedisLink.h"

namespace vaults {

// The service side of the online ranking. It listens on the game channel and its fire channel,
// keeps every valid best score in one sorted set by player name (ZADD GT, the avatar in a hash
// beside it) and publishes the ten best on the game channel after the ranking changes (at most
// once per interval) and after every announcement. All state is in Redis.
class RankingService {
public:
    struct Options {
        RedisEndpoint endpoint;
        std::string user{MessagingSettings::kServiceUser};
        std::string password;
        std::string channel = "my_channel";
        std::string keyPrefix = "vaults:ranking:";
        std::chrono::milliseconds minInterval{200};
    };

    struct Stats {
        std::uint64_t highScores = 0;  // valid ones
        std::uint64_t stored = 0;      // that raised or added an entry
        std::uint64_t invalid = 0;
        std::uint64_t announcements = 0;
        std::uint64_t rankings = 0;  // published
    };

    struct Entry {
        std::string name;
        int score = 0;
        std::string avatar;
    };

    enum class Kind { HighScore, Announcement, Ranking, Invalid };
    struct Classified {
        Kind kind = Kind::Invalid;
        Entry entry;
        std::string reason;  // Invalid: what is wrong, without echoing the message
    };

    using Log = std::function<void(std::string_view)>;

    RankingService(Options options, Log log);

    // Serves until `stop` is raised, reconnecting with backoff. Returns the process exit code.
    int Run(const Waker& stop);
    const Stats& stats() const { return stats_; }
    std::string Summary() const;

    static Classified Classify(std::string_view body);
    static std::string RankingJson(const std::vector<Entry>& top);

private:
    bool Connect(RedisLink& sub, RedisLink& cmd);
    // Reads what has arrived (at most one batch; `more` tells whether replies were left
    // buffered) and records it. False when a link failed.
    bool ProcessBatch(RedisLink& sub, RedisLink& cmd, bool& changed, bool& announced, bool& more);
    // Publishes the ten best unless unchanged since the last one (an announcement always
    // publishes). False when the link failed.
    bool PublishRanking(RedisLink& cmd, bool force);
    void NoteInvalid(const std::string& reason);
    void LogOnce(const std::string& line);

    Options options_;
    Log log_;
    Stats stats_;
    std::string scoresKey_, avatarsKey_, fireChannel_;
    std::string lastRanking_;
    std::chrono::steady_clock::time_point lastPublish_{};
    std::string lastProblem_;
    // Invalid messages are logged one by one up to a limit per window, then summed up.
    std::chrono::steady_clock::time_point invalidWindow_{};
    int invalidLogged_ = 0;
    std::uint64_t invalidSuppressed_ = 0;
};

}  // namespace vaults
