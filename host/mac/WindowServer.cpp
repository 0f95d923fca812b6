/*
 * Keeps each machine's window stack and its key and main windows, and turns the machine's queued
 * input events into NSEvents for those windows. WindowShown, WindowHidden, WindowGone,
 * SetKeyWindow and SetMainWindow edit the WindowRegistry and post the matching notifications.
 * WindowsChanged wakes the router so that the present hook can run. AttachInputRouting, called on
 * the main thread, adds a run-loop source whose perform routes one event per wake-up, runs the
 * present hook and signals itself again while events remain. RouteQueuedInput drains the same
 * stream synchronously. ScreenSurface composes the windows back to front over a desktop fill for
 * the PNG writers.
 */
#include "host/mac/WindowServer.h"

#include "host/mac/NSApplication.h"

#include <algorithm>
#include <mutex>

#include "host/mac/CFRunLoop.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSThread.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/mac/ScreenCoordinates.h"
#include "host/mac/world.h"
#include "host/raster/Paint.h"
#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"

namespace hostmac {

namespace {

// Two presses count as one double click within this time and this distance (points).
constexpr uint64_t kDoubleClickMs = 500;
// Applied to each axis on its own: both |dx| and |dy| must be at most 4 points.
constexpr CGFloat kDoubleClickSlop = 4;

// The windows of one machine: the visible ones front first, the key and main windows (not
// retained: a window takes itself out as it goes).
struct WindowRegistry {
    // Front first: WindowAtScreenPoint and the key hand-off in WindowHidden both rely on this
    // order. Hidden windows are not in it.
    std::vector<NSWindow*> ordered;
    NSWindow* key = nullptr;
    NSWindow* main = nullptr;
};

// Each function here acts on the registry of the machine current on the calling thread.
WindowRegistry& Registry() { return CurrentMachine().State<WindowRegistry>(); }

void PostWindowNotification(CFStringRef name, NSWindow* window) {
    NSNotificationCenter::defaultCenter()->postNotificationName(name, window);
}

}  // namespace

// A copy, so that callers may show or hide windows while iterating over it.
std::vector<NSWindow*> OrderedWindows() { return Registry().ordered; }

// The first hit in front-to-back order is the topmost window; frames are compared in screen
// coordinates.
NSWindow* WindowAtScreenPoint(NSPoint point) {
    for (NSWindow* window : Registry().ordered)
        if (NSPointInRect(point, window->frame())) return window;
    return nullptr;
}

NSWindow* KeyWindow() { return Registry().key; }
NSWindow* MainWindow() { return Registry().main; }

void WindowShown(NSWindow* window) {
    auto& ordered = Registry().ordered;
    // Erasing first makes showing an already shown window a move to its new place, not a duplicate
    // entry.
    std::erase(ordered, window);
    // In front of the windows of its level and below, behind those of higher levels.
    auto at = std::find_if(ordered.begin(), ordered.end(), [&](NSWindow* other) { return other->level() <= window->level(); });
    // With levels [3, 0, 0] and a new level-0 window, the find stops at index 1, so the window
    // goes in front of the other level-0 windows and behind the level-3 one.
    ordered.insert(at, window);
    WindowsChanged();
}

void WindowHidden(NSWindow* window) {
    WindowRegistry& registry = Registry();
    std::erase(registry.ordered, window);
    WindowsChanged();
    // Main resigns before key; the key role then passes to the frontmost remaining window that can
    // take it, if any does.
    if (registry.main == window) {
        registry.main = nullptr;
        PostWindowNotification(NSWindowDidResignMainNotification, window);
    }
    if (registry.key == window) {
        registry.key = nullptr;
        PostWindowNotification(NSWindowDidResignKeyNotification, window);
        // Loops over a copy, so changes that makeKeyWindow makes to the list cannot disturb the
        // loop.
        for (NSWindow* other : std::vector<NSWindow*>(registry.ordered))
            if (other->canBecomeKeyWindow()) {
                other->makeKeyWindow();
                break;
            }
    }
}

// Unlike WindowHidden, this posts no notifications and picks no new key window; it only drops
// every pointer to the window.
void WindowGone(NSWindow* window) {
    WindowRegistry& registry = Registry();
    std::erase(registry.ordered, window);
    if (registry.key == window) registry.key = nullptr;
    if (registry.main == window) registry.main = nullptr;
    WindowsChanged();
}

void SetKeyWindow(NSWindow* window) {
    WindowRegistry& registry = Registry();
    NSWindow* former = registry.key;
    // Setting the current key window again does nothing; otherwise the resign is posted before the
    // become.
    if (former == window) return;
    registry.key = window;
    WindowsChanged();
    if (former) PostWindowNotification(NSWindowDidResignKeyNotification, former);
    if (window) PostWindowNotification(NSWindowDidBecomeKeyNotification, window);
}

void SetMainWindow(NSWindow* window) {
    WindowRegistry& registry = Registry();
    NSWindow* former = registry.main;
    // Same as SetKeyWindow, except that the change of main window does not call WindowsChanged.
    if (former == window) return;
    registry.main = window;
    if (former) PostWindowNotification(NSWindowDidResignMainNotification, former);
    if (window) PostWindowNotification(NSWindowDidBecomeMainNotification, window);
}

bool WriteWindowPng(NSWindow* window, const std::string& path) {
    if (!window) return false;
    // Pending drawing is done first so that the file shows the window's current content.
    window->displayIfNeeded();
    std::shared_ptr<raster::Surface> surface = window->Surface();
    return surface && raster::WritePng(*surface, path, raster::PngAlpha::Ignore, nullptr);
}

std::shared_ptr<raster::Surface> ScreenSurface() {
    sim::DisplaySettings display = CurrentMachine().State<sim::Display>().Settings();
    // Only the first monitor is composed; with no monitors there is no screen image.
    if (display.monitors.empty()) return nullptr;
    const sim::DisplayRect& bounds = display.monitors.front().bounds;
    auto screen = raster::Surface::Create(raster::Format::Bgra32, bounds.Width(), bounds.Height());
    if (!screen) return nullptr;
    raster::Region all(screen->Bounds());
    raster::Fill(*screen, all, screen->Bounds(), raster::MakePixel(0xFF, 0x3A, 0x6E, 0xA5));  // the desktop's blue
    std::vector<NSWindow*> ordered = OrderedWindows();
    // Back to front, so each window covers the ones behind it.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        NSWindow* window = *it;
        window->displayIfNeeded();
        std::shared_ptr<raster::Surface> pixels = window->Surface();
        if (!pixels) continue;
        // Offsets are relative to the monitor's origin: a window at display (100, 50) on a monitor
        // at (0, 0) lands at pixel (100, 50).
        sim::DisplayRect at = DisplayRectFromScreen(display, window->frame());
        raster::Copy(*screen, all, at.left - bounds.left, at.top - bounds.top, *pixels, 0, 0, pixels->width(),
                     pixels->height(), 0xFF);
    }
    return screen;
}

