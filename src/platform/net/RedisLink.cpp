#include "platform/net/RedisLink.h"

#include <hiredis/hiredis.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vaults {

namespace {

std::string Reason(int err) { return std::strerror(err); }

int MillisUntil(RedisLink::Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RedisLink::Clock::now()).count();
    if (left <= 0) return 0;
    return left > 60000 ? 60000 : static_cast<int>(left);
}

RedisReply Convert(const redisReply& r) {
    RedisReply out;
    switch (r.type) {
        case REDIS_REPLY_STRING: out.type = RedisReply::Type::String; break;
        case REDIS_REPLY_STATUS: out.type = RedisReply::Type::Status; break;
        case REDIS_REPLY_ERROR: out.type = RedisReply::Type::Error; break;
        case REDIS_REPLY_INTEGER: out.type = RedisReply::Type::Integer; break;
        case REDIS_REPLY_ARRAY: out.type = RedisReply::Type::Array; break;
        default: out.type = RedisReply::Type::Nil; break;
    }
    if (r.str) out.str.assign(r.str, r.len);
    out.integer = r.integer;
    if (r.type == REDIS_REPLY_ARRAY) {
        out.elements.reserve(r.elements);
        for (std::size_t i = 0; i < r.elements; ++i) out.elements.push_back(Convert(*r.element[i]));
    }
    return out;
}

void Tune(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // A dead server is noticed within about half a minute even when nothing is sent.
    const int idle = 15, interval = 5, count = 3;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

}  // namespace

Waker::Waker() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker() {
    if (fd_ >= 0) ::close(fd_);
}

void Waker::Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
}

void Waker::Clear() const {
    std::uint64_t value = 0;
    [[maybe_unused]] const auto n = ::read(fd_, &value, sizeof value);
}

void RedisLink::ReaderFree::operator()(redisReader* r) const { redisReaderFree(r); }

RedisLink::RedisLink() = default;

RedisLink::~RedisLink() { Close(); }

void RedisLink::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reader_.reset();
    out_.clear();
}

bool RedisLink::Fail(std::string reason) {
    error_ = std::move(reason);
    Close();
    return false;
}

RedisLink::Wait RedisLink::WaitFor(Io io, Deadline deadline, const Waker* extra) {
    std::vector<pollfd> fds;
    fds.push_back({fd_, static_cast<short>(io == Io::Readable ? POLLIN : POLLOUT), 0});
    for (const Waker* w : wakers_) fds.push_back({w->fd(), POLLIN, 0});
    if (extra) fds.push_back({extra->fd(), POLLIN, 0});
    for (;;) {
        const int n = ::poll(fds.data(), fds.size(), MillisUntil(deadline));
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = "poll failed: " + Reason(errno);
            return Wait::Failed;
        }
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN) return Wait::Woken;
        if (fds[0].revents) return Wait::Ready;  // errors and hang-ups show up on the next read or write
        if (n == 0 && Clock::now() >= deadline) return Wait::Timeout;
    }
}

bool RedisLink::Resolve(const RedisEndpoint& endpoint, std::vector<Address>& out, std::string& error) {
    out.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(endpoint.port);
    if (const int rc = ::getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        error = "cannot resolve " + endpoint.host + ": " + ::gai_strerror(rc);
        return false;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(a->ai_addr);
        out.push_back({std::vector<unsigned char>(bytes, bytes + a->ai_addrlen), a->ai_family});
    }
    if (out.empty()) error = "no address for " + endpoint.host;
    return !out.empty();
}

bool RedisLink::Connect(const RedisEndpoint& endpoint, Deadline deadline) {
    std::vector<Address> addresses;
    std::string reason;
    if (!Resolve(endpoint, addresses, reason)) return Fail(std::move(reason));
    return Connect(addresses, endpoint.host + ":" + std::to_string(endpoint.port), deadline);
}

