/*
 * Moves Redis commands and replies over one non-blocking socket, with OpenSSL working on two
 * memory buffers between the socket and the hiredis parser when TLS is on. Outgoing commands
 * gather in out_, pass through TLS into rawOut_ if there is a session, and are sent by SendAll;
 * incoming bytes go from Receive into reader_, from which TakeReply lifts whole replies. Blocking
 * happens in WaitFor, which polls the socket together with the wakers. Failures end in Fail, which
 * keeps the reason and drops the connection, so Connect must succeed again, and Auth be repeated,
 * before further commands.
 */
#include "platform/net/RedisLink.h"

#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <netdb.h>
#include <openssl/x509v3.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/net/OpenSslLibrary.h"
#include "platform/net/TlsContext.h"

namespace vaults {

namespace {

std::string Reason(int err) { return std::strerror(err); }

// Time left for poll, in whole milliseconds from 0 to 60000. With 90 s left it gives 60000;
// WaitFor then finds the deadline not yet reached and polls again for the remaining 30 s.
int MillisUntil(RedisLink::Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RedisLink::Clock::now()).count();
    if (left <= 0) return 0;
    return left > 60000 ? 60000 : static_cast<int>(left);
}

// Copies a hiredis reply, nested arrays included, into a value that no longer depends on the
// parser's memory. A type without a case of its own becomes Nil.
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
    // Copied by length, so a string holding zero bytes arrives whole.
    if (r.str) out.str.assign(r.str, r.len);
    out.integer = r.integer;
    if (r.type == REDIS_REPLY_ARRAY) {
        out.elements.reserve(r.elements);
        for (std::size_t i = 0; i < r.elements; ++i) out.elements.push_back(Convert(*r.element[i]));
    }
    return out;
}

// Commands are small and each waits for its answer, so TCP_NODELAY keeps the kernel from holding
// them back to fill a packet. The keepalive times add up to 15 + 3 × 5 = 30 seconds of silence.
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

// Decides on the resolved address rather than the host name. The bytes are copied into a proper
// struct because the byte vector promises no alignment for it.
bool IsLoopback(const RedisLink::Address& a) {
    if (a.family == AF_INET && a.bytes.size() >= sizeof(sockaddr_in)) {
        sockaddr_in in{};
        std::memcpy(&in, a.bytes.data(), sizeof in);
        return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
    }
    if (a.family == AF_INET6 && a.bytes.size() >= sizeof(sockaddr_in6)) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, a.bytes.data(), sizeof in6);
        if (IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr)) return true;
        return IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr) && in6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

bool IsIpAddress(const std::string& name) {
    unsigned char buf[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, name.c_str(), buf) == 1 || ::inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

// A TLS record starts with its type (20 to 23) and version 3: anything else is not TLS.
bool LooksLikeTls(unsigned char first) { return first >= 20 && first <= 23; }

}  // namespace

// An eventfd is a kernel counter that polls as readable while it is above zero, which is what lets
// a wake-up sit in the same poll as the socket.
Waker::Waker() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker() {
    if (fd_ >= 0) ::close(fd_);
}

// Several calls before a Clear just add to the counter and count as one wake-up. A write refused
// because the counter is full changes nothing, as the descriptor is readable already.
void Waker::Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
}

// One read resets the counter to zero however often Wake was called. The descriptor is
// non-blocking, so clearing a waker that is not raised returns at once.
void Waker::Clear() const {
    std::uint64_t value = 0;
    [[maybe_unused]] const auto n = ::read(fd_, &value, sizeof value);
}

void RedisLink::ReaderFree::operator()(redisReader* r) const { redisReaderFree(r); }

RedisLink::RedisLink() = default;

RedisLink::~RedisLink() { Close(); }

const OpenSslLibrary& RedisLink::Ssl() const { return tls_->openssl(); }

// Close has to come before tls_ is replaced, since it still calls the old context's library to end
// the session. The new settings take effect at the next Connect.
void RedisLink::UseTls(std::shared_ptr<const TlsContext> context, std::string serverName) {
    Close();  // a session in progress belongs to the context it began with
    tls_ = std::move(context);
    serverName_ = std::move(serverName);
}