bool WriteScreenPng(const std::string& path) {
    std::shared_ptr<raster::Surface> screen = ScreenSurface();
    return screen && raster::WritePng(*screen, path, raster::PngAlpha::Ignore, nullptr);
}

namespace {

// A virtual key's Mac key code and characters (without and with Shift); 0 characters for keys
// that type nothing.
struct MacKey {
    int virtualKey;
    unsigned short code;
    char16_t plain, shifted;
};

// Searched linearly by MacKeyOf after letters, F-keys and the keypad's Enter; a key in none of
// these is dropped.
constexpr MacKey kMacKeys[] = {
    {0x08, 51, 0x7F, 0x7F},    // Backspace is Delete on the Mac
    {0x09, 48, u'\t', 0x19},   // Shift+Tab types back-tab
    {0x0D, 36, u'\r', u'\r'},
    {0x1B, 53, 0x1B, 0x1B},
    {0x20, 49, u' ', u' '},
    {0x21, 116, NSPageUpFunctionKey, NSPageUpFunctionKey},
    {0x22, 121, NSPageDownFunctionKey, NSPageDownFunctionKey},
    {0x23, 119, NSEndFunctionKey, NSEndFunctionKey},
    {0x24, 115, NSHomeFunctionKey, NSHomeFunctionKey},
    {0x25, 123, NSLeftArrowFunctionKey, NSLeftArrowFunctionKey},
    {0x26, 126, NSUpArrowFunctionKey, NSUpArrowFunctionKey},
    {0x27, 124, NSRightArrowFunctionKey, NSRightArrowFunctionKey},
    {0x28, 125, NSDownArrowFunctionKey, NSDownArrowFunctionKey},
    {0x2E, 117, NSDeleteFunctionKey, NSDeleteFunctionKey},
    {0x30, 29, u'0', u')'}, {0x31, 18, u'1', u'!'}, {0x32, 19, u'2', u'@'}, {0x33, 20, u'3', u'#'},
    {0x34, 21, u'4', u'$'}, {0x35, 23, u'5', u'%'}, {0x36, 22, u'6', u'^'}, {0x37, 26, u'7', u'&'},
    {0x38, 28, u'8', u'*'}, {0x39, 25, u'9', u'('},
};
// Key codes of the letters A..Z on the Mac's ANSI keyboard.
constexpr unsigned short kLetterCodes[26] = {0, 11, 8, 2, 14, 3, 5, 4, 34, 38, 40, 37, 46, 45, 31, 35, 12, 15, 1, 17, 32, 9, 13, 7, 16, 6};
// F1..F12.
constexpr unsigned short kFunctionCodes[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

// A modifier's virtual key, its Mac key code for NSFlagsChanged, and the flag it sets.
struct ModifierKey {
    int virtualKey;
    unsigned short code;
    NSUInteger flag;
};
// Several virtual keys map to the same flag, so any one of them held sets it.
constexpr ModifierKey kModifierKeys[] = {
    {0x10, 56, NSShiftKeyMask},   {0xA0, 56, NSShiftKeyMask},    {0xA1, 60, NSShiftKeyMask},
    {0x11, 59, NSControlKeyMask}, {0xA2, 59, NSControlKeyMask},  {0xA3, 62, NSControlKeyMask},
    {0x12, 58, NSAlternateKeyMask}, {0xA4, 58, NSAlternateKeyMask}, {0xA5, 61, NSAlternateKeyMask},
    {0x5B, 55, NSCommandKeyMask}, {0x5C, 54, NSCommandKeyMask},  {0x14, 57, NSAlphaShiftKeyMask},
};

// Null for any key that is not a modifier, which makes RouteKey treat the key as an ordinary one.
const ModifierKey* ModifierOf(int key) {
    for (const ModifierKey& modifier : kModifierKeys)
        if (modifier.virtualKey == key) return &modifier;
    return nullptr;
}

NSUInteger ModifierFlags(const sim::Keyboard& keys) {
    NSUInteger flags = 0;
    for (const ModifierKey& modifier : kModifierKeys) {
        // Caps Lock counts while it is toggled on, not while it is held; the other flags count
        // while their key is down.
        if (modifier.flag == NSAlphaShiftKeyMask) {
            if (keys.IsToggled(modifier.virtualKey)) flags |= modifier.flag;
        } else if (keys.IsDown(modifier.virtualKey)) {
            flags |= modifier.flag;
        }
    }
    return flags;
}

// The key code and the characters without and with the modifiers of a virtual key; false for keys
// the Mac has no code for.
bool MacKeyOf(int key, NSUInteger flags, unsigned short* code, std::u16string* plain, std::u16string* typed) {
    bool shift = (flags & NSShiftKeyMask) != 0;
    plain->clear();
    typed->clear();
    // Letters: the typed case is Shift XOR Caps Lock, so 'C' with both on types 'c'; subtracting
    // 32 turns 'c' into 'C'.
    if (key >= 'A' && key <= 'Z') {
        *code = kLetterCodes[key - 'A'];
        char16_t lower = static_cast<char16_t>(u'a' + (key - 'A'));
        *plain = std::u16string(1, lower);
        bool upper = shift != ((flags & NSAlphaShiftKeyMask) != 0);
        *typed = std::u16string(1, upper ? static_cast<char16_t>(lower - 32) : lower);
        return true;
    }
    // The twelve keys 0x70..0x7B are F1..F12: 0x72 gives code kFunctionCodes[2] and the character
    // NSF1FunctionKey + 2.
    if (key >= 0x70 && key <= 0x7B) {
        *code = kFunctionCodes[key - 0x70];
        *plain = *typed = std::u16string(1, static_cast<char16_t>(NSF1FunctionKey + (key - 0x70)));
        return true;
    }
    if (key == sim::kKeypadEnterKey) {  // the keypad's Enter types ETX, not Return
        *code = 76;
        *plain = *typed = std::u16string(1, u'\x03');
        return true;
    }
    // Caps Lock does not reach these keys; only Shift picks the shifted column.
    for (const MacKey& entry : kMacKeys) {
        if (entry.virtualKey != key) continue;
        *code = entry.code;
        *plain = std::u16string(1, entry.plain);
        *typed = std::u16string(1, shift ? entry.shifted : entry.plain);
        return true;
    }
    // RouteKey sends no event for a key that returns false here.
    return false;
}

CFStringRef Text(const std::u16string& units) {
    // The cast treats the char16_t buffer as UniChar, both being 16-bit units.
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(units.data()), units.size());
}

// What routing remembers between events of one machine.
struct InputRouting {
    sim::InputStream& stream;
    sim::Keyboard& keys;
    // Set only by AttachInputRouting; while null, Wake does nothing.
    CFRunLoopSourceRef source = nullptr;  // on the main thread's run loop; retained
    CFRunLoopRef loop = nullptr;          // retained
    // The stream's subscription id; 0 means none to undo.
    int listener = 0;
    std::mutex mutex;                     // guards source and loop for the stream's listener
    // Run after each event routed through the run-loop source, so that the changed windows can be
    // shown.
    std::function<void()> present;
    NSWindow* pressWindow = nullptr;      // retained while a button is down
    sim::MouseButton pressButton = sim::MouseButton::Left;
    // Buttons held now, never below 0.
    int buttonsDown = 0;
    NSWindow* pointerWindow = nullptr;    // the window the pointer was last over (not retained)
    NSWindow* grab = nullptr;             // the window that takes all input while set (retained)
    uint64_t lastPressMs = 0;
    NSPoint lastPressPoint{};
    sim::MouseButton lastPressButton = sim::MouseButton::Left;
    // The click count of the press in progress, sent with its down, drag and up events.
    NSInteger clickCount = 0;
    // Indexed by the key with its keypad bit (0..511); a down while already down is an
    // auto-repeat.
    bool down[512] = {};

