#include <gtest/gtest.h>

#include <string>

#include "platform/net/OpenSslLibrary.h"

namespace vaults {
namespace {

// A machine without OpenSSL, or with a library that is not it, gets a reason in one line and no
// table to call through; the system's loads whole.
TEST(OpenSslLibraryTest, LoadsWholeOrSaysWhatIsMissing) {
    const struct {
        const char* file;
        const char* says;  // nullptr: loads
    } cases[] = {
        {"libssl.so.3", nullptr},
        {"libvaults-no-such-ssl.so.3", "libvaults-no-such-ssl.so.3"},
        {"libz.so.1", "OpenSSL lacks ERR_get_error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto lib = OpenSslLibrary::Load(c.file, error);
        EXPECT_EQ(lib == nullptr, c.says != nullptr) << error;
        if (c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(error.rfind("TLS: ", 0), 0u) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        } else {
            EXPECT_TRUE(error.empty()) << error;
            EXPECT_NE(lib->SSL_ctrl, nullptr);
            EXPECT_NE(lib->X509_verify_cert_error_string, nullptr);
        }
    }
    std::string error;
    EXPECT_NE(OpenSslLibrary::Load(error), nullptr) << error;
}

}  // namespace
}  // namespace vaults
