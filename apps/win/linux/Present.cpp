/*
 * Two kinds of person hands and the presenter start-up behind --present. The stream hands queue
 * clicks and keys into the machine's input stream and then wait for the scripted user to go idle.
 * The X hands run one xdotool child per action, so the input reaches the machine through the X
 * server and the presenter; they pause before waiting idle. XHands and StartPresenting both return
 * null with the reason in `error` when DISPLAY is empty.
 */
#include "apps/win/linux/Present.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "apps/win/linux/PointerMoves.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/user.input.h"
#include "host/win/wide.h"
#include "tools/scripted-user/ScriptedUser.h"
#if SETUP_PRESENTER
#include "host/win/present.h"
#endif

extern char** environ;

namespace setupapp {

namespace {

class PresentStreamHands : public PersonHands {
public:
    PresentStreamHands(sim::Machine& machine, scripted::ScriptedUser& user) : machine_(machine), user_(user) {}
    void Click(POINT at) override { user_.ClickAt(at); }
    void DoubleClick(POINT at) override {
        sim::InputStream& input = machine_.State<sim::InputStream>();
        // The first click carries the person's click pause and the second none, so the two land as
        // one double click.
        input.Click(at.x, at.y, sim::MouseButton::Left, scripted::ClickPause());
        input.Click(at.x, at.y, sim::MouseButton::Left, 0);
        user_.WaitIdle();
    }
    void Press(int virtualKey, int times) override {
        // All presses are queued before a single WaitIdle, so the whole sequence is handled before
        // Press returns.
        for (int i = 0; i < times; ++i) machine_.State<sim::InputStream>().Key(virtualKey);
        user_.WaitIdle();
    }
    void Type(const std::u16string& text) override { user_.Type(text); }
    bool Settle() override { return user_.WaitIdle(); }

private:
    sim::Machine& machine_;
    scripted::ScriptedUser& user_;
};

// The X key name of the virtual keys the person presses.
const char* PresentKeyName(int virtualKey) {
    switch (virtualKey) {
    case VK_RETURN: return "Return";
    case VK_ESCAPE: return "Escape";
    case VK_TAB: return "Tab";
    case VK_BACK: return "BackSpace";
    case VK_END: return "End";
    case VK_SPACE: return "space";
    default: return nullptr;
    }
}

class PresentXHands : public PersonHands {
public:
    explicit PresentXHands(scripted::ScriptedUser& user) : user_(user) {}
    void Click(POINT at) override {
        // The click pause before each click keeps clicks at one point apart, so two single clicks
        // are not taken as a double click.
        std::this_thread::sleep_for(std::chrono::milliseconds(scripted::ClickPause()));
        // The move and the click go in one xdotool command; when the pointer already stands at
        // `at`, only the click words remain.
        Run(Then(pointer_.To(at), {"click", "1"}));
    }
    void DoubleClick(POINT at) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(scripted::ClickPause()));
        // Button 1 clicked twice, 10 ms apart, makes the double click.
        Run(Then(pointer_.To(at), {"click", "--repeat", "2", "--delay", "10", "1"}));
    }
    void Press(int virtualKey, int times) override {
        const char* name = PresentKeyName(virtualKey);
        if (!name || times <= 0) return;
        Run({"key", "--repeat", std::to_string(times), "--delay", "10", name});
    }
    // The `--` ends xdotool's options, so text that starts with '-' is typed and not read as an
    // option.
    void Type(const std::u16string& text) override { Run({"type", "--delay", "20", "--", hostwin::ToUtf8(text)}); }
    bool Settle() override {
        // The X events reach the input stream through the presenter's own thread: give them the
        // moment they take before waiting for the stream to drain.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return user_.WaitIdle();
    }

private:
    static std::vector<std::string> Then(std::vector<std::string> first, std::vector<std::string> next) {
        first.insert(first.end(), next.begin(), next.end());
        return first;
    }
    // xdotool with these arguments, no shell between: what the person types stays text.
    static void Run(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // Waiting for xdotool to exit keeps each action finished before the next one starts.
        if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return;
        int status = 0;
        waitpid(child, &status, 0);
    }

    scripted::ScriptedUser& user_;
    PointerMoves pointer_;
};

}  // namespace

std::unique_ptr<PersonHands> StreamHands(sim::Machine& machine, scripted::ScriptedUser& user) {
    return std::make_unique<PresentStreamHands>(machine, user);
}

std::unique_ptr<PersonHands> XHands(scripted::ScriptedUser& user, std::string& error) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    // The shell's command -v checks that xdotool is on PATH before hands that need it are handed
    // out.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        error = "xdotool is not installed";
        return nullptr;
    }
    return std::make_unique<PresentXHands>(user);
}

std::shared_ptr<void> StartPresenting(sim::Machine& machine, std::string& error) {
#if SETUP_PRESENTER
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    // The machine's display settings name the x11 presenter before the presenter is started.
    machine.State<sim::Display>().Change([](sim::DisplaySettings& settings) { settings.presenter = "x11"; });
    std::shared_ptr<void> presenter = hostwin::StartPresenter();
    // A null presenter is reported as the display named in DISPLAY being out of reach.
    if (!presenter) error = std::string("the X display ") + display + " cannot be reached";
    return presenter;
#else
    (void)machine;
    error = "this build has no X11 presenter";
    return nullptr;
#endif
}

}  // namespace setupapp
