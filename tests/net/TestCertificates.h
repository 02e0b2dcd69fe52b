/*
 * Builds a throwaway signing authority through OpenSSL and issues leaf certificates from it. The
 * constructor makes a key and a self-signed root, keeps both in memory and writes out only the
 * root certificate. Issue then makes a fresh key for each certificate, signs with the root key and
 * writes both files. Nothing is thrown for an OpenSSL or file error: ok() stays false, or Issue
 * returns empty paths.
 */
#pragma once
// A certificate authority of a test's own, made with OpenSSL in a folder of the test: its CA
// certificate, and server or client certificates it issues for chosen names and times (an
// expired one, one for another host). Keys are P-256, written unencrypted with mode 600.
// No test framework in here: the benchmark uses it too.
#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vaults::test {

// PEM file paths, not contents; both are empty when Issue failed, so callers can test
// cert.empty().
struct CertificateFiles {
    std::string cert;
    std::string key;
};

class TestAuthority {
public:
    // Writes dir/<stem>.crt; ok() tells whether it worked.
    TestAuthority(std::string dir, const std::string& stem = "ca") : dir_(std::move(dir)) {
        key_ = NewKey();
        cert_.reset(X509_new());
        if (!key_ || !cert_) return;
        // This pointer belongs to the certificate: adding an entry edits the subject in place, and
        // it must not be freed.
        X509_NAME* name = X509_get_subject_name(cert_.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(("Vaults test " + stem).c_str()), -1,
                                   -1, 0);
        // Order matters: Fill sets the public key that "hash" digests into the key identifier, and
        // signing comes last because the signature covers everything before it.
        if (!Fill(cert_.get(), key_.get(), name, -3600, 30 * 86400) ||
            !Extend(cert_.get(), cert_.get(), NID_basic_constraints, "critical,CA:TRUE") ||
            !Extend(cert_.get(), cert_.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
            !Extend(cert_.get(), cert_.get(), NID_subject_key_identifier, "hash") || X509_sign(cert_.get(), key_.get(), EVP_sha256()) <= 0)
            return;
        // Set before the write, so only ok() tells whether the file is there.
        caFile_ = dir_ + "/" + stem + ".crt";
        ok_ = WriteCert(caFile_, cert_.get());
    }

    bool ok() const { return ok_; }
    const std::string& caFile() const { return caFile_; }

    // A certificate for the names (host names, or IP addresses), valid from `from` to `to`
    // seconds after now; for a server, or for a client.
    CertificateFiles Issue(const std::string& stem, const std::vector<std::string>& names, long from = -3600, long to = 86400,
                           bool client = false) const {
        // A stem used again overwrites its earlier files, so it must differ from the authority's
        // own stem.
        CertificateFiles files{dir_ + "/" + stem + ".crt", dir_ + "/" + stem + ".key"};
        auto key = NewKey();
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
        if (!key || !cert || !ok_) return {};
        X509_NAME* subject = X509_get_subject_name(cert.get());
        const std::string cn = names.empty() ? stem : names.front();
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
        // Must equal the root's subject, or verifiers cannot chain this certificate to it.
        X509_set_issuer_name(cert.get(), X509_get_subject_name(cert_.get()));
        std::string alt;
        for (const auto& n : names) {
            unsigned char buf[16];
            const bool ip = ::inet_pton(AF_INET, n.c_str(), buf) == 1 || ::inet_pton(AF_INET6, n.c_str(), buf) == 1;
            if (!alt.empty()) alt += ',';
            alt += ip ? "IP:" : "DNS:";
            alt += n;
        }
        // "keyid" is taken from the root's subject key identifier, which the constructor added.
        // With no names the alternative name extension is left out.
        if (!FillTimes(cert.get(), key.get(), from, to) || !Extend(cert.get(), cert_.get(), NID_basic_constraints, "CA:FALSE") ||
            !Extend(cert.get(), cert_.get(), NID_ext_key_usage, client ? "clientAuth" : "serverAuth") ||
            !Extend(cert.get(), cert_.get(), NID_authority_key_identifier, "keyid") ||
            (!alt.empty() && !Extend(cert.get(), cert_.get(), NID_subject_alt_name, alt.c_str())) ||
            X509_sign(cert.get(), key_.get(), EVP_sha256()) <= 0)
            return {};
        if (!WriteCert(files.cert, cert.get()) || !WriteKey(files.key, key.get())) return {};
        return files;
    }

private:
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

    static Key NewKey() { return Key(EVP_EC_gen("P-256"), &EVP_PKEY_free); }

    static bool FillTimes(X509* cert, EVP_PKEY* key, long from, long to) {
        unsigned char serial[16];
        RAND_bytes(serial, sizeof serial);
        // Clearing the top bit (0xff becomes 0x7f) keeps the serial within 16 bytes in DER, where
        // a set top bit needs an extra zero byte.
        serial[0] &= 0x7f;
        std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(BN_bin2bn(serial, sizeof serial, nullptr), &BN_free);
        // Version 2 means X.509 v3, which extensions need. Times are offsets from now, so a
        // negative `to` gives an expired certificate.
        return X509_set_version(cert, 2) == 1 && bn && BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) &&
               X509_gmtime_adj(X509_getm_notBefore(cert), from) && X509_gmtime_adj(X509_getm_notAfter(cert), to) &&
               X509_set_pubkey(cert, key) == 1;
    }
    static bool Fill(X509* cert, EVP_PKEY* key, X509_NAME* name, long from, long to) {
        // The name passed is the certificate's own subject, which makes it self-issued.
        return X509_set_issuer_name(cert, name) == 1 && FillTimes(cert, key, from, to);
    }
    static bool Extend(X509* cert, X509* issuer, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) return false;
        const bool added = X509_add_ext(cert, ext, -1) == 1;
        // X509_add_ext stored a copy, so this one is freed whether or not adding worked.
        X509_EXTENSION_free(ext);
        return added;
    }
    static std::unique_ptr<FILE, decltype(&std::fclose)> Open(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        return {fd >= 0 ? ::fdopen(fd, "w") : nullptr, &std::fclose};
    }
    static bool WriteCert(const std::string& path, X509* cert) {
        auto f = Open(path);
        return f && PEM_write_X509(f.get(), cert) == 1;
    }
    static bool WriteKey(const std::string& path, EVP_PKEY* key) {
        auto f = Open(path);
        return f && PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    }

    std::string dir_;
    // A function pointer deleter rules out default construction, hence the explicit null.
    Key key_{nullptr, &EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> cert_{nullptr, &X509_free};
    std::string caFile_;
    bool ok_ = false;
};

}  // namespace vaults::test
