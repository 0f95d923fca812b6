/*
 * Shows a markup root in a titled window on the simulated Mac and drives it. ShowMacWindow
 * measures the root, sizes a window to it and installs the root's view, then lays out again. It
 * turns the run loop so the marked drawing happens, plays an input script and optionally dumps
 * each element's rectangles. It then writes the asked-for PNGs and, when presented, runs until the
 * window closes. The Shown* functions expose these steps to the window-element path in the same
 * order. ScheduleMacLayout and CancelMacLayout share one file-wide pending flag, so at most one
 * deferred layout pass is queued at a time, whatever the root.
 */
#include "tools/sui-mac-window/MacWindowShow.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "host/input/InputFile.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSScreen.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/mac/world.h"
#include "host/sim/InputStream.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/views/SUIInspector.h"
#include "tools/scripted-user/MacScriptedUser.h"
#include "tools/sui-window/InputScript.h"
#if SUI_MAC_WINDOW_PRESENTER
#include "host/mac/present.h"
#endif

namespace {

// The window's top-left corner on the screen, in points from the primary monitor's top-left.
constexpr CGFloat kWindowLeft = 40, kWindowTop = 60;

// True from scheduling until the deferred pass runs or is cancelled, so every request made within
// one run-loop turn coalesces into a single pass.
bool layoutPending = false;

// Lays the root out and, with a size asked for, arranges it in that size.
void LayOut(SUIBaseElement* root, const MacMarkupOptions& options) {
    root->updateLayoutAll();
    // Only when both sizes are positive is the root forced into that frame and its children
    // rearranged; with width 300 and height 0 the measured size stays.
    if (options.width > 0 && options.height > 0) {
        root->setElementFrame(NSMakeRect(0, 0, options.width, options.height));
        root->updateChildLayout();
    }
}

std::string ColourText(NSObject* value) {
    auto* colour = dynamic_cast<NSColor*>(value);
    // An empty result (not a colour, or fully transparent) makes the caller leave the attribute
    // out.
    if (!colour || colour->alphaComponent() == 0) return {};
    // Rounds each 0..1 component to a byte, so red 1, green 0.5, blue 0 gives 255, 128, 0 and the
    // text "#FF8000".
    auto byte = [](double component) { return static_cast<unsigned>(component * 255.0 + 0.5); };
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(colour->redComponent()), byte(colour->greenComponent()),
                  byte(colour->blueComponent()));
    return text;
}

