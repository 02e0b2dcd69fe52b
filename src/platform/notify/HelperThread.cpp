/*
 * Runs queued jobs one at a time on a single thread. Push and Run share the queue under mutex_;
 * wake_ signals new work or a stop, and idle_ tells WaitIdle that nothing is queued or running.
 */
#include "platform/notify/HelperThread.h"

namespace vaults {

HelperThread::~HelperThread() {
    // Without a Push there is no thread to stop.
    if (!thread_.joinable()) return;
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
}

bool HelperThread::Push(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= capacity_) return false;
        queue_.push_back(std::move(job));
        // Started under the lock, so two simultaneous first calls cannot start two threads.
        if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    wake_.notify_one();
    return true;
}

void HelperThread::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void HelperThread::Run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) break;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked during the job so Push need not wait; busy_ keeps WaitIdle from returning
        // meanwhile.
        lock.unlock();
        job(stop);
        job = nullptr;  // what it holds goes before the next one starts
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    // Stopped: what is still queued never runs.
    queue_.clear();
    busy_ = false;
    idle_.notify_all();
}

}  // namespace vaults
