/*
 * Checks that TlsContext::Create either returns a usable context or returns null and puts a
 * one-line reason in its error string. A test authority writes certificates into a temporary
 * folder, a table pairs each set of files with the expected reason, and one loop runs the rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "net/RedisTestServer.h"
#include "platform/net/TlsContext.h"

namespace vaults {
namespace {

// Files that cannot serve are said by name, with what is wrong, before any connection is tried.
TEST(TlsContextTest, UnusableFilesAreNamedWithTheReason) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::string dir = (std::filesystem::temp_directory_path() / ("vaults-tls-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    test::TestAuthority ca(dir);
    ASSERT_TRUE(ca.ok());
    const auto client = ca.Issue("client", {"game"}, -60, 3600, true);
    // Issued by the same CA as "client", so client.cert with other.key fails on the mismatch
    // alone.
    const auto other = ca.Issue("other", {"game"}, -60, 3600, true);
    std::ofstream(dir + "/garbage.pem") << "not a certificate\n";
    const struct {
        TlsSettings settings;
        const char* says;  // nullptr: usable
    } cases[] = {
        {{ca.caFile(), "", "", ""}, nullptr},
        {{"", "", "", ""}, nullptr},  // the system's CAs
        {{ca.caFile(), "", client.cert, client.key}, nullptr},
        {{dir + "/missing.crt", "", "", ""}, "cannot read the CA file"},
        {{dir + "/garbage.pem", "", "", ""}, "cannot read the CA file"},
        {{ca.caFile(), "", client.cert, ""}, "needs both cert_file and key_file"},
        {{ca.caFile(), "", dir + "/missing.crt", client.key}, "cannot read the client certificate"},
        {{ca.caFile(), "", client.cert, other.key}, "cannot use the client key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.caFile + " " + c.settings.certFile + " " + c.settings.keyFile);
        std::string error;
        const auto ctx = TlsContext::Create(c.settings, error);
        // Checks both directions at once: a null `says` demands a context, a text demands none.
        EXPECT_EQ(ctx == nullptr, c.says != nullptr) << error;
        if (c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vaults
