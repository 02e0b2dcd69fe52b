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
)lua") + std::string(kTopLua) +
                              "return {stored, shown, trimmed, ranked, avatars}\n";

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

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

RankingService::RankingService(Options options, Log log)
    : options_(std::move(options)),
      log_(std::move(log)),
      rankKey_(options_.keyPrefix + "board"),
      avatarKey_(options_.keyPrefix + "avatar"),
      oldKey_(options_.keyPrefix + "best"),
      inboxKey_(PubSubClient::InboxKey(options_.channel)),
      receiptsKey_(options_.keyPrefix + "receipts"),
      asidesKey_(options_.keyPrefix + "asides"),
      lostKey_(options_.keyPrefix + "inbox-lost") {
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
    s += std::to_string(stats_.rankings) + " rankings published, " + std::to_string(stats_.trimmed) + " names trimmed, ";
    s += std::to_string(stats_.receipts) + " receipts, " + std::to_string(stats_.heals) + " inbox repairs";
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
    // The group counts what it reads from the first entry, so entries trimmed away unread show.
    auto reply =
        link.Command({"XGROUP", "CREATE", inboxKey_, options_.group, "0", "MKSTREAM", "ENTRIESREAD", "0"}, RedisLink::After(kTimeout));
    // Out of memory, Redis refuses even a group that stands; the check makes one that does not.
    const bool refused = reply && reply->IsError() && reply->str.rfind("OOM", 0) == 0;
    if (!reply || (reply->IsError() && reply->str.rfind("BUSYGROUP", 0) != 0 && !refused)) {
        LogOnce("cannot join the consumer group: " + (reply ? reply->str : link.error()));
        link.Close();
        return false;
    }
    if (!MigrateOldStore(link)) return false;
    lastProblem_.clear();
    log_("reading " + inboxKey_ + " as " + options_.consumer + " of group " + options_.group + " at " + options_.endpoint.host + ":" +
         std::to_string(options_.endpoint.port) + (options_.endpoint.tls ? " over TLS" : " in plain text"));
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
    const long long nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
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
                if (!e.receipt.empty()) store.receipts.push_back(e.receipt);
                continue;
            }
            case Kind::Announcement:
                ++stats_.announcements;
                announced = true;
                NoteReceipt(e, Outcome::Accepted);
                break;
            case Kind::Ranking:
                NoteInvalid("a ranking is not a best score");
                NoteReceipt(e, Outcome::Refused);
                break;
            case Kind::Invalid:
                NoteInvalid(c.reason);
                NoteReceipt(e, Outcome::Refused);
                break;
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
    for (const std::string& token : store.receipts) receipts_.push_back({token, Outcome::Accepted});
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
        for (std::size_t k = 0; !e.gone && k + 1 < fields.elements.size(); k += 2) {
            if (fields.elements[k].str == "body") e.body = fields.elements[k + 1].str;
            if (fields.elements[k].str == PubSubClient::kReceiptField && PubSubClient::IsReceiptToken(fields.elements[k + 1].str))
                e.receipt = fields.elements[k + 1].str;
        }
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
        link.SetPatience(kTimeout);          // which a loaded machine may take seconds to hand over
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
        auto nextCheck = Clock::now();
        auto ackBy = Clock::now();
        const std::string count = std::to_string(options_.batch);
        for (;;) {
            bool ok = true, changed = false, announced = false;
            if (Clock::now() >= nextClaim) {
                ok = Claim(link, changed, announced);
                nextClaim = Clock::now() + std::clamp<std::chrono::milliseconds>(options_.claimAfter / 2, 100ms, kClaimEvery);
            }
            if (ok && Clock::now() >= nextCheck) {
                ok = CheckInbox(link, changed, announced);
                nextCheck = Clock::now() + options_.checkEvery;
            }
            const bool settling = !acks_.empty() || !receipts_.empty();
            if (!settling) ackBy = Clock::now() + kAckWithin;
            // Waits for entries no longer than until the next ranking, acknowledgement or check is due.
            auto wakeAt = std::min(Clock::now() + 1000ms, nextCheck);
            if (pending) wakeAt = std::min(wakeAt, lastPublish_ + options_.minInterval);
            if (settling) wakeAt = std::min(wakeAt, ackBy);
            const auto block = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - Clock::now());
            // Acknowledgements are gathered for a moment: each one is a write Redis puts on disk,
            // and a disk write on its own for every score would slow down every other write.
            // Receipts go with them, once the scores they speak for are stored.
            const bool ackNow = settling && (acks_.size() >= options_.batch || Clock::now() >= ackBy);
            std::size_t receiptReplies = 0;
            if (ok) {
                if (ackNow) receiptReplies = AppendReceipts(link);
                if (ackNow && !acks_.empty()) {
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
                for (std::size_t k = 0; ok && k < receiptReplies; ++k) {
                    auto written = link.Read(deadline);
                    ok = written.has_value();
                    if (ok && written->IsError()) LogOnce("cannot write receipts: " + written->str);
                }
                if (ok && ackNow && !acks_.empty()) {
                    auto acked = link.Read(deadline);
                    ok = acked.has_value();
                    if (ok && acked->IsError()) LogOnce("cannot acknowledge entries: " + acked->str);
                    acks_.clear();
                }
                std::optional<RedisReply> reply = ok ? link.Read(deadline) : std::nullopt;
                ok = reply.has_value();
                std::vector<StreamEntry> entries;
                if (ok && reply->IsError()) {
                    // The group or the inbox went away (deleted, or set aside by another instance):
                    // the check sees to it now, and says so; without a working check, join again.
                    const bool gone = reply->str.rfind("NOGROUP", 0) == 0 || reply->str.rfind("UNBLOCKED", 0) == 0;
                    if (!gone) LogOnce("cannot read the stream: " + reply->str);
                    if (gone && checked_)
                        nextCheck = Clock::now();
                    else if (gone)
                        ok = false;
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

void RankingService::NoteReceipt(const StreamEntry& e, Outcome outcome) {
    if (!e.receipt.empty()) receipts_.push_back({e.receipt, outcome});
}

std::size_t RankingService::AppendReceipts(RedisLink& link) {
    if (receipts_.empty()) return 0;
    // Ordered by when they were written, so the oldest go first; the outcome rides in the last bits.
    const long long now = NowMs();
    std::vector<std::string> scores;
    scores.reserve(receipts_.size());
    for (const Receipt& r : receipts_) scores.push_back(std::to_string(now * PubSubClient::kReceiptOutcomes + static_cast<int>(r.outcome)));
    std::vector<std::string_view> zadd{"ZADD", receiptsKey_};
    zadd.reserve(2 + 2 * receipts_.size());
    for (std::size_t i = 0; i < receipts_.size(); ++i) {
        zadd.push_back(scores[i]);
        zadd.push_back(receipts_[i].token);
    }
    link.Append(zadd);
    const std::string oldest = "(" + std::to_string((now - options_.receiptAge.count()) * PubSubClient::kReceiptOutcomes);
    link.Append({"ZREMRANGEBYSCORE", receiptsKey_, "-inf", oldest});
    const std::string keep = "-" + std::to_string(options_.maxReceipts + 1);
    link.Append({"ZREMRANGEBYRANK", receiptsKey_, "0", keep});
    stats_.receipts += receipts_.size();
    receipts_.clear();
    return 3;
}

namespace {

// Looks at the inbox and mends it in one step, so that no game's entry can slip in between, and
// answers in a few words whatever the entries hold (a reply carrying them could be of any size):
// {finding, detail, the inboxes set aside}. Findings:
//   new       there was no inbox: made, with the group
//   poisoned  the last id (the detail) is ahead of the server's clock, or the last id there is:
//             the inbox, with the group as it was, becomes KEYS[2], and a fresh one is made
//   busy      as poisoned, but KEYS[2] is taken: nothing done
//   nogroup   the group was gone: made again, from the first entry
//   moved     the group had been set past the last entry (to the detail): set back to the first
//   trimmed   the group has read all there is, yet misses entries (as many as the detail) that
//             were added after it started: trimmed away unread. KEYS[4] keeps how many were said.
//   ok        nothing to mend
// Unless it mends, it also trims off the entries the group has settled.
// Stream ids are compared as text: their parts may be larger than a Lua number holds exactly.
// KEYS: inbox, a new name for it, the set of inboxes set aside, the count of entries known lost.
// ARGV: group, tolerance in ms.
constexpr const char* kCheckScript = R"lua(
local function cmp(a, b)
  local am, as = string.match(a, '^(%d+)-(%d+)$')
  local bm, bs = string.match(b, '^(%d+)-(%d+)$')
  local function c(x, y)
    if #x ~= #y then return #x < #y and -1 or 1 end
    if x == y then return 0 end
    return x < y and -1 or 1
  end
  local r = c(am, bm)
  if r ~= 0 then return r end
  return c(as, bs)
end
local function map(flat)
  local m = {}
  for i = 1, #flat, 2 do m[flat[i]] = flat[i + 1] end
  return m
end
local group = ARGV[1]
local asides = redis.call('SMEMBERS', KEYS[3])
if redis.call('EXISTS', KEYS[1]) == 0 then
  redis.call('XGROUP', 'CREATE', KEYS[1], group, '0', 'MKSTREAM', 'ENTRIESREAD', '0')
  redis.call('DEL', KEYS[4])
  return {'new', '', asides}
end
local info = map(redis.call('XINFO', 'STREAM', KEYS[1]))
local last = info['last-generated-id']
local ours = nil
for _, g in ipairs(redis.call('XINFO', 'GROUPS', KEYS[1])) do
  local m = map(g)
  if m['name'] == group then ours = m end
end
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local ms = string.match(last, '^(%d+)-')
if #ms > 15 or tonumber(ms) > now + tonumber(ARGV[2]) then
  if redis.call('EXISTS', KEYS[2]) == 1 then return {'busy', last, asides} end
  if ours == nil then redis.call('XGROUP', 'CREATE', KEYS[1], group, '0') end
  redis.call('RENAME', KEYS[1], KEYS[2])
  redis.call('SADD', KEYS[3], KEYS[2])
  redis.call('XGROUP', 'CREATE', KEYS[1], group, '0', 'MKSTREAM', 'ENTRIESREAD', '0')
  redis.call('DEL', KEYS[4])
  table.insert(asides, KEYS[2])
  return {'poisoned', last, asides}
end
-- Entries gone before this start of the group were never its to read.
local gone = tostring(info['entries-added'] - info['length'])
if ours == nil then
  redis.call('XGROUP', 'CREATE', KEYS[1], group, '0', 'ENTRIESREAD', '0')
  redis.call('SET', KEYS[4], gone)
  return {'nogroup', '', asides}
end
local read = ours['last-delivered-id']
if cmp(read, last) > 0 then
  redis.call('XGROUP', 'SETID', KEYS[1], group, '0', 'ENTRIESREAD', '0')
  redis.call('SET', KEYS[4], gone)
  return {'moved', read, asides}
end
-- What the group has settled goes, whatever its size: only what it has yet to read or
-- acknowledge holds memory (its last entry read stays, a mark for the eye). Trimming is allowed
-- when Redis is out of memory, so entries that filled it are gone once read.
local pending = redis.call('XPENDING', KEYS[1], group)
local floor = read
if pending[1] > 0 and cmp(pending[2], read) < 0 then floor = pending[2] end
if floor ~= '0-0' then redis.call('XTRIM', KEYS[1], 'MINID', floor) end
local lastEntry = info['last-entry']
local caughtUp = info['length'] == 0 or (lastEntry and cmp(lastEntry[1], read) <= 0)
if caughtUp and ours['entries-read'] and ours['lag'] then
  local known = tonumber(redis.call('GET', KEYS[4]) or '0')
  if ours['lag'] ~= known then redis.call('SET', KEYS[4], tostring(ours['lag'])) end
  if ours['lag'] > known then return {'trimmed', tostring(ours['lag'] - known), asides} end
end
return {'ok', '', asides}
)lua";

}  // namespace

bool RankingService::CheckInbox(RedisLink& link, bool& changed, bool& announced) {
    const std::string aside = options_.keyPrefix + "aside:" + std::to_string(NowMs()) + "-" + std::to_string(++asideCount_);
    const std::string tolerance = std::to_string(options_.aheadTolerance.count());
    auto reply = link.Command({"EVAL", kCheckScript, "4", inboxKey_, aside, asidesKey_, lostKey_, options_.group, tolerance},
                              RedisLink::After(kTimeout));
    if (!reply) return false;
    checked_ = !reply->IsError() && reply->IsArray() && reply->elements.size() == 3;
    if (!checked_) {
        LogOnce("cannot check the inbox: " + (reply->IsError() ? reply->str : std::string("unexpected reply")));
        return true;
    }
    const std::string& finding = reply->elements[0].str;
    const std::string& detail = reply->elements[1].str;
    if (finding == "poisoned") {
        ++stats_.heals;
        acks_.clear();  // those entries went aside with the inbox, and are read there again
        log_("the inbox was poisoned (its last entry id " + detail + " is ahead of the server's clock): set aside as " + aside +
             " and read to its end; the games post to a fresh inbox");
    } else if (finding == "new" || finding == "nogroup" || finding == "moved") {
        ++stats_.heals;
        acks_.clear();
        log_(finding == "new"       ? "the inbox was gone: made again, with the consumer group"
             : finding == "nogroup" ? "the consumer group was gone: made again; the inbox is read again from its first entry"
                                    : "the consumer group had been moved past the inbox's last entry (to " + detail +
                                          "): the inbox is read again from its first entry");
    } else if (finding == "trimmed") {
        log_(detail + " entries of the inbox were trimmed away before they were read; their games get no receipt and post again");
    } else if (finding == "busy") {
        LogOnce("the inbox is poisoned (its last entry id " + detail + "), but " + aside + " is taken; trying again");
    }
    for (const RedisReply& key : reply->elements[2].elements)
        if (!DrainAside(link, key.str, changed, announced)) return false;
    return true;
}

bool RankingService::DrainAside(RedisLink& link, const std::string& key, bool& changed, bool& announced) {
    // The inbox's own acknowledgements wait; the aside's are sent batch by batch.
    if (!FinishStore(link, changed)) return false;
    std::vector<std::string> inboxAcks;
    std::swap(inboxAcks, acks_);
    const auto done = [&](bool ok) {
        acks_ = std::move(inboxAcks);
        return ok;
    };
    const std::string count = std::to_string(options_.batch);
    for (;;) {
        const auto deadline = RedisLink::After(kTimeout);
        std::vector<StreamEntry> entries;
        // What the group holds unacknowledged, whoever read it (a second read of a score changes
        // nothing), then what it never handed out. Nobody adds to an inbox set aside.
        auto claimed = link.Command({"XAUTOCLAIM", key, options_.group, options_.consumer, "0", "0-0", "COUNT", count}, deadline);
        if (!claimed) return done(false);
        if (claimed->IsError() || !claimed->IsArray() || claimed->elements.size() < 2) {
            // Drained and deleted by another instance.
            auto forget = link.Command({"SREM", asidesKey_, key}, deadline);
            return done(forget.has_value());
        }
        ParseEntries(claimed->elements[1], entries);
        if (entries.empty()) {
            auto read =
                link.Command({"XREADGROUP", "GROUP", options_.group, options_.consumer, "COUNT", count, "STREAMS", key, ">"}, deadline);
            if (!read) return done(false);
            if (read->IsArray())
                for (const RedisReply& stream : read->elements)
                    if (stream.IsArray() && stream.elements.size() == 2) ParseEntries(stream.elements[1], entries);
        }
        if (entries.empty()) {
            link.Append({"DEL", key});
            link.Append({"SREM", asidesKey_, key});
            return done(link.Flush(deadline) && link.Read(deadline) && link.Read(deadline));
        }
        if (!Process(link, entries, changed, announced) || !FinishStore(link, changed)) return done(false);
        if (acks_.empty()) return done(true);  // not stored now (Redis refused): the next check tries again
        const std::size_t replies = AppendReceipts(link);
        std::vector<std::string_view> ack{"XACK", key, options_.group};
        for (const auto& id : acks_) ack.push_back(id);
        link.Append(ack);
        if (!link.Flush(deadline)) return done(false);
        for (std::size_t k = 0; k <= replies; ++k)
            if (!link.Read(deadline)) return done(false);
        acks_.clear();
    }
}

}  // namespace vaults
