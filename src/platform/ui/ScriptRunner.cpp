/*
 * Drives the game from a text script, one step a line. Parse reads the file and ParseText turns
 * its lines into steps, reporting each bad line and giving no runner if there was one, so a faulty
 * script runs nothing. Run then carries out the steps in order: input is handed over first and a
 * frame stepped after it, so its effect can be seen by the next step. A failed check is logged
 * with its script line and makes the result kFailed, but the steps after it still run.
 */
#include "platform/ui/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/Label.h"

namespace vaults {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The first word, and what follows it with the separating blanks dropped.
std::pair<std::string_view, std::string_view> Split(std::string_view s) {
    s = TrimLeft(s);
    std::size_t end = 0;
    while (end < s.size() && !IsSpace(s[end])) ++end;
    // "frames  10" gives "frames" and "10"; the first part is empty only when there is nothing but
    // blanks.
    return {s.substr(0, end), TrimLeft(s.substr(end))};
}

// A whole number from 0 up that fills the entire text: "12" gives 12, while "", "12x", "-1", "+3"
// and a number too big for an int give nothing.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

// The same rule for decimals, so "1.5" and "1e2" pass. from_chars also reads "inf" and "nan",
// which the isfinite test turns away.
std::optional<double> ParseSeconds(std::string_view s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

// A number of seconds no longer than a step may wait; the error names the step.
std::optional<double> ParseWait(std::string_view command, std::string_view text, const std::function<void(const std::string&)>& fail) {
    const auto seconds = ParseSeconds(text);
    if (!seconds) {
        fail(std::string(command) + ": '" + std::string(text) + "' is not a number of seconds");
        return std::nullopt;
    }
    if (*seconds > ScriptRunner::kLongestWait) {
        fail(std::string(command) + ": '" + std::string(text) + "' seconds is longer than a year (" +
             std::to_string(static_cast<long long>(ScriptRunner::kLongestWait)) + " s)");
        return std::nullopt;
    }
    return seconds;
}

// Whole frames of 1/60 s covering that many seconds (at most a year, so they fit an int).
int FramesFor(double seconds) { return static_cast<int>(std::ceil(seconds / ScriptRunner::kFrame - 1e-6)); }

// The active scene is searched first, so its object wins over one of the same name in the
// persistent scene. Null when neither has it.
SceneObject* FindActive(Engine& engine, std::string_view name) {
    if (Scene* s = engine.activeScene())
        if (SceneObject* o = s->Find(name)) return o;
    return engine.persistentScene().Find(name);
}

std::string Where(int line) { return "script:" + std::to_string(line) + ": "; }

}  // namespace

std::optional<ScriptRunner> ScriptRunner::Parse(const std::string& path, Console& console) {
    // Opening a pipe would wait for a writer forever, and a folder reads as an empty script.
    std::error_code ec;
    // The form with an error code does not throw. A missing path passes the check below and is
    // reported when the open fails.
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        console.Error("script: '" + path + "' is not a file (" +
                      (std::filesystem::is_directory(status) ? "a folder"
                       : std::filesystem::is_fifo(status)    ? "a pipe"
                                                             : "a device or socket") +
                      "); nothing was run");
        return std::nullopt;
    }
    // Binary, so the bytes arrive as they are; ParseText drops the carriage return of a line end
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        console.Error("script: cannot open '" + path + "'");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseText(text.str(), console);
}