std::string RectText(NSRect r) {
    char text[96];
    // With %g, origin 10,20 and size 100x30.5 print as "10,20 100x30.5".
    std::snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// Writes one line per element, indented two spaces per depth, then recurses depth-first into the
// children.
void DescribeLayout(SUIBaseElement* element, NSWindow* window, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += SUIUtf8(element->elementName());
    std::u16string id = element->elementId();
    if (!id.empty()) out += "#" + SUIUtf8(id.c_str());
    out += " element=" + RectText(element->elementRect()) + " border=" + RectText(element->borderRect());
    // Window coordinates, colours and flags are added only when the border view sits in this
    // window.
    if (NSView* border = element->borderView(); border && border->window() == window) {
        NSRect inWindow = border->convertRectToView(border->bounds(), nullptr);
        CGFloat height = window->frame().size.height;
        char text[96];
        // Flips to a top-left origin and prints left,top,right,bottom: with frame height 200 and
        // the view spanning y 50..80, top is 120 and bottom is 150.
        std::snprintf(text, sizeof text, " window=%g,%g,%g,%g", NSMinX(inWindow), height - NSMaxY(inWindow), NSMaxX(inWindow),
                      height - NSMinY(inWindow));
        out += text;
        std::string background = ColourText(element->valueForProperty(u"BackgroundColor", false));
        std::string line = ColourText(element->valueForProperty(u"BorderColor", false));
        if (!background.empty()) out += " bg=" + background;
        if (!line.empty()) out += " line=" + line;
        if (element->boolValueForProperty(u"RoundedCorners")) out += " rounded";
        if (border->isHiddenOrHasHiddenAncestor()) out += " hidden";
    }
    out += "\n";
    // A collapsed element's children are not listed.
    if (element->isCollapsed()) return;
    for (SUIElement* child : element->children()) DescribeLayout(static_cast<SUIBaseElement*>(child), window, depth + 1, out);
}

// Plays the script's steps on the window; false with `error` at the first step that fails.
bool PlayMacScript(SUIBaseElement* root, NSWindow* window, const std::string& path, std::string& error) {
    std::string text, why;
    // An empty script file is allowed; it parses to no steps and the play succeeds.
    if (!hostinput::ReadInputFile(path, text, why, hostinput::EmptyFile::kAllowed)) {
        error = hostinput::CannotRead(path, why);
        return false;
    }
    std::vector<suiwindow::ScriptStep> steps;
    if (!suiwindow::ParseInputScript(text, steps, error)) {
        error = path + ": " + error;  // "SCRIPT: line N: ...", as sui-window names it
        return false;
    }
    scripted::MacScriptedUser user(root);
    // Raw pointer and key steps go to the machine's input stream; named steps go through the
    // scripted user.
    sim::InputStream& input = hostmac::CurrentMachine().State<sim::InputStream>();
    using Kind = suiwindow::ScriptStep::Kind;
    for (const suiwindow::ScriptStep& step : steps) {
        bool ok = true;
        switch (step.kind) {
        case Kind::Move: input.MoveTo(step.x, step.y); break;
        case Kind::Click: input.Click(step.x, step.y); break;
        case Kind::Key:
            // Modifiers are pressed in order and released in reverse around the key.
            for (int key : step.modifiers) input.KeyDown(key);
            input.Key(step.key);
            for (auto it = step.modifiers.rbegin(); it != step.modifiers.rend(); ++it) input.KeyUp(*it);
            break;
        case Kind::Type: input.Type(step.text); break;
        case Kind::Wait: input.Wait(step.milliseconds); break;
        case Kind::Png:
            // Settles first so the PNG shows the layout and drawing the earlier steps caused.
            user.Settle();
            ok = hostmac::WriteWindowPng(window, step.path);
            if (!ok) error = "cannot write " + step.path;
            break;
        case Kind::ScreenPng:
            user.Settle();
            ok = hostmac::WriteScreenPng(step.path);
            if (!ok) error = "cannot write " + step.path;
            break;
        case Kind::ClickNamed: ok = user.Click(step.name); break;
        case Kind::TypeNamed: ok = user.TypeInto(step.name, step.text); break;
        case Kind::Expect: ok = user.Expect(step.name); break;
        case Kind::Drag: ok = user.Drag(step.name, step.target); break;
        case Kind::MoveNamed: ok = user.MoveTo(step.name); break;
        case Kind::Hold:
            for (int key : step.modifiers) input.KeyDown(key);
            user.Hold(step.key, step.milliseconds);
            for (auto it = step.modifiers.rbegin(); it != step.modifiers.rend(); ++it) input.KeyUp(*it);
            break;
        case Kind::Choose: ok = user.Choose(step.name, step.text); break;
        }
        // Every step is settled, including a failed one, before the result is checked.
        user.Settle();
        if (!ok) {
            if (error.empty()) error = user.LastError();
            error = "line " + std::to_string(step.line) + ": " + error;
            return false;
        }
    }
    return true;
}

// Whether the display a presented window is shown on went away.
bool PresenterGone() {
#if SUI_MAC_WINDOW_PRESENTER
    return hostmac::PresenterConnectionLost();
#else
    return false;
#endif
}

}  // namespace

void ScheduleMacLayout(SUIBaseElement* root, const MacMarkupOptions& options) {
    // A null root or a pass already queued asks for nothing more.
    if (layoutPending || !root) return;
    layoutPending = true;
    // The root is the perform's target, held until the pass ran or was cancelled: a pass still
    // pending when the showing ends (a sweeping bar asks for one every frame) must let it go.
    performSelectorAfterDelay(
        root,
        [root, options] {
            // Cleared before the layout, so a layout that asks for another pass can queue a new
            // one.
            layoutPending = false;
            LayOut(root, options);
        },
        0, {NSRunLoopCommonModes});
}

void CancelMacLayout(SUIBaseElement* root) {
    if (!root) return;
    // Drops whatever perform is still pending on the root and clears the flag, so a later request
    // can queue again.
    cancelPreviousPerformRequestsWithTarget(root);
    layoutPending = false;
}