// The TLS goodbye is attempted only after a finished handshake, because SSL_shutdown is an error
// before that. MSG_DONTWAIT keeps closing from ever waiting on a full socket.
void RedisLink::Close() {
    if (ssl_ && fd_ >= 0 && Ssl().SSL_is_init_finished(ssl_.get())) {
        // The goodbye goes out if the socket takes it at once; the server copes without it.
        Ssl().SSL_shutdown(ssl_.get());
        TakeTlsOutput();
        if (!rawOut_.empty()) {
            [[maybe_unused]] const auto n = ::send(fd_, rawOut_.data(), rawOut_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    Drop();
}

// Leaves error_, the TLS settings and the wakers in place, so the reason can still be read and the
// same link can connect again. Unsent output and half-read replies are discarded, as they mean
// nothing on a new connection.
void RedisLink::Drop() {
    ssl_.reset();
    // Freeing the session freed both buffers with it, so these pointers would dangle.
    tlsIn_ = tlsOut_ = nullptr;
    if (tls_) Ssl().ERR_clear_error();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    reader_.reset();
    out_.clear();
    rawOut_.clear();
}

// Returns false in every case so that callers can write "return Fail(...)". The reason is taken by
// value, which makes it fine to pass error_ itself.
bool RedisLink::Fail(std::string reason) {
    error_ = std::move(reason);
    Drop();
    return false;
}

// Moves encrypted bytes from tlsOut_ to the end of rawOut_. Appending matters: TLS records must
// reach the server in the order they were made, and rawOut_ may still hold some an earlier send
// did not take.
void RedisLink::TakeTlsOutput() {
    char buf[16 * 1024];
    while (tlsOut_ && Ssl().BIO_ctrl_pending(tlsOut_) > 0) {
        const int n = Ssl().BIO_read(tlsOut_, buf, sizeof buf);
        if (n <= 0) break;
        rawOut_.append(buf, static_cast<std::size_t>(n));
    }
}

// Keeps an offset instead of erasing after each partial send. A failure part-way ends the
// connection, since the server would otherwise take the next command for the rest of this one.
bool RedisLink::SendAll(std::string& buf, Deadline deadline) {
    std::size_t sent = 0;
    while (sent < buf.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it SIGPIPE
        // would by default end the process.
        const ssize_t n = ::send(fd_, buf.data() + sent, buf.size() - sent, MSG_NOSIGNAL);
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
        // Saved first, because the socket and TLS calls in PeerAlert may overwrite errno.
        const std::string reason = Reason(errno);
        // A server that refused us over TLS said why before it hung up: that is the reason to give.
        if (const std::string alert = PeerAlert(); !alert.empty()) return Fail("TLS: " + alert);
        return Fail("connection lost while sending: " + reason);
    }
    buf.clear();
    return true;
}

// Called once sending has failed. In TLS 1.3 the client can finish its handshake before the server
// has judged the client's certificate, so a refusal may first show as a broken write, with the
// alert still waiting in the receive buffer.
std::string RedisLink::PeerAlert() {
    if (!ssl_ || !Ssl().SSL_is_init_finished(ssl_.get())) return {};
    char buf[16 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) break;
        Ssl().BIO_write(tlsIn_, buf, static_cast<int>(n));
    }
    Ssl().ERR_clear_error();
    // The decrypted data is thrown away, as the connection is about to be dropped; the reads serve
    // only to make OpenSSL reach the alert and queue it as an error.
    while (Ssl().SSL_read(ssl_.get(), buf, sizeof buf) > 0) {
    }
    return Ssl().ERR_peek_error() ? tls_->TakeErrors() : std::string();
}

// Runs the handshake by hand: OpenSSL reads and writes only the memory buffers, and this loop
// carries bytes between them and the socket. That way each wait goes through WaitFor and obeys the
// deadline and the wakers.
bool RedisLink::Handshake(const std::string& label, Deadline deadline) {
    const OpenSslLibrary& ssl = Ssl();
    ssl.ERR_clear_error();
    ssl_ = std::unique_ptr<ssl_st, SslFree>(ssl.SSL_new(tls_->get()), SslFree{ssl.SSL_free});
    BIO* in = ssl.BIO_new(ssl.BIO_s_mem());
    BIO* out = ssl.BIO_new(ssl.BIO_s_mem());
    if (!ssl_ || !in || !out) {
        ssl.BIO_free(in);
        ssl.BIO_free(out);
        return Fail("TLS: cannot set up a connection: " + tls_->TakeErrors());
    }
    // BIO_set_mem_eof_return: an empty buffer means "wait for the socket", not the end.
    ssl.BIO_ctrl(in, BIO_C_SET_BUF_MEM_EOF_RETURN, -1, nullptr);
    // From here the session owns both buffers; the members are only borrowed pointers to them.
    ssl.SSL_set_bio(ssl_.get(), in, out);
    tlsIn_ = in;
    tlsOut_ = out;
    ssl.SSL_set_connect_state(ssl_.get());
    const std::string& name = serverName_;
    // An IP address is checked against the certificate's address entries and is not sent to the
    // server, because the TLS server name extension carries host names only.
    if (IsIpAddress(name)) {
        ssl.X509_VERIFY_PARAM_set1_ip_asc(ssl.SSL_get0_param(ssl_.get()), name.c_str());
    } else {
        // SSL_set_tlsext_host_name
        ssl.SSL_ctrl(ssl_.get(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(name.c_str()));
        // A wildcard must then stand for a whole label: "*" as the first label can match, "r*"
        // cannot.
        ssl.SSL_set_hostflags(ssl_.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        ssl.SSL_set1_host(ssl_.get(), name.c_str());
    }
    const std::string failed = "TLS handshake with " + label + " failed: ";
    bool first = true;
    for (;;) {
        const int r = ssl.SSL_do_handshake(ssl_.get());
        TakeTlsOutput();
        // Output is sent before the result is looked at: on success it holds the client's last
        // handshake message, and on failure it may hold the alert that tells the server why.
        if (!rawOut_.empty() && !SendAll(rawOut_, deadline)) return Fail(failed + error_);
        if (r == 1) return true;
        const int e = ssl.SSL_get_error(ssl_.get(), r);
        // Output to a memory buffer does not have to wait, so needing more input is the one result
        // that lets the loop go on.
        if (e != SSL_ERROR_WANT_READ) {
            const long verify = ssl.SSL_get_verify_result(ssl_.get());
            if (verify != X509_V_OK) {
                const bool misnamed = verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH;
                return Fail(failed + "the server's certificate was refused: " + ssl.X509_verify_cert_error_string(verify) +
                            (misnamed ? " (it does not name " + name + ")" : std::string()));
            }
            return Fail(failed + tls_->TakeErrors());
        }
        const Wait w = WaitFor(Io::Readable, deadline);
        if (w == Wait::Woken) return Fail("interrupted");
        if (w == Wait::Timeout)
            return Fail("TLS handshake with " + label + " timed out" +
                        (first ? ": the server sent nothing back (a plain-text port, or a stalled server)" : ""));
        if (w == Wait::Failed) return Fail(failed + error_);
        char buf[16 * 1024];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n == 0) return Fail(failed + "the server closed the connection");
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return Fail(failed + Reason(errno));
        }
        // Checked on the first bytes only, to give a clearer reason than a TLS parsing error. A
        // Redis error reply in plain text starts with "-", which is 45 and outside 20 to 23.
        if (first && !LooksLikeTls(static_cast<unsigned char>(buf[0])))
            return Fail(failed + "the server answered in plain text; is its port a TLS port?");
        first = false;
        ssl.BIO_write(tlsIn_, buf, static_cast<int>(n));
    }
}

// Polls the socket at index 0 and the wakers after it. It does not clear a raised waker, so later
// waits also end at once until its owner calls Clear.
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
        // Wakers are looked at before the socket, so a request to stop wins even when data keeps
        // arriving.
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN) return Wait::Woken;
        if (fds[0].revents) return Wait::Ready;  // errors and hang-ups show up on the next read or write
        // An empty poll is not yet a timeout, because its wait is capped and rounded down; the
        // clock decides.
        if (n == 0 && Clock::now() >= deadline) return Wait::Timeout;
    }
}