// Cuts lines off the front of text until it is empty. A script of nothing but blank lines and
// remarks gives a runner without steps, which passes.
std::optional<ScriptRunner> ScriptRunner::ParseText(std::string_view text, Console& console) {
    ScriptRunner runner;
    bool ok = true;
    int lineNo = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        // Without a further newline nl is npos, which substr takes as all that is left, so a last
        // line with no line end is still read.
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string_view line = Trim(raw);
        // Skipped lines have been counted already, so the numbers in error messages match the
        // file. A # starts a remark only at the front of a line; in "log a#b" it belongs to the
        // name.
        if (line.empty() || line.front() == '#') continue;

        // Only reports and marks the parse as failed. The branch that calls it must go on to the
        // next line itself, or a half-filled step would be added.
        auto fail = [&](const std::string& why) {
            console.Error(Where(lineNo) + why);
            ok = false;
        };
        const auto [word, rest] = Split(line);
        // Quit is a placeholder here: each branch that accepts its line sets the kind.
        Step step{Step::Kind::Quit, lineNo, {}, {}, 0, 0};
        const std::string command(word);
        if (command == "tap" || command == "click" || command == "touch" || command == "screenshot" || command == "log" ||
            command == "expect-focus") {
            const bool object = command != "screenshot" && command != "log";
            if (rest.empty()) {
                fail(command + ": missing " + (object ? "object name" : "file name"));
                continue;
            }
            step.kind = command == "tap"          ? Step::Kind::Tap
                        : command == "click"      ? Step::Kind::Click
                        : command == "touch"      ? Step::Kind::Touch
                        : command == "screenshot" ? Step::Kind::Screenshot
                        : command == "log"        ? Step::Kind::Log
                                                  : Step::Kind::ExpectFocus;
            // The whole rest of the line is the name, so it may hold blanks: "tap New Game" looks
            // for "New Game".
            step.name = rest;
        } else if (command == "tap-card") {
            const auto index = ParseInt(rest);
            if (rest.empty()) {
                fail("tap-card: missing card index");
                continue;
            }
            if (!index) {
                fail("tap-card: '" + std::string(rest) + "' is not a card index");
                continue;
            }
            // A shorthand for a tap on a named object: "tap-card 7" taps "card_7". The name is
            // built from the number, so "07" gives "card_7" too, and errors while running speak of
            // "tap card_7".
            step.kind = Step::Kind::Tap;
            step.name = "card_" + std::to_string(*index);
        } else if (command == "key") {
            if (rest.empty()) {
                fail("key: missing key name");
                continue;
            }
            const auto key = KeyBindings::FromName(rest);
            if (!key) {
                fail("key: '" + std::string(rest) +
                     "' is not a key (Escape, Back, Enter, Space, 1 to 5, U, H, Tab, Shift+Tab, Up, Down, Left, Right)");
                continue;
            }
            step.kind = Step::Kind::Key;
            step.name = KeyBindings::NameOf(*key);
            // The key travels as a number in count, and Run casts it back.
            step.count = static_cast<int>(*key);
        } else if (command == "type") {
            if (rest.empty()) {
                fail("type: missing text");
                continue;
            }
            step.kind = Step::Kind::Type;
            // Blanks inside the text stay, but those at the end of the line were trimmed away.
            step.text = rest;
        } else if (command == "background" || command == "wait" || command == "wait-real") {
            if (rest.empty()) {
                fail(command + ": missing seconds");
                continue;
            }
            const auto seconds = ParseWait(command, rest, fail);
            // ParseWait has already reported what was wrong.
            if (!seconds) continue;
            step.kind = command == "background" ? Step::Kind::Background : command == "wait" ? Step::Kind::Wait : Step::Kind::WaitReal;
            step.seconds = *seconds;
        } else if (command == "frames") {
            const auto count = ParseInt(rest);
            if (rest.empty()) {
                fail("frames: missing frame count");
                continue;
            }
            if (!count) {
                fail("frames: '" + std::string(rest) + "' is not a frame count");
                continue;
            }
            step.kind = Step::Kind::Frames;
            // 0 is accepted and steps no frame.
            step.count = *count;
        } else if (command == "expect-label") {
            // The text is the rest of the line, as written after one run of blanks.
            std::string_view after = TrimLeft(raw);
            // Starts again from raw, because line has lost the blanks at its end, which here
            // belong to the expected text. The command word is stepped over by its length.
            after.remove_prefix(word.size());
            after = TrimLeft(after);
            std::size_t end = 0;
            while (end < after.size() && !IsSpace(after[end])) ++end;
            if (end == 0) {
                fail("expect-label: missing object name");
                continue;
            }
            step.kind = Step::Kind::ExpectLabel;
            step.name = after.substr(0, end);
            std::string_view expected = after.substr(end);
            // Exactly one blank is dropped and further ones count as text: "expect-label Score  5"
            // with two blanks expects " 5". With nothing after the name, the label must be empty.
            if (!expected.empty()) expected.remove_prefix(1);
            step.text = expected;
        } else if (command == "wait-label") {
            // "wait-label Score 2 New record" gives "Score", "2" and "New record". The name ends
            // at the first blank, and unlike expect-label the text has no blanks at either end.
            // Leaving the text out waits for an empty label.
            const auto [name, afterName] = Split(rest);
            const auto [secondsText, expected] = Split(afterName);
            if (name.empty() || secondsText.empty()) {
                fail("wait-label: needs an object name, seconds and the text");
                continue;
            }
            const auto seconds = ParseWait(command, secondsText, fail);
            if (!seconds) continue;
            step.kind = Step::Kind::WaitLabel;
            step.name = name;
            step.seconds = *seconds;
            step.text = expected;
        } else if (command == "quit") {
            if (!rest.empty()) {
                fail("quit: takes nothing, got '" + std::string(rest) + "'");
                continue;
            }
            step.kind = Step::Kind::Quit;
        } else {
            fail("unknown step '" + command + "'");
            continue;
        }
        runner.steps_.push_back(std::move(step));
    }
    if (!ok) return std::nullopt;
    return runner;
}

