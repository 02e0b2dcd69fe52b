#include "RankingService.h"

#include <poll.h>

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/net/MessagePayload.h"
#include "ranking/RankingRules.h"

namespace vaults {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = 3000ms;
constexpr std::size_t kMaxBody = 64 * 1024;
constexpr std::size_t kMaxBatch = 4096;
constexpr int kInvalidLogsPerWindow = 10;
constexpr auto kInvalidWindow = 10s;

// Raises or adds the player's best; the avatar follows the score it came with.
constexpr std::string_view kRecordScript = R"(
local changed = redis.call('ZADD', KEYS[1], 'GT', 'CH', ARGV[1], ARGV[2])
if changed == 1 then redis.call('HSET', KEYS[2], ARGV[2], ARGV[3]) end
return changed
)";

// The ten best with their avatars, best first.
constexpr std::string_view kTopScript = R"(
local top = redis.call('ZRANGE', KEYS[1], 0, 9, 'REV', 'WITHSCORES')
local names = {}
for i = 1, #top, 2 do names[#names + 1] = top[i] end
local avatars = {}
if #names > 0 then avatars = redis.call('HMGET', KEYS[2], unpack(names)) end
return {top, avatars}
)";

bool SleepUnlessStopped(const Waker& stop, std::chrono::milliseconds d) {
    pollfd fd{stop.fd(), POLLIN, 0};
    return ::poll(&fd, 1, static_cast<int>(d.count())) == 0;
}

bool Raised(const Waker& stop) { return !SleepUnlessStopped(stop, 0ms); }

}  // namespace

RankingService::RankingService(Options options, Log log)
    : options_(std::move(options)),
      log_(std::move(log)),
      scoresKey_(options_.keyPrefix + "scores"),
      avatarsKey_(options_.keyPrefix + "avatars"),
      fireChannel_(options_.channel + ":fire") {}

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
    s += std::to_string(stats_.rankings) + " rankings published";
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

bool RankingService::Connect(RedisLink& sub, RedisLink& cmd) {
    const auto deadline = RedisLink::After(kTimeout);
    for (RedisLink* link : {&sub, &cmd}) {
        if (!link->Connect(options_.endpoint, deadline) || !link->Auth(options_.user, options_.password, deadline)) {
            LogOnce("cannot reach Redis: " + link->error());
            return false;
        }
    }
    auto reply = sub.Command({"SUBSCRIBE", options_.channel, fireChannel_}, deadline);
    auto second = reply && !reply->IsError() ? sub.Read(deadline) : reply;
    if (!reply || !second || reply->IsError() || second->IsError()) {
        LogOnce("cannot subscribe: " + (reply && reply->IsError() ? reply->str : second && second->IsError() ? second->str : sub.error()));
        sub.Close();
        return false;
    }
    lastProblem_.clear();
    log_("listening on " + options_.channel + " and " + fireChannel_ + " at " + options_.endpoint.host + ":" +
         std::to_string(options_.endpoint.port));
    return true;
}

bool RankingService::ProcessBatch(RedisLink& sub, RedisLink& cmd, bool& changed, bool& announced, bool& more) {
    std::size_t queued = 0;
    const std::string script(kRecordScript);
    more = false;
    for (std::size_t n = 0;; ++n) {
        if (n == kMaxBatch) {
            more = true;
            break;
        }
        auto r = sub.Poll();
        if (!r) break;
        if (!r->IsArray() || r->elements.size() != 3 || r->elements[0].str != "message") continue;
        const Classified c = Classify(r->elements[2].str);
        switch (c.kind) {
            case Kind::HighScore: {
                ++stats_.highScores;
                char score[8];
                const auto end = std::to_chars(score, score + sizeof score, c.entry.score).ptr;
                cmd.Append({"EVAL", script, "2", scoresKey_, avatarsKey_, std::string_view(score, static_cast<std::size_t>(end - score)),
                            c.entry.name, c.entry.avatar});
                ++queued;
                break;
            }
            case Kind::Announcement:
                ++stats_.announcements;
                announced = true;
                break;
            case Kind::Ranking: break;  // our own, or another instance's
            case Kind::Invalid: NoteInvalid(c.reason); break;
        }
    }
    if (queued == 0) return sub.connected();
    const auto deadline = RedisLink::After(kTimeout);
    if (!cmd.Flush(deadline)) return false;
    for (std::size_t i = 0; i < queued; ++i) {
        auto reply = cmd.Read(deadline);
        if (!reply) return false;
        if (reply->IsError())
            LogOnce("cannot store a score: " + reply->str);
        else if (reply->integer == 1) {
            ++stats_.stored;
            changed = true;
        }
    }
    return sub.connected();
}

bool RankingService::PublishRanking(RedisLink& cmd, bool force) {
    const auto deadline = RedisLink::After(kTimeout);
    auto reply = cmd.Command({"EVAL", kTopScript, "2", scoresKey_, avatarsKey_}, deadline);
    if (!reply) return false;
    if (reply->IsError() || !reply->IsArray() || reply->elements.size() != 2) {
        LogOnce("cannot read the ranking: " + (reply->IsError() ? reply->str : std::string("unexpected reply")));
        return true;
    }
    const auto& top = reply->elements[0].elements;
    const auto& avatars = reply->elements[1].elements;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i + 1 < top.size(); i += 2) {
        Entry e;
        e.name = top[i].str;
        double score = 0;
        std::from_chars(top[i + 1].str.data(), top[i + 1].str.data() + top[i + 1].str.size(), score);
        e.score = static_cast<int>(score);
        const std::size_t k = i / 2;
        e.avatar = k < avatars.size() && RankingRules::IsAvatarIndex(avatars[k].str) ? avatars[k].str : "0";
        entries.push_back(std::move(e));
    }
    std::string json = RankingJson(entries);
    if (!force && json == lastRanking_) return true;
    auto sent = cmd.Command({"PUBLISH", options_.channel, json}, deadline);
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
        RedisLink sub, cmd;
        sub.AddWaker(stop);
        cmd.AddWaker(stop);
        sub.SetMaxPendingBytes(2u << 20);
        if (!Connect(sub, cmd)) {
            if (Raised(stop) || !SleepUnlessStopped(stop, backoff)) return 0;
            backoff = std::min<std::chrono::milliseconds>(backoff * 2, 30000ms);
            continue;
        }
        backoff = 250ms;
        lastRanking_.clear();  // a reconnect may have missed our last ranking's effect; publish the next one
        bool pending = false, force = false, more = false;
        for (;;) {
            auto w = RedisLink::Wait::Ready;
            if (!more) {
                const auto windowEnd = lastPublish_ + options_.minInterval;
                const auto deadline = pending ? std::max(windowEnd, Clock::now()) : RedisLink::After(1000ms);
                w = sub.WaitReadable(deadline);
                if (w == RedisLink::Wait::Woken) return 0;
            } else if (Raised(stop)) {
                return 0;
            }
            bool ok = sub.connected() && cmd.connected();
            if (w == RedisLink::Wait::Ready) {
                bool changed = false, announced = false;
                ok = ProcessBatch(sub, cmd, changed, announced, more);
                pending = pending || changed || announced;
                force = force || announced;
            }
            if (ok && pending && Clock::now() >= lastPublish_ + options_.minInterval) {
                ok = PublishRanking(cmd, force);
                pending = force = false;
            }
            if (!ok || !sub.connected() || !cmd.connected()) {
                if (Raised(stop)) return 0;
                more = false;
                LogOnce("connection to Redis lost: " + (sub.connected() ? cmd.error() : sub.error()));
                break;
            }
        }
    }
}

}  // namespace vaults