// Copies the addresses out, in the resolver's order and of both IP families, so they outlive the
// list that getaddrinfo allocated. On failure `out` is empty and `error` holds the reason.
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
    // Both mismatches are refused before any lookup, so a TLS URL cannot end up on a plain
    // connection through a forgotten UseTls.
    if (endpoint.tls != (tls_ != nullptr))
        return Fail(endpoint.tls ? "TLS is not set up for this connection" : "this connection is set up for TLS, the URL is plain text");
    std::vector<Address> addresses;
    std::string reason;
    if (!Resolve(endpoint, addresses, reason)) return Fail(std::move(reason));
    return Connect(addresses, endpoint.host + ":" + std::to_string(endpoint.port), deadline);
}

// Tries the addresses in order under one shared deadline. A refused or unreachable address leads
// to the next; a timeout, a wake-up or a failed handshake ends the attempt.
bool RedisLink::Connect(const std::vector<Address>& addresses, const std::string& label, Deadline deadline) {
    Close();
    error_.clear();
    std::string lastError = "no address";
    for (const Address& a : addresses) {
        if (!tls_ && !IsLoopback(a)) {
            lastError = "plain text is allowed to a loopback address only; use rediss://";
            continue;
        }
        const int fd = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = Reason(errno);
            continue;
        }
        fd_ = fd;
        const auto* addr = reinterpret_cast<const sockaddr*>(a.bytes.data());
        // On a non-blocking socket EINPROGRESS is the normal answer: the connection is still being
        // made, and the socket turns writable once it has succeeded or failed.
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
        // Writable alone does not mean connected, so SO_ERROR is asked for the outcome.
        if (w == Wait::Failed || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            lastError = Reason(soError ? soError : errno);
            Close();
            continue;
        }
        Tune(fd);
        reader_.reset(redisReaderCreate());
        if (!reader_) return Fail("out of memory");
        return !tls_ || Handshake(label, deadline);
    }
    return Fail("cannot connect to " + label + ": " + lastError);
}

