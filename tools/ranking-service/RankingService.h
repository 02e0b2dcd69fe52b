#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/MessagingSettings.h"
#include "platform/net/RedisLink.h"
#include "platform/net/TlsContext.h"

namespace vaults {

// The service side of the online ranking. It reads the game channel's inbox stream (best scores
// and announcements the games append) as one consumer of a consumer group, keeps every valid
// best score in a sorted set by player name whose value orders by score and then by who reached
// it first, the latest posted avatar of each name in a second one (both ZADD GT, so any order of
// storing gives the same result), trims both to the best names, and acknowledges an entry only
// once it is stored.
// It publishes the ten best on the game channel after the ranking changes (at most once per
// interval) and after every announcement. Every settled entry that carries a receipt token gets
// a receipt, which is how a game knows its score was read. Every second it checks the inbox for
// what a game's key can do to it (ids forged ahead of the clock or used up, unread entries
// trimmed away) and for a lost or moved group, and mends it without losing an entry. All state
// is in Redis, so instances share the work.
class RankingService {
public:
    struct Options {
        RedisEndpoint endpoint;
        TlsSettings tls;  // for a TLS endpoint
        std::string user{MessagingSettings::kServiceUser};
        std::string password;
        std::string channel = "my_channel";
        std::string keyPrefix = "vaults:ranking:";
        std::string group = "vaults-ranking";
        std::string consumer;  // empty: the host name
        std::size_t maxNames = MessagingSettings::kDefaultMaxNames;
        std::chrono::milliseconds minInterval{200};
        // Entries another consumer read but never acknowledged are taken over after this long.
        std::chrono::milliseconds claimAfter{30000};
        std::size_t batch = 4096;
        // Receipts kept for the games to find: the newest this many, none older than receiptAge.
        std::size_t maxReceipts = 100000;
        std::chrono::milliseconds receiptAge{600000};
        // How often the inbox is checked for poison, a lost group and unread entries trimmed away.
        std::chrono::milliseconds checkEvery{1000};
        // An inbox whose last id is this far ahead of the server's clock was written with a forged id.
        std::chrono::milliseconds aheadTolerance{60000};
    };

    struct Stats {
        std::uint64_t highScores = 0;  // valid ones
        std::uint64_t stored = 0;      // that raised or added an entry
        std::uint64_t invalid = 0;
        std::uint64_t announcements = 0;
        std::uint64_t rankings = 0;  // published
        std::uint64_t trimmed = 0;   // names dropped below the best maxNames
        std::uint64_t receipts = 0;  // written for the games
        std::uint64_t heals = 0;     // inboxes set aside, groups made again or moved back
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

    // Times count in milliseconds from kEpoch (Unix time, ms), clamped to [0, kSpan).
    static constexpr long long kEpoch = 1577836800000;  // 2020-01-01 00:00 UTC
    static constexpr long long kSpan = 1LL << 41;       // about 69 years
    // The ranking's value of a best score reached at postedMs: by score, then the earlier first.
    // Exact in a sorted set's double for every score the service keeps.
    static long long RankValue(int score, long long postedMs);
    static int ScoreOf(long long rankValue);
    // The avatar set's value: the latest post wins.
    static long long AvatarValue(int avatar, long long postedMs);
    static int AvatarOf(long long avatarValue);
    // When an entry was appended: its id's milliseconds, never later than now (an id set ahead
    // of the clock cannot push a score past later ones).
    static long long PostedMs(std::string_view entryId, long long nowMs);
    // The script that stores a batch (EVAL, keys: ranking, avatars; see RankingService.cpp).
    static const std::string& StoreScript();

private:
    struct StreamEntry {
        std::string id;
        std::string body;
        std::string receipt;  // the sender's receipt token, when well formed
        bool gone = false;    // trimmed away before it was read
    };
    // What a game finds under its receipt token once its entry is settled.
    enum class Outcome { Accepted = 1, Refused = 2 };
    struct Receipt {
        std::string token;
        Outcome outcome;
    };

    // The entries of a stream reply: [[id, [field, value, ...] or nil], ...].
    static void ParseEntries(const RedisReply& list, std::vector<StreamEntry>& out);
    bool Connect(RedisLink& link, const Waker& stop);
    // Moves a store kept as score x 10 + avatar into the ranking, keeping its order; false when
    // the link failed.
    bool MigrateOldStore(RedisLink& link);
    // The ten best with their avatars from a ranking script's reply [ranked, avatars].
    static std::optional<std::vector<Entry>> ParseTop(const RedisReply& ranked, const RedisReply& avatars);
    // A batch's valid best scores, validated and waiting for Redis.
    struct Store {
        std::vector<std::string> values;  // name, rank value, avatar value per score
        std::vector<std::string> ids;
        std::vector<std::string> receipts;  // the tokens its entries carry
    };
    // Validates a batch: ids settled without storing go to acks_, its scores wait in prepared_
    // for the next trip. Meanwhile Redis runs the store sent before, which is then settled. So
    // Redis stores one batch while the next is validated. False when the link failed.
    bool Process(RedisLink& link, const std::vector<StreamEntry>& entries, bool& changed, bool& announced);
    // Appends the prepared store to the link's next trip.
    void SendStore(RedisLink& link);
    // Reads the reply of the store sent; its ids go to acks_. False when the link failed.
    bool SettleStore(RedisLink& link, bool& changed);
    // Sends the prepared store and settles it at once.
    bool FinishStore(RedisLink& link, bool& changed);
    // Takes over entries that a consumer read and left unacknowledged for claimAfter.
    bool Claim(RedisLink& link, bool& changed, bool& announced);
    // Publishes the ten best unless unchanged since the last one (an announcement always
    // publishes). False when the link failed.
    bool PublishRanking(RedisLink& link, bool force);
    void NoteInvalid(const std::string& reason);
    void LogOnce(const std::string& line);
    void NoteReceipt(const StreamEntry& e, Outcome outcome);
    // Appends the receipts waiting to be written; returns how many replies they bring.
    std::size_t AppendReceipts(RedisLink& link);
    // Checks the inbox (and heals it, see RankingService.cpp), then drains any inbox set aside.
    // False when the link failed.
    bool CheckInbox(RedisLink& link, bool& changed, bool& announced);
    // Reads a set-aside inbox to its end and deletes it. False when the link failed.
    bool DrainAside(RedisLink& link, const std::string& key, bool& changed, bool& announced);

    Options options_;
    Log log_;
    std::shared_ptr<const TlsContext> tlsContext_;  // made at the first connection
    Stats stats_;
    std::string rankKey_, avatarKey_, oldKey_, inboxKey_, receiptsKey_, asidesKey_, lostKey_;
    std::vector<std::string> acks_;  // stored or settled, not yet acknowledged
    std::vector<Receipt> receipts_;  // settled, not yet written
    std::uint64_t asideCount_ = 0;
    bool checked_ = false;                   // the last check of the inbox ran
    std::optional<std::vector<Entry>> top_;  // the ten best, read with this turn's store
    std::optional<Store> prepared_;          // validated, not sent yet
    std::optional<Store> inFlight_;          // sent, its reply not read yet
    std::string lastRanking_;
    std::chrono::steady_clock::time_point lastPublish_{};
    std::string lastProblem_;
    // Invalid messages are logged one by one up to a limit per window, then summed up.
    std::chrono::steady_clock::time_point invalidWindow_{};
    int invalidLogged_ = 0;
    std::uint64_t invalidSuppressed_ = 0;
};

}  // namespace vaults
