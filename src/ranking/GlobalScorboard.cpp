/*
 * Fills the scoreboard window from the newest stored ranking. PopulateGrid gets the lines from
 * LoadLogFile, has ScoreboardFile parse them, passes each rank to ShowRank, picks its comment, and
 * last lets ParseDate turn the update time into an age. Widgets that are absent or null are
 * skipped. Without any lines the window stays untouched.
 */
#include "ranking/GlobalScorboard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "menus/MusicManager.h"
#include "platform/core/Culture.h"
#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "ranking/RankingClientKeeper.h"
#include "ranking/ScoreboardFile.h"

namespace vaults {

namespace {

using TitleList = std::array<const char*, GlobalScorboard::kTitlesPerRank>;

// Indexed by rank, best first. A row with fewer than five texts would still compile and end in
// null pointers, from which LoadList cannot build strings.
constexpr std::array<TitleList, ScoreboardFile::kRanks> kTitles{{
    {"Top dog", "Cream of the crop", "Best of the best", "The best and brightest", "Galz hart cidnapear"},
    {"The elite", "The conqueror", "Sharp as a tack", "The vanquisher", "Chart-buster"},
    {"Quick on the trigger", "Up to speed", "Slick, the saviour", "Quick on the uptake", "Smart ass"},
    {"Bold and brisk", "Calculated schemer", "The artful", "Effective with cards", "High roller"},
    {"Ambitious opponent", "Not born yesterday", "Whiz kid", "On the ball", "From way back to up top"},
    {"Vintage chic", "Slippery eel", "Substantially capable", "Thoroughly exercised", "Dexterous jock"},
    {"Quick-witted", "Well versed", "The ace", "Smart as a tack", "Foxy"},
    {"Seasoned player", "Hotshot", "Well practiced", "Trained arch", "Superjock"},
    {"Tough contender", "Striving player", "Of the old school", "Wise to ways", "The maestero"},
    {"Last but not the least", "crafty skull", "Certified ninja", "Insightful competitor", "Knows one's stuff"},
}};

// Seconds of a local calendar time on a plain count: the difference of two is the span
// between them as the wall clock reads it.
double CivilSeconds(const Culture::LocalDateTime& t) {
    using namespace std::chrono;
    // Days are counted from 1 January 1970 with no time zone applied, so 2 January 1970, 01:00:00
    // gives 86400 + 3600 = 90000. Only differences between two such values have a meaning here.
    const sys_days day{year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)}, std::chrono::day{static_cast<unsigned>(t.day)}}};
    return static_cast<double>(day.time_since_epoch().count()) * 86400.0 + t.hour * 3600.0 + t.minute * 60.0 + t.second;
}

// A real number as a 16-bit integer: to the nearest, halves to the even neighbour.
int ToInt16(double x, bool& clamped) {
    // Floor plus remainder: 2.6 gives 3, while 2.5 stays 2 because 2 is even, and 3.5 becomes 4
    // because 3 is odd.
    double whole = std::floor(x);
    const double rest = x - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    constexpr double hi = std::numeric_limits<std::int16_t>::max();
    constexpr double lo = std::numeric_limits<std::int16_t>::min();
    // The range is tested and clamped while the value is still a double, since converting a double
    // that does not fit an int is undefined. 40000 comes back as 32767 with clamped set.
    clamped = whole > hi || whole < lo;
    return static_cast<int>(std::clamp(whole, lo, hi));
}

struct SpanUnit {
    double seconds;
    const char* text;
};
// Largest unit first: ParseDate stops at the first one that fits the span at least once, so
// another order would report days as seconds.
constexpr std::array<SpanUnit, 4> kUnits{{{86400, " days ago"}, {3600, " hours ago"}, {60, " minutes ago"}, {1, " seconds ago"}}};

}  // namespace

void GlobalScorboard::Start() { PopulateGrid(); }

void GlobalScorboard::PopulateGrid() {
    const auto lines = LoadLogFile();
    if (!lines) return;  // the labels keep what the scene gave them
    // The loop below indexes sprites by rank->avatar without a check of its own, so it relies on
    // Parse keeping avatars below the count passed here.
    const auto file = ScoreboardFile::Parse(*lines, static_cast<int>(sprites.size()));
    for (const auto& problem : file.problems) console().Warning(problem);

    const std::string notFound(ScoreboardFile::kNotFound);
    for (std::size_t r = 0; r < file.ranks.size(); ++r) {
        // Stays true for a rank that could not be parsed, so that row gets the red connection text
        // rather than a title.
        bool placeholder = true;
        const auto& rank = file.ranks[r];
        const bool empty = rank && rank->emptyPlace();
        // Set in both directions, so a picture hidden for an empty place comes back when a later
        // call finds the rank filled.
        if (r < avatars.size() && avatars[r]) avatars[r]->gameObject().SetActive(!empty);
        if (rank) {
            ShowRank(r, sprites[static_cast<std::size_t>(rank->avatar)], rank->username, rank->score);
            placeholder = rank->username == notFound;
        } else {
            // Shown like a rank no ranking has reached yet.
            ShowRank(r, r < sprites.size() ? sprites[r] : nullptr, notFound, "0");
        }
        Label* comment = r < comments.size() ? comments[r] : nullptr;
        if (!comment) continue;
        if (empty) {
            comment->text.clear();  // nobody holds this rank: no title to give
        } else if (placeholder) {
            comment->text = kNoConnection;
            comment->color = kWarningRed;
        } else {
            comment->text = GetRandomComment(static_cast<int>(r));
            comment->color = kConfirmGreen;
        }
    }

    if (!file.updateLine) return;
    // Called even without a label, because ParseDate also logs an unreadable time. In that case it
    // returns the label's present text, and the assignment below changes nothing.
    std::string text = ParseDate(*file.updateLine);
    if (lastUpdateText) lastUpdateText->text = std::move(text);
}

