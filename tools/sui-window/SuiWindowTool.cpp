#include "tools/sui-window/SuiWindowTool.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "host/input/InputFile.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/com.h"
#include "host/win/debugoutput.h"
#include "host/win/present.h"
#include "host/win/user.paint.h"
#include "host/win/user.screen.h"
#include "host/win/wide.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/SableDialog.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/SuiElements.h"
#include "tools/scripted-user/ScriptedUser.h"
#include "tools/sui-window/InputScript.h"
#include "tools/sui-window/StandInFlash.h"

namespace suiwindow {

namespace {

namespace fs = std::filesystem;

constexpr const char* kResourceFolder = "C:\\Setup\\";

// A host file the command line names; false with "cannot read PATH: WHY" on the error stream (a
// folder, a missing or, unless it may be, an empty file).
bool ReadHostFile(const std::string& path, std::string& bytes, std::ostream& errors,
                  hostinput::EmptyFile empty = hostinput::EmptyFile::kRefused) {
    std::string why;
    if (hostinput::ReadInputFile(path, bytes, why, empty)) return true;
    errors << hostinput::CannotRead(path, why) << "\n";
    return false;
}

// The element name the document starts with ("" when there is none).
std::string RootElementName(const std::string& text) {
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        char next = at + 1 < text.size() ? text[at + 1] : 0;
        if (std::isalpha(static_cast<unsigned char>(next))) {
            size_t end = text.find_first_of(" \t\r\n/>", at + 1);
            return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        }
        ++at;
    }
    return "";
}

// Builds the markup document into the window, as the window's own loading does, but keeps the
// reader's message: false with it in `error`. A wizard's frame buttons give way to the document's
// (what SableWizard::LoadPages does first); a dialog keeps its frame, a window starts empty.
bool LoadMarkup(Window& window, const std::u16string& identifier, std::string& error) {
    if (auto* wizard = window.As<SableWizard>())
        wizard->LoadPages(u"");
    else
        window.DeleteAllChildren();
    ElementParser parser;
    parser.ParseResource(identifier.c_str(), &window);
    if (!parser.HasError()) return true;
    error = hostwin::ToUtf8(parser.GetErrorText());
    return false;
}

// Plays the script and writes the pictures, step by step, between the window's messages.
class Runner {
public:
    Runner(const ToolOptions& options, std::vector<ScriptStep> steps, std::ostream& errors)
        : options_(options), steps_(std::move(steps)), errors_(errors) {}

    // A step by name failed: the run ended early.
    bool Failed() const { return failed_; }

    void AfterMessage(Window& window, UINT message) {
        HWND hwnd = window.GetHwnd();
        if (!hwnd || busy_) return;
        busy_ = true;
        if (!painted_ && message == WM_PAINT && !window.IsLayoutPending()) {
            painted_ = true;
            if (!options_.png.empty()) WritePng(hwnd, options_.png);
        }
        if (painted_) Advance(window, message == WM_NULL);
        busy_ = false;
    }

private:
    void WritePng(HWND hwnd, const std::string& path) {
        // Native child windows (hosted controls) paint themselves: theirs too, before the picture.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (!hostwin::WriteWindowPng(hwnd, path)) errors_ << "cannot write " << path << "\n";
    }

    // Steps that look at the window as it is now: they wait until everything before them was handled.
    static bool IsBarrier(const ScriptStep& step) {
        switch (step.kind) {
            case ScriptStep::Kind::Png:
            case ScriptStep::Kind::ScreenPng:
            case ScriptStep::Kind::ClickNamed:
            case ScriptStep::Kind::MoveNamed:
            case ScriptStep::Kind::TypeNamed:
            case ScriptStep::Kind::Expect:
            case ScriptStep::Kind::Drag:
            case ScriptStep::Kind::Choose: return true;
            default: return false;
        }
    }

