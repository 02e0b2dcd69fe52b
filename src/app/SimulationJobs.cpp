/*
 * Spreads a run of matches over forked processes and brings the results back in match order. Each
 * worker plays its share on a scratch record and sends every result down its own pipe, a header
 * line and then the transcript's bytes. Next reads from the pipe that holds the next match, and
 * Land settles a result into the parent's record. Results have to be landed in that order, because
 * each stake is checked against the cash that the matches before it left.
 */
#include "app/SimulationJobs.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "profile/BetWindowHandler.h"
#include "rules/core/Scoring.h"
#include "scenes/GameFiles.h"
#include "scenes/SceneCatalog.h"
#include "scores/ScoreData.h"
#include "scores/ScoreKeeper.h"
#include "table/MatchKeeper.h"
#include "table/MatchSettlement.h"

namespace vaults {

namespace {

// write may take only part of the data, so the loop goes on from where it stopped, and a call
// broken off by a signal is tried again. A size of 0 succeeds without writing, as for a match with
// no transcript.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::unique_ptr<SimulationJobs> SimulationJobs::Start(const MatchSimulator::Options& options, int jobs, std::string& error) {
    std::unique_ptr<SimulationJobs> out(new SimulationJobs());
    out->last_ = options.matches;
    std::fflush(nullptr);  // nothing buffered twice
    for (int j = 0; j < jobs; ++j) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = std::string("cannot make a pipe for a job (") + std::strerror(errno) + ")";
            // Dropping `out` runs the destructor, which closes the pipes of the workers already
            // started and waits for them.
            return nullptr;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            error = std::string("cannot start a job (") + std::strerror(errno) + ")";
            ::close(fds[0]);
            ::close(fds[1]);
            return nullptr;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // If a later child kept these read ends open, an earlier worker would not notice the
            // parent closing its pipe, and the destructor could wait on it for long.
            for (const Worker& w : out->workers_) std::fclose(w.in);  // the other jobs' pipes are the parent's
            // The child leaves by _exit straight after, so it neither returns into the caller's
            // code nor runs the destructor of `out`, which belongs to the parent.
            Work(options, j, jobs, fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent has closed its copy of the write end before the next fork, so a worker that
        // ends shows up as end of file, not as a read that waits for ever.
        out->workers_.push_back(Worker{pid, ::fdopen(fds[0], "r")});
    }
    return out;
}

SimulationJobs::~SimulationJobs() {
    // A worker still playing finds its pipe closed and stops.
    for (Worker& w : workers_) {
        // Closing comes before waiting: a worker blocked on a full pipe would otherwise never end,
        // and neither would the wait.
        if (w.in) std::fclose(w.in);
        int status = 0;
        if (w.pid > 0) ::waitpid(w.pid, &status, 0);
    }
}

void SimulationJobs::Work(const MatchSimulator::Options& options, int job, int jobs, int fd) {
    ::signal(SIGPIPE, SIG_IGN);
    // The process id in the name keeps the workers' folders apart.
    const std::string folder = (std::filesystem::temp_directory_path() / ("vaults-sim-job-" + std::to_string(::getpid()))).string();
    {
        // The runner and the store live in this inner block, so they are gone before the folder
        // under them is removed.
        HeadlessRunner runner(SceneCatalog::RegisterAll);
        Console& console = runner.console();
        console.SetCapacity(0);
        console.SetListener([](const Console::Line& l) {
            if (l.level == Console::Level::Error) std::fprintf(stderr, "%s\n", l.Tagged().c_str());
        });
        // A job that cannot make its folder sends nothing; the parent then meets end of file and
        // Next reports the match.
        if (!DataFolder::Ensure(folder, console)) return;
        runner.engine().SetPersistentDataPath(folder);
        PreferencesStore store;
        store.SetWriteMode(DataWriter::Mode::Deferred);
        GameFiles::Register(store);
        // A job's record is scratch (the parent's pays): from memory, it plays the same matches.
        (void)store.Open(folder + "/prefs.db", console);
        PlayerPrefs::Install install(store);
        {
            auto firstRun = PlayerPrefs::BeginTransaction();
            (void)TextFile::Replace(firstRun, folder + ScoreKeeper::kFileName, ScoreData::FirstRun().Serialize(), console);
        }
        MatchSimulator::Options mine = options;
        // Of 4 jobs, job 1 starts at match 2 and plays 2, 6, 10 and so on.
        mine.first = job + 1;
        mine.every = jobs;
        mine.stake = 0;  // the record that pays is the parent's
        mine.transcriptInResults = !options.transcriptPath.empty();
        bool open = true;
        MatchSimulator(runner, mine).Run(nullptr, [&](const MatchSimulator::MatchResult& r) {
            if (!open) return;
            char head[256];
            // 17 significant digits bring a double back exactly, so the time does not change on
            // its way through the pipe. The transcript's size is sent ahead because the transcript
            // has line breaks of its own.
            const int n = std::snprintf(head, sizeof head, "%d %d %d %d %d %d %.17g %zu\n", r.match, r.finished ? 1 : 0, r.playerScore,
                                        r.dealerScore, r.moves, r.undoGold, r.gameSeconds, r.transcript.size());
            open = WriteAll(fd, head, static_cast<std::size_t>(n)) && WriteAll(fd, r.transcript.data(), r.transcript.size());
            if (!open) {  // the parent has stopped reading: nothing more is wanted of this job
                // _exit skips the clean-up at the end of Work, so the folder has to go here.
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
                ::_exit(0);
            }
        });
    }
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

std::optional<MatchSimulator::MatchResult> SimulationJobs::Next(std::string& error) {
    // The end of the run leaves error as it was, while a failure sets it, which is how a caller
    // tells the two empty results apart.
    if (next_ > last_ || workers_.empty()) return std::nullopt;
    // The same split as in Work: with 4 workers, match 6 gives 5 % 4 = 1, the job that plays 2, 6
    // and 10.
    Worker& w = workers_[static_cast<std::size_t>(next_ - 1) % workers_.size()];
    MatchSimulator::MatchResult r;
    int finished = 0;
    std::size_t bytes = 0;
    // fgetc takes exactly one line break; a "\n" in the format would also swallow white space at
    // the start of what follows. Comparing the match number catches a pipe that is out of step.
    if (!w.in ||
        std::fscanf(w.in, "%d %d %d %d %d %d %lg %zu", &r.match, &finished, &r.playerScore, &r.dealerScore, &r.moves, &r.undoGold,
                    &r.gameSeconds, &bytes) != 8 ||
        std::fgetc(w.in) != '\n' || r.match != next_) {
        error = "the job playing match " + std::to_string(next_) + " stopped before it";
        return std::nullopt;
    }
    r.finished = finished != 0;
    r.transcript.resize(bytes);
    if (bytes > 0 && std::fread(r.transcript.data(), 1, bytes, w.in) != bytes) {
        error = "the job playing match " + std::to_string(next_) + " stopped in the middle of it";
        return std::nullopt;
    }
    ++next_;
    return r;
}

bool SimulationJobs::Land(Engine& engine, const MatchSimulator::MatchResult& r, int stake, std::string& stopped) {
    if (!r.finished) return true;  // a match given up as stuck ends nothing
    if (stake > 0) {
        // The worker has already played this match without a stake. Returning false keeps its
        // result out of the record, with the reason in stopped.
        stopped = MatchSimulator::CashShortBefore(r.match, stake);
        if (!stopped.empty()) return false;
        BetWindowHandler::PayStake(stake, [&engine] { MatchKeeper::SaveStaked(engine); });
    }
    // The caller must have a match scene active: nothing is played in it, but its MatchSettlement
    // does the recording.
    MatchSettlement* settlement = engine.activeScene() ? engine.activeScene()->FindObjectOfType<MatchSettlement>() : nullptr;
    if (!settlement) {
        stopped = "no match scene to record match " + std::to_string(r.match) + " in";
        return false;
    }
    const rules::Outcome outcome = rules::Decide(r.playerScore, r.dealerScore);
    // One event is carried from Open through Synchronize to Close, which takes it by move, so it
    // must not be used afterwards.
    MatchResults::Event matchEnd = settlement->Open();
    settlement->Synchronize(matchEnd, r.playerScore, r.dealerScore);
    settlement->Settle(outcome);
    settlement->SetLastScore(r.playerScore, r.dealerScore);
    settlement->Close(std::move(matchEnd), std::string(rules::Message(outcome)), r.playerScore, r.dealerScore);
    return true;
}

}  // namespace vaults