    explicit InputRouting(sim::Machine& machine)
        : stream(machine.State<sim::InputStream>()), keys(machine.State<sim::Keyboard>()) {}
    ~InputRouting() {
        // Unsubscribing first stops the stream's listener from waking a source that is going away.
        if (listener) stream.Unsubscribe(listener);
        if (pressWindow) pressWindow->release();
        if (grab) grab->release();
        if (source) {
            CFRunLoopSourceInvalidate(source);
            CFRelease(source);
            CFRelease(loop);
        }
    }
    // May run on another thread from the stream's listener; the mutex keeps source and loop
    // consistent with AttachInputRouting.
    void Wake() {
        std::lock_guard lock(mutex);
        if (!source) return;
        // Signalling marks the source ready; the wake-up makes a sleeping loop notice it.
        CFRunLoopSourceSignal(source);
        CFRunLoopWakeUp(loop);
    }
};

InputRouting& Routing() { return CurrentMachine().State<InputRouting>(); }

// Milliseconds to seconds: 1500 ms gives 1.5.
double Timestamp() { return static_cast<double>(CurrentMachine().clock().TickCountMs()) / 1000.0; }

NSPoint ScreenPoint(int32_t x, int32_t y) {
    return ScreenPointFromDisplay(CurrentMachine().State<sim::Display>().Settings(), x, y);
}

void TrackPointer(InputRouting& routing, NSPoint screen) {
    NSWindow* over = WindowAtScreenPoint(screen);
    // The window left behind is told that the pointer is gone only if it is still shown; the
    // window now under the pointer is told on every call.
    if (routing.pointerWindow && routing.pointerWindow != over &&
        std::find(Registry().ordered.begin(), Registry().ordered.end(), routing.pointerWindow) != Registry().ordered.end())
        routing.pointerWindow->PointerAt(routing.pointerWindow->convertScreenToBase(screen), false, Timestamp());
    routing.pointerWindow = over;
    if (over) over->PointerAt(over->convertScreenToBase(screen), true, Timestamp());
}

NSEventType MouseType(sim::MouseButton button, int phase) {  // phase 0 down, 1 up, 2 dragged
    static constexpr NSEventType kTypes[3][3] = {{NSLeftMouseDown, NSLeftMouseUp, NSLeftMouseDragged},
                                                 {NSRightMouseDown, NSRightMouseUp, NSRightMouseDragged},
                                                 {NSOtherMouseDown, NSOtherMouseUp, NSOtherMouseDragged}};
    // The row is the button's enum value and the column the phase.
    return kTypes[static_cast<int>(button)][phase];
}

int ButtonKey(sim::MouseButton button) {
    // Buttons are kept in the keyboard state as keys 1, 2 and 4.
    return button == sim::MouseButton::Left ? 1 : button == sim::MouseButton::Right ? 2 : 4;
}

// While a window grabs the input (a menu being tracked), every pointer event goes to it, wherever
// the pointer is; a press that began before the grab ends there too.
void RouteGrabbedMouse(InputRouting& routing, const sim::InputEvent& event, NSPoint screen, NSUInteger flags) {
    using Kind = sim::InputEvent::Kind;
    NSWindow* grab = routing.grab;
    // Held for the call, so the window survives if the event it gets ends the grab.
    grab->retain();
    NSEventType type = NSMouseMoved;
    if (event.kind == Kind::Move) {
        // A move with a button down becomes a drag of the button pressed last.
        if (routing.buttonsDown > 0) type = MouseType(routing.pressButton, 2);
        TrackPointer(routing, screen);
    } else {
        bool down = event.kind == Kind::ButtonDown;
        routing.keys.SetDown(ButtonKey(event.button), down);
        routing.buttonsDown = down ? routing.buttonsDown + 1 : std::max(0, routing.buttonsDown - 1);
        if (down) routing.pressButton = event.button;
        // A press that began before the grab is given up on release, even though its window gets
        // no up event.
        if (!down && routing.pressWindow) {
            routing.pressWindow->release();
            routing.pressWindow = nullptr;
        }
        type = MouseType(event.button, down ? 0 : 1);
    }
    // Grabbed events always carry a click count of 1.
    grab->sendEvent(NSEvent::mouseEventWithType(type, grab->convertScreenToBase(screen), flags, Timestamp(), grab, 1));
    grab->release();
}

void RouteMouse(InputRouting& routing, const sim::InputEvent& event) {
    using Kind = sim::InputEvent::Kind;
    // Only moves carry a position; presses and releases use the cursor the stream last recorded.
    sim::CursorPoint at = routing.stream.Cursor();
    if (event.kind == Kind::Move) {
        at = {event.x, event.y};
        routing.stream.SetCursor(at);
    }
    NSPoint screen = ScreenPoint(at.x, at.y);
    NSUInteger flags = ModifierFlags(routing.keys);
    if (routing.grab) {
        RouteGrabbedMouse(routing, event, screen, flags);
        return;
    }
    if (event.kind == Kind::Move) {
        // While a button is down, moves go to the pressed window as drags, even outside it.
        if (routing.pressWindow) {
            NSWindow* window = routing.pressWindow;
            window->sendEvent(NSEvent::mouseEventWithType(MouseType(routing.pressButton, 2), window->convertScreenToBase(screen),
                                                          flags, Timestamp(), window, routing.clickCount));
        } else if (NSWindow* key = KeyWindow(); key && key->acceptsMouseMovedEvents() && key->isVisible()) {
            // As on the platform, moves go to the key window when it asks for them, wherever the pointer is.
            key->sendEvent(NSEvent::mouseEventWithType(NSMouseMoved, key->convertScreenToBase(screen), flags, Timestamp(), key, 0));
        } else if (NSWindow* window = WindowAtScreenPoint(screen); window && AcceptsInput(window)) {
            window->sendEvent(NSEvent::mouseEventWithType(NSMouseMoved, window->convertScreenToBase(screen), flags, Timestamp(),
                                                          window, 0));
        }
        TrackPointer(routing, screen);
        return;
    }
    // The keyboard state is updated for every press and release, even those that reach no window.
    routing.keys.SetDown(ButtonKey(event.button), event.kind == Kind::ButtonDown);
    if (event.kind == Kind::ButtonDown) {
        routing.buttonsDown++;
        if (routing.pressWindow) return;  // a second button while one is down goes to the first's window
        uint64_t now = CurrentMachine().clock().TickCountMs();
        // Presses at (100,100) and 400 ms later at (103,98) with the same button make a double
        // click, count 2; after 600 ms the count restarts at 1.
        bool again = routing.clickCount > 0 && event.button == routing.lastPressButton && now - routing.lastPressMs <= kDoubleClickMs &&
                     std::abs(screen.x - routing.lastPressPoint.x) <= kDoubleClickSlop &&
                     std::abs(screen.y - routing.lastPressPoint.y) <= kDoubleClickSlop;
        routing.clickCount = again ? routing.clickCount + 1 : 1;
        routing.lastPressMs = now;
        routing.lastPressPoint = screen;
        routing.lastPressButton = event.button;
        // The click count is updated even when the press hits no window.
        NSWindow* window = WindowAtScreenPoint(screen);
        if (!window) return;
        if (!AcceptsInput(window)) {  // a modal window elsewhere, or a sheet over this one
            NoteRefusedEvent();
            return;
        }
        // The reference taken here is the one pressWindow holds until the button goes up.
        window->retain();
        NSPoint base = window->convertScreenToBase(screen);
        // A left press on an inactive window activates and raises it before the event is sent.
        if (event.button == sim::MouseButton::Left && !window->isKeyWindow() && window->canBecomeKeyWindow())
            window->makeKeyAndOrderFront();
        // Points at or above the content height lie in the title bar; such presses send no event
        // and set no press window.
        if (base.y >= window->contentRectForFrameRect(window->frame()).size.height) {
            // The title bar: the close button closes; the rest would move the window.
            if (event.button == sim::MouseButton::Left && window->CloseButtonHit(base)) window->performClose();
            window->release();
            return;
        }
        routing.pressWindow = window;
        routing.pressButton = event.button;
        window->sendEvent(NSEvent::mouseEventWithType(MouseType(event.button, 0), base, flags, Timestamp(), window, routing.clickCount));
        return;
    }
    routing.buttonsDown = std::max(0, routing.buttonsDown - 1);
    NSWindow* window = routing.pressWindow;
    // Releasing a button other than the pressed one only lowers the count.
    if (!window || event.button != routing.pressButton) return;
    routing.pressWindow = nullptr;
    window->sendEvent(NSEvent::mouseEventWithType(MouseType(event.button, 1), window->convertScreenToBase(screen), flags,
                                                  Timestamp(), window, routing.clickCount));
    window->release();
    // After a release the window under the pointer is told again, since the drag may have ended
    // over another window.
    TrackPointer(routing, screen);
}

void RouteWheel(InputRouting& routing, const sim::InputEvent& event) {
    sim::CursorPoint at = routing.stream.Cursor();
    NSPoint screen = ScreenPoint(at.x, at.y);
    NSWindow* window = WindowAtScreenPoint(screen);
    if (!window || !AcceptsInput(window)) return;
    // The wheel goes to the window under the cursor; a delta of 240 becomes a scroll of 2.0.
    window->sendEvent(NSEvent::mouseEventWithType(NSScrollWheel, window->convertScreenToBase(screen), ModifierFlags(routing.keys),
                                                  Timestamp(), window, 0, event.wheelDelta / 120.0));
}

void RouteKey(InputRouting& routing, const sim::InputEvent& event) {
    using Kind = sim::InputEvent::Kind;
    // A grabbing window takes keys without the AcceptsInput check; a refused key-up is not noted.
    NSWindow* window = routing.grab ? routing.grab : KeyWindow();
    if (window && !routing.grab && !AcceptsInput(window)) {
        if (event.kind != Kind::KeyUp) NoteRefusedEvent();
        return;
    }
    sim::CursorPoint at = routing.stream.Cursor();
    NSPoint screen = ScreenPoint(at.x, at.y);
    NSPoint base = window ? window->convertScreenToBase(screen) : screen;
    // A Text event becomes a down and up pair with the same character as both texts and key code
    // 0.
    if (event.kind == Kind::Text) {
        if (!window) return;
        std::u16string unit(1, event.unit);
        for (NSEventType type : {NSKeyDown, NSKeyUp})
            window->sendEvent(NSEvent::keyEventWithType(type, base, ModifierFlags(routing.keys), Timestamp(), window, Text(unit),
                                                        Text(unit), false, 0));
        return;
    }
    int key = event.key & 0x1FF;  // with the keypad bit: the keypad's keys are keys of their own
    bool pressing = event.kind == Kind::KeyDown;
    // A repeat is a key-down whose key is already marked down.
    bool repeat = pressing && routing.down[key];
    routing.down[key] = pressing;
    // The keyboard state sees only the low 8 bits, so a keypad key and its main key share one
    // state there.
    routing.keys.SetDown(key & 0xFF, pressing);
    NSUInteger flags = ModifierFlags(routing.keys);
    if (key & 0x100) flags |= NSNumericPadKeyMask;
    if (!window) return;
    // A modifier sends NSFlagsChanged on each press and release, but not on auto-repeat.
    if (const ModifierKey* modifier = ModifierOf(key)) {
        if (!repeat)
            window->sendEvent(NSEvent::keyEventWithType(NSFlagsChanged, base, flags, Timestamp(), window, nullptr, nullptr, false,
                                                        modifier->code));
        return;
    }
    unsigned short code = 0;
    std::u16string plain, typed;
    if (!MacKeyOf(key, flags, &code, &plain, &typed)) return;
    window->sendEvent(NSEvent::keyEventWithType(pressing ? NSKeyDown : NSKeyUp, base, flags, Timestamp(), window, Text(typed),
                                                Text(plain), repeat, code));
}

void RouteOne(InputRouting& routing, const sim::InputEvent& event) {
    using Kind = sim::InputEvent::Kind;
    switch (event.kind) {
    case Kind::Move:
    case Kind::ButtonDown:
    case Kind::ButtonUp: RouteMouse(routing, event); break;
    case Kind::Wheel: RouteWheel(routing, event); break;
    case Kind::KeyDown:
    case Kind::KeyUp:
    case Kind::Text: RouteKey(routing, event); break;
    // Pauses are spent in RouteStep; a Wait event routes nothing.
    case Kind::Wait: break;
    }
}

// One step: a pause spent, or one event routed. False when the stream is empty.
bool RouteStep(InputRouting& routing) {
    std::optional<sim::InputEvent> front = routing.stream.Front();
    if (!front) return false;
    // A front event with a pause first advances the clock by that pause and stays queued: a 200 ms
    // pause adds 200 ms, and the next step routes the event.
    if (front->pauseMs > 0) {
        routing.stream.SpendFrontPause();
        CurrentMachine().clock().Advance(front->pauseMs);
        return true;
    }
    if (!routing.stream.TakeFront()) return false;
    // A loop the event starts (a menu's tracking) looks for the next events while this one is routed.
    if (routing.stream.Front()) routing.Wake();
    // The events made here are autoreleased; each routed event gets a pool of its own.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    try {
        RouteOne(routing, *front);
    } catch (...) {  // the application ending the process from an event (a menu's Quit)
        pool->drain();
        throw;
    }
    pool->drain();
    return true;
}

