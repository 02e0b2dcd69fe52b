#pragma once
// What the fuzz targets share: a data folder of their own, the bytes under test written into it
// as a file, and a headless engine that runs one small scene per input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"

namespace vaults::fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A fault the sanitizers cannot see (a broken promise of the code under test): stop loudly so
// the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
#define VAULTS_FUZZ_CHECK(cond) \
    do {                        \
        if (!(cond)) ::vaults::fuzz::Fail("check failed: " #cond); \
    } while (0)

// A data folder for this process, emptied at exit.
inline const std::string& DataFolder() {
    static const std::string path = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("vaults-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("vaults-fuzz-" + std::to_string(::getpid())), ec);
        });
        return dir.string();
    }();
    return path;
}

// Puts the bytes at DataFolder() + name (name starts with "/"), replacing what was there.
inline std::string WriteDataFile(std::string_view name, std::string_view bytes) {
    std::string path = DataFolder();
    path += name;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Removes everything the previous input left in the data folder.
inline void ClearDataFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), ec)) std::filesystem::remove_all(entry.path(), ec);
}

// One headless engine for the whole run; each input loads the scene "Fuzz" afresh and runs a frame.
class SceneHarness {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneHarness(Builder build)
        : build_(std::move(build)), run_([this](Engine& e) { e.RegisterScene("Fuzz", [this](Scene& s) { build_(s); }); }) {
        run_.engine().SetPersistentDataPath(DataFolder());
        run_.console().SetCapacity(1000);
    }

    HeadlessRunner& run() { return run_; }
    Engine& engine() { return run_.engine(); }
    Console& console() { return run_.console(); }

    Scene& Load() {
        console().Clear();
        if (!run_.Start("Fuzz")) Fail("the fuzz scene did not load");
        run_.Step();
        return *run_.scene();
    }

private:
    Builder build_;
    HeadlessRunner run_;
};

}  // namespace vaults::fuzz