    // `kicked`: the message just handled was the nudge posted below.
    void Advance(Window& window, bool kicked) {
        sim::InputStream& input = sim::Machine::Current().State<sim::InputStream>();
        bool queued = false;  // steps were queued by this call
        while (input.Idle() && next_ < steps_.size()) {
            const ScriptStep& step = steps_[next_];
            if (IsBarrier(step)) {
                // What the input made may still wait in the queue (a button's command is posted):
                // a nudge behind it first, and the step when the nudge comes back.
                if (!kicked) {
                    PostMessageW(window.GetHwnd(), WM_NULL, 0, 0);
                    return;
                }
                ++next_;
                if (step.kind == ScriptStep::Kind::Png) {
                    WritePng(window.GetHwnd(), step.path);
                    continue;
                }
                if (step.kind == ScriptStep::Kind::ScreenPng) {
                    RedrawWindow(window.GetHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                    if (!hostwin::WriteScreenPng(step.path)) errors_ << "cannot write " << step.path << "\n";
                    continue;
                }
                if (!PlayNamed(window, step, input)) {
                    next_ = steps_.size();
                    failed_ = true;
                    window.EndWithResult(2);  // closed as cancelled; the tool then answers its failure
                    return;
                }
                queued = true;
                continue;
            }
            while (next_ < steps_.size() && !IsBarrier(steps_[next_])) Queue(input, steps_[next_++]);
            queued = true;
        }
        if (!input.Idle()) {
            // Steps that make no message of their own (a wait, a move over nothing) still move on:
            // one nudge behind them. Never a nudge for a nudge that queued nothing, or the posted
            // nudges would keep the input's own messages waiting.
            if (!kicked || queued) PostMessageW(window.GetHwnd(), WM_NULL, 0, 0);
        } else if (next_ == steps_.size() && !options_.present && !failed_) {
            // Nothing more to do headless: as if cancelled, once what the last input posted ran.
            if (kicked)
                window.EndWithResult(2);
            else
                PostMessageW(window.GetHwnd(), WM_NULL, 0, 0);
        }
    }

    // A step by accessible name, found in the window as it is now; false (with the reason told)
    // when the element is missing or refuses.
    bool PlayNamed(Window& window, const ScriptStep& step, sim::InputStream& input) {
        if (step.kind == ScriptStep::Kind::Choose) {
            errors_ << "line " << step.line << ": choose is played on the Mac only\n";
            return false;
        }
        scripted::ScriptedUser user(sim::Machine::Current(), 0, std::chrono::milliseconds(0));
        std::optional<scripted::Accessible> root = user.WindowObject(window.GetHwnd());
        std::optional<scripted::Accessible> element, target;
        // Typing goes to a text field of that name before anything else named so (its label).
        if (root && step.kind == ScriptStep::Kind::TypeNamed) element = user.Find(*root, step.name, ROLE_SYSTEM_TEXT);
        if (root && !element) element = user.Find(*root, step.name, 0);
        if (element && step.kind == ScriptStep::Kind::Drag) target = user.Find(*root, step.target, 0);
        bool ok = element && (step.kind != ScriptStep::Kind::Drag || target);
        if (ok && (step.kind == ScriptStep::Kind::ClickNamed || step.kind == ScriptStep::Kind::MoveNamed)) {
            std::optional<POINT> at = user.ClickPoint(*element);
            ok = at.has_value();
            if (ok && step.kind == ScriptStep::Kind::MoveNamed) input.MoveTo(at->x, at->y);
            else if (ok) input.Click(at->x, at->y, sim::MouseButton::Left, scripted::ClickPause());  // never a double click
        } else if (ok && step.kind == ScriptStep::Kind::TypeNamed) {
            ok = user.Focus(*element);
            // Typed here, until the input is used up: the keys of a native control go to its own
            // window, so the runner would not see them handled.
            if (ok) scripted::ScriptedUser(sim::Machine::Current()).Type(step.text);
        } else if (ok && step.kind == ScriptStep::Kind::Drag) {
            user.QueueDrag(element->Location().Centre(), target->Location().Centre());
        }
        if (!ok) errors_ << "line " << step.line << ": " << user.LastError() << "\n";
        return ok;
    }

    static void Queue(sim::InputStream& input, const ScriptStep& step) {
        switch (step.kind) {
            case ScriptStep::Kind::Move: input.MoveTo(step.x, step.y); break;
            case ScriptStep::Kind::Click: input.Click(step.x, step.y); break;
            case ScriptStep::Kind::Key:
                for (int held : step.modifiers) input.KeyDown(held);
                input.Key(step.key);
                for (auto it = step.modifiers.rbegin(); it != step.modifiers.rend(); ++it) input.KeyUp(*it);
                break;
            case ScriptStep::Kind::Type: input.Type(step.text); break;
            case ScriptStep::Kind::Wait: input.Wait(step.milliseconds); break;
            case ScriptStep::Kind::Hold:
                for (int held : step.modifiers) input.KeyDown(held);
                input.Hold(step.key, step.milliseconds, sim::Machine::Current().State<sim::Keyboard>().Repeat());
                for (auto it = step.modifiers.rbegin(); it != step.modifiers.rend(); ++it) input.KeyUp(*it);
                break;
            default: break;  // the steps by name are played by PlayNamed
        }
    }

    const ToolOptions& options_;
    std::vector<ScriptStep> steps_;
    std::ostream& errors_;
    size_t next_ = 0;
    bool painted_ = false;
    bool busy_ = false;
    bool failed_ = false;
};

template <class Base>
class ToolWindow : public Base {
public:
    template <class... Args>
    explicit ToolWindow(Runner& runner, Args... args) : Base(args...), runner_(runner) {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        LRESULT result = Base::HandleMessage(message, wParam, lParam, handled);
        runner_.AfterMessage(*this, message);
        return result;
    }

private:
    Runner& runner_;
};

bool CopyToMachine(sim::Machine& machine, const std::string& host, const std::string& name, std::ostream& errors,
                   hostinput::EmptyFile empty = hostinput::EmptyFile::kRefused) {
    std::string bytes;
    if (!ReadHostFile(host, bytes, errors, empty)) return false;
    machine.disk().WriteFile(kResourceFolder + name, bytes);
    return true;
}

// A resource may be an empty file; a folder that cannot be listed to its end is named with why.
bool CopyResources(sim::Machine& machine, const std::string& host, std::ostream& errors) {
    std::error_code ec;
    if (!fs::is_directory(host, ec))
        return CopyToMachine(machine, host, fs::path(host).filename().string(), errors, hostinput::EmptyFile::kAllowed);
    fs::recursive_directory_iterator it(host, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        std::string relative = it->path().lexically_relative(host).string();
        for (char& c : relative)
            if (c == '/') c = '\\';
        if (!CopyToMachine(machine, it->path().string(), relative, errors, hostinput::EmptyFile::kAllowed)) return false;
    }
    if (ec) errors << hostinput::CannotRead(host, ec.message()) << "\n";
    return !ec;
}

}  // namespace

bool ParseArguments(int argc, const char* const* argv, ToolOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--frame") ok = value(options.frame);
        else if (arg == "--resources") ok = value(options.resources);
        else if (arg == "--png") ok = value(options.png);
        else if (arg == "--input") ok = value(options.input);
        else if (arg == "--present") options.present = true;
        else if (arg == "--fixed-font") options.fixedFont = true;
        else if (arg == "--visual-styles") options.visualStyles = true;
        else if (arg == "--flash-stand-in") options.flashStandIn = true;
        else if (arg.rfind("-", 0) == 0) ok = false, error = "unknown option '" + arg + "'";
        else if (!options.markup.empty()) ok = false, error = "unexpected argument '" + arg + "'";
        else options.markup = arg;
        if (!ok) return false;
    }
    if (options.markup.empty()) {
        error = "no MARKUP document given";
        return false;
    }
    return true;
}