// Encodes one command into out_ without sending it, so several can go out with one Flush. Each
// argument travels with its length, for example "$4" before AUTH, so spaces, line breaks or zero
// bytes in a value cannot change the command. The views need to last only for this call.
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

// Sends everything appended so far. Over TLS, bytes left in rawOut_ by ReceiveTls go out first,
// ahead of the new records.
bool RedisLink::Flush(Deadline deadline) {
    // Keeps the reason the connection was lost for, if there is one, instead of hiding it behind
    // "not connected".
    if (!connected()) return Fail(error_.empty() ? "not connected" : error_);
    if (!ssl_) return SendAll(out_, deadline);
    // Into the memory buffer, which takes it whole; the socket then gets it as it can.
    Ssl().ERR_clear_error();  // a failure's reason is then its own, not one left on this thread before
    if (!out_.empty() && Ssl().SSL_write(ssl_.get(), out_.data(), static_cast<int>(out_.size())) <= 0)
        return Fail("TLS: " + tls_->TakeErrors());
    out_.clear();
    TakeTlsOutput();
    return SendAll(rawOut_, deadline);
}

// Works in two steps: the socket is emptied into the TLS input buffer, then all that can be
// decrypted is fed to the parser.
bool RedisLink::ReceiveTls() {
    char buf[64 * 1024];
    bool closed = false;
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            Ssl().BIO_write(tlsIn_, buf, static_cast<int>(n));
            if (static_cast<std::size_t>(n) < sizeof buf) break;
            continue;
        }
        if (n == 0) {
            // Only noted here, so that an alert among the last bytes is reported below as the
            // reason rather than a bare hang-up.
            closed = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return Fail("connection lost: " + Reason(errno));
    }
    Ssl().ERR_clear_error();
    for (;;) {
        const int n = Ssl().SSL_read(ssl_.get(), buf, sizeof buf);
        if (n > 0) {
            if (redisReaderFeed(reader_.get(), buf, static_cast<std::size_t>(n)) != REDIS_OK) return Fail("out of memory reading a reply");
            continue;
        }
        const int e = Ssl().SSL_get_error(ssl_.get(), n);
        // What is left is at most part of a record; it stays buffered until the rest arrives.
        if (e == SSL_ERROR_WANT_READ) break;
        if (e == SSL_ERROR_ZERO_RETURN) return Fail("connection closed by the server");
        return Fail("TLS: " + tls_->TakeErrors());
    }
    // A key update wants an answer: it goes out if the socket takes it at once, else with the next command.
    TakeTlsOutput();
    if (!rawOut_.empty()) {
        const ssize_t n = ::send(fd_, rawOut_.data(), rawOut_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) rawOut_.erase(0, static_cast<std::size_t>(n));
    }
    if (closed) return Fail("connection closed by the server");
    return true;
}

