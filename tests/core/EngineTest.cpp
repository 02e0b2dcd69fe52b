/*
 * Drives the engine one frame at a time through a headless runner and checks when component
 * callbacks, scene loads, destruction, cloning and button taps take effect. Probe components write
 * tagged callback names into a journal owned by the fixture, and a test clears it before the
 * stretch it wants to compare. Loads and destructions asked for between frames are carried out at
 * the end of the next one, so the checks just before and just after a Step belong together. The
 * last part has a component destroy another object from inside its own OnDestroy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Component.h"
#include "platform/ui/Button.h"

namespace vaults {
namespace {

// Records its lifecycle into a shared journal.
class Probe : public ComponentBase<Probe> {
public:
    // The journal is borrowed and has to outlive the probe. With a null journal the probe writes
    // nothing but still counts its updates.
    explicit Probe(std::vector<std::string>* journal = nullptr, std::string tag = "") : journal_(journal), tag_(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        // Off by default, so expected journals need not list an "Update" for every frame; the
        // counter serves where frames matter.
        if (logUpdates) Note("Update");
    }
    void OnDestroy() override { Note("OnDestroy"); }
    int updates = 0;
    bool logUpdates = false;

private:
    void Note(const std::string& what) {
        if (journal_) journal_->push_back(tag_ + what);
    }
    std::vector<std::string>* journal_;
    std::string tag_;
};

struct EngineTest : ::testing::Test {
    // Declared before the runner because members are destroyed in reverse order: a probe that
    // notes something while the runner goes down still finds a live vector.
    std::vector<std::string> journal;
    // Registration order matters: A comes first and B second, which is the build index of 1 the
    // load test expects.
    HeadlessRunner run{[this](Engine& e) {
        e.RegisterScene("A", [this](Scene& s) {
            s.CreateObject("one").AddComponent<Probe>(&journal, "a1.");
            s.CreateObject("two").AddComponent<Probe>(&journal, "a2.");
        });
        e.RegisterScene("B", [this](Scene& s) { s.CreateObject("three").AddComponent<Probe>(&journal, "b.").logUpdates = true; });
    }};
    // The object must exist and carry a Probe, since neither pointer is checked.
    Probe& probe(const char* name) { return *run.Find(name)->GetComponent<Probe>(); }
};

TEST_F(EngineTest, SceneLoadRunsCallbacksInOrderAndAtTheEndOfTheFrame) {
    int loaded = 0;
    // The listener writes to the same journal as the probes, so its place among their callbacks is
    // compared too.
    run.engine().AddSceneLoadedListener([&](Scene& s) {
        journal.push_back("loaded " + s.name());
        ++loaded;
    });
    ASSERT_TRUE(run.Start("A"));
    // Start loads the scene without a Step. Awake and OnEnable come in pairs object by object, not
    // every Awake first, and Start waits for the first frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a1.Awake", "a1.OnEnable", "a2.Awake", "a2.OnEnable", "loaded A"}));
    journal.clear();
    run.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a1.Start", "a2.Start"}));
    EXPECT_EQ(probe("one").updates, 1);

    journal.clear();
    run.engine().LoadScene("B");
    EXPECT_EQ(run.scene()->name(), "A");  // not before the end of the frame
    run.Step();
    EXPECT_EQ(run.scene()->name(), "B");
    EXPECT_EQ(run.scene()->buildIndex(), 1);
    // The old scene is taken down object by object before the new one is built. B's probe logs its
    // updates, so the absence of b.Start and b.Update shows that a scene loaded at the end of a
    // frame gets neither in that frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a1.OnDisable", "a1.OnDestroy", "a2.OnDisable", "a2.OnDestroy", "b.Awake", "b.OnEnable",
                                                 "loaded B"}));
    // The load came after that frame's time had passed, so the level clock still stands at zero.
    // 0.25 is exact in binary, which lets the float step be compared with a double.
    EXPECT_DOUBLE_EQ(run.engine().time().timeSinceLevelLoad(), 0.0);
    run.Step(0.25f);
    EXPECT_DOUBLE_EQ(run.engine().time().timeSinceLevelLoad(), 0.25);
    EXPECT_EQ(loaded, 2);
    EXPECT_FALSE(run.engine().LoadScene("missing"));
    EXPECT_TRUE(run.console().HasErrors());
}

TEST_F(EngineTest, InactiveObjectsWakeWhenActivatedAndObjectsSurviveLoadsWhenMarked) {
    run.Start("A");
    journal.clear();
    SceneObject& hidden = run.scene()->CreateObject("hidden");
    // Hidden before the component is added, so Awake is held back as well as OnEnable.
    // SetActive(true) then runs both at once, without a Step.
    hidden.SetActive(false);
    hidden.AddComponent<Probe>(&journal, "h.");
    EXPECT_TRUE(journal.empty());
    hidden.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"h.Awake", "h.OnEnable"}));

    run.engine().DontDestroyOnLoad(*run.Find("one"));
    run.engine().LoadScene("B");
    run.Step();
    ASSERT_NE(run.Find("one"), nullptr);
    EXPECT_EQ(run.Find("two"), nullptr);
    // Exactly one more update: the survivor was neither dropped from the update pass nor entered
    // in it twice by the load.
    const int before = probe("one").updates;
    run.Step();
    EXPECT_EQ(probe("one").updates, before + 1);
}

// Frames with nothing to start skip the Start pass; whatever becomes startable later is still
// started at the next frame, however it came to be.
TEST_F(EngineTest, AComponentThatBecomesStartableLaterIsStartedAtTheNextFrame) {
    struct Case {
        const char* what;
        // Runs between frames and may step the engine itself, to let a frame go by while the probe
        // cannot be started yet.
        std::function<void(Scene&)> make;
    };
    const std::vector<Case> cases = {
        {"added", [&](Scene& s) { s.CreateObject("late").AddComponent<Probe>(&journal, "late."); }},
        {"its object shown",
         [&](Scene& s) {
             SceneObject& o = s.CreateObject("late");
             o.SetActive(false);
             o.AddComponent<Probe>(&journal, "late.");
             // This frame passes with the probe still hidden, so showing the object must be enough
             // to have the next frame look for something to start.
             run.Step();
             o.SetActive(true);
         }},
        {"enabled",
         [&](Scene& s) {
             Probe& p = s.CreateObject("late").AddComponent<Probe>(&journal, "late.");
             // The probe was enabled when added and is switched off before its first frame, so its
             // Start is still owed when it is switched on again.
             p.SetEnabled(false);
             run.Step();
             p.SetEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run.Start("A"));
        // Two frames give A's own probes their Start and leave nothing waiting when the case
        // begins.
        run.Step();
        run.Step();
        c.make(*run.scene());
        // Cleared after make, so a Start that ran too early inside it would count as 0 below, not
        // 1.
        journal.clear();
        run.Step();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "late.Start"), 1) << c.what;
        EXPECT_EQ(probe("late").updates, 1) << c.what;
    }
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    run.Start("A");
    SceneObject& parent = *run.Find("one");
    SceneObject& child = run.scene()->CreateObject("child", &parent);
    child.AddComponent<Probe>(&journal, "c.");
    run.Step();
    journal.clear();
    // Taken with parent and child both present. Destroy leaves the number alone until the Step,
    // after which it is lower by those two.
    const std::size_t count = run.scene()->objects().size();
    run.scene()->Destroy(parent);
    EXPECT_EQ(run.scene()->objects().size(), count);
    EXPECT_TRUE(journal.empty());
    run.Step();
    EXPECT_EQ(run.scene()->objects().size(), count - 2);
    // The search includes inactive objects, so one that was merely hidden instead of removed would
    // still be found.
    EXPECT_EQ(run.scene()->FindIncludingInactive("child"), nullptr);
    EXPECT_EQ(run.scene()->FindIncludingInactive("one"), nullptr);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "c.OnDestroy"), journal.end());
}

TEST_F(EngineTest, CloneCopiesComponentsChildrenAndPlacesAtWorldPosition) {
    run.Start("A");
    SceneObject& tmpl = run.scene()->CreateObject("template");
    tmpl.transform().SetLocalScale({2, 2, 1});
    // A value unlike the default, so the check on the clone shows that the field was copied and
    // not just a fresh Button added.
    tmpl.AddComponent<Button>().interactable = false;
    run.scene()->CreateObject("inner", &tmpl).transform().SetLocalPosition({5, 0, 0});
    SceneObject& canvas = run.scene()->CreateObject("canvas");
    canvas.transform().SetPosition({100, 100, 0});

    SceneObject& clone = run.scene()->Instantiate(tmpl, {300, 400, 0}, &canvas);
    EXPECT_EQ(clone.transform().position(), (Vec3{300, 400, 0}));
    // The position passed to Instantiate is a world position: under a canvas at (100, 100) it
    // becomes the local (200, 300).
    EXPECT_EQ(clone.transform().localPosition(), (Vec3{200, 300, 0}));
    EXPECT_EQ(clone.transform().localScale(), (Vec3{2, 2, 1}));
    ASSERT_NE(clone.GetComponent<Button>(), nullptr);
    EXPECT_NE(clone.GetComponent<Button>(), tmpl.GetComponent<Button>());
    EXPECT_FALSE(clone.GetComponent<Button>()->interactable);
    ASSERT_EQ(clone.children().size(), 1u);
    // The inner object keeps its local offset of 5, so it lands at 300 + 5 = 305. The clone's
    // scale of 2 does not stretch that offset to 10.
    EXPECT_EQ(clone.children()[0]->transform().position(), (Vec3{305, 400, 0}));
}

TEST_F(EngineTest, TapRunsHandlersWithTheButtonSelectedAndIgnoresHiddenButtons) {
    run.Start("A");
    SceneObject& o = run.scene()->CreateObject("btn");
    auto& b = o.AddComponent<Button>();
    SceneObject* seen = nullptr;
    // Read inside the handler, because the selection has to be in place while handlers run, not
    // just after the tap.
    b.AddListener([&] { seen = run.engine().selectedObject(); });
    EXPECT_TRUE(run.Tap("btn"));
    EXPECT_EQ(seen, &o);
    o.SetActive(false);
    EXPECT_FALSE(run.Tap("btn"));
    o.SetActive(true);
    b.interactable = false;
    // The object is visible again here, so the refusal comes from interactable alone.
    EXPECT_FALSE(run.TapButton(b));
}

}  // namespace
}  // namespace vaults

namespace vaults {
namespace {

// Destroys another object when it is destroyed itself.
class Chain : public ComponentBase<Chain> {
public:
    SceneObject* next = nullptr;
    void OnDestroy() override {
        // This request arrives while destructions are already being carried out, which is the case
        // the test below is about.
        if (next) scene().Destroy(*next);
    }
    // Has no end of its own, so it leaves the engine's routine count only when something else ends
    // it.
    Routine Forever() {
        for (;;) co_await WaitFrame();
    }
};

// By the time late's OnDestroy asks for early, a single forward walk over the objects would
// already have passed it. One Step must still remove both and end early's routine.
TEST_F(EngineTest, ObjectsDestroyedFromOnDestroyAreEndedInTheSamePass) {
    run.Start("A");
    Scene& s = *run.scene();
    SceneObject& early = s.CreateObject("early");  // before the one that asks for it to go
    auto& earlyChain = early.AddComponent<Chain>();
    SceneObject& late = s.CreateObject("late");
    late.AddComponent<Chain>().next = &early;
    earlyChain.StartRoutine(earlyChain.Forever());
    run.Step();
    s.Destroy(late);
    run.Step();
    EXPECT_EQ(s.FindIncludingInactive("early"), nullptr);
    EXPECT_EQ(run.engine().routines().size(), 0u);
    run.Frames(2);  // the routine of the destroyed component never runs again
}

}  // namespace
}  // namespace vaults