int RunSuiWindow(const ToolOptions& options, std::ostream& errors) {
    std::vector<ScriptStep> steps;
    if (!options.input.empty()) {
        std::string script, error;
        // A script with nothing in it plays nothing, as one of comments only.
        if (!ReadHostFile(options.input, script, errors, hostinput::EmptyFile::kAllowed)) return kToolFailed;
        if (!ParseInputScript(script, steps, error)) {
            errors << options.input << ": " << error << "\n";
            return kToolFailed;
        }
    }
    std::string markupText;
    if (!ReadHostFile(options.markup, markupText, errors)) return kToolFailed;

    sim::ScopedMachine machine;
    machine->clock().UseManual();
    machine->State<sim::Display>().Change([&](sim::DisplaySettings& s) {
        if (options.present) s.presenter = "x11";
        if (options.fixedFont) s.fontMode = sim::FontMode::Fixed;
        if (options.visualStyles) s.visualStyles = true;
    });
    // The UI thread's apartment, as the programs start it: hosted controls (the browser) are COM objects.
    bool comStarted = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_OK;
    std::optional<ScopedStandInFlash> flash;
    if (options.flashStandIn) flash.emplace();
    if (!SuiInitialize(false)) {
        if (comStarted) CoUninitialize();
        errors << "the framework did not start\n";
        return kToolFailed;
    }
    RegisterSuiElements();
    SuiSetAllowFileResources(true);
    SuiSetResourceFolder(u"C:\\Setup");
    int result = kToolFailed;
    {
        std::string markupName = fs::path(options.markup).filename().string();
        std::string frameName;
        bool ok = (options.resources.empty() || CopyResources(*machine, options.resources, errors)) &&
                  CopyToMachine(*machine, options.markup, markupName, errors);
        if (ok && !options.frame.empty()) {
            frameName = fs::path(options.frame).filename().string();
            ok = CopyToMachine(*machine, options.frame, frameName, errors);
        } else if (ok && !options.defaultFrame.empty()) {
            // A missing default frame leaves dialogs frameless, as on a machine without the file.
            std::string bytes, why;
            if (hostinput::ReadInputFile(options.defaultFrame, bytes, why))
                machine->disk().WriteFile("C:\\Setup\\SableDialogFrame.sui", bytes);
        }
        if (ok) {
            std::u16string markupId = hostwin::FromUtf8(markupName), frameId = hostwin::FromUtf8(frameName);
            Runner runner(options, std::move(steps), errors);
            std::unique_ptr<Window> window;
            std::string root = RootElementName(markupText);
            // The frame first, the document after it, so that a document that does not load is
            // told by the reader, whatever its root.
            if (root == "SableWizard")
                window = std::make_unique<ToolWindow<SableWizard>>(runner, u"", frameId.c_str());
            else if (root == "SableDialog")
                window = std::make_unique<ToolWindow<SableDialog>>(runner, u"", frameId.c_str());
            else
                window = std::make_unique<ToolWindow<Window>>(runner);
            std::string loadError;
            if (!LoadMarkup(*window, markupId, loadError)) {
                errors << options.markup << ": the markup does not load: " << loadError << "\n";
                window.reset();
            }
            std::shared_ptr<void> presenter;
#if SUI_WINDOW_PRESENTER
            if (window && options.present) presenter = hostwin::StartPresenter();
#else
            if (options.present) errors << "built without the X11 presenter: headless\n";
#endif
            if (window) result = window->RunModal(nullptr);
            if (runner.Failed()) result = kToolFailed;
            window.reset();
        }
    }
    // What the program wrote for a debugger (an image that did not load, say) is for the user too.
    for (const std::u16string& line : hostwin::DebugOutput()) errors << "trace: " << hostwin::ToUtf8(line);
    SuiUninitialize();
    if (comStarted) CoUninitialize();
    return result;
}

}  // namespace suiwindow
