#include "RankingService.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/net/MessagePayload.h"
#include "platform/net/PubSubClient.h"
#include "ranking/RankingRules.h"

namespace vaults {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = 3000ms;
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

}  // namespace

RankingService::RankingService(Options options, Log log)
    : options_(std::move(options)),
      log_(std::move(log)),
      scoresKey_(options_.keyPrefix + "best"),
      inboxKey_(PubSubClient::InboxKey(options_.channel)) {
    if (options_.consumer.empty()) {
        char host[256] = {};
        options_.consumer = ::gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "vaults-ranking";
    }
}

RankingService::Entry RankingService::Decode(const std::string& name, long long value) {
    // Floor division: -3795 is the score -380 with avatar 5.
    long long score = value / 10;
    if (value % 10 < 0) --score;
    return Entry{name, static_cast<int>(score), std::to_string(value - score * 10)};
}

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

bool RankingService::Connect(RedisLink& link) {
    const auto deadline = RedisLink::After(kTimeout);
    if (!link.Connect(options_.endpoint, deadline) || !link.Auth(options_.user, options_.password, deadline)) {
        LogOnce("cannot reach Redis: " + link.error());
        return false;
    }
    // From the stream's start: entries the games added before any service ran are read too.
    auto reply = link.Command({"XGROUP", "CREATE", inboxKey_, options_.group, "0", "MKSTREAM"}, deadline);
    if (!reply || (reply->IsError() && reply->str.rfind("BUSYGROUP", 0) != 0)) {
        LogOnce("cannot join the consumer group: " + (reply ? reply->str : link.error()));
        link.Close();
        return false;
    }
    lastProblem_.clear();
    log_("reading " + inboxKey_ + " as " + options_.consumer + " of group " + options_.group + " at " + options_.endpoint.host +
         ":" + std::to_string(options_.endpoint.port));
    return true;
}

bool RankingService::Process(RedisLink& link, const std::vector<StreamEntry>& entries, bool& changed, bool& announced) {
    // One ZADD for the batch: a single write for Redis to log, refused or done as a whole.
    std::vector<std::string> values;
    std::vector<std::string> names;
    std::vector<std::string> storing;
    for (const StreamEntry& e : entries) {
        if (e.gone) {
            acks_.push_back(e.id);
            continue;
        }
        Classified c = Classify(e.body);
        switch (c.kind) {
            case Kind::HighScore:
                ++stats_.highScores;
                values.push_back(std::to_string(Encode(c.entry.score, c.entry.avatar[0] - '0')));
                names.push_back(std::move(c.entry.name));
                storing.push_back(e.id);
                continue;
            case Kind::Announcement:
                ++stats_.announcements;
                announced = true;
                break;
            case Kind::Ranking: NoteInvalid("a ranking is not a best score"); break;
            case Kind::Invalid: NoteInvalid(c.reason); break;
        }
        acks_.push_back(e.id);
    }
    if (storing.empty()) return true;
    std::vector<std::string_view> zadd{"ZADD", scoresKey_, "GT", "CH"};
    zadd.reserve(4 + 2 * values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        zadd.push_back(values[i]);
        zadd.push_back(names[i]);
    }
    link.Append(zadd);
    // Keeps the best maxNames: lower ranks are removed once the set grows past them.
    const std::string keep = "-" + std::to_string(options_.maxNames + 1);
    link.Append({"ZREMRANGEBYRANK", scoresKey_, "0", keep});
    // The ten best as they now stand, in the same trip: a ranking due now needs no other.
    link.Append({"ZRANGE", scoresKey_, "0", "9", "REV", "WITHSCORES"});
    const auto deadline = RedisLink::After(kTimeout);
    if (!link.Flush(deadline)) return false;
    auto stored = link.Read(deadline);
    auto trimmed = stored ? link.Read(deadline) : std::nullopt;
    top_ = trimmed ? link.Read(deadline) : std::nullopt;
    if (!stored || !trimmed || !top_) return false;
    if (stored->IsError()) {
        // Left unacknowledged: read again after a reconnect, or taken over later.
        LogOnce("cannot store " + std::to_string(storing.size()) + " scores: " + stored->str);
        return true;
    }
    acks_.insert(acks_.end(), storing.begin(), storing.end());
    stats_.stored += static_cast<std::uint64_t>(stored->integer);
    changed = changed || stored->integer > 0;
    if (trimmed->IsError())
        LogOnce("cannot trim the ranking: " + trimmed->str);
    else
        stats_.trimmed += static_cast<std::uint64_t>(trimmed->integer);
    return true;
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
        if (!Process(link, entries, changed, announced)) return false;
        cursor = reply->elements[0].str;
    } while (cursor != "0-0");
    return true;
}

bool RankingService::PublishRanking(RedisLink& link, bool force) {
    const auto deadline = RedisLink::After(kTimeout);
    auto reply = std::move(top_);
    top_.reset();
    if (!reply) reply = link.Command({"ZRANGE", scoresKey_, "0", "9", "REV", "WITHSCORES"}, deadline);
    if (!reply) return false;
    if (reply->IsError() || !reply->IsArray()) {
        LogOnce("cannot read the ranking: " + (reply->IsError() ? reply->str : std::string("unexpected reply")));
        return true;
    }
    const auto& top = reply->elements;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i + 1 < top.size(); i += 2) {
        long long value = 0;
        const std::string& v = top[i + 1].str;
        std::from_chars(v.data(), v.data() + v.size(), value);
        entries.push_back(Decode(top[i].str, value));
    }
    std::string json = RankingJson(entries);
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
        if (!Connect(link)) {
            if (Raised(stop) || !SleepUnlessStopped(stop, backoff)) return 0;
            backoff = std::min<std::chrono::milliseconds>(backoff * 2, 30000ms);
            continue;
        }
        backoff = 250ms;
        lastRanking_.clear();  // a reconnect may have missed our last ranking's effect; publish the next one
        acks_.clear();         // unsent acknowledgements: those entries come back from our pending list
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
                if (!more && from == ">" && block.count() > 0) {
                    read.push_back("BLOCK");
                    read.push_back(blockText);
                }
                read.push_back("STREAMS");
                read.push_back(inboxKey_);
                read.push_back(from);
                link.Append(read);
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