// Clicks the button itself, wherever it is drawn. A missing object, one without a Button or a
// button not tappable now fails before any frame is stepped.
bool ScriptRunner::Tap(Engine& engine, const StepFrame& step, const Step& s) {
    SceneObject* object = FindActive(engine, s.name);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (!button || !button->tappable()) {
        engine.console().Error(Where(s.line) + "tap " + s.name + ": " +
                               (!object   ? "no such active object"
                                : !button ? "not a button"
                                          : "the button is not tappable"));
        return false;
    }
    // The click lands in the input phase of the next frame, as a player's would.
    auto clicked = UiInput::PostClick(engine, *button);
    // The posted click is handled during this frame, so the result behind clicked must not be read
    // before it.
    step(kFrame);
    if (!*clicked) engine.console().Error(Where(s.line) + "tap " + s.name + ": the button could not be clicked on the next frame");
    return *clicked;
}

// Serves both click and touch: presses the screen at the object's centre and judges by what is
// selected afterwards whether the press got there, so something lying over the object makes the
// step fail.
bool ScriptRunner::Click(Engine& engine, const StepFrame& step, const Step& s) {
    const char* verb = s.kind == Step::Kind::Touch ? "touch " : "click ";
    SceneObject* object = FindActive(engine, s.name);
    if (!object) {
        engine.console().Error(Where(s.line) + verb + s.name + ": no such active object");
        return false;
    }
    // Where it is drawn: the centre of its rectangle.
    const Vec3 at = object->transform().position();
    const Scene* scene = engine.activeScene();
    // Cleared first, so that finding the object selected after the frame shows this press did it
    // and not an earlier one.
    engine.SetSelectedObject(nullptr);
    // With pointer_ set, the press goes through it and says whether it is a touch. Otherwise a Tap
    // event is queued, and click and touch do the same.
    if (pointer_)
        pointer_(at.x, at.y, s.kind == Step::Kind::Touch);
    else
        engine.QueueInput(InputEvent{InputEvent::Kind::Tap, at.x, at.y, {}, {}});
    step(kFrame);
    // A change of scene counts as success too, since a press that loads another scene may leave
    // nothing of the old one selected.
    if (engine.selectedObject() == object || engine.activeScene() != scene) return true;
    engine.console().Error(Where(s.line) + verb + s.name + ": the press at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                           std::to_string(static_cast<int>(at.y)) + ") did not reach it");
    return false;
}

