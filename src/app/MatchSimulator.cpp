#include "app/MatchSimulator.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "scenes/SceneCatalog.h"

namespace vaults {

namespace {

const char* SideName(GameStates s) { return s == GameStates::PlayerTurn ? "player" : "dealer"; }

}  // namespace

// Turns the match's events into transcript lines and running totals, and passes them on.
class MatchSimulator::Recorder : public MatchListener {
public:
    Recorder(const std::string& path, MatchListener* watcher) : watcher_(watcher) {
        if (!path.empty()) out_.open(path, std::ios::trunc);
    }
    bool ok() const { return !out_.is_open() || out_.good(); }
    bool writing() const { return out_.is_open(); }

    void BeginMatch(int match) {
        match_ = match;
        moves_ = 0;
        ended_ = false;
        deck_.clear();
    }
    bool ended() const { return ended_; }
    int moves() const { return moves_; }
    int playerScore() const { return playerScore_; }
    int dealerScore() const { return dealerScore_; }
    const std::string& message() const { return message_; }

    void OnShuffled(const std::vector<int>& order) override {
        deck_ = order;
        if (watcher_) watcher_->OnShuffled(order);
    }
    void OnResumed(int closedMoves, GameStates next) override {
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
            if (m.result == CardStates::Discard) line["boardSlot"] = m.boardSlot;
            Write(line);
        }
        if (watcher_) watcher_->OnMoveClosed(m);
    }
    void OnMatchEnd(int p, int d, const std::string& message) override {
        ended_ = true;
        playerScore_ = p;
        dealerScore_ = d;
        message_ = message;
        if (writing()) Write({{"event", "end"}, {"match", match_}, {"playerScore", p}, {"dealerScore", d}, {"message", message}});
        if (watcher_) watcher_->OnMatchEnd(p, d, message);
    }

private:
    void Write(const nlohmann::ordered_json& j) {
        if (out_.is_open()) out_ << j.dump() << '\n';
    }
    std::ofstream out_;
    MatchListener* watcher_;
    int match_ = 0;
    int moves_ = 0;
    bool ended_ = false;
    int playerScore_ = 0, dealerScore_ = 0;
    std::string message_;
    std::vector<int> deck_;
};

MatchSimulator::MatchSimulator(HeadlessRunner& runner, Options options) : runner_(runner), options_(std::move(options)) {}

MatchSimulator::~MatchSimulator() = default;

bool MatchSimulator::PlayOne(int match, Recorder& recorder) {
    recorder.BeginMatch(match);
    Engine& engine = runner_.engine();
    const float dt = options_.frameTime;
    double elapsed = 0;
    if (options_.fromSplash) {
        if (!engine.LoadSceneNow(SceneCatalog::kSplash)) return false;
        // The listener goes on before the match scene's first frame, which is where a save plays on.
        while (engine.activeScene()->name() != SceneCatalog::kMatch) {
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
        if (!game->AwaitingPlayer()) picked = Game::kNoCard;
        if (game->AwaitingPlayer()) {
            const Pile& hand = game->Hand->g_playerCards;
            int index = Game::kNoCard;
            if (options_.player == PlayerStrategy::Dealer) {
                index = game->ChooseCard(GameStates::PlayerTurn);
            } else if (!hand.empty()) {
                if (picked == Game::kNoCard)
                    picked = hand[static_cast<std::size_t>(engine.random().Range(0, static_cast<int>(hand.size())))]->_index;
                index = picked;
            }
            // Like a player, wait until the chosen card has landed face up before tapping it.
            Button* button = nullptr;
            for (Card* c : hand)
                if (c->_index == index && c->_button->image() && c->_button->image()->sprite == c->_sprite) button = c->_button;
            if (button) {
                runner_.TapButton(*button, dt);
                elapsed += dt;
                continue;
            }
        }
        // Frames in which nothing is due are passed, not run: the match plays as frame by frame.
        const auto framesLeft = static_cast<long>((options_.matchTimeout - elapsed) / dt) + 1;
        elapsed += runner_.StepToNextDue(dt, framesLeft);
    }
    game->listener = nullptr;
    return true;
}

MatchSimulator::Summary MatchSimulator::Run(MatchListener* watcher) {
    Summary s;
    Engine& engine = runner_.engine();
    if (options_.seed) engine.random().Seed(*options_.seed);
    runner_.backend().SetRecording(false);
    Recorder recorder(options_.transcriptPath, watcher);
    const auto start = std::chrono::steady_clock::now();
    double totalP = 0, totalD = 0, totalMoves = 0;
    const double gameStart = engine.time().time();
    for (int m = 1; m <= options_.matches; ++m) {
        if (!PlayOne(m, recorder)) {
            ++s.stuck;
            engine.console().Error("Simulated match " + std::to_string(m) + " did not finish");
            continue;
        }
        ++s.matches;
        totalP += recorder.playerScore();
        totalD += recorder.dealerScore();
        totalMoves += recorder.moves();
        if (recorder.message() == Game::kWin) ++s.playerWins;
        else if (recorder.message() == Game::kLose) ++s.dealerWins;
        else ++s.ties;
    }
    s.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s.matches > 0) {
        s.meanPlayerScore = totalP / s.matches;
        s.meanDealerScore = totalD / s.matches;
        s.movesPerMatch = totalMoves / s.matches;
        s.gameSecondsPerMatch = (engine.time().time() - gameStart) / (s.matches + s.stuck);
    }
    if (!recorder.ok()) engine.console().Error("The transcript could not be written completely");
    return s;
}

std::string MatchSimulator::Describe(const Summary& s) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "matches: %d\nplayer wins: %d\ndealer wins: %d\nties: %d\nunfinished: %d\nmean player score: %.2f\n"
                  "mean dealer score: %.2f\nmoves per match: %.2f\ngame seconds per match: %.2f\nwall seconds: %.3f\n",
                  s.matches, s.playerWins, s.dealerWins, s.ties, s.stuck, s.meanPlayerScore, s.meanDealerScore,
                  s.movesPerMatch, s.gameSecondsPerMatch, s.wallSeconds);
    return buf;
}

}  // namespace vaults
