#include "tools/sui-mac-window/MacWindowElementShow.h"

#include <cstdio>

#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSScreen.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WebView.h"
#include "host/mac/WindowServer.h"
#include "tools/sui-mac-window/MacWindowShow.h"

namespace {

// Where the window's top-left corner goes: where the tool shows other roots, in points from the
// primary monitor's top-left corner.
constexpr CGFloat kElementWindowLeft = 40, kElementWindowTop = 60;

// Lets the run loop handle what is due: layouts asked for, then the drawing they marked.
void ElementWindowTurns() {
    for (int i = 0; i < 3; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
}

void DescribeElementWindow(NSWindow* window, std::string& out) {
    NSUInteger style = window->styleMask();
    std::string styles;
    for (auto [bit, name] : {std::pair{NSTitledWindowMask, "titled"}, std::pair{NSClosableWindowMask, "closable"},
                             std::pair{NSMiniaturizableWindowMask, "miniaturizable"}, std::pair{NSResizableWindowMask, "resizable"}})
        if (style & bit) styles += (styles.empty() ? "" : ",") + std::string(name);
    NSRect content = window->contentRectForFrameRect(window->frame());
    char size[64];
    std::snprintf(size, sizeof size, "%gx%g", content.size.width, content.size.height);
    out += "window \"" + (window->title() ? hostmac::Utf8(window->title()) : std::string()) + "\" style=" + styles +
           " content=" + size + (window->isVisible() ? " visible" : " hidden") + "\n";
}

}  // namespace

bool ShowMacWindowElement(SUIBaseElement* root, const MacMarkupOptions& options, const MacGlobalSetter& setGlobal,
                          std::string& output, std::string& error) {
    NSApplication::sharedApplication();
    hostmac::ObserveWebLoads([](const hostmac::WebLoad& load) {
        std::printf("load: %s\n", load.url.c_str());
        std::fflush(stdout);
    });
    LayOutShownRoot(root, options);
    NSWindow* window = root->window();
    if (!window) {
        hostmac::ObserveWebLoads(nullptr);
        error = "cannot make the window";
        return false;
    }
    window->retain();
    NSScreen* screen = NSScreen::mainScreen();
    CGFloat top = screen ? NSMaxY(screen->frame()) : 800;
    window->setFrameOrigin(NSMakePoint(kElementWindowLeft, top - kElementWindowTop - window->frame().size.height));
    window->makeKeyAndOrderFront();
    root->viewWillBeInstalled();
    LayOutShownRoot(root, options);
    SUIInspector* inspector = OpenShownInspector(root, window, options);
    std::shared_ptr<void> presenter = StartShownPresenter(options);
    ElementWindowTurns();
    bool ok = options.input.empty() || PlayShownScript(root, window, options.input, error);
    for (const auto& [name, literal] : options.changes) {
        if (!ok) break;
        ok = setGlobal(name, literal, error);
        // A global is no property: nothing notices the change until the next layout asks the
        // bindings again, as the program's own layout after a change of its values does.
        ScheduleMacLayout(root, options);
        ElementWindowTurns();
    }
    if (options.layout) {
        DescribeElementWindow(window, output);
        DescribeShownLayout(root, window, output);
    }
    ok = FinishShownWindow(window, options, presenter, ok, error);
    CloseShownInspector(inspector);
    window->orderOut();
    window->release();
    hostmac::ObserveWebLoads(nullptr);
    return ok;
}
