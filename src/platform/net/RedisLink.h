#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/MessagingSettings.h"

struct redisReader;

namespace vaults {

// Wakes a thread waiting in a RedisLink, from any thread. Stays raised until Clear.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    void Wake() const;
    void Clear() const;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

struct RedisReply {
    enum class Type { Nil, String, Status, Error, Integer, Array };
    Type type = Type::Nil;
    std::string str;  // String, Status and Error
    long long integer = 0;
    std::vector<RedisReply> elements;

    bool IsError() const { return type == Type::Error; }
    bool IsArray() const { return type == Type::Array; }
};

// One connection to a Redis server: a non-blocking socket of our own, hiredis for the wire
// protocol. Every wait ends at a deadline or when one of its wakers is raised, so a thread using
// it can always be stopped. Commands are built from arguments, never from formatted text.
class RedisLink {
public:
    using Clock = std::chrono::steady_clock;
    using Deadline = Clock::time_point;
    enum class Wait { Ready, Timeout, Woken, Failed };

    RedisLink();
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // The waker must outlive the link.
    void AddWaker(const Waker& waker) { wakers_.push_back(&waker); }
    // A reply still incomplete after this many buffered bytes ends the connection.
    void SetMaxPendingBytes(std::size_t bytes) { maxPending_ = bytes; }

    // A resolved socket address. Resolving may wait on DNS and cannot be interrupted, so it is
    // a step of its own.
    struct Address {
        std::vector<unsigned char> bytes;
        int family = 0;
    };
    static bool Resolve(const RedisEndpoint& endpoint, std::vector<Address>& out, std::string& error);
    bool Connect(const std::vector<Address>& addresses, const std::string& label, Deadline deadline);
    bool Connect(const RedisEndpoint& endpoint, Deadline deadline);
    // AUTH user password. The error names the user, never the password.
    bool Auth(std::string_view user, std::string_view password, Deadline deadline);
    void Close();
    bool connected() const { return fd_ >= 0; }

    void Append(const std::vector<std::string_view>& args);
    bool Flush(Deadline deadline);
    // The next reply, waiting for it until the deadline; nullopt with error() on failure,
    // timeout or wake-up (then the link is closed: its replies would be out of step).
    std::optional<RedisReply> Read(Deadline deadline);
    // A reply already received, reading what the socket holds without waiting. Drain it until
    // nullopt before waiting again: WaitReadable only looks at the socket.
    std::optional<RedisReply> Poll();
    // Also ends when `extra` is raised (a wake-up that must not break a reply in progress).
    Wait WaitReadable(Deadline deadline, const Waker* extra = nullptr);
    // Append, Flush and Read in one.
    std::optional<RedisReply> Command(const std::vector<std::string_view>& args, Deadline deadline);

    const std::string& error() const { return error_; }

    static Deadline After(std::chrono::milliseconds ms) { return Clock::now() + ms; }

private:
    enum class Io { Readable, Writable };
    Wait WaitFor(Io io, Deadline deadline, const Waker* extra = nullptr);
    bool Fail(std::string reason);
    // Moves what the socket holds into the reader. False when the connection failed.
    bool Receive();
    std::optional<RedisReply> TakeReply();

    struct ReaderFree {
        void operator()(redisReader* r) const;
    };

    int fd_ = -1;
    std::unique_ptr<redisReader, ReaderFree> reader_;
    std::string out_;
    std::string error_;
    std::size_t maxPending_ = 4u << 20;
    std::vector<const Waker*> wakers_;
};

}  // namespace vaults
