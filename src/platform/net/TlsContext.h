#pragma once
#include <memory>
#include <string>

#include "platform/net/MessagingSettings.h"

struct ssl_ctx_st;

namespace vaults {

class OpenSslLibrary;

// What every TLS connection to the server shares: the CAs its certificate must come from, and
// the client certificate, if any. Reads files: build it off the main loop.
class TlsContext {
public:
    // nullptr with error set when a file cannot be read or the key does not fit the certificate.
    static std::shared_ptr<const TlsContext> Create(const TlsSettings& settings, std::string& error);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    ssl_ctx_st* get() const { return ctx_; }
    // The loaded library, for the connections made with this context.
    const OpenSslLibrary& openssl() const { return *lib_; }

    // The OpenSSL errors queued on this thread, as one line; clears them.
    std::string TakeErrors() const;

private:
    TlsContext(std::shared_ptr<const OpenSslLibrary> lib, ssl_ctx_st* ctx) : lib_(std::move(lib)), ctx_(ctx) {}
    std::shared_ptr<const OpenSslLibrary> lib_;
    ssl_ctx_st* ctx_;
};

}  // namespace vaults
