#pragma once
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>

namespace vaults {

// OpenSSL, loaded by the first TLS connection instead of with the program: an offline game never
// maps it. The functions the game calls, under their own names; the headers' macros name the
// functions they expand to (SSL_ctrl, SSL_CTX_ctrl, BIO_ctrl), which the callers then call.
class OpenSslLibrary {
public:
    // Loaded once and kept for the process; null with the reason when the library or a function is missing.
    static std::shared_ptr<const OpenSslLibrary> Load(std::string& error);
    // The same from a named file, each call afresh, for tests.
    static std::shared_ptr<const OpenSslLibrary> Load(const char* file, std::string& error);
    OpenSslLibrary(const OpenSslLibrary&) = delete;
    OpenSslLibrary& operator=(const OpenSslLibrary&) = delete;

    decltype(&::ERR_get_error) ERR_get_error = nullptr;
    decltype(&::ERR_peek_error) ERR_peek_error = nullptr;
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
    decltype(&::ERR_reason_error_string) ERR_reason_error_string = nullptr;
    decltype(&::TLS_client_method) TLS_client_method = nullptr;
    decltype(&::SSL_CTX_new) SSL_CTX_new = nullptr;
    decltype(&::SSL_CTX_free) SSL_CTX_free = nullptr;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl = nullptr;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify = nullptr;
    decltype(&::SSL_CTX_set_default_passwd_cb) SSL_CTX_set_default_passwd_cb = nullptr;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths = nullptr;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations = nullptr;
    decltype(&::SSL_CTX_use_certificate_chain_file) SSL_CTX_use_certificate_chain_file = nullptr;
    decltype(&::SSL_CTX_use_PrivateKey_file) SSL_CTX_use_PrivateKey_file = nullptr;
    decltype(&::SSL_CTX_check_private_key) SSL_CTX_check_private_key = nullptr;
    decltype(&::SSL_new) SSL_new = nullptr;
    decltype(&::SSL_free) SSL_free = nullptr;
    decltype(&::SSL_ctrl) SSL_ctrl = nullptr;
    decltype(&::SSL_set_bio) SSL_set_bio = nullptr;
    decltype(&::SSL_set_connect_state) SSL_set_connect_state = nullptr;
    decltype(&::SSL_get0_param) SSL_get0_param = nullptr;
    decltype(&::SSL_set_hostflags) SSL_set_hostflags = nullptr;
    decltype(&::SSL_set1_host) SSL_set1_host = nullptr;
    decltype(&::SSL_do_handshake) SSL_do_handshake = nullptr;
    decltype(&::SSL_is_init_finished) SSL_is_init_finished = nullptr;
    decltype(&::SSL_get_error) SSL_get_error = nullptr;
    decltype(&::SSL_get_verify_result) SSL_get_verify_result = nullptr;
    decltype(&::SSL_read) SSL_read = nullptr;
    decltype(&::SSL_write) SSL_write = nullptr;
    decltype(&::SSL_has_pending) SSL_has_pending = nullptr;
    decltype(&::SSL_shutdown) SSL_shutdown = nullptr;
    decltype(&::BIO_s_mem) BIO_s_mem = nullptr;
    decltype(&::BIO_new) BIO_new = nullptr;
    decltype(&::BIO_free) BIO_free = nullptr;
    decltype(&::BIO_ctrl) BIO_ctrl = nullptr;
    decltype(&::BIO_ctrl_pending) BIO_ctrl_pending = nullptr;
    decltype(&::BIO_read) BIO_read = nullptr;
    decltype(&::BIO_write) BIO_write = nullptr;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc = nullptr;
    decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string = nullptr;

private:
    OpenSslLibrary() = default;
};

}  // namespace vaults