bool RedisLink::Connect(const std::vector<Address>& addresses, const std::string& label, Deadline deadline) {
    Close();
    error_.clear();
    std::string lastError = "no address";
    for (const Address& a : addresses) {
        const int fd = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = Reason(errno);
            continue;
        }
        fd_ = fd;
        const auto* addr = reinterpret_cast<const sockaddr*>(a.bytes.data());
        if (::connect(fd, addr, static_cast<socklen_t>(a.bytes.size())) != 0 && errno != EINPROGRESS) {
            lastError = Reason(errno);
            Close();
            continue;
        }
        const Wait w = WaitFor(Io::Writable, deadline);
        if (w == Wait::Woken) return Fail("interrupted");
        if (w == Wait::Timeout) return Fail("connection to " + label + " timed out");
        int soError = 0;
        socklen_t len = sizeof soError;
        if (w == Wait::Failed || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            lastError = Reason(soError ? soError : errno);
            Close();
            continue;
        }
        Tune(fd);
        reader_.reset(redisReaderCreate());
        if (!reader_) return Fail("out of memory");
        return true;
    }
    return Fail("cannot connect to " + label + ": " + lastError);
}

void RedisLink::Append(const std::vector<std::string_view>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    argv.reserve(args.size());
    lens.reserve(args.size());
    for (auto a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    char* cmd = nullptr;
    const int len = redisFormatCommandArgv(&cmd, static_cast<int>(argv.size()), argv.data(), lens.data());
    if (len > 0 && cmd) out_.append(cmd, static_cast<std::size_t>(len));
    redisFreeCommand(cmd);
}

bool RedisLink::Flush(Deadline deadline) {
    if (!connected()) return Fail(error_.empty() ? "not connected" : error_);
    std::size_t sent = 0;
    while (sent < out_.size()) {
        const ssize_t n = ::send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Wait w = WaitFor(Io::Writable, deadline);
            if (w == Wait::Woken) return Fail("interrupted");
            if (w == Wait::Timeout) return Fail("sending to the server timed out");
            if (w == Wait::Failed) return Fail(error_);
            continue;
        }
        return Fail("connection lost while sending: " + Reason(errno));
    }
    out_.clear();
    return true;
}

bool RedisLink::Receive() {
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            if (redisReaderFeed(reader_.get(), buf, static_cast<std::size_t>(n)) != REDIS_OK)
                return Fail("out of memory reading a reply");
            if (static_cast<std::size_t>(n) < sizeof buf) return true;
            continue;
        }
        if (n == 0) return Fail("connection closed by the server");
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        return Fail("connection lost: " + Reason(errno));
    }
}

std::optional<RedisReply> RedisLink::TakeReply() {
    if (!reader_) return std::nullopt;
    void* raw = nullptr;
    if (redisReaderGetReply(reader_.get(), &raw) != REDIS_OK) {
        Fail(std::string("protocol error: ") + reader_->errstr);
        return std::nullopt;
    }
    if (!raw) {
        if (reader_->len - reader_->pos > maxPending_) Fail("a reply larger than the limit; connection dropped");
        return std::nullopt;
    }
    std::unique_ptr<redisReply, decltype(&freeReplyObject)> reply(static_cast<redisReply*>(raw), &freeReplyObject);
    return Convert(*reply);
}

std::optional<RedisReply> RedisLink::Poll() {
    if (auto r = TakeReply()) return r;
    if (!connected() || !Receive()) return std::nullopt;
    return TakeReply();
}

RedisLink::Wait RedisLink::WaitReadable(Deadline deadline, const Waker* extra) {
    if (!connected()) return Wait::Failed;
    return WaitFor(Io::Readable, deadline, extra);
}

std::optional<RedisReply> RedisLink::Read(Deadline deadline) {
    for (;;) {
        if (auto r = TakeReply()) return r;
        if (!connected()) return std::nullopt;
        const Wait w = WaitFor(Io::Readable, deadline);
        if (w != Wait::Ready) {
            Fail(w == Wait::Woken ? "interrupted" : w == Wait::Timeout ? "the server did not answer in time" : error_);
            return std::nullopt;
        }
        if (!Receive()) return std::nullopt;
    }
}

std::optional<RedisReply> RedisLink::Command(const std::vector<std::string_view>& args, Deadline deadline) {
    Append(args);
    if (!Flush(deadline)) return std::nullopt;
    return Read(deadline);
}

bool RedisLink::Auth(std::string_view user, std::string_view password, Deadline deadline) {
    auto reply = Command({"AUTH", user, password}, deadline);
    if (!reply) return false;
    if (reply->IsError()) {
        std::string reason = "authentication as ";
        reason += user;
        reason += " failed: ";
        reason += reply->str;
        return Fail(std::move(reason));
    }
    return true;
}

}  // namespace vaults