void PerformInput(void* info) {
    auto* routing = static_cast<InputRouting*>(info);
    // An exit set off by the routed event stops the hook and the re-signal.
    if (ExitPending()) return;
    // One event per look, so that what it set off (drawing, performs, a nested loop) comes first.
    RunCallout([routing] { RouteStep(*routing); });
    if (ExitPending()) return;
    if (routing->present) routing->present();
    // Signals again while events remain, so each wake-up routes only one.
    if (routing->stream.Front()) routing->Wake();
}

}  // namespace

void AttachInputRouting() {
    // Only the main thread's run loop gets the source; a second call finds the source set and
    // returns.
    if (!NSThread::isMainThread()) return;
    InputRouting& routing = Routing();
    std::lock_guard lock(routing.mutex);
    if (routing.source) return;
    CFRunLoopSourceContext context{};
    context.info = &routing;  // the routing outlives the source: it invalidates it when it goes
    context.perform = &PerformInput;
    // A version 0 source with order 1, added to the common modes so that it also runs inside
    // nested tracking loops.
    routing.source = CFRunLoopSourceCreate(kCFAllocatorDefault, 1, &context);
    routing.loop = CFRunLoopGetCurrent();
    CFRetain(routing.loop);
    CFRunLoopAddSource(routing.loop, routing.source, kCFRunLoopCommonModes);
    // New events wake the loop through Wake.
    routing.listener = routing.stream.Subscribe([&routing] { routing.Wake(); });
    // If events are already queued or a presenter is set, the first perform runs without waiting
    // for a new event.
    if (routing.stream.Front() || routing.present) {
        CFRunLoopSourceSignal(routing.source);
    }
}

void SetPresentHook(std::function<void()> hook) {
    InputRouting& routing = Routing();
    // Before AttachInputRouting, the Wake here does nothing.
    routing.present = std::move(hook);
    routing.Wake();
}

void WindowsChanged() {
    InputRouting& routing = Routing();
    // Without a presenter nothing is asked of the threads (asking would name a main thread).
    if (routing.present && NSThread::isMainThread()) routing.Wake();
}

void GrabInput(NSWindow* window) {
    InputRouting& routing = Routing();
    // Retaining first keeps a window that grabs again alive; null ends the grab.
    if (window) window->retain();
    if (routing.grab) routing.grab->release();
    routing.grab = window;
}

NSWindow* InputGrab() { return Routing().grab; }

int RouteQueuedInput(int limit) {
    InputRouting& routing = Routing();
    int routed = 0;
    while (routed < limit && RouteStep(routing)) ++routed;
    return routed;
}

}  // namespace hostmac
