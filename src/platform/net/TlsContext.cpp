#include "platform/net/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace vaults {

namespace {

// A key with a passphrase would make OpenSSL ask on the terminal; it is refused instead.
int NoPassphrase(char*, int, int, void*) { return 0; }

}  // namespace

std::string TlsContext::TakeErrors() {
    std::string out;
    while (const unsigned long e = ERR_get_error()) {
        const char* reason = ERR_reason_error_string(e);
        if (!out.empty()) out += "; ";
        out += reason ? reason : "error " + std::to_string(ERR_GET_REASON(e));
    }
    return out.empty() ? "unknown TLS error" : out;
}

std::shared_ptr<const TlsContext> TlsContext::Create(const TlsSettings& settings, std::string& error) {
    ERR_clear_error();
    SSL_CTX* raw = SSL_CTX_new(TLS_client_method());
    if (!raw) {
        error = "TLS: cannot set up: " + TakeErrors();
        return nullptr;
    }
    std::shared_ptr<const TlsContext> ctx(new TlsContext(raw));
    SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION);
    SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_passwd_cb(raw, NoPassphrase);
    const bool cas = settings.caFile.empty() ? SSL_CTX_set_default_verify_paths(raw) == 1
                                             : SSL_CTX_load_verify_locations(raw, settings.caFile.c_str(), nullptr) == 1;
    if (!cas) {
        error = "TLS: cannot read the CA file " + (settings.caFile.empty() ? std::string("of the system") : settings.caFile) + ": " + TakeErrors();
        return nullptr;
    }
    if (settings.certFile.empty() != settings.keyFile.empty()) {
        error = "TLS: a client certificate needs both cert_file and key_file";
        return nullptr;
    }
    if (!settings.certFile.empty()) {
        if (SSL_CTX_use_certificate_chain_file(raw, settings.certFile.c_str()) != 1) {
            error = "TLS: cannot read the client certificate " + settings.certFile + ": " + TakeErrors();
            return nullptr;
        }
        if (SSL_CTX_use_PrivateKey_file(raw, settings.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(raw) != 1) {
            error = "TLS: cannot use the client key " + settings.keyFile + " (an unencrypted PEM key of the certificate): " + TakeErrors();
            return nullptr;
        }
    }
    return ctx;
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

}  // namespace vaults
