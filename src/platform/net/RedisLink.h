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
struct ssl_st;
struct bio_st;

namespace vaults {

class OpenSslLibrary;
class TlsContext;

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

// One connection to a Redis server: a non-blocking socket of our own, TLS by OpenSSL over it (or
// plain text to a loopback address only), hiredis for the wire protocol. Every wait, the TLS
// handshake's too, ends at a deadline or when one of its wakers is raised, so a thread using it
// can always be stopped. Commands are built from arguments, never from formatted text.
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
    // A reply still arriving is waited for past the deadline: each part of it that comes gives it this
    // much more, so a large reply on a busy machine is not taken for a server that stopped answering.
    void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }
    // Connections from now on speak TLS, verifying that the server's certificate comes from the
    // context's CAs and names serverName (a host name or an IP address). Without it, plain text.
    void UseTls(std::shared_ptr<const TlsContext> context, std::string serverName);

    // A resolved socket address. Resolving may wait on DNS and cannot be interrupted, so it is
    // a step of its own.
    struct Address {
        std::vector<unsigned char> bytes;
        int family = 0;
    };
    static bool Resolve(const RedisEndpoint& endpoint, std::vector<Address>& out, std::string& error);
    bool Connect(const std::vector<Address>& addresses, const std::string& label, Deadline deadline);
    // Fails unless UseTls was called for a TLS endpoint, and not for a plain one.
    bool Connect(const RedisEndpoint& endpoint, Deadline deadline);
    // AUTH user password. The error names the user, never the password.
    bool Auth(std::string_view user, std::string_view password, Deadline deadline);
    void Close();
    bool connected() const { return fd_ >= 0; }
    bool secure() const { return ssl_ != nullptr; }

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
    // Ends the connection without a TLS goodbye.
    void Drop();
    // Moves what the socket holds into the reader. False when the connection failed.
    bool Receive();
    bool ReceiveTls();
    std::optional<RedisReply> TakeReply();
    bool Handshake(const std::string& label, Deadline deadline);
    // Sends all of buf, waiting while the socket is full; clears it.
    bool SendAll(std::string& buf, Deadline deadline);
    // The loaded OpenSSL of the TLS context; only while there is one.
    const OpenSslLibrary& Ssl() const;
    // The reason of a TLS alert the server sent, if it sent one; empty otherwise.
    std::string PeerAlert();
    // What TLS wrote for the socket, moved to tlsOut_.
    void TakeTlsOutput();

    struct ReaderFree {
        void operator()(redisReader* r) const;
    };
    struct SslFree {
        void (*free)(ssl_st*);  // the loaded library's SSL_free
        void operator()(ssl_st* s) const { free(s); }
    };

    int fd_ = -1;
    std::unique_ptr<redisReader, ReaderFree> reader_;
    std::shared_ptr<const TlsContext> tls_;
    std::string serverName_;
    std::unique_ptr<ssl_st, SslFree> ssl_;
    bio_st* tlsIn_ = nullptr;   // owned by ssl_: what the socket received, for TLS to read
    bio_st* tlsOut_ = nullptr;  // owned by ssl_: what TLS wrote, for the socket
    std::string rawOut_;        // encrypted bytes not yet sent
    std::string out_;
    std::string error_;
    std::size_t maxPending_ = 4u << 20;
    std::chrono::milliseconds patience_{0};
    std::vector<const Waker*> wakers_;
};

}  // namespace vaults
