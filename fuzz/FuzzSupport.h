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
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"

namespace vaults::fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A fault the sanitizers cannot see (a broken promise of the code under test): stop loudly so
// the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
#define VAULTS_FUZZ_CHECK(cond)                                    \
    do {                                                           \
        if (!(cond)) ::vaults::fuzz::Fail("check failed: " #cond); \
    } while (0)

// A data folder for this process, in memory where the machine has it (every fsync of the
// atomic replaces would otherwise set the pace), emptied at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        path_ = base / ("vaults-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
inline const std::filesystem::path& DataDir() {
    static const ScratchFolder folder;
    return folder.path();
}
inline const std::string& DataFolder() {
    static const std::string path = DataDir().string();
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

// The player record in memory, installed for as long as this lives.
class MemoryRecord {
public:
    MemoryRecord() : install_((store_.OpenInMemory(), store_)) {}
    MemoryRecord(const MemoryRecord&) = delete;
    MemoryRecord& operator=(const MemoryRecord&) = delete;

private:
    PreferencesStore store_;
    PlayerPrefs::Install install_;
};

// Whether the scene under test reads the player record.
enum class Record { None, InMemory };

// One headless engine for the whole run (with the record in memory where the scene reads it); each
// input loads the scene "Fuzz" afresh, runs a frame, and leaves for an empty scene when done, so
// what one input allocates it also frees.
class SceneHarness {
public:
    using Builder = std::function<void(Scene&)>;

    // The loaded scene for as long as this lives.
    class Loaded {
    public:
        explicit Loaded(SceneHarness& h) : harness_(h) {}
        Loaded(const Loaded&) = delete;
        Loaded& operator=(const Loaded&) = delete;
        ~Loaded() {
            if (!harness_.run_.Start("Empty")) Fail("the empty scene did not load");
        }
        Scene& scene() { return *harness_.run_.scene(); }

    private:
        SceneHarness& harness_;
    };

    explicit SceneHarness(Builder build) : SceneHarness(Record::None, std::move(build)) {}
    SceneHarness(Record record, Builder build)
        : record_(record == Record::InMemory ? std::make_unique<MemoryRecord>() : nullptr),
          build_((PlayerPrefs::Installed(), std::move(build))),
          run_([this](Engine& e) {
              e.RegisterScene("Fuzz", [this](Scene& s) { build_(s); });
              e.RegisterScene("Empty", [](Scene&) {});
          }) {
        run_.engine().SetPersistentDataPath(DataFolder());
        run_.console().SetCapacity(1000);
    }

    HeadlessRunner& run() { return run_; }
    Engine& engine() { return run_.engine(); }
    Console& console() { return run_.console(); }

    [[nodiscard]] Loaded Load() {
        console().Clear();
        if (!run_.Start("Fuzz")) Fail("the fuzz scene did not load");
        run_.Step();
        return Loaded(*this);
    }

private:
    // The record, or else the memory-only store, is made before the engine (see the constructor),
    // so as a static it outlives the writes the engine's components make as it goes.
    std::unique_ptr<MemoryRecord> record_;
    Builder build_;
    HeadlessRunner run_;
};

}  // namespace vaults::fuzz
