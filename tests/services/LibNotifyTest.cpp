#include <gtest/gtest.h>

#include "platform/notify/LibNotify.h"

namespace vaults {
namespace {

// libnotify is found only when a notification is shown: a wrong name must fail there, not at exec.
TEST(LibNotifyTest, EveryFunctionIsFoundOrTheReasonIsGiven) {
    std::string error;
    auto lib = LibNotify::Load(error);
    ASSERT_TRUE(lib) << error;
    EXPECT_TRUE(lib->init && lib->show && lib->objectUnref && lib->errorFree);
    EXPECT_FALSE(LibNotify::Load("libvaults-no-such-notify.so", error));
    EXPECT_NE(error.find("libnotify could not be loaded"), std::string::npos) << error;
}

}  // namespace
}  // namespace vaults