void ScriptRunner::Background(Engine& engine, const StepFrame& step, const Step& s) {
    // The events come as the system sends them: away for a frame, the wall clock moves on, back.
    engine.QueueInput(InputEvent{InputEvent::Kind::Background, 0, 0, {}, {}});
    step(kFrame);
    // Skipped between the two frames, so the clock has already moved on when the game handles its
    // return. An hour away still costs two frames.
    engine.clock().Skip(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(s.seconds)));
    engine.QueueInput(InputEvent{InputEvent::Kind::Foreground, 0, 0, {}, {}});
    step(kFrame);
}

void ScriptRunner::WaitReal(Engine& engine, const StepFrame& step, const Step& s) {
    // Frames keep coming, each at its 1/60 s of the wall clock, so the game stays up for that long
    // however fast the machine runs them.
    const auto start = std::chrono::steady_clock::now();
    // The steady clock measures the wait, so a change of the system time does not stretch or
    // shorten it.
    const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s.seconds));
    auto next = start;
    while (!engine.quitRequested() && std::chrono::steady_clock::now() < end) {
        step(kFrame);
        // Counted on from the last due time and not from now, so a slow frame is made up for by
        // shorter sleeps after it. 16667 microseconds is 1/60 s rounded up.
        next += std::chrono::microseconds(16667);
        // The smaller of the two keeps the last sleep from running past the end.
        std::this_thread::sleep_until(std::min(next, end));
    }
}

bool ScriptRunner::ExpectLabel(Engine& engine, const Step& s) {
    SceneObject* object = FindActive(engine, s.name);
    const Label* label = object ? object->GetComponent<Label>() : nullptr;
    // A missing object also ends up here, as label is null in both cases; the message tells them
    // apart.
    if (!label) {
        engine.console().Error(Where(s.line) + "expect-label " + s.name + ": " + (object ? "no label on it" : "no such active object"));
        return false;
    }
    // Compared exactly, case and blanks included, and at once: no frame is stepped, so a text
    // still to come needs wait-label.
    if (label->text == s.text) return true;
    engine.console().Error(Where(s.line) + "expect-label " + s.name + ": expected \"" + s.text + "\", got \"" + label->text + "\"");
    return false;
}

bool ScriptRunner::WriteLog(Engine& engine, const Step& s) {
    // An existing file is replaced. It gets the console's lines up to this step; later ones need
    // another log step.
    std::ofstream out(s.name, std::ios::binary | std::ios::trunc);
    // Warnings and errors keep their tag, so a run can be checked for them.
    for (const auto& line : engine.console().Lines()) {
        if (line.level == Console::Level::Error) out << "error: ";
        if (line.level == Console::Level::Warning) out << "warning: ";
        out << line.text << '\n';
    }
    // Flushed before the test, so a write error that shows only when the buffer is emptied still
    // fails the step. A failed open is caught by the same test.
    out.flush();
    if (out) return true;
    engine.console().Error(Where(s.line) + "log: cannot write '" + s.name + "'");
    return false;
}

bool ScriptRunner::WaitLabel(Engine& engine, const StepFrame& step, const Step& s) {
    // 0.5 s gives 30 frames and 0.51 s gives 31. The small amount FramesFor subtracts keeps a
    // rounding error from turning an exact 30 into 31.
    const int frames = FramesFor(s.seconds);
    // Looks once more than it steps: 2 s means up to 120 frames and 121 looks. The first look
    // comes before any frame, so a text already there passes at once and a wait of 0 s still
    // checks.
    for (int i = 0; i <= frames && !engine.quitRequested(); ++i) {
        SceneObject* object = FindActive(engine, s.name);
        const Label* label = object ? object->GetComponent<Label>() : nullptr;
        if (label && label->text == s.text) return true;
        if (i < frames) step(kFrame);
    }
    // Also reached when the game quits during the wait. The object is looked up afresh for the
    // message, as a frame may have removed the one found earlier.
    SceneObject* object = FindActive(engine, s.name);
    const Label* label = object ? object->GetComponent<Label>() : nullptr;
    engine.console().Error(Where(s.line) + "wait-label " + s.name + ": \"" + s.text + "\" did not show within " +
                           std::to_string(s.seconds) + " s (last \"" + (label ? label->text : std::string("no label")) + "\")");
    return false;
}

