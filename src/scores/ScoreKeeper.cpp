/*
 * Merges a finished match into the stored history: the file is read, the match goes in by its
 * margin, the list is cut back to five and the file is rewritten. The static Synchronize calls
 * reach the scene's keeper through sk and change no history when there is none. The caller's
 * transaction is passed down to the file replacement.
 */
#include "scores/ScoreKeeper.h"

#include "platform/core/Engine.h"
#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {

ScoreKeeper* ScoreKeeper::sk = nullptr;

namespace {
constexpr std::size_t kMaxHistoryBytes = 64 * 1024;
}  // namespace

void ScoreKeeper::Awake() {
    destination = engine().persistentDataPath() + kFileName;
    sk = this;  // the scene holds one keeper; the static match-end call reaches it here
}

void ScoreKeeper::OnDestroy() {
    // If a newer keeper has already taken sk, destroying the older one must not clear it.
    if (sk == this) sk = nullptr;
}

void ScoreKeeper::Synchronize(std::vector<std::string> currScores) {
    auto event = PlayerPrefsManager::BeginTransaction();
    Synchronize(event, std::move(currScores));
}

void ScoreKeeper::Synchronize(PreferencesStore::Transaction& event, std::vector<std::string> currScores) {
    if (!sk) return;
    sk->Sync(event, std::move(currScores));
}

void ScoreKeeper::Sync(PreferencesStore::Transaction& event, std::vector<std::string> scores) {
    currScores = std::move(scores);
    const auto margin = ScoreData::Margin(currScores);
    currScore = margin.value_or(0);
    // With no history file the update ends here, and the match is neither ranked nor written.
    if (!Load()) return;
    Evaluate();
    // Trimming comes after the insertion, which can leave six entries, and before the save, so the
    // file gets at most five.
    RemoveRedundant();
    Save(event);
}

std::optional<ScoreData> ScoreKeeper::ReadHistory(const std::string& path, Console& console) {
    if (!TextFile::Exists(path)) {
        console.Error("File not found");
        return std::nullopt;
    }
    const auto bytes = TextFile::ReadAll(path);
    std::string why;
    // Each kind of damage leaves its reason in why: unreadable, larger than 64 KB, or not parsed.
    // Only a history that parses returns from inside this chain.
    if (!bytes) {
        why = TextFile::WhyUnreadable(path);
        if (why.empty()) why = "it cannot be read";
    } else if (bytes->size() > kMaxHistoryBytes) {
        // Five entries take well under a kilobyte; anything far larger is not a history.
        why = "it is too large to be a history";
    } else if (auto parsed = ScoreData::Deserialize(*bytes)) {
        return parsed;
    } else {
        why = "it is not a score history";
    }
    // The first-run history takes its place at once: a missing file would mean a first launch.
    const ScoreData fresh = ScoreData::FirstRun();
    Console quiet;  // the one line below says it all
    std::string aside;
    const std::string what = "Score history " + path + " cannot be read (" + why + ")";
    // Whether or not the file could be replaced, the caller gets the first-run history; on failure
    // the reason is the last line caught in quiet.
    if (TextFile::ReplaceDamaged(path, fresh.Serialize(), quiet, &aside))
        console.Error(what + (aside.empty() ? "" : "; moved it aside to '" + aside + "'") + " and the history starts afresh");
    else
        console.Error(what + " nor replaced (" + (quiet.Lines().empty() ? "" : quiet.Lines().back().text) +
                      "); the history starts afresh for this run");
    return fresh;
}

bool ScoreKeeper::Load() {
    auto read = ReadHistory(destination, console());
    if (!read) return false;
    data = std::move(*read);
    return true;
}

// Returns the index of the first entry with a smaller margin, or -1 when the first five are all at
// least as good. Equal margins keep the older entry ahead: against 9, 5, 5, 2, 0 a new 5 gets
// index 3. A shorter list without a smaller entry takes the match at its end, and an empty one at
// 0.
int ScoreKeeper::GetPosition() const {
    int i = 0;
    for (const auto& entry : data.Scores) {
        const int m = ScoreData::Margin(entry).value_or(0);
        if (currScore > m) return i;
        if (i == 4) return -1;
        ++i;
    }
    return i;
}

void ScoreKeeper::Evaluate() {
    const int i = GetPosition();
    if (i == -1) return;
    data.InsertAt(i, currScores);
    // Index 0 means a new best; a match that only equals the old best never gets there. SetHigh
    // reads the front entry, so it must follow the insertion.
    if (i == 0) SetHigh();
}

void ScoreKeeper::SetHigh() {
    const int margin = ScoreData::Margin(data.Scores.front()).value_or(0);
    PlayerPrefsManager::SetHighestScore(std::to_string(margin));
    PlayerPrefsManager::SetPosted(0);
}

void ScoreKeeper::RemoveRedundant() {
    while (data.Scores.size() > 5) data.RemoveAt(static_cast<int>(data.Scores.size()) - 1);
}

void ScoreKeeper::Save(PreferencesStore::Transaction& event) { PopulateFile(event); }

void ScoreKeeper::PopulateFile(PreferencesStore::Transaction& event) {
    if (TextFile::Replace(event, destination, data.Serialize(), console())) console().Log("File Modified at " + destination);
}

}  // namespace vaults
