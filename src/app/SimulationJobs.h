#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/MatchSimulator.h"

namespace vaults {

class Engine;

// Plays a simulation's matches in worker processes, each with an engine, a record and a scratch
// folder of its own (no lock: nobody else knows the folder), and hands their results back in
// match order. Job j of n plays matches j + 1, j + 1 + n, ...; as every match draws from its own
// seed, what comes back is what one process playing them all in order would have played.
class SimulationJobs {
public:
    // Forks the workers. Call it before this process starts threads or engines of its own.
    static std::unique_ptr<SimulationJobs> Start(const MatchSimulator::Options& options, int jobs, std::string& error);
    ~SimulationJobs();
    SimulationJobs(const SimulationJobs&) = delete;
    SimulationJobs& operator=(const SimulationJobs&) = delete;

    // The next match's result, in match order; nullopt once all are in or a worker failed (error says why).
    std::optional<MatchSimulator::MatchResult> Next(std::string& error);

    // Lands a match played elsewhere in this process's record, through the game's own code: the
    // bet window's stake, then the match end's events in the order the turn engine takes them.
    // The engine holds a loaded match scene. False (stopped says why) when the cash cannot pay the stake.
    static bool Land(Engine& engine, const MatchSimulator::MatchResult& result, int stake, std::string& stopped);

private:
    struct Worker {
        pid_t pid = -1;
        std::FILE* in = nullptr;
    };
    SimulationJobs() = default;
    static void Work(const MatchSimulator::Options& options, int job, int jobs, int fd);

    std::vector<Worker> workers_;
    int next_ = 1;
    int last_ = 0;
};

}  // namespace vaults
