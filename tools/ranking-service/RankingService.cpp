#include "RankingService.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/net/MessagePayload.h"
#include "platform/net/PubSubClient.h"
#include "ranking/RankingRules.h"

namespace vaults {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = 3000ms;
constexpr auto kConnectTimeout = 5000ms;
constexpr std::size_t kMaxBody = 64 * 1024;
constexpr int kInvalidLogsPerWindow = 10;
constexpr auto kInvalidWindow = 10s;
constexpr auto kClaimEvery = 5s;
constexpr auto kAckWithin = 50ms;

bool SleepUnlessStopped(const Waker& stop, std::chrono::milliseconds d) {
    pollfd fd{stop.fd(), POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(d.count())) == 0;
}

bool Raised(const Waker& stop) { return !SleepUnlessStopped(stop, 0ms); }

// The ten best names with their values, and the avatar value of each (nil for none).
constexpr std::string_view kTopLua = R"lua(
local ranked = redis.call('ZRANGE', KEYS[1], 0, 9, 'REV', 'WITHSCORES')
local names = {}
for i = 1, #ranked, 2 do names[#names + 1] = ranked[i] end
local avatars = {}
if #names > 0 then avatars = redis.call('ZMSCORE', KEYS[2], unpack(names)) end
)lua";

// KEYS: ranking, avatars. ARGV: the names kept, then name, rank value, avatar value per score.
// One script, so a batch is stored and both sets trimmed alike, whatever other instances do.
const std::string kStoreLua = std::string(R"lua(#!lua
local keep = tonumber(ARGV[1])
local stored, shown, trimmed = 0, 0, 0
local r, a = {}, {}
local function store()
  if #r == 0 then return end
  stored = stored + redis.call('ZADD', KEYS[1], 'GT', 'CH', unpack(r))
  shown = shown + redis.call('ZADD', KEYS[2], 'GT', 'CH', unpack(a))
  r, a = {}, {}
end
for i = 2, #ARGV - 2, 3 do
  r[#r + 1] = ARGV[i + 1]; r[#r + 1] = ARGV[i]
  a[#a + 1] = ARGV[i + 2]; a[#a + 1] = ARGV[i]
  if #r >= 2000 then store() end
end
store()
local excess = redis.call('ZCARD', KEYS[1]) - keep
if excess > 0 then
  local gone = redis.call('ZRANGE', KEYS[1], 0, excess - 1)
  trimmed = redis.call('ZREMRANGEBYRANK', KEYS[1], 0, excess - 1)
  for i = 1, #gone, 2000 do redis.call('ZREM', KEYS[2], unpack(gone, i, math.min(i + 1999, #gone))) end
end
)lua") + std::string(kTopLua) + "return {stored, shown, trimmed, ranked, avatars}\n";

// Read only, so a Redis that is out of memory still answers an announcement.
const std::string kReadTopLua = "#!lua flags=no-writes\n" + std::string(kTopLua) + "return {ranked, avatars}\n";

// KEYS: the old store (name -> score x 10 + avatar), ranking, avatars. ARGV: kSpan. Its names
// count as reached before any post, in the order they were shown; then the old store is gone.
constexpr std::string_view kMigrateLua = R"lua(#!lua
local span = tonumber(ARGV[1])
local old = redis.call('ZRANGE', KEYS[1], 0, -1, 'REV', 'WITHSCORES')
local r, a = {}, {}
local function store()
  if #r == 0 then return end
  redis.call('ZADD', KEYS[2], 'GT', unpack(r))
  redis.call('ZADD', KEYS[3], 'GT', unpack(a))
  r, a = {}, {}
end
for i = 1, #old, 2 do
  local v = tonumber(old[i + 1])
  local score = math.floor(v / 10)
  local place = (i - 1) / 2
  r[#r + 1] = string.format('%.0f', score * span + span - 1 - place); r[#r + 1] = old[i]
  a[#a + 1] = tostring(v - score * 10); a[#a + 1] = old[i]
  if #r >= 2000 then store() end
end
store()
redis.call('DEL', KEYS[1])
return #old / 2
)lua";

// A whole number from Redis's text of a sorted set value.
std::optional<long long> WholeValue(const RedisReply& r) {
    if (r.type != RedisReply::Type::String) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(r.str.data(), r.str.data() + r.str.size(), v);
    if (ec != std::errc() || end != r.str.data() + r.str.size()) return std::nullopt;
    return std::llround(v);
}

long long FloorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

RankingService::RankingService(Options options, Log log)
    : options_(std::move(options)),
      log_(std::move(log)),
      rankKey_(options_.keyPrefix + "board"),
      avatarKey_(options_.keyPrefix + "avatar"),
      oldKey_(options_.keyPrefix + "best"),
      inboxKey_(PubSubClient::InboxKey(options_.channel)) {
    if (options_.consumer.empty()) {
        char host[256] = {};
        options_.consumer = ::gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "vaults-ranking";
    }
}

long long RankingService::RankValue(int score, long long postedMs) {
    return static_cast<long long>(score) * kSpan + (kSpan - 1 - std::clamp(postedMs - kEpoch, 0LL, kSpan - 1));
}

int RankingService::ScoreOf(long long rankValue) { return static_cast<int>(FloorDiv(rankValue, kSpan)); }

long long RankingService::AvatarValue(int avatar, long long postedMs) {
    return std::clamp(postedMs - kEpoch, 0LL, kSpan - 1) * 10 + avatar;
}

int RankingService::AvatarOf(long long avatarValue) { return static_cast<int>(avatarValue - FloorDiv(avatarValue, 10) * 10); }

long long RankingService::PostedMs(std::string_view entryId, long long nowMs) {
    long long ms = 0;
    const auto [end, ec] = std::from_chars(entryId.data(), entryId.data() + entryId.size(), ms);
    if (ec != std::errc() || end == entryId.data()) return nowMs;
    return std::min(ms, nowMs);
}

const std::string& RankingService::StoreScript() { return kStoreLua; }

RankingService::Classified RankingService::Classify(std::string_view body) {
    Classified c;
    if (body.size() > kMaxBody) {
        c.reason = "message larger than 64 KiB";
        return c;
    }
    const MessagePayload p = MessagePayload::Decode(body);
    if (!p.IsMap()) {
        c.reason = "not a JSON object";
        return c;
    }
    const MessagePayload* test = p.Find("test");
    if (test && test->kind() == MessagePayload::Kind::String && test->text() == "new user") {
        c.kind = Kind::Announcement;
        return c;
    }
    const MessagePayload* name = p.Find("username");
    const MessagePayload* score = p.Find("score");
    const MessagePayload* avatar = p.Find("avatar");
    if (name && score && avatar && name->IsStringArray() && score->IsStringArray() && avatar->IsStringArray()) {
        c.kind = Kind::Ranking;
        return c;
    }
    using K = MessagePayload::Kind;
    if (test && !(test->kind() == K::String && test->text().empty())) {
        c.reason = "unknown \"test\" member";
        return c;
    }
    if (!name || !score || !avatar || name->kind() != K::String || score->kind() != K::String || avatar->kind() != K::String) {
        c.reason = "username, score and avatar must be texts";
        return c;
    }
    if (const auto problem = RankingRules::CheckName(name->text()); problem != RankingRules::NameProblem::None) {
        c.reason = "name ";
        c.reason += RankingRules::Describe(problem);
        return c;
    }
    const auto value = RankingRules::ServiceScore(score->text());
    if (!value) {
        c.reason = "score is not a whole number from -380 to 380";
        return c;
    }
    if (!RankingRules::IsAvatarIndex(avatar->text())) {
        c.reason = "avatar is not 0 to 9";
        return c;
    }
    c.kind = Kind::HighScore;
    c.entry = Entry{name->text(), *value, avatar->text()};
    return c;
}

std::string RankingService::RankingJson(const std::vector<Entry>& top) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array(), scores = nlohmann::ordered_json::array(),
                           avatars = nlohmann::ordered_json::array();
    for (const auto& e : top) {
        names.push_back(e.name);
        scores.push_back(std::to_string(e.score));
        avatars.push_back(e.avatar);
    }
    nlohmann::ordered_json j;
    j["username"] = std::move(names);
    j["score"] = std::move(scores);
    j["avatar"] = std::move(avatars);
    return j.dump();
}

std::string RankingService::Summary() const {
    std::string s = std::to_string(stats_.highScores) + " high scores (" + std::to_string(stats_.stored) + " stored), ";
    s += std::to_string(stats_.invalid) + " invalid, " + std::to_string(stats_.announcements) + " announcements, ";
    s += std::to_string(stats_.rankings) + " rankings published, " + std::to_string(stats_.trimmed) + " names trimmed";
    return s;
}

void RankingService::LogOnce(const std::string& line) {
    if (line == lastProblem_) return;
    lastProblem_ = line;
    log_(line);
}

void RankingService::NoteInvalid(const std::string& reason) {
    ++stats_.invalid;
    const auto now = Clock::now();
    if (now - invalidWindow_ >= kInvalidWindow) {
        if (invalidSuppressed_ > 0) log_(std::to_string(invalidSuppressed_) + " more invalid messages not logged one by one");
        invalidWindow_ = now;
        invalidLogged_ = 0;
        invalidSuppressed_ = 0;
    }
    if (invalidLogged_ < kInvalidLogsPerWindow) {
        ++invalidLogged_;
        log_("invalid message ignored: " + reason);
    } else {
        ++invalidSuppressed_;
    }
}

bool RankingService::Connect(RedisLink& link, const Waker& stop) {
    if (options_.endpoint.tls) {
        std::string error;
        if (!tlsContext_) tlsContext_ = TlsContext::Create(options_.tls, error);
        if (!tlsContext_) {
            LogOnce("cannot reach Redis: " + error);
            return false;
        }
        link.UseTls(tlsContext_, options_.tls.serverName.empty() ? options_.endpoint.host : options_.tls.serverName);
    }
    // Connecting covers the TLS handshake too.
    if (!link.Connect(options_.endpoint, RedisLink::After(kConnectTimeout)) ||
        !link.Auth(options_.user, options_.password, RedisLink::After(kTimeout))) {
        if (!Raised(stop)) LogOnce("cannot reach Redis: " + link.error());
        return false;
    }
    // From the stream's start: entries the games added before any service ran are read too.
    auto reply = link.Command({"XGROUP", "CREATE", inboxKey_, options_.group, "0", "MKSTREAM"}, RedisLink::After(kTimeout));
    if (!reply || (reply->IsError() && reply->str.rfind("BUSYGROUP", 0) != 0)) {
        LogOnce("cannot join the consumer group: " + (reply ? reply->str : link.error()));
        link.Close();
        return false;
    }
    if (!MigrateOldStore(link)) return false;
    lastProblem_.clear();
    log_("reading " + inboxKey_ + " as " + options_.consumer + " of group " + options_.group + " at " + options_.endpoint.host +
         ":" + std::to_string(options_.endpoint.port) + (options_.endpoint.tls ? " over TLS" : " in plain text"));
    return true;
}

bool RankingService::MigrateOldStore(RedisLink& link) {
    const std::string span = std::to_string(kSpan);
    auto reply = link.Command({"EVAL", kMigrateLua, "3", oldKey_, rankKey_, avatarKey_, span}, RedisLink::After(kTimeout));
    if (!reply) {
        LogOnce("cannot reach Redis: " + link.error());
        link.Close();
        return false;
    }
    if (reply->IsError()) {
        // The old store stays as it is, and is moved at the next connection.
        LogOnce("cannot move the best scores of " + oldKey_ + ": " + reply->str);
    } else if (reply->integer > 0) {
        log_("moved " + std::to_string(reply->integer) + " best scores from " + oldKey_ + " to " + rankKey_ + " and " + avatarKey_);
    }
    return true;
}

std::optional<std::vector<RankingService::Entry>> RankingService::ParseTop(const RedisReply& ranked, const RedisReply& avatars) {
    if (!ranked.IsArray() || !avatars.IsArray()) return std::nullopt;
    std::vector<Entry> top;
    for (std::size_t i = 0; i + 1 < ranked.elements.size(); i += 2) {
        const auto value = WholeValue(ranked.elements[i + 1]);
        if (!value) return std::nullopt;
        const std::size_t k = i / 2;
        // A name trimmed away between the two reads of another instance shows avatar 0.
        const auto avatar = k < avatars.elements.size() ? WholeValue(avatars.elements[k]) : std::nullopt;
        top.push_back(Entry{ranked.elements[i].str, ScoreOf(*value), std::to_string(avatar ? AvatarOf(*avatar) : 0)});
    }
    return top;
}

bool RankingService::Process(RedisLink& link, const std::vector<StreamEntry>& entries, bool& changed, bool& announced) {
    // One batch waits at a time.
    if (prepared_ && !FinishStore(link, changed)) return false;
    Store store;
    const long long nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const StreamEntry& e : entries) {
        if (e.gone) {
            acks_.push_back(e.id);
            continue;
        }
        Classified c = Classify(e.body);
        switch (c.kind) {
            case Kind::HighScore: {
                ++stats_.highScores;
                const long long posted = PostedMs(e.id, nowMs);
                store.values.push_back(std::move(c.entry.name));
                store.values.push_back(std::to_string(RankValue(c.entry.score, posted)));
                store.values.push_back(std::to_string(AvatarValue(c.entry.avatar[0] - '0', posted)));
                store.ids.push_back(e.id);
                continue;
            }
            case Kind::Announcement:
                ++stats_.announcements;
                announced = true;
                break;
            case Kind::Ranking: NoteInvalid("a ranking is not a best score"); break;
            case Kind::Invalid: NoteInvalid(c.reason); break;
        }
        acks_.push_back(e.id);
    }
    if (!store.ids.empty()) prepared_ = std::move(store);
    return SettleStore(link, changed);
}

void RankingService::SendStore(RedisLink& link) {
    if (!prepared_) return;
    // One script for the batch: a single write for Redis to log, refused or done as a whole.
    const std::string keep = std::to_string(options_.maxNames);
    std::vector<std::string_view> eval{"EVAL", kStoreLua, "2", rankKey_, avatarKey_, keep};
    eval.insert(eval.end(), prepared_->values.begin(), prepared_->values.end());
    link.Append(eval);
    inFlight_ = std::move(prepared_);
    prepared_.reset();
}

bool RankingService::SettleStore(RedisLink& link, bool& changed) {
    if (!inFlight_) return true;
    const Store store = std::move(*inFlight_);
    inFlight_.reset();
    auto stored = link.Read(RedisLink::After(kTimeout));
    if (!stored) return false;
    const auto& r = stored->elements;
    if (stored->IsError() || !stored->IsArray() || r.size() != 5) {
        // Left unacknowledged: read again after a reconnect, or taken over later.
        LogOnce("cannot store " + std::to_string(store.ids.size()) + " scores: " + (stored->IsError() ? stored->str : "unexpected reply"));
        return true;
    }
    acks_.insert(acks_.end(), store.ids.begin(), store.ids.end());
    stats_.stored += static_cast<std::uint64_t>(r[0].integer);
    stats_.trimmed += static_cast<std::uint64_t>(r[2].integer);
    // A later post of an equal score changes only the avatar shown.
    changed = changed || r[0].integer > 0 || r[1].integer > 0;
    // The ten best as they now stand, from the same trip: a ranking due now needs no other.
    top_ = ParseTop(r[3], r[4]);
    return true;
}

bool RankingService::FinishStore(RedisLink& link, bool& changed) {
    if (!prepared_) return true;
    SendStore(link);
    return link.Flush(RedisLink::After(kTimeout)) && SettleStore(link, changed);
}

void RankingService::ParseEntries(const RedisReply& list, std::vector<StreamEntry>& out) {
    for (const RedisReply& item : list.elements) {
        if (!item.IsArray() || item.elements.size() != 2 || item.elements[0].type != RedisReply::Type::String) continue;
        StreamEntry e;
        e.id = item.elements[0].str;
        const RedisReply& fields = item.elements[1];
        e.gone = !fields.IsArray();
        for (std::size_t k = 0; !e.gone && k + 1 < fields.elements.size(); k += 2)
            if (fields.elements[k].str == "body") e.body = fields.elements[k + 1].str;
        out.push_back(std::move(e));
    }
}

bool RankingService::Claim(RedisLink& link, bool& changed, bool& announced) {
    const std::string idle = std::to_string(options_.claimAfter.count());
    const std::string count = std::to_string(options_.batch);
    std::string cursor = "0-0";
    do {
        auto reply = link.Command({"XAUTOCLAIM", inboxKey_, options_.group, options_.consumer, idle, cursor, "COUNT", count},
                                  RedisLink::After(kTimeout));
        if (!reply) return false;
        if (reply->IsError() || !reply->IsArray() || reply->elements.size() < 2) {
            LogOnce("cannot take over unacknowledged entries: " + (reply->IsError() ? reply->str : std::string("unexpected reply")));
            return true;
        }
        std::vector<StreamEntry> entries;
        ParseEntries(reply->elements[1], entries);
        if (!entries.empty()) log_("took over " + std::to_string(entries.size()) + " entries left unacknowledged by another consumer");
        if (!Process(link, entries, changed, announced) || !FinishStore(link, changed)) return false;
        cursor = reply->elements[0].str;
    } while (cursor != "0-0");
    return true;
}

bool RankingService::PublishRanking(RedisLink& link, bool force) {
    const auto deadline = RedisLink::After(kTimeout);
    auto entries = std::move(top_);
    top_.reset();
    if (!entries) {
        auto reply = link.Command({"EVAL", kReadTopLua, "2", rankKey_, avatarKey_}, deadline);
        if (!reply) return false;
        if (!reply->IsError() && reply->IsArray() && reply->elements.size() == 2)
            entries = ParseTop(reply->elements[0], reply->elements[1]);
        if (!entries) {
            LogOnce("cannot read the ranking: " + (reply->IsError() ? reply->str : std::string("unexpected reply")));
            return true;
        }
    }
    std::string json = RankingJson(*entries);
    if (!force && json == lastRanking_) return true;
    auto sent = link.Command({"PUBLISH", options_.channel, json}, deadline);
    if (!sent) return false;
    if (sent->IsError()) {
        LogOnce("cannot publish the ranking: " + sent->str);
        return true;
    }
    ++stats_.rankings;
    lastRanking_ = std::move(json);
    lastPublish_ = Clock::now();
    return true;
}

int RankingService::Run(const Waker& stop) {
    std::chrono::milliseconds backoff = 250ms;
    while (true) {
        RedisLink link;
        link.AddWaker(stop);
        link.SetMaxPendingBytes(64u << 20);  // a full batch of the largest entries
        if (!Connect(link, stop)) {
            if (Raised(stop) || !SleepUnlessStopped(stop, backoff)) return 0;
            backoff = std::min<std::chrono::milliseconds>(backoff * 2, 30000ms);
            continue;
        }
        backoff = 250ms;
        lastRanking_.clear();  // a reconnect may have missed our last ranking's effect; publish the next one
        acks_.clear();         // unsent acknowledgements: those entries come back from our pending list
        prepared_.reset();     // so do the scores not stored yet
        inFlight_.reset();
        // Our own pending entries first (read before a restart, never acknowledged), then new ones.
        std::string from = "0";
        bool pending = false, force = false, more = true;
        auto nextClaim = Clock::now();
        auto ackBy = Clock::now();
        const std::string count = std::to_string(options_.batch);
        for (;;) {
            bool ok = true, changed = false, announced = false;
            if (Clock::now() >= nextClaim) {
                ok = Claim(link, changed, announced);
                nextClaim = Clock::now() + std::clamp<std::chrono::milliseconds>(options_.claimAfter / 2, 100ms, kClaimEvery);
            }
            if (acks_.empty()) ackBy = Clock::now() + kAckWithin;
            // Waits for entries no longer than until the next ranking or acknowledgement is due.
            auto wakeAt = Clock::now() + 1000ms;
            if (pending) wakeAt = std::min(wakeAt, lastPublish_ + options_.minInterval);
            if (!acks_.empty()) wakeAt = std::min(wakeAt, ackBy);
            const auto block = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - Clock::now());
            // Acknowledgements are gathered for a moment: each one is a write Redis puts on disk,
            // and a disk write on its own for every score would slow down every other write.
            const bool ackNow = !acks_.empty() && (acks_.size() >= options_.batch || Clock::now() >= ackBy);
            if (ok) {
                if (ackNow) {
                    std::vector<std::string_view> args{"XACK", inboxKey_, options_.group};
                    for (const auto& id : acks_) args.push_back(id);
                    link.Append(args);
                }
                std::vector<std::string_view> read{"XREADGROUP", "GROUP", options_.group, options_.consumer, "COUNT", count};
                const std::string blockText = std::to_string(block.count());
                if (!more && from == ">" && block.count() > 0 && !prepared_) {
                    read.push_back("BLOCK");
                    read.push_back(blockText);
                }
                read.push_back("STREAMS");
                read.push_back(inboxKey_);
                read.push_back(from);
                link.Append(read);
                SendStore(link);  // after the read, so Redis stores while this batch is validated
                const auto deadline = RedisLink::After(kTimeout + std::max(block, 0ms));
                ok = link.Flush(deadline);
                if (ok && ackNow) {
                    auto acked = link.Read(deadline);
                    ok = acked.has_value();
                    if (ok && acked->IsError()) LogOnce("cannot acknowledge entries: " + acked->str);
                    acks_.clear();
                }
                std::optional<RedisReply> reply = ok ? link.Read(deadline) : std::nullopt;
                ok = reply.has_value();
                std::vector<StreamEntry> entries;
                if (ok && reply->IsError()) {
                    LogOnce("cannot read the stream: " + reply->str);
                    if (reply->str.rfind("NOGROUP", 0) == 0) ok = false;  // the stream was deleted: join again
                } else if (ok && reply->IsArray()) {
                    for (const RedisReply& stream : reply->elements)
                        if (stream.IsArray() && stream.elements.size() == 2) ParseEntries(stream.elements[1], entries);
                }
                more = entries.size() >= options_.batch;
                // Pending entries are walked by id, so one that cannot be stored now is not read again at once.
                if (from != ">") from = entries.empty() ? ">" : entries.back().id;
                if (ok) ok = Process(link, entries, changed, announced);
            }
            pending = pending || changed || announced;
            force = force || announced;
            if (ok && pending && Clock::now() >= lastPublish_ + options_.minInterval) {
                ok = PublishRanking(link, force);
                pending = force = false;
            }
            top_.reset();  // a later ranking reads the set afresh: other instances change it too
            if (!ok || !link.connected()) {
                if (Raised(stop)) return 0;
                LogOnce("connection to Redis lost: " + link.error());
                break;
            }
        }
    }
}

}  // namespace vaults
