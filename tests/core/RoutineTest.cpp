/*
 * Checks in which frame and in what order waiting routines resume, and when they and the tweens
 * they await come to an end. Host components supply small routines that write to a journal, mostly
 * with the frame number, while the tests choose the length of the frames. Frame numbers count from
 * the start of the scene, so the first Step is frame 1. Other tests check the engine's forecast of
 * when work is next due, and that jumping there gives the same results as running each frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Component.h"

namespace vaults {
namespace {

class Host : public ComponentBase<Host> {
public:
    std::vector<std::string>* journal = nullptr;

    // The tag is taken by value because the coroutine keeps its own copy across the wait; a
    // reference to the caller's temporary string would dangle by then.
    Routine Waits(std::string tag, double seconds) {
        journal->push_back(tag + " begins");
        co_await WaitSeconds(seconds);
        journal->push_back(tag + " resumes at frame " + std::to_string(time().frameCount()));
    }
    Routine Frames(std::string tag, int n) {
        for (int i = 0; i < n; ++i) {
            // The wait comes before the note, so starting the routine writes nothing and the n
            // notes fall in the n frames that follow.
            co_await WaitFrame();
            journal->push_back(tag + " frame " + std::to_string(time().frameCount()));
        }
    }
    Routine Parent() {
        // StartRoutine runs the child up to its first wait before the parent suspends, so "child
        // begins" is written at once.
        co_await StartRoutine(Waits("child", 0.1));
        journal->push_back("parent after child at frame " + std::to_string(time().frameCount()));
    }
    Routine MoveAndReport(SceneObject& target, Vec3 to, float seconds) {
        co_await engine().tweens().Move(target, to, seconds, true);
        journal->push_back("moved at frame " + std::to_string(time().frameCount()));
    }
};

struct RoutineTest : ::testing::Test {
    std::vector<std::string> journal;
    HeadlessRunner run{[](Engine& e) {
        e.RegisterScene("S", [](Scene& s) {
            s.CreateObject("host").AddComponent<Host>();
            s.CreateObject("other").AddComponent<Host>();
        });
        e.RegisterScene("T", [](Scene& s) { s.CreateObject("t"); });
    }};
    // Hooks up the journal on every call. A host has to be fetched through here before its
    // routines start, since they use the pointer unchecked.
    Host& host(const char* name = "host") {
        auto* h = run.Find(name)->GetComponent<Host>();
        h->journal = &journal;
        return *h;
    }
    void SetUp() override { run.Start("S"); }
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndEqualWaitsResumeTogetherInStartOrder) {
    Host& a = host("host");
    Host& b = host("other");
    // The second object's routine is started first, so the expected order can come only from the
    // order of starting and not from the order of the objects.
    b.StartRoutine(b.Waits("b", 0.3));
    a.StartRoutine(a.Waits("a", 0.3));
    EXPECT_EQ(journal, (std::vector<std::string>{"b begins", "a begins"}));
    run.Frames(2, 0.1f);
    EXPECT_EQ(journal.size(), 2u);
    run.Step(0.1f);  // 0.1 × 3 reaches 0.3 in the third frame
    EXPECT_EQ(journal, (std::vector<std::string>{"b begins", "a begins", "b resumes at frame 3", "a resumes at frame 3"}));
}

TEST_F(RoutineTest, WaitsOfZeroAndOneFrameResumeOnTheNextFrame) {
    Host& h = host();
    // A wait of zero seconds still gives up the current frame instead of running straight on.
    h.StartRoutine(h.Waits("zero", 0));
    h.StartRoutine(h.Frames("f", 2));
    run.Step();
    run.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"zero begins", "zero resumes at frame 1", "f frame 1", "f frame 2"}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    Host& h = host();
    h.StartRoutine(h.Parent());
    // Two frames of 0.05 reach the child's 0.1, and the parent goes on in that same frame 2, not
    // one later.
    run.Frames(6, 0.05f);
    EXPECT_EQ(journal, (std::vector<std::string>{"child begins", "child resumes at frame 2", "parent after child at frame 2"}));
}

TEST_F(RoutineTest, TheNextDueTimeIsTheShortestWaitLeftAndSteppingThatLongResumesIt) {
    Engine& e = run.engine();
    // A negative result means that nothing is due at any time, while zero means the very next
    // frame.
    EXPECT_LT(e.SecondsToNextDue(), 0);  // nothing waits: only an event brings work
    Host& h = host();
    h.StartRoutine(h.Parent());  // awaits its child, which waits 0.1 s
    h.StartRoutine(h.Waits("long", 0.7));
    run.Step(0.04f);
    // After 0.04 s the child has 0.06 left and the long wait 0.66, so the shorter one is reported.
    // Once it has resumed, the long wait has 0.7 - 0.04 - 0.06 = 0.6 left.
    EXPECT_NEAR(e.SecondsToNextDue(), 0.06, 1e-6);
    run.Step(static_cast<float>(e.SecondsToNextDue()));
    EXPECT_EQ(journal.back(), "parent after child at frame 2");
    EXPECT_NEAR(e.SecondsToNextDue(), 0.6, 1e-6);

    // Work for the very next frame: a routine waiting a frame, a post, a running tween.
    const std::vector<std::pair<const char*, std::function<void()>>> now = {
        {"frame wait", [&] { h.StartRoutine(h.Frames("f", 1)); }},
        {"post", [&] { e.Post([] {}); }},
        {"tween",
         [&] {
             e.tweens().Move(run.scene()->CreateObject("card"), {100, 0, 0}, 0.5f);
         }},
    };
    for (const auto& [what, start] : now) {
        start();
        EXPECT_EQ(e.SecondsToNextDue(), 0) << what;
        // One second outlasts the 0.5 s tween, and in the first round also the 0.6 s left of the
        // long wait. Nothing is due after it.
        run.RunFor(1.0);
        EXPECT_LT(e.SecondsToNextDue(), 0) << what;
    }
}

// Passing the frames in which nothing is due changes nothing a routine, a tween or a poll sees:
// every resume lands in the same frame at the same game time as when each frame is run.
TEST_F(RoutineTest, SteppingToTheNextDueFrameResumesEverythingInTheFrameFramesWould) {
    // Builds its own runner and journal, so the two ways of playing share no state.
    auto play = [&](bool skip) {
        std::vector<std::string> out;
        HeadlessRunner r{[&](Engine& e) { e.RegisterScene("S", [](Scene& s) { s.CreateObject("host").AddComponent<Host>(); }); }};
        r.Start("S");
        Host& h = *r.Find("host")->GetComponent<Host>();
        h.journal = &out;
        SceneObject& card = r.scene()->CreateObject("card");
        h.StartRoutine(h.Waits("half", 0.5));
        // Shorter than one frame of 0.1, so it is due in the first frame either way.
        h.StartRoutine(h.Waits("short", 0.015));
        h.StartRoutine(h.Parent());
        h.StartRoutine(h.MoveAndReport(card, {90, 0, 0}, 0.75f));
        h.StartRoutine(h.Waits("long", 2.35));
        const float dt = 0.1f;
        // The longest wait, 2.35, ends in frame 24 at 0.1 per frame. The guard of 100 just keeps a
        // forecast that never turns negative from looping forever.
        for (int guard = 0; guard < 100 && r.engine().SecondsToNextDue() >= 0; ++guard) {
            if (skip)
                r.StepToNextDue(dt, 1000);
            else
                r.Step(dt);
            // Written after the step, so the time mark follows whatever resumed in that frame.
            out.push_back("t " + std::to_string(r.engine().time().time()));
        }
        // Only the frames with work are journalled when skipping; keep the resumes and their times.
        std::vector<std::string> resumes;
        // Pairs each entry with the one after it. The last resume of a frame gets the frame's time
        // and an earlier one gets its neighbour, so the order within a frame is compared as well.
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].rfind("t ", 0) != 0) resumes.push_back(out[i] + " @ " + (i + 1 < out.size() ? out[i + 1] : ""));
        return resumes;
    };
    const auto frames = play(false);
    EXPECT_EQ(play(true), frames);
    // The parent and the mover write nothing on starting, which leaves half, short, child and long
    // to begin. The six resumes are these four, the parent and the mover.
    EXPECT_EQ(frames.size(), 10u);  // four begin, six resume
}

TEST_F(RoutineTest, StopAllEndsOnlyThatComponentsRoutinesForGood) {
    Host& a = host("host");
    Host& b = host("other");
    // Ten frames are more than the test runs, so without the stop this routine would go on writing
    // and still be counted at the end.
    a.StartRoutine(a.Frames("a", 10));
    b.StartRoutine(b.Frames("b", 2));
    run.Step();
    a.StopAllRoutines();
    run.Frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a frame 1", "b frame 1", "b frame 2"}));
    EXPECT_EQ(run.engine().routines().size(), 0u);
}

TEST_F(RoutineTest, RoutinesEndWithTheirComponentAndWithTheScene) {
    Host& a = host("host");
    Host& b = host("other");
    a.StartRoutine(a.Waits("a", 0.5));
    b.StartRoutine(b.Waits("b", 0.5));
    run.scene()->Destroy(a.gameObject());
    run.Step();
    run.engine().LoadScene("T");  // b's scene goes at the end of this frame
    run.Step();
    // Runs well past the 0.5 s both routines were waiting for, so one that had outlived its
    // component would have written its second line.
    run.RunFor(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a begins", "b begins"}));
    EXPECT_EQ(run.engine().routines().size(), 0u);
}

TEST_F(RoutineTest, RoutineOnASurvivingObjectWaitsAcrossASceneLoad) {
    Host& a = host("host");
    run.engine().DontDestroyOnLoad(a.gameObject());
    a.StartRoutine(a.Waits("a", 0.2));
    // The load happens at the end of frame 1, in the middle of the 0.2 s wait. The wait keeps its
    // progress and the frame count runs on, so it resumes in frame 2.
    run.engine().LoadScene("T");
    run.Frames(3, 0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a begins", "a resumes at frame 2"}));
}

TEST_F(RoutineTest, TweenSnapsMovesAndIsAwaitedThenRecycled) {
    Host& h = host();
    SceneObject& card = run.scene()->CreateObject("card");
    card.transform().SetPosition({0, 0, 0});
    // Odd distances make the rounding visible: a fifth of the way would be 20.2 and 10.2 if
    // positions were not snapped.
    h.StartRoutine(h.MoveAndReport(card, {101, 51, 0}, 0.5f));
    run.Step(0.1f);
    const Vec3 p = card.transform().position();
    EXPECT_EQ(p, p.Rounded());
    EXPECT_GT(p.x, 0);
    EXPECT_LT(p.x, 101);
    run.Frames(4, 0.1f);  // 0.5 s of moving ends in frame 5
    EXPECT_EQ(card.transform().position(), (Vec3{101, 51, 0}));
    EXPECT_EQ(run.engine().tweens().activeCount(), 0u);
    EXPECT_TRUE(journal.empty());
    run.Step(0.1f);  // the waiting routine sees it on the next frame
    EXPECT_EQ(journal, (std::vector<std::string>{"moved at frame 6"}));
    h.StartRoutine(h.MoveAndReport(card, {0, 0, 0}, 0.5f));
    EXPECT_EQ(run.engine().tweens().capacity(), 1u);  // the finished tween was reused
}

TEST_F(RoutineTest, DestroyingATweensTargetKillsTheTween) {
    Host& h = host();
    SceneObject& card = run.scene()->CreateObject("card");
    h.StartRoutine(h.MoveAndReport(card, {100, 0, 0}, 1.0f));
    run.Step();
    run.scene()->Destroy(card);
    // The tween has to go in the same pass that ends its target, or it would be left moving an
    // object that no longer exists.
    run.Step();
    EXPECT_EQ(run.engine().tweens().activeCount(), 0u);
}

}  // namespace
}  // namespace vaults
