/*
 * Opens OpenSSL's shared library at run time and fills an object with pointers to its functions.
 * The one-argument Load does this once per process through the other overload, then gives its
 * callers the same shared object or the same error text. No partly filled object is handed out:
 * the lookups are judged together at the end, and a failure there returns null.
 */
#include "platform/net/OpenSslLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace vaults {

namespace {

struct Loaded {
    std::shared_ptr<const OpenSslLibrary> lib;
    std::string error;
};

}  // namespace

std::shared_ptr<const OpenSslLibrary> OpenSslLibrary::Load(std::string& error) {
    // Loading again after a failure would find the same files: the first answer stands.
    static const Loaded loaded = [] {
        Loaded l;
        l.lib = Load("libssl.so.3", l.error);
        return l;
    }();
    // Assigned on success too, so the caller's earlier text is replaced by what the first load
    // stored.
    error = loaded.error;
    return loaded.lib;
}

std::shared_ptr<const OpenSslLibrary> OpenSslLibrary::Load(const char* file, std::string& error) {
    // libcrypto's functions come through libssl's handle, from the library it depends on.
    SharedLibrary so(SharedLibrary::System(), file, "OpenSSL");
    if (!so.Opened(error)) {
        error = "TLS: " + error;
        return nullptr;
    }
    // Built as non-const so that the pointers can be filled in; callers receive it as const.
    std::shared_ptr<OpenSslLibrary> lib(new OpenSslLibrary());
    OpenSslLibrary& l = *lib;
// One name serves as both the member and the symbol text, so the two cannot drift apart. A new
// function needs a member in the class and a line here.
#define VAULTS_RESOLVE(name) so.Resolve(l.name, #name)
    VAULTS_RESOLVE(ERR_get_error);
    VAULTS_RESOLVE(ERR_peek_error);
    VAULTS_RESOLVE(ERR_clear_error);
    VAULTS_RESOLVE(ERR_reason_error_string);
    VAULTS_RESOLVE(TLS_client_method);
    VAULTS_RESOLVE(SSL_CTX_new);
    VAULTS_RESOLVE(SSL_CTX_free);
    VAULTS_RESOLVE(SSL_CTX_ctrl);
    VAULTS_RESOLVE(SSL_CTX_set_verify);
    VAULTS_RESOLVE(SSL_CTX_set_default_passwd_cb);
    VAULTS_RESOLVE(SSL_CTX_set_default_verify_paths);
    VAULTS_RESOLVE(SSL_CTX_load_verify_locations);
    VAULTS_RESOLVE(SSL_CTX_use_certificate_chain_file);
    VAULTS_RESOLVE(SSL_CTX_use_PrivateKey_file);
    VAULTS_RESOLVE(SSL_CTX_check_private_key);
    VAULTS_RESOLVE(SSL_new);
    VAULTS_RESOLVE(SSL_free);
    VAULTS_RESOLVE(SSL_ctrl);
    VAULTS_RESOLVE(SSL_set_bio);
    VAULTS_RESOLVE(SSL_set_connect_state);
    VAULTS_RESOLVE(SSL_get0_param);
    VAULTS_RESOLVE(SSL_set_hostflags);
    VAULTS_RESOLVE(SSL_set1_host);
    VAULTS_RESOLVE(SSL_do_handshake);
    VAULTS_RESOLVE(SSL_is_init_finished);
    VAULTS_RESOLVE(SSL_get_error);
    VAULTS_RESOLVE(SSL_get_verify_result);
    VAULTS_RESOLVE(SSL_read);
    VAULTS_RESOLVE(SSL_write);
    VAULTS_RESOLVE(SSL_has_pending);
    VAULTS_RESOLVE(SSL_shutdown);
    VAULTS_RESOLVE(BIO_s_mem);
    VAULTS_RESOLVE(BIO_new);
    VAULTS_RESOLVE(BIO_free);
    VAULTS_RESOLVE(BIO_ctrl);
    VAULTS_RESOLVE(BIO_ctrl_pending);
    VAULTS_RESOLVE(BIO_read);
    VAULTS_RESOLVE(BIO_write);
    VAULTS_RESOLVE(X509_VERIFY_PARAM_set1_ip_asc);
    VAULTS_RESOLVE(X509_verify_cert_error_string);
#undef VAULTS_RESOLVE
    // One check covers the lookups above, and the message names the first function not found.
    if (!so.Complete(error)) {
        error = "TLS: OpenSSL lacks " + so.FirstMissing();
        return nullptr;
    }
    // The handle stays open: OpenSSL keeps itself loaded once it starts, and its contexts outlive any one caller.
    so.Keep();
    return lib;
}

}  // namespace vaults
