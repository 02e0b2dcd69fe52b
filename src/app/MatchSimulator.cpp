/*
 * Plays whole matches in the real match scene and adds them up. For each match Run seeds the
 * random stream if matches have their own, pays the stake if there is one, and calls PlayOne,
 * which loads the scene, hangs a Recorder on the game and steps frames, tapping cards for the
 * player's side, until the Recorder has seen the end event. The Recorder's counts and lines then
 * become a MatchResult for the totals and the caller's sink. Seeding comes before the scene loads,
 * so the match draws from its own stream from the start.
 */
#include "app/MatchSimulator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "profile/BetWindowHandler.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "rules/core/Scoring.h"
#include "scenes/SceneCatalog.h"
#include "table/MatchKeeper.h"

namespace vaults {

namespace {

// Any state other than PlayerTurn gives "dealer", so it is meant for the two turn states only.
const char* SideName(GameStates s) { return s == GameStates::PlayerTurn ? "player" : "dealer"; }

}  // namespace

// Turns the match's events into transcript lines and running totals, and passes them on.
class MatchSimulator::Recorder : public MatchListener {
public:
    Recorder(bool capture, MatchListener* watcher) : capture_(capture), watcher_(watcher) {}
    bool writing() const { return capture_; }

    void BeginMatch(int match) {
        match_ = match;
        moves_ = 0;
        ended_ = false;
        deck_.clear();
        lines_.clear();
    }
    bool ended() const { return ended_; }
    int moves() const { return moves_; }
    int playerScore() const { return playerScore_; }
    int dealerScore() const { return dealerScore_; }
    std::string TakeLines() { return std::exchange(lines_, {}); }

