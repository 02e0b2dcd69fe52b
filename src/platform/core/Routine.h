#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace vaults {

class RoutineScheduler;

// What a suspended routine is waiting for. Checked once per frame by the scheduler.
struct WaitState {
    enum class Kind { None, Seconds, Frame, Tween, Routine };
    Kind kind = Kind::None;
    double seconds = 0;            // length of a timed wait
    double waited = 0;             // frame time accumulated since the wait began
    std::uint64_t sinceFrame = 0;  // frame in which the wait began; it never ends in that frame
    std::uint64_t target = 0;      // tween or routine id
};

// A timed routine: a coroutine that the engine resumes over frames. It is owned by the
// component that starts it and ends with that component.
class Routine {
public:
    struct promise_type {
        WaitState wait;
        RoutineScheduler* scheduler = nullptr;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// co_await WaitSeconds(t): resumes on the first frame at which the frame time accumulated
// since the wait began reaches t (so always on a later frame).
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await WaitFrame(): resumes on the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Names a started routine; co_await it to wait until it has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* s, std::uint64_t id) : scheduler_(s), id_(id) {}

    std::uint64_t id() const { return id_; }
    bool IsRunning() const;
    void Stop() const;

    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}

private:
    RoutineScheduler* scheduler_ = nullptr;
    std::uint64_t id_ = 0;
};

}  // namespace vaults