void GlobalScorboard::ShowRank(std::size_t row, const Sprite* avatar, const std::string& name, const std::string& score) {
    // A null avatar leaves the picture already shown in place; name and score are still written.
    if (row < avatars.size() && avatars[row] && avatar) avatars[row]->sprite = avatar;
    if (row < username.size() && username[row]) username[row]->text = name;
    if (row < scores.size() && scores[row]) scores[row]->text = score;
}

std::optional<std::vector<std::string>> GlobalScorboard::LoadLogFile() {
    std::string path = engine().persistentDataPath();
    path += ScoreboardFile::kFileName;
    // A ranking still on its way to the disk is the newest one.
    if (auto* keeper = RankingClientKeeper::Find(engine()); keeper && keeper->writer())
        if (auto text = keeper->writer()->Newest(path)) return TextFile::SplitLines(*text);
    // A missing file is an ordinary state and gets a plain log line, whereas a file that exists
    // but cannot be read is an error. Both return nothing, which makes PopulateGrid stop early.
    if (!TextFile::Exists(path)) {
        console().Log("File Not Found");
        return std::nullopt;
    }
    auto lines = TextFile::ReadAllLines(path, &console());
    if (!lines) {
        std::string why = "Scoreboard: \"";
        why += path;
        why += "\" cannot be read; the scoreboard stays as it was";
        console().Error(why);
    }
    return lines;
}

std::vector<std::string> GlobalScorboard::LoadList(int identifier) const {
    // An identifier outside the table gives an empty list, which GetRandomComment turns into an
    // empty text.
    if (identifier < 0 || identifier >= static_cast<int>(kTitles.size())) return {};
    const TitleList& list = kTitles[static_cast<std::size_t>(identifier)];
    return std::vector<std::string>(list.begin(), list.end());
}

std::string GlobalScorboard::GetRandomComment(int identifier) {
    const auto list = LoadList(identifier);
    if (list.empty()) return {};
    const int index = GetRandomNumber();
    // An index outside the list falls back to the first title instead of reading past the end.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : list.front();
}

int GlobalScorboard::GetRandomNumber() {
    Random::Generator gen = engine().random().NewGenerator();
    return Random::Below(gen, kTitlesPerRank);
}

std::string GlobalScorboard::ParseDate(const std::string& dateStr) {
    if (dateStr == ScoreboardFile::kNever) {
        if (lastUpdateText) lastUpdateText->color = kWarningRed;
        return dateStr + " Updated";
    }
    const auto then = Culture::ParseGeneral(dateStr);
    if (!then) {
        std::string why = "Scoreboard: the update time \"";
        why += dateStr;
        why += "\" cannot be read; the update line stays as it was";
        console().Warning(why);
        return lastUpdateText ? lastUpdateText->text : std::string();
    }
    const auto nowPoint = engine().clock().Now();
    const auto fraction = nowPoint - std::chrono::floor<std::chrono::seconds>(nowPoint);
    // Both times are local wall-clock values, matching how WriteRanking stamps the file. The
    // fraction of the current second is added back, so the span is not cut to whole seconds.
    const double span = CivilSeconds(Culture::ToLocal(nowPoint)) - CivilSeconds(*then) + std::chrono::duration<double>(fraction).count();
    if (lastUpdateText) lastUpdateText->color = kConfirmGreen;

    for (const auto& unit : kUnits) {
        const double total = span / unit.seconds;
        // The unit is chosen before rounding. A span of 90.5 seconds is 1.51 minutes and reads "2
        // minutes ago"; 85000 seconds is under one day but 23.6 hours, so it reads "24 hours ago".
        if (total < 1) continue;
        bool clamped = false;
        const int n = ToInt16(total, clamped);
        // Only days can get here, as smaller units are reached with fewer than 24 or 60 of them.
        // The clamped count is still shown after the warning.
        if (clamped) {
            std::string why = "Scoreboard: the update time \"";
            why += dateStr;
            why += "\" lies too far back to count";
            console().Warning(why);
        }
        std::string text = "Updated ";
        text += std::to_string(n);
        text += unit.text;
        return text;
    }
    return {};  // under a second ago, or in the future
}

void GlobalScorboard::UpdateLastUpdate(const std::string& str) { console().Log(str); }

void GlobalScorboard::PlayClick() { MusicManager::PlayClick(); }

}  // namespace vaults