    void OnShuffled(const std::vector<int>& order) override {
        // The order is only kept here, because the deal line also names who goes first, and that
        // comes with OnFirstTurn.
        deck_ = order;
        if (watcher_) watcher_->OnShuffled(order);
    }
    void OnResumed(int closedMoves, GameStates next) override {
        // A match played on from a save keeps its numbering: with 12 moves closed before, the next
        // move line has n 13.
        moves_ = closedMoves;
        if (watcher_) watcher_->OnResumed(closedMoves, next);
    }
    void OnFirstTurn(GameStates first) override {
        if (writing()) Write({{"event", "deal"}, {"match", match_}, {"deck", deck_}, {"first", SideName(first)}});
        if (watcher_) watcher_->OnFirstTurn(first);
    }
    void OnDraw(GameStates side, const Card& card) override {
        if (writing()) Write({{"event", "draw"}, {"match", match_}, {"side", SideName(side)}, {"card", card._index}});
        if (watcher_) watcher_->OnDraw(side, card);
    }
    void OnMoveClosed(const MoveRecord& m) override {
        ++moves_;
        if (writing()) {
            nlohmann::ordered_json line{{"event", "move"},
                                        {"match", match_},
                                        {"n", moves_},
                                        {"mover", SideName(m.mover)},
                                        {"card", m.card},
                                        {"fromOpponentVault", m.fromOpponentVault},
                                        {"fromBoard", m.fromBoard},
                                        {"result", m.result == CardStates::Pick ? "pick" : "discard"},
                                        {"boardSlot", nullptr},
                                        {"next", SideName(m.next)},
                                        {"deckLeft", m.deckLeft}};
            // boardSlot starts as null to hold its place in the ordered object, and a discard then
            // fills it in. A pick leaves it null.
            if (m.result == CardStates::Discard) line["boardSlot"] = m.boardSlot;
            Write(line);
        }
        if (watcher_) watcher_->OnMoveClosed(m);
    }
    void OnMatchEnd(int p, int d, const std::string& message) override {
        ended_ = true;
        playerScore_ = p;
        dealerScore_ = d;
        if (writing()) Write({{"event", "end"}, {"match", match_}, {"playerScore", p}, {"dealerScore", d}, {"message", message}});
        if (watcher_) watcher_->OnMatchEnd(p, d, message);
    }

private:
    void Write(const nlohmann::ordered_json& j) {
        // dump() without an indent keeps the object on one line and escapes line breaks inside
        // strings, which JSON Lines depends on.
        lines_ += j.dump();
        lines_ += '\n';
    }
    bool capture_;
    MatchListener* watcher_;
    int match_ = 0;
    int moves_ = 0;
    bool ended_ = false;
    int playerScore_ = 0, dealerScore_ = 0;
    std::string lines_;
    std::vector<int> deck_;
};

void MatchSimulator::Summary::Add(const MatchResult& r) {
    // A match that did not finish counts only in stuck and in the time, so its scores and moves
    // stay out of the means.
    if (!r.finished) {
        ++stuck;
        totalSeconds_ += r.gameSeconds;
        return;
    }
    ++matches;
    totalP_ += r.playerScore;
    totalD_ += r.dealerScore;
    totalMoves_ += r.moves;
    totalSeconds_ += r.gameSeconds;
    switch (rules::Decide(r.playerScore, r.dealerScore)) {
        case rules::Outcome::Win: ++playerWins; break;
        case rules::Outcome::Lose: ++dealerWins; break;
        case rules::Outcome::Tie: ++ties; break;
    }
}

// Call it once the last result is added. With 3 finished matches and 1 stuck, scores and moves are
// divided by 3 but the seconds by 4, as Add sums them. The tests leave the means at 0 when there
// is nothing to divide by.
void MatchSimulator::Summary::Finish() {
    if (matches > 0) {
        meanPlayerScore = totalP_ / matches;
        meanDealerScore = totalD_ / matches;
        movesPerMatch = totalMoves_ / matches;
    }
    if (matches + stuck > 0) gameSecondsPerMatch = totalSeconds_ / (matches + stuck);
}

// Depends on its two arguments alone, so a job that plays every fourth match seeds them as a run
// of all the matches does. The arithmetic is unsigned and is meant to wrap.
std::uint64_t MatchSimulator::MatchSeed(std::uint64_t seed, int match) {
    // SplitMix64 of the pair: neighbouring matches get unrelated streams.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(match) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string MatchSimulator::CashShortBefore(int match, int stake) {
    const int cash = PlayerPrefsManager::GetMoney();
    // Cash equal to the stake is enough, and the empty text means the match can go ahead. Short
    // cash before match 4 reads as a run that stops after match 3.
    if (cash >= stake) return {};
    return "Match " + std::to_string(match) + " cannot be staked: the cash of " + std::to_string(cash) + " is less than the stake of " +
           std::to_string(stake) + "; the run stops after match " + std::to_string(match - 1);
}

MatchSimulator::MatchSimulator(HeadlessRunner& runner, Options options) : runner_(runner), options_(std::move(options)) {}

MatchSimulator::~MatchSimulator() = default;

// True only once the end event has come. It gives up when the scene does not load, holds no Game,
// or takes longer than matchTimeout, which is counted in game seconds, so a slow machine does not
// change the outcome.
bool MatchSimulator::PlayOne(int match, Recorder& recorder) {
    recorder.BeginMatch(match);
    Engine& engine = runner_.engine();
    const float dt = options_.frameTime;
    double elapsed = 0;
    if (options_.fromSplash) {
        if (!engine.LoadSceneNow(SceneCatalog::kSplash)) return false;
        // The listener goes on before the match scene's first frame, which is where a save plays on.
        while (engine.activeScene()->name() != SceneCatalog::kMatch) {
            // The way from the splash counts towards the same limit, so a splash that never
            // reaches the match scene ends too.
            if (elapsed > options_.matchTimeout) return false;
            runner_.Step(dt);
            elapsed += dt;
        }
    } else if (!engine.LoadSceneNow(SceneCatalog::kMatch)) {
        return false;
    }
    Game* game = engine.activeScene()->FindObjectOfType<Game>();
    if (!game) return false;
    game->listener = &recorder;
    // The random player picks once per turn, so its draws from the stream follow the moves, not the frames.
    int picked = Game::kNoCard;
    while (!recorder.ended()) {
        if (elapsed > options_.matchTimeout) return false;
        // The pick is dropped as soon as the game stops waiting for the player, so the next turn
        // draws a new one.
        if (!game->AwaitingPlayer()) picked = Game::kNoCard;
        if (game->AwaitingPlayer()) {
            const Pile& hand = game->Hand->g_playerCards;
            int index = Game::kNoCard;
            if (options_.player == PlayerStrategy::Dealer) {
                index = game->ChooseCard(GameStates::PlayerTurn);
            } else if (!hand.empty()) {
                // The draw is a position in the hand, but what is kept is the card's own _index,
                // which still names the same card if the hand is reordered before the tap.
                if (picked == Game::kNoCard)
                    picked = hand[static_cast<std::size_t>(engine.random().Range(0, static_cast<int>(hand.size())))]->_index;
                index = picked;
            }
            // Like a player, wait until the chosen card has landed face up before tapping it.
            Button* button = nullptr;
            for (Card* c : hand)
                if (c->_index == index && c->_button->image() && c->_button->image()->sprite == c->_sprite) button = c->_button;
            // While the chosen card is not ready, button stays null and the loop steps on and
            // looks again.
            if (button) {
                runner_.TapButton(*button, dt);
                elapsed += dt;
                continue;
            }
        }
        // Frames in which nothing is due are passed, not run: the match plays as frame by frame.
        const auto framesLeft = static_cast<long>((options_.matchTimeout - elapsed) / dt) + 1;
        // The frame cap stops a long skip from running far past the limit. With a limit of 600,
        // 598 seconds gone and frames of 0.5, it is 4 + 1 = 5 frames, so time can reach 600.5 and
        // the check at the top of the loop gives up. The + 1 also keeps the cap at 1 or more when
        // exactly 600 have passed.
        elapsed += runner_.StepToNextDue(dt, options_.everyFrame ? 1 : framesLeft);
    }
    game->listener = nullptr;
    return true;
}

MatchSimulator::Summary MatchSimulator::Run(MatchListener* watcher, const ResultSink& sink) {
    Summary s;
    Engine& engine = runner_.engine();
    // Without a given seed one is drawn from random_device, so such a run cannot be repeated from
    // its options.
    const std::uint64_t seed = options_.seed ? *options_.seed : std::random_device{}();
    runner_.backend().SetRecording(false);
    // With transcriptInResults the path is left alone, so jobs that share the same options do not
    // each truncate the same file. The Recorder captures lines in both cases.
    const bool toFile = !options_.transcriptPath.empty() && !options_.transcriptInResults;
    Recorder recorder(toFile || options_.transcriptInResults, watcher);
    std::ofstream out;
    if (toFile) out.open(options_.transcriptPath, std::ios::trunc);
    if (options_.oneStream) engine.random().Seed(seed);
    // With first 2, every 4 and matches 10 this plays 2, 6 and 10. The max keeps a step of 0 or
    // less from looping for ever.
    for (int m = options_.first; m <= options_.matches; m += std::max(1, options_.every)) {
        if (!options_.oneStream) engine.random().Seed(MatchSeed(seed, m));
        if (options_.stake > 0) {
            // The cash is read again before each match, since the stakes already paid have changed
            // it.
            if (std::string why = CashShortBefore(m, options_.stake); !why.empty()) {
                engine.console().Error(why);
                s.stopped = why;
                break;
            }
            BetWindowHandler::PayStake(options_.stake, [&engine] { MatchKeeper::SaveStaked(engine); });
        }
        const int gold = PlayerPrefsManager::GetGold();
        const double started = engine.time().time();
        MatchResult r;
        r.match = m;
        r.finished = PlayOne(m, recorder);
        if (!r.finished) engine.console().Error("Simulated match " + std::to_string(m) + " did not finish");
        r.playerScore = recorder.playerScore();
        r.dealerScore = recorder.dealerScore();
        r.moves = recorder.moves();
        // The drop in gold over the match: from 50 to 30 gives 20. A match that ends with more
        // gold than it began with gives 0, not a negative number.
        r.undoGold = std::max(0, gold - PlayerPrefsManager::GetGold());
        // The engine's clock is not reset between matches here, so the match's time is a
        // difference.
        r.gameSeconds = engine.time().time() - started;
        r.transcript = recorder.TakeLines();
        if (toFile) out << r.transcript;
        s.Add(r);
        if (sink) sink(r);
    }
    s.Finish();
    // One look at the end is enough for a failed open or write, because a stream's error flags
    // stay set through later writes.
    if (toFile && !out.good()) engine.console().Error("The transcript could not be written completely");
    return s;
}

// Run does not set wallSeconds, so the caller has to fill it in for the last line to mean
// anything.
std::string MatchSimulator::Describe(const Summary& s) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "matches: %d\nplayer wins: %d\ndealer wins: %d\nties: %d\nunfinished: %d\nmean player score: %.2f\n"
                  "mean dealer score: %.2f\nmoves per match: %.2f\ngame seconds per match: %.2f\nwall seconds: %.3f\n",
                  s.matches, s.playerWins, s.dealerWins, s.ties, s.stuck, s.meanPlayerScore, s.meanDealerScore, s.movesPerMatch,
                  s.gameSecondsPerMatch, s.wallSeconds);
    return buf;
}

}  // namespace vaults
