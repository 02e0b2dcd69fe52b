/*
 * Runs SharedLibrary against a fake loader, so that opening, resolving, error texts and closing
 * are checked without a real library. Each row of a table goes through one load: construct,
 * Opened, a Resolve per function, Complete, perhaps Keep, then the end of the scope. The fake's
 * static fields carry the row's failure reason in and the number of closes out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/SharedLibrary.h"

namespace vaults {
namespace {

// A platform with one library, "libgame.so", that holds the functions "one" and "two".
struct FakePlatform {
    // Its address serves as the library handle and as each function found; the value is never
    // read.
    static inline int library = 0;
    static inline int closes = 0;
    static inline const char* reason = "no such file";

    static void* Open(const char* file) { return std::strcmp(file, "libgame.so") == 0 ? &library : nullptr; }
    static void* Find(void*, const char* name) {
        return std::strcmp(name, "one") == 0 || std::strcmp(name, "two") == 0 ? &library : nullptr;
    }
    static void Close(void*) { ++closes; }
    static const char* Why() { return reason; }
};

constexpr SharedLibrary::Loader kFake{FakePlatform::Open, FakePlatform::Find, FakePlatform::Close, FakePlatform::Why};

TEST(SharedLibraryTest, NamesWhatFailedFirstAndClosesTheLibraryUnlessKept) {
    struct Case {
        const char* what;
        const char* file;
        const char* reason;
        std::vector<const char*> functions;
        bool keep;
        std::string error;
        int closes;
    };
    const std::vector<Case> cases = {
        {"every function there", "libgame.so", "", {"one", "two"}, false, "", 1},
        {"the first missing one named", "libgame.so", "", {"one", "three", "two", "four"}, false, "three is missing from Game", 1},
        {"kept for the process", "libgame.so", "", {"one"}, true, "", 0},
        {"no such file", "libnone.so", "no such file", {"one"}, false, "Game could not be loaded: no such file", 0},
        {"no reason given: the file", "libnone.so", nullptr, {"one"}, false, "Game could not be loaded: libnone.so", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlatform::closes = 0;
        FakePlatform::reason = c.reason;
        // Stale text, so the rows that expect "" pass only if a successful load clears it.
        std::string error = "from an earlier load";
        {
            SharedLibrary lib(kFake, c.file, "Game");
            if (lib.Opened(error)) {
                for (const char* name : c.functions) {
                    void (*fn)() = nullptr;
                    // A missing name must not stop the later ones: after "three" fails, "two" is
                    // still found.
                    lib.Resolve(fn, name);
                    EXPECT_EQ(fn != nullptr, FakePlatform::Find(nullptr, name) != nullptr) << name;
                }
                lib.Complete(error);
            }
            // The closes are counted after lib has left its scope: 1 once opened, 0 if kept or
            // never opened.
            if (c.keep) lib.Keep();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(FakePlatform::closes, c.closes);
    }
}

}  // namespace
}  // namespace vaults
