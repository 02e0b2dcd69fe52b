/*
 * Builds the client-side SSL_CTX that connections share. Create loads OpenSSL, makes the context
 * and then applies the protocol floor, peer verification, the CA source and the optional client
 * certificate, giving up with a null result at the first step it checks that fails. OpenSSL queues
 * its errors per thread, so the queue is emptied before the first call and drained into the
 * message on failure.
 */
#include "platform/net/TlsContext.h"

#include "platform/net/OpenSslLibrary.h"

namespace vaults {

namespace {

// A key with a passphrase would make OpenSSL ask on the terminal; it is refused instead.
int NoPassphrase(char*, int, int, void*) { return 0; }

std::string TakeErrorsOf(const OpenSslLibrary& ssl) {
    std::string out;
    // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, so two
    // failures read "first; second" in the order they happened.
    while (const unsigned long e = ssl.ERR_get_error()) {
        const char* reason = ssl.ERR_reason_error_string(e);
        if (!out.empty()) out += "; ";
        out += reason ? reason : "error " + std::to_string(ERR_GET_REASON(e));
    }
    return out.empty() ? "unknown TLS error" : out;
}

}  // namespace

std::string TlsContext::TakeErrors() const { return TakeErrorsOf(*lib_); }

std::shared_ptr<const TlsContext> TlsContext::Create(const TlsSettings& settings, std::string& error) {
    auto lib = OpenSslLibrary::Load(error);
    if (!lib) return nullptr;
    const OpenSslLibrary& ssl = *lib;
    ssl.ERR_clear_error();
    SSL_CTX* raw = ssl.SSL_CTX_new(ssl.TLS_client_method());
    if (!raw) {
        error = "TLS: cannot set up: " + TakeErrorsOf(ssl);
        return nullptr;
    }
    // From here ctx owns raw: the early returns below free it through the destructor.
    std::shared_ptr<const TlsContext> ctx(new TlsContext(lib, raw));
    ssl.SSL_CTX_ctrl(raw, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);  // SSL_CTX_set_min_proto_version
    ssl.SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
    ssl.SSL_CTX_set_default_passwd_cb(raw, NoPassphrase);
    const bool cas = settings.caFile.empty() ? ssl.SSL_CTX_set_default_verify_paths(raw) == 1
                                             : ssl.SSL_CTX_load_verify_locations(raw, settings.caFile.c_str(), nullptr) == 1;
    if (!cas) {
        error = "TLS: cannot read the CA file " + (settings.caFile.empty() ? std::string("of the system") : settings.caFile) + ": " +
                ctx->TakeErrors();
        return nullptr;
    }
    // True when exactly one of the two paths is set; both empty simply means no client
    // certificate.
    if (settings.certFile.empty() != settings.keyFile.empty()) {
        error = "TLS: a client certificate needs both cert_file and key_file";
        return nullptr;
    }
    if (!settings.certFile.empty()) {
        if (ssl.SSL_CTX_use_certificate_chain_file(raw, settings.certFile.c_str()) != 1) {
            error = "TLS: cannot read the client certificate " + settings.certFile + ": " + ctx->TakeErrors();
            return nullptr;
        }
        // The certificate goes in first, because the key is then checked against it.
        if (ssl.SSL_CTX_use_PrivateKey_file(raw, settings.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            ssl.SSL_CTX_check_private_key(raw) != 1) {
            error =
                "TLS: cannot use the client key " + settings.keyFile + " (an unencrypted PEM key of the certificate): " + ctx->TakeErrors();
            return nullptr;
        }
    }
    return ctx;
}

// The body runs before lib_ is released, so the function it calls is still loaded.
TlsContext::~TlsContext() { lib_->SSL_CTX_free(ctx_); }

}  // namespace vaults
