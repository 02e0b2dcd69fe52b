#pragma once
// A headless engine with an in-memory player record, a data folder of its own, the music
// component for the tones, and no ad or notification settings from the machine it runs on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/MusicManager.h"
#include "support/MusicObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"

namespace vaults::testing {

// Some console line holds this text.
inline bool Mentions(const Console& console, std::string_view fragment) {
    for (const auto& line : console.Lines())
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    EnvGuard() = default;
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, std::optional<std::string> value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class ServiceFixture : public ::testing::Test {
protected:
    using SceneBuilder = std::function<void(Scene&)>;

    ServiceFixture() {
        for (const char* name : {"VAULTS_AD_GAME_ID", "VAULTS_AD_TEST_MODE", "VAULTS_AD_FILL", "VAULTS_NOTIFY"})
            env.Set(name, std::nullopt);
        store.OpenInMemory();
        dataDir =
            std::filesystem::temp_directory_path() / ("vaults-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dataDir);
        run.engine().SetPersistentDataPath(dataDir.string());
    }
    ~ServiceFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(dataDir / name, std::ios::binary | std::ios::trunc) << text;
    }
    // The ads of this run: a game identifier, and whether videos are there to show.
    void AdSettingsFile(const std::string& fill = "on", bool testMode = false) {
        WriteFile("settings.json", std::string(R"({"ads": {"gameId": "1234567", "testMode": )") + (testMode ? "true" : "false") +
                                       R"(, "fill": ")" + fill + R"("}})");
    }

    // Boots the music component, then opens the scene under test.
    void Open(const std::string& scene) {
        ASSERT_TRUE(run.Start("Boot"));
        run.Step();
        ASSERT_TRUE(run.Start(scene));
        run.Step();
    }

    std::vector<std::string> PlaysOf(const char* clip) const {
        std::vector<std::string> out;
        for (const auto& p : const_cast<HeadlessRunner&>(run).backend().plays())
            if (p.clip == clip) out.push_back(p.clip);
        return out;
    }
    std::size_t Tones(const char* clip) const { return PlaysOf(clip).size(); }

    EnvGuard env;
    PreferencesStore store;
    PlayerPrefs::Install install{store};
    std::filesystem::path dataDir;
    std::map<std::string, SceneBuilder> scenes;  // registered in order of their names
    std::vector<AudioClip> clips{{"win", "", 3}, {"loss", "", 3}, {"click", "", 0.1f}, {"error", "", 0.2f}, {"success", "", 0.3f}};
    HeadlessRunner run{[this](Engine& e) {
        e.RegisterScene("Boot", [this](Scene& s) {
            testing::AddMusicObject(s, {nullptr, nullptr, nullptr, nullptr, &clips[0], &clips[1]}, {&clips[2], &clips[3], &clips[4]});
        });
        for (const char* name : {"Menu", "Other"})
            e.RegisterScene(name, [this, name](Scene& s) {
                if (auto it = scenes.find(name); it != scenes.end()) it->second(s);
            });
    }};
};

}  // namespace vaults::testing
