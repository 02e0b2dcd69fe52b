#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vaults {

// Runs calls that may wait on another process (helper programs, the desktop's notification
// service) one after another on a thread of their own, so the main loop never waits on them.
// The queue is bounded; the thread starts with the first call.
class HelperThread {
public:
    // A call; it should return soon once its stop token is set.
    using Job = std::function<void(std::stop_token)>;

    explicit HelperThread(std::size_t capacity = 32) : capacity_(capacity) {}
    // Stops the running call, drops the queued ones and joins.
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // False when the queue is full: the job is not run.
    bool Push(Job job);
    // Returns once every job pushed so far has run.
    void WaitIdle();

private:
    void Run(std::stop_token stop);

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool busy_ = false;
    std::jthread thread_;  // last: stopped and joined before the rest goes
};

}  // namespace vaults