// Reads until the socket is empty. A read that does not fill the buffer is taken as the end: 100
// KB waiting may come as 64 KB, then 36 KB, and the second returns without another call.
bool RedisLink::Receive() {
    if (ssl_) return ReceiveTls();
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            if (redisReaderFeed(reader_.get(), buf, static_cast<std::size_t>(n)) != REDIS_OK) return Fail("out of memory reading a reply");
            if (static_cast<std::size_t>(n) < sizeof buf) return true;
            continue;
        }
        if (n == 0) return Fail("connection closed by the server");
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        return Fail("connection lost: " + Reason(errno));
    }
}

// Takes one whole reply from the parser, or nullopt if none is complete. A nullopt can also mean
// that the connection was just dropped, which connected() tells apart.
std::optional<RedisReply> RedisLink::TakeReply() {
    if (!reader_) return std::nullopt;
    void* raw = nullptr;
    if (redisReaderGetReply(reader_.get(), &raw) != REDIS_OK) {
        // The text is built before Fail runs, which frees the reader that errstr belongs to.
        Fail(std::string("protocol error: ") + reader_->errstr);
        return std::nullopt;
    }
    if (!raw) {
        // Counts bytes received but not yet parsed, so a server cannot make the buffer grow
        // without bound by never finishing a value.
        if (reader_->len - reader_->pos > maxPending_) Fail("a reply larger than the limit; connection dropped");
        return std::nullopt;
    }
    std::unique_ptr<redisReply, decltype(&freeReplyObject)> reply(static_cast<redisReply*>(raw), &freeReplyObject);
    return Convert(*reply);
}

// Replies already in the parser come first; the socket is read only when there are none. One read
// may bring several replies, which is why callers repeat this until nullopt.
std::optional<RedisReply> RedisLink::Poll() {
    if (auto r = TakeReply()) return r;
    if (!connected() || !Receive()) return std::nullopt;
    return TakeReply();
}

RedisLink::Wait RedisLink::WaitReadable(Deadline deadline, const Waker* extra) {
    if (!connected()) return Wait::Failed;
    // Data that TLS has already taken in no longer shows on the socket, so polling could wait for
    // bytes that are here.
    if (ssl_ && Ssl().SSL_has_pending(ssl_.get())) return Wait::Ready;
    return WaitFor(Io::Readable, deadline, extra);
}

// Replies come in the order of their commands, one per call.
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
        // Takes the later of the two times, so patience never shortens a wait: with 2 s left and a
        // patience of 5 s, a new part moves the deadline to 5 s from now. With zero patience the
        // deadline stays fixed.
        if (patience_.count() > 0) deadline = std::max(deadline, After(patience_));
    }
}

// Expects no earlier reply to be outstanding, since Read returns the oldest one, which would then
// pass for this command's answer. An error reply from Redis is returned as a reply, not as
// nullopt.
std::optional<RedisReply> RedisLink::Command(const std::vector<std::string_view>& args, Deadline deadline) {
    Append(args);
    if (!Flush(deadline)) return std::nullopt;
    return Read(deadline);
}

// A lost connection has already left its reason in error_. A refusal by the server closes the link
// here too, so it is not used further without a login.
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