bool ScriptRunner::ExpectFocus(Engine& engine, const Step& s) {
    // A hidden ring counts as no focus, even if the engine still has a focused object.
    const SceneObject* focused = engine.focusShown() ? engine.focusedObject() : nullptr;
    if (focused && focused->name() == s.name) return true;
    engine.console().Error(Where(s.line) + "expect-focus " + s.name + ": the ring is " +
                           (!engine.focusShown() ? std::string("hidden")
                            : focused            ? "on " + focused->name()
                                                 : std::string("on nothing")));
    return false;
}

int ScriptRunner::Run(Engine& engine, const StepFrame& step, const Screenshot& screenshot) {
    bool passed = true;
    for (const Step& s : steps_) {
        // A script with steps left when the game quits fails, even if all before it passed. The
        // waiting loops below stop early on a quit and leave the report to this check.
        if (engine.quitRequested()) {
            engine.console().Error(Where(s.line) + "the game quit before this step");
            return kFailed;
        }
        switch (s.kind) {
            // The call stands before passed, here and in the cases below: the other way round, &&
            // would skip the step once an earlier one had failed.
            case Step::Kind::Tap: passed = Tap(engine, step, s) && passed; break;
            case Step::Kind::Click:
            case Step::Kind::Touch: passed = Click(engine, step, s) && passed; break;
            case Step::Kind::Key:
                // Like a tap, the press lands in the input phase of the next frame.
                if (keyboard_)
                    keyboard_(static_cast<Key>(s.count));
                else
                    engine.QueueInput(InputEvent{InputEvent::Kind::Key, 0, 0, {}, static_cast<Key>(s.count)});
                // Nothing checks what the key did, so a key step cannot fail by itself; an expect
                // step after it has to look.
                step(kFrame);
                break;
            case Step::Kind::Type:
                // The whole text goes in as one event and takes one frame, however long it is.
                engine.QueueInput(InputEvent{InputEvent::Kind::Text, 0, 0, s.text, {}});
                step(kFrame);
                break;
            case Step::Kind::Background: Background(engine, step, s); break;
            case Step::Kind::Wait: {
                // Whole frames until that much game time has passed.
                const int frames = FramesFor(s.seconds);
                for (int i = 0; i < frames && !engine.quitRequested(); ++i) step(kFrame);
                break;
            }
            case Step::Kind::WaitReal: WaitReal(engine, step, s); break;
            case Step::Kind::Frames:
                for (int i = 0; i < s.count && !engine.quitRequested(); ++i) step(kFrame);
                break;
            case Step::Kind::Screenshot:
                // Without a screenshot function the step fails; that is tested first, so an unset
                // one is not called.
                if (!screenshot || !screenshot(s.name)) {
                    engine.console().Error(Where(s.line) + "screenshot: '" + s.name + "' was not saved");
                    passed = false;
                }
                break;
            case Step::Kind::ExpectLabel: passed = ExpectLabel(engine, s) && passed; break;
            case Step::Kind::WaitLabel: passed = WaitLabel(engine, step, s) && passed; break;
            case Step::Kind::ExpectFocus: passed = ExpectFocus(engine, s) && passed; break;
            case Step::Kind::Log: passed = WriteLog(engine, s) && passed; break;
            // Ends the run at once, so steps after a quit are not carried out.
            case Step::Kind::Quit: engine.Quit(); return passed ? kPassed : kFailed;
        }
    }
    // Running out of steps gives the same verdict as quit but does not ask the engine to quit.
    return passed ? kPassed : kFailed;
}

}  // namespace vaults