bool ShowMacWindow(SUIBaseElement* root, const MacMarkupOptions& options, const std::string& title, std::string& output,
                   std::string& error) {
    NSApplication::sharedApplication();
    LayOut(root, options);
    NSSize size = root->elementSize();
    // Clamped to at least one point each way, so an empty root still gets a window.
    size.width = std::max<CGFloat>(1, size.width);
    size.height = std::max<CGFloat>(1, size.height);
    NSScreen* screen = NSScreen::mainScreen();
    CGFloat top = screen ? NSMaxY(screen->frame()) : 800;
    // The content's bottom is the screen top minus 60, minus the title bar, minus the content
    // height, so the frame's top sits 60 points below the screen's top; with no screen, a top of
    // 800 is assumed.
    NSRect content = NSMakeRect(kWindowLeft, top - kWindowTop - NSWindow::kTitleBarHeight - size.height, size.width, size.height);
    NSWindow* window = NSWindow::initWithContentRect(content, NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, true);
    if (!window) {
        error = "cannot make the window";
        return false;
    }
    // Keeps the window alive past a close, since this function releases it itself at the end.
    window->setReleasedWhenClosed(false);
    CFStringRef text = hostmac::MakeString(title);
    window->setTitle(text);
    CFRelease(text);
    window->contentView()->addSubview(root->view());
    window->makeKeyAndOrderFront();
    root->viewWillBeInstalled();
    // Laid out again once the view is installed in the window.
    LayOut(root, options);
    // The inspector, asked for, docks to the right of the window and takes the key.
    SUIInspector* inspector = OpenShownInspector(root, window, options);
    std::shared_ptr<void> presenter = StartShownPresenter(options);
    // What the layout marked is drawn on the next turns.
    for (int i = 0; i < 3; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    // With no script given, ok stays true; a failed script makes FinishShownWindow skip the PNGs.
    bool ok = options.input.empty() || PlayMacScript(root, window, options.input, error);
    // The rectangles are dumped even after a failed script.
    if (options.layout) DescribeLayout(root, window, 0, output);
    ok = FinishShownWindow(window, options, presenter, ok, error);
    CloseShownInspector(inspector);
    root->removeViewFromParent();
    // Closed only while still visible, since the script or the close button may already have
    // closed it.
    if (window->isVisible()) window->close();
    window->release();
    return ok;
}

SUIInspector* OpenShownInspector(SUIBaseElement* root, NSWindow* window, const MacMarkupOptions& options) {
    return options.inspect ? SUIInspector::initWithSUI(root, window) : nullptr;
}

void CloseShownInspector(SUIInspector* inspector) {
    if (!inspector) return;
    // Detached from the root before its window is closed and released.
    inspector->setSUI(nullptr);
    if (inspector->window()->isVisible()) inspector->close();
    inspector->release();
}

void LayOutShownRoot(SUIBaseElement* root, const MacMarkupOptions& options) { LayOut(root, options); }

std::shared_ptr<void> StartShownPresenter(const MacMarkupOptions& options) {
#if SUI_MAC_WINDOW_PRESENTER
    // The returned handle keeps the presenter running; FinishShownWindow resets it.
    if (options.present) return hostmac::StartPresenter();
#else
    if (options.present) std::fprintf(stderr, "built without the X11 presenter: headless\n");
#endif
    return nullptr;
}

bool FinishShownWindow(NSWindow* window, const MacMarkupOptions& options, std::shared_ptr<void>& presenter, bool ok,
                       std::string& error) {
    // A PNG is written only while every earlier step succeeded; after the first failure the later
    // ones are skipped.
    if (ok && !options.png.empty() && !hostmac::WriteWindowPng(window, options.png)) {
        error = "cannot write " + options.png;
        ok = false;
    }
    if (ok && !options.screenPng.empty() && !hostmac::WriteScreenPng(options.screenPng)) {
        error = "cannot write " + options.screenPng;
        ok = false;
    }
    // Presented, the window lives until its close button (or the script) closes it, or the display
    // it is shown on goes away.
    while (ok && presenter && window->isVisible() && !PresenterGone())
        if (!NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0.1))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reset on every path, so the mirror ends before the caller closes the window.
    presenter.reset();
    return ok;
}

void DescribeShownLayout(SUIBaseElement* root, NSWindow* window, std::string& output) { DescribeLayout(root, window, 0, output); }

bool PlayShownScript(SUIBaseElement* root, NSWindow* window, const std::string& path, std::string& error) {
    return PlayMacScript(root, window, path, error);
}
