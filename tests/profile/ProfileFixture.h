/*
 * Supplies the setup shared by the profile tests. A derived fixture assigns build and fills the
 * record in its constructor; the test then calls Open, which loads the scene through build and
 * runs a frame, and afterwards taps, steps and reads through run. Clips, store and engine are
 * members, so they live exactly as long as one test.
 */
#pragma once
// A headless engine with an in-memory player record, a data folder of its own, the interface
// tones recorded, and one test scene "Menu" that each test builds (plus an empty "Next" to go to).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menus/MusicManager.h"
#include "platform/core/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Culture.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace vaults::testing {

class ProfileFixture : public ::testing::Test {
protected:
    ProfileFixture() {
        store.OpenInMemory();
        // The process id separates test programs running at once, and the counter separates
        // fixtures within one process, so no two share a folder.
        dataDir =
            std::filesystem::temp_directory_path() / ("vaults-profile-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dataDir);
        Engine& e = run.engine();
        e.SetPersistentDataPath(dataDir.string());
        std::vector<std::string> avatars, dealers;
        // Avatars are numbered 0 to 9 and dealers 0 to 4, so an avatar index such as 42 has no
        // sprite. The names let a test tell which picture is shown.
        for (int i = 0; i < 10; ++i) avatars.push_back("avatar_" + std::to_string(i));
        for (int i = 0; i < 5; ++i) dealers.push_back("dealer_" + std::to_string(i));
        e.resources().DefineSprites("Sprites/Avatars", avatars, 256, 256);
        e.resources().DefineSprites("Sprites/DealerAvatars", dealers, 256, 256);
        // The music lives across loads, as the splash scene leaves it.
        SceneObject& o = e.persistentScene().CreateObject("Music");
        music = &o.AddComponent<AudioSource>();
        // Music and clicks have separate sources on one object, which lets Tones pick out the
        // interface sounds by source.
        click = &o.AddComponent<AudioSource>();
        auto& m = o.AddComponent<MusicManager>();
        m.musicSource = music;
        m.clickSource = click;
        m.clips = {&clickClip, &errorClip, &successClip};
    }
    ~ProfileFixture() override {
        // Passing an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    static int& counter() {
        // The static local is one object for the whole program, even though several test files
        // include this header.
        static int n = 0;
        return n;
    }

    // Loads (or reloads) the test scene and runs its first frame.
    void Open() {
        // A failed assertion here returns from Open alone; the calling test carries on with its
        // next line.
        ASSERT_TRUE(run.Start("Menu"));
        run.Step();
    }

    // The click, error and success tones played so far, in order.
    std::vector<std::string> Tones() {
        std::vector<std::string> out;
        // The backend lists the plays of all sources, so the music is filtered out by comparing
        // the address of the click source.
        for (const auto& p : run.backend().plays())
            if (p.source == reinterpret_cast<Backend::SourceKey>(click)) out.push_back(p.clip);
        return out;
    }
    void ClearTones() { run.backend().ClearPlays(); }

    // The name is appended without a separator, so it must begin with a slash to land inside the
    // folder.
    std::string DataFile(const char* name) const { return dataDir.string() + name; }
    // An unreadable file yields "<missing>", so a comparison with expected content fails with a
    // clear text.
    std::string Read(const char* name) const { return TextFile::ReadAll(DataFile(name)).value_or("<missing>"); }

    void SetClock(int year, int month, int day, int hour, int minute, int second = 0) {
        auto t = Culture::FromLocal({year, month, day, hour, minute, second});
        ASSERT_TRUE(t.has_value());
        run.engine().clock().Set(*t);
    }

    // Scene pieces, named so a test can tap or read them.
    static Label& LabelAt(Scene& s, const char* name, const char* text = "") {
        auto& l = s.CreateObject(name).AddComponent<Label>();
        l.text = text;
        return l;
    }
    static Image& ImageAt(Scene& s, const char* name) { return s.CreateObject(name).AddComponent<Image>(); }
    static Button& ButtonAt(Scene& s, const std::string& name, std::function<void()> onClick) {
        SceneObject& o = s.CreateObject(name);
        o.AddComponent<Image>();
        auto& b = o.AddComponent<Button>();
        b.AddListener(std::move(onClick));
        return b;
    }
    const std::vector<const Sprite*>& Avatars() { return run.engine().resources().LoadAll("Sprites/Avatars"); }
    const std::vector<const Sprite*>& DealerAvatars() { return run.engine().resources().LoadAll("Sprites/DealerAvatars"); }
    std::string SpriteOf(const char* name) const {
        const Image* i = run.ImageOf(name);
        return i && i->sprite ? i->sprite->name : std::string("<none>");
    }

    // Member order matters: run is declared after the clips, the store and build, so the engine is
    // destroyed while everything it may refer to still exists.
    AudioClip clickClip{"click", "", 0.1f}, errorClip{"error", "", 0.2f}, successClip{"success", "", 0.3f};
    PreferencesStore store;
    PlayerPrefs::Install install{store};
    std::filesystem::path dataDir;
    std::function<void(Scene&)> build;
    // The scene callback looks at build when the scene is loaded, not when it is registered. That
    // is why a derived constructor, which runs after this member is made, can still supply it.
    HeadlessRunner run{[this](Engine& e) {
        e.RegisterScene("Menu", [this](Scene& s) {
            if (build) build(s);
        });
        e.RegisterScene("Next", [](Scene&) {});
    }};
    // Set in the constructor; the components belong to the persistent scene, so these pointers
    // must not be deleted.
    AudioSource* music = nullptr;
    AudioSource* click = nullptr;
};

}  // namespace vaults::testing
