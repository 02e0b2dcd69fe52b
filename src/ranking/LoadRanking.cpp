/*
 * Links the main menu to the ranking channel. Start first runs GetRankings, which puts a fresh
 * client into the keeper, subscribes and fires the announcement, and then PostHighScore, which
 * publishes through that same client. Incoming events reach OnEvent, and a message shaped like a
 * ranking goes on through WriteRanking to the keeper's file writer. The callbacks capture the
 * Engine pointer and never the component.
 */
#include "ranking/LoadRanking.h"

#include <charconv>
#include <random>

#include "platform/core/Culture.h"
#include "platform/core/Engine.h"
#include "platform/net/LogText.h"
#include "platform/net/MessagingSettings.h"
#include "profile/record/PlayerPrefsManager.h"
#include "ranking/MyClass.h"
#include "ranking/RankingClientKeeper.h"

namespace vaults {

namespace {

using P = PlayerPrefsManager;

// A random real number from [0, 999999] in single precision, as its shortest text.
std::string NewUserId(Random& random) {
    auto gen = random.NewGenerator();
    const float id = std::uniform_real_distribution<float>(0.0f, 999999.0f)(gen);
    char buf[32];
    // Without a format argument to_chars picks the shortest text that reads back as the same
    // float, which may be scientific: 100000 becomes "1e+05". It writes no terminating zero, so
    // the string is built from the end pointer.
    const auto end = std::to_chars(buf, buf + sizeof buf, id).ptr;
    return std::string(buf, end);
}

}  // namespace

void LoadRanking::Start() {
    GetRankings();
    PostHighScore();
}

void LoadRanking::GetRankings() {
    Engine& e = engine();
    MessagingSettings settings = MessagingSettings::Load(e.persistentDataPath());
    for (const auto& p : settings.problems) console().Alert(p);

    PubSubConfig config;
    config.url = settings.url;
    config.tls = settings.tls;
    config.plaintext = settings.plaintext;
    config.subscribeKey = settings.subscribeKey;
    config.publishKey = settings.publishKey;
    config.logVerbosity = LogVerbosity::Body;
    config.userId = NewUserId(e.random());
    console().Log(config.userId);

    Engine* ep = &e;
    // A reference to the keeper's own pointer, not a copy: the client assigned here is the one
    // PostHighScore finds afterwards, and it lives on when the menu is gone.
    auto& client = RankingClientKeeper::Of(e).client;
    client.reset();  // the old client stops before the new one starts
    client = std::make_unique<PubSubClient>(
        std::move(config), [ep](PubSubClient::Task task) { ep->Post(std::move(task)); },
        [ep](PubSubClient::LogLevel level, const std::string& line) {
            if (level == PubSubClient::LogLevel::Warning)
                ep->console().Warning(line);
            else
                ep->console().Log(line);
        });

    // Registered before Subscribe, so the handler is in place for the first event the subscription
    // brings.
    client->AddEventCallback([ep](const PubSubEvent& event) { OnEvent(*ep, event); });
    // Subscribed before the announcement goes out (the client holds sends until the
    // subscription stands), so the ranking it brings back cannot be missed.
    client->Subscribe({std::string(kChannel)}, true);

    MyClass announcement;
    announcement.test = "new user";
    client->Fire(std::string(kChannel), announcement.ToJson(), [ep](const PublishResult& result, const PubSubStatus& status) {
        if (status.error) return LogFailure(*ep, status);
        ep->console().Log("Fire Timetoken: " + std::to_string(result.timetoken));
    });
}

void LoadRanking::PostHighScore() {
    auto& client = RankingClientKeeper::Of(engine()).client;
    // Needs GetRankings to have run, since that is where the client is made. A nonzero posted flag
    // means the present best score was already confirmed.
    if (P::GetPosted() != 0 || !client) return;
    MyClass message;
    message.username = P::GetName();
    message.score = P::GetHighestScore();
    message.avatar = std::to_string(P::GetAvatar());
    const std::string text = message.ToJson();
    // Only the console gets the escaped form; the text published below is the unescaped JSON.
    console().Log(LogText::Escape(text));
    Engine* ep = &engine();
    // The score is captured by value as it was sent. If 120 goes out and 150 is recorded before
    // the answer, the comparison fails, the flag stays 0 and the next PostHighScore publishes 150.
    // An error returns before the flag is touched, so that score is also tried again.
    client->Publish(std::string(kChannel), text, [ep, score = message.score](const PublishResult& result, const PubSubStatus& status) {
        if (status.error) return LogFailure(*ep, status);
        ep->console().Log("Publish Timetoken: " + std::to_string(result.timetoken));
        ep->console().Log("Publish result: timetoken " + std::to_string(result.timetoken) +
                          (result.receipt == PublishResult::Receipt::Refused ? ", refused by the ranking" : ", taken by the ranking"));
        // Confirmed by the ranking's receipt: the service read this very score. A better score
        // recorded while this one was on its way still has to be published.
        if (P::GetHighestScore() == score) P::SetPosted(1);
    });
    console().Log("You have clicked the button!");
}

void LoadRanking::LogToFile(const std::vector<std::string>& avatars, const std::vector<std::string>& strArr,
                            const std::vector<std::string>& strScores) {
    WriteRanking(engine(), avatars, strArr, strScores);
}

std::vector<GlobalFile::Row> LoadRanking::WriteRanking(Engine& engine, const std::vector<std::string>& avatars,
                                                       const std::vector<std::string>& names, const std::vector<std::string>& scores) {
    // All three lists have the same type, so a swapped order would compile unnoticed: it is
    // avatars, names, scores here and in Sanitize.
    auto rows = GlobalFile::Sanitize(avatars, names, scores, engine.console());
    // Local time in the general format, because the scoreboard's ParseDate reads it back with
    // ParseGeneral and compares it with the local time then.
    const std::string now = Culture::FormatGeneral(Culture::ToLocal(engine.clock().Now()));
    // Off the frame; a newer ranking arriving first replaces this one.
    RankingClientKeeper::Of(engine).Writer().Submit(engine.persistentDataPath() + std::string(GlobalFile::kFileName),
                                                    GlobalFile::Compose(rows, now));
    // The sanitized rows, returned even if the file text is still waiting, so OnEvent logs what
    // was accepted rather than what was received.
    return rows;
}

void LoadRanking::OnEvent(Engine& engine, const PubSubEvent& event) {
    Console& log = engine.console();
    if (event.status && event.message && event.message->payload.IsMap()) {
        const MessagePayload& p = event.message->payload;
        const MessagePayload* names = p.Find("username");
        const MessagePayload* scores = p.Find("score");
        const MessagePayload* avatars = p.Find("avatar");
        // The array test tells a ranking from a game's own message: MyClass uses the same three
        // member names, but each holds a single string, so such a message is passed over here.
        if (names && scores && avatars && names->IsStringArray() && scores->IsStringArray() && avatars->IsStringArray()) {
            for (const auto& row : WriteRanking(engine, avatars->strings(), names->strings(), scores->strings()))
                log.Log(LogText::Escape(row.name) + " : " + LogText::Escape(row.score) + " : " + LogText::Escape(row.avatar));
        }
    }
    if (event.presence) {
        const PresenceEvent& pe = *event.presence;
        log.Log("In Example, SusbcribeCallback in presence" + LogText::Escape(pe.channel) + std::to_string(pe.occupancy) +
                LogText::Escape(pe.event));
    }
    // A status that comes with neither message nor presence is a report from the connection
    // itself; its text is logged as a warning only when it is marked as an error.
    if (event.status && !event.message && !event.presence) {
        if (event.status->error)
            log.Warning("Messaging: " + LogText::Escape(event.status->errorInformation));
        else
            log.Log("Messaging: " + LogText::Escape(event.status->errorInformation));
    }
}

void LoadRanking::LogFailure(Engine& engine, const PubSubStatus& status) {
    engine.console().Warning("True");
    engine.console().Warning(LogText::Escape(status.errorInformation));
}

}  // namespace vaults
