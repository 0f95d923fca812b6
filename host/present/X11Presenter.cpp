// The X11 presenter: scenes of a face's windows mirrored into X windows, X input back into the
// machine's input stream. Only the presenter's own thread speaks to the X server.
#include "host/present/X11Presenter.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/raster/Surface.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
// After the project's headers: Xlib defines macros (None, True, Bool...) that clash with names there.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace hostpresent {

namespace {

// The machine's virtual-key numbers (host/sim/InputStream.h), which both faces map to their keys.
enum PresenterKey : int {
    // Only the keys the presenter maps are listed: letters and digits need no entry, for
    // PresenterVirtualKey answers the ASCII codes of 'A'-'Z' and '0'-'9' for them.
    kPresenterBack = 0x08, kPresenterTab = 0x09, kPresenterReturn = 0x0D, kPresenterShift = 0x10,
    kPresenterControl = 0x11, kPresenterMenu = 0x12, kPresenterCapital = 0x14, kPresenterEscape = 0x1B,
    kPresenterSpace = 0x20, kPresenterPrior = 0x21, kPresenterNext = 0x22, kPresenterEnd = 0x23,
    kPresenterHome = 0x24, kPresenterLeft = 0x25, kPresenterUp = 0x26, kPresenterRight = 0x27,
    kPresenterDown = 0x28, kPresenterInsert = 0x2D, kPresenterDelete = 0x2E, kPresenterLeftWin = 0x5B,
    kPresenterRightWin = 0x5C, kPresenterF1 = 0x70, kPresenterOem1 = 0xBA, kPresenterOemPlus = 0xBB,
    kPresenterOemComma = 0xBC, kPresenterOemMinus = 0xBD, kPresenterOemPeriod = 0xBE, kPresenterOem2 = 0xBF,
    kPresenterOem3 = 0xC0, kPresenterOem4 = 0xDB, kPresenterOem5 = 0xDC, kPresenterOem6 = 0xDD,
    kPresenterOem7 = 0xDE,
};
// One wheel notch: X reports each notch as a press of button 4 (queued as +120) or button 5
// (queued as -120).
constexpr int kPresenterWheelNotch = 120;

// Virtual keys of X keysyms (the unshifted symbol of the key pressed).
int PresenterVirtualKey(KeySym symbol) {
    // Lower- and uppercase letters give the same key, so XK_b and XK_B both answer 'B'.
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<int>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z) return static_cast<int>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9) return static_cast<int>('0' + (symbol - XK_0));
    // F1 to F12 count up from kPresenterF1, so XK_F3 answers kPresenterF1 + 2.
    if (symbol >= XK_F1 && symbol <= XK_F12) return static_cast<int>(kPresenterF1 + (symbol - XK_F1));
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter: return kPresenterReturn;
    case XK_Tab:
    case XK_ISO_Left_Tab: return kPresenterTab;
    case XK_Escape: return kPresenterEscape;
    case XK_BackSpace: return kPresenterBack;
    case XK_space: return kPresenterSpace;
    case XK_Left: return kPresenterLeft;
    case XK_Right: return kPresenterRight;
    case XK_Up: return kPresenterUp;
    case XK_Down: return kPresenterDown;
    case XK_Home: return kPresenterHome;
    case XK_End: return kPresenterEnd;
    case XK_Prior: return kPresenterPrior;
    case XK_Next: return kPresenterNext;
    case XK_Insert: return kPresenterInsert;
    case XK_Delete: return kPresenterDelete;
    case XK_Shift_L:
    case XK_Shift_R: return kPresenterShift;
    case XK_Control_L:
    case XK_Control_R: return kPresenterControl;
    case XK_Alt_L:
    case XK_Alt_R:
    // Both Alt keys and the left Meta key give the Menu key; XK_Meta_R is not listed and answers
    // 0.
    case XK_Meta_L: return kPresenterMenu;
    case XK_Super_L: return kPresenterLeftWin;
    case XK_Super_R: return kPresenterRightWin;
    case XK_Caps_Lock: return kPresenterCapital;
    case XK_minus: return kPresenterOemMinus;
    case XK_equal: return kPresenterOemPlus;
    case XK_bracketleft: return kPresenterOem4;
    case XK_bracketright: return kPresenterOem6;
    case XK_semicolon: return kPresenterOem1;
    case XK_apostrophe: return kPresenterOem7;
    case XK_grave: return kPresenterOem3;
    case XK_backslash: return kPresenterOem5;
    case XK_comma: return kPresenterOemComma;
    case XK_period: return kPresenterOemPeriod;
    case XK_slash: return kPresenterOem2;
    // 0 means no virtual key: Handle then treats a press as text through PresenterCharacter.
    default: return 0;
    }
}

// The character of a keysym without a virtual key (Latin-1, or a Unicode keysym).
char16_t PresenterCharacter(KeySym symbol) {
    // Printable ASCII and Latin-1 keysyms equal their code points, so a keysym of 0xE9 gives the
    // unit 0xE9.
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) return static_cast<char16_t>(symbol);
    // Unicode keysyms are 0x01000000 plus the code point; only code points up to 0xFFFF fit one
    // char16_t, so 0x010020AC gives 0x20AC and anything above gives 0.
    if ((symbol & 0xFF000000) == 0x01000000 && (symbol & 0xFFFFFF) <= 0xFFFF) return static_cast<char16_t>(symbol & 0xFFFF);
    return 0;
}

// Each kind maps to a standard X font cursor; kinds without a close shape share one (Wait and
// AppStarting both show the watch), and Arrow falls through to the left pointer.
unsigned PresenterFontCursor(CursorKind shape) {
    switch (shape) {
    case CursorKind::IBeam: return XC_xterm;
    case CursorKind::Wait:
    case CursorKind::AppStarting: return XC_watch;
    case CursorKind::Crosshair: return XC_crosshair;
    case CursorKind::SizeNwse: return XC_bottom_right_corner;
    case CursorKind::SizeNesw: return XC_bottom_left_corner;
    case CursorKind::SizeWe: return XC_sb_h_double_arrow;
    case CursorKind::SizeNs: return XC_sb_v_double_arrow;
    case CursorKind::SizeAll:
    case CursorKind::ClosedHand: return XC_fleur;
    case CursorKind::No: return XC_X_cursor;
    case CursorKind::Hand:
    case CursorKind::OpenHand: return XC_hand2;
    case CursorKind::Help: return XC_question_arrow;
    case CursorKind::ResizeUp: return XC_sb_up_arrow;
    case CursorKind::Arrow: break;
    }
    return XC_left_ptr;
}

// The thread that speaks to the server ends when the connection is lost.
thread_local bool onPresenterThread = false;
// Shared by every presenter of the process; only Start clears it, after a display opened.
std::atomic<bool> presenterConnectionLost{false};

// Xlib calls this when the connection breaks; on the presenter's thread that thread ends right
// here, so Run never goes back into Xlib, and the flag makes Show, Lost and the destructor leave
// the display alone.
int PresenterIoError(Display*) {
    std::fprintf(stderr, "presenter: the X server connection was lost; going on headless\n");
    presenterConnectionLost = true;
    if (onPresenterThread) pthread_exit(nullptr);
    return 0;
}

int PresenterXError(Display*, XErrorEvent*) { return 0; }  // a window gone meanwhile: nothing to do

}  // namespace

// Only 32-bit surfaces are copied, each row width * 4 bytes (a 100-pixel row is 400 bytes).
std::shared_ptr<const Pixels> PixelsOf(const raster::Surface& surface, std::shared_ptr<const Pixels> previous) {
    if (raster::BitsPerPixel(surface.format()) != 32) return nullptr;
    const size_t row = static_cast<size_t>(surface.width()) * 4;
    const size_t height = static_cast<size_t>(surface.height());
    // With a previous shot of the same size, rows are compared one by one and the first differing
    // row stops the comparison; an unchanged frame answers `previous` itself, so Show and Apply
    // see the same pointer and push nothing.
    if (previous && previous->width == surface.width() && previous->height == surface.height()) {
        bool same = true;
        for (size_t y = 0; same && y < height; ++y)
            same = std::memcmp(previous->bytes.data() + row * y, surface.Row(static_cast<int>(y)), row) == 0;
        if (same) return previous;
    }
    auto pixels = std::make_shared<Pixels>();
    pixels->width = surface.width();
    pixels->height = surface.height();
    // Appended row by row: a frame is copied once, never cleared first.
    pixels->bytes.reserve(row * height);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* first = surface.Row(static_cast<int>(y));
        pixels->bytes.insert(pixels->bytes.end(), first, first + row);
    }
    return pixels;
}

// Show runs on any thread and touches only last_ and pending_ under mutex_; every X call, the
// mirrors, the cursors and queued_ belong to the presenter's thread alone.
struct X11Presenter::Impl {
    Impl(Display* display, sim::Machine& machine) : display_(display), stream_(machine.State<sim::InputStream>()) {
        // A failed pipe leaves both ends at -1: Wake then does nothing and Run polls only the X
        // descriptor, so a new scene waits for the 100 ms poll timeout.
        if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        // Started in the body, after every member is built, because Run uses them from its first
        // moment.
        thread_ = std::thread([this] { Run(); });
    }
    ~Impl() {
        // stop_ first, then a wake so the poll returns at once; the join comes before
        // XCloseDisplay because only the thread may speak to the server.
        stop_ = true;
        Wake();
        if (thread_.joinable()) thread_.join();
        if (!presenterConnectionLost) XCloseDisplay(display_);
        for (int fd : wake_)
            if (fd >= 0) close(fd);
    }

    void Show(Scene scene) {
        {
            std::lock_guard lock(mutex_);
            // A window another thread paints keeps the pixels it showed.
            for (WindowShot& shot : scene.windows)
                if (!shot.pixels)
                    for (const WindowShot& before : last_.windows)
                        if (before.id == shot.id) shot.pixels = before.pixels;
            // The null pixels were filled from last_ before this comparison, so a scene with
            // nothing new compares equal and costs no wake.
            if (scene == last_) return;
            last_ = std::move(scene);
            // Only the newest scene is kept: scenes shown faster than the thread applies them
            // replace each other and only the last reaches Apply.
            pending_ = true;
        }
        Wake();
    }

    // One byte in the pipe makes the poll on its read end return; Run drains up to 64 bytes at a
    // time, and bytes left over just wake the next poll.
    void Wake() {
        if (wake_[1] < 0) return;
        [[maybe_unused]] ssize_t written = write(wake_[1], "x", 1);
    }

    // Each round waits up to 100 ms on the X descriptor and the wake pipe, takes the pending scene
    // under the lock, applies it outside the lock, then handles every queued X event.
    void Run() {
        onPresenterThread = true;
        pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
        const int xfd = ConnectionNumber(display_);
        while (!stop_) {
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // The 100 ms timeout bounds how late stop_ is seen even when no byte arrives.
            poll(fds, wake_[0] >= 0 ? 2 : 1, 100);
            if (fds[1].revents & POLLIN) {
                char buffer[64];
                [[maybe_unused]] ssize_t drained = read(wake_[0], buffer, sizeof buffer);
            }
            Scene scene;
            bool apply = false;
            {
                std::lock_guard lock(mutex_);
                if (pending_) {
                    // A copy, so Apply runs without the lock and Show can go on meanwhile.
                    scene = last_;
                    pending_ = false;
                    apply = true;
                }
            }
            if (apply) Apply(scene);
            // XPending is checked before each XNextEvent so the loop never blocks inside Xlib, and
            // stop_ is seen between events.
            while (!stop_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                Handle(event);
            }
        }
    }

    // Mirrors whose id left the scene are destroyed first; the rest are made or moved, given new
    // pixels, restacked in the scene's order and focused.
    void Apply(const Scene& scene) {
        // Windows that went.
        for (auto it = mirrors_.begin(); it != mirrors_.end();) {
            bool kept = std::any_of(scene.windows.begin(), scene.windows.end(), [&](const WindowShot& s) { return s.id == it->first; });
            if (kept) {
                ++it;
                continue;
            }
            XDestroyWindow(display_, it->second.x);
            it = mirrors_.erase(it);
        }
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        const int depth = DefaultDepth(display_, screen);
        Cursor cursor = CursorFor(scene.cursor);
        std::vector<Window> order;
        for (const WindowShot& shot : scene.windows) {
            // A zero-sized rect is raised to 1 because X windows cannot be zero wide or high.
            const int width = std::max(1, shot.rect.Width());
            const int height = std::max(1, shot.rect.Height());
            auto found = mirrors_.find(shot.id);
            if (found == mirrors_.end()) {
                XSetWindowAttributes attributes{};
                // Override-redirect: the window manager neither decorates nor moves the mirror,
                // which already shows the window's own frame at its own place.
                attributes.override_redirect = True;
                attributes.background_pixel = BlackPixel(display_, screen);
                // The mirror reports only motion, buttons and keys; Handle ignores every other
                // event.
                attributes.event_mask = PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask;
                Window x = XCreateWindow(display_, RootWindow(display_, screen), shot.rect.left, shot.rect.top,
                                         static_cast<unsigned>(width), static_cast<unsigned>(height), 0, depth, InputOutput,
                                         visual, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
                XMapWindow(display_, x);
                found = mirrors_.emplace(shot.id, Mirror{x, shot.rect, nullptr}).first;
            } else if (found->second.rect != shot.rect) {
                XMoveResizeWindow(display_, found->second.x, shot.rect.left, shot.rect.top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
                found->second.rect = shot.rect;
                // After a move or resize the pixels are forgotten, so the same pixels are put
                // again into the resized window.
                found->second.pixels = nullptr;
            }
            Mirror& mirror = found->second;
            XDefineCursor(display_, mirror.x, cursor);
            const Pixels* pixels = shot.pixels.get();
            // Pixels go out only when they are another object than the mirror shows and their byte
            // count fits the size: 10 x 5 pixels need exactly 200 bytes, else the shot is skipped.
            if (pixels && shot.pixels != mirror.pixels && pixels->width > 0 && pixels->height > 0 &&
                pixels->bytes.size() == static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height) * 4) {
                // Xlib's image does not write through its data: the bytes stay const.
                XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                             const_cast<char*>(reinterpret_cast<const char*>(pixels->bytes.data())),
                                             static_cast<unsigned>(pixels->width), static_cast<unsigned>(pixels->height), 32,
                                             pixels->width * 4);
                if (image) {
                    // Only the overlap is put: a 300-pixel-wide window with 320-pixel-wide pixels
                    // gets 300 columns.
                    XPutImage(display_, mirror.x, DefaultGC(display_, screen), image, 0, 0, 0, 0,
                              static_cast<unsigned>(std::min(width, pixels->width)),
                              static_cast<unsigned>(std::min(height, pixels->height)));
                    image->data = nullptr;  // the pixels stay ours
                    XDestroyImage(image);
                }
                // Remembered by pointer: the next scene with the same Pixels object puts nothing.
                mirror.pixels = shot.pixels;
            }
            order.push_back(mirror.x);
        }
        // XRestackWindows takes its first window as the top, matching the scene's front-first
        // order.
        if (!order.empty()) XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
        auto active = mirrors_.find(scene.active);
        // Focus moves only for a nonzero active id that has a mirror.
        if (scene.active && active != mirrors_.end()) XSetInputFocus(display_, active->second.x, RevertToParent, CurrentTime);
        // Waits until the server has handled every request, so errors about windows already gone
        // arrive now through PresenterXError.
        XSync(display_, False);
    }

    // One X cursor per font shape, made on first use and kept for the display's life; kinds that
    // share a shape share a Cursor.
    Cursor CursorFor(CursorKind shape) {
        unsigned font = PresenterFontCursor(shape);
        auto found = cursors_.find(font);
        if (found != cursors_.end()) return found->second;
        Cursor cursor = XCreateFontCursor(display_, font);
        cursors_[font] = cursor;
        return cursor;
    }

    // A move is queued unless the pointer is there already; the stream's cursor alone cannot tell,
    // for it follows only the moves routed so far: a pointer that went away and came back before
    // the program looked must be queued back, or its click lands where it went.
    void MoveTo(int x, int y) {
        const sim::CursorPoint point{x, y};
        if (queued_ == point && stream_.Cursor() == point) return;
        stream_.MoveTo(x, y);
        // queued_ starts empty, so the first move is always queued.
        queued_ = point;
    }

    void Handle(XEvent& event) {
        switch (event.type) {
        // Root coordinates are display coordinates, since each mirror sits at its shot's place on
        // the display.
        case MotionNotify: MoveTo(event.xmotion.x_root, event.xmotion.y_root); break;
        case ButtonPress:
        case ButtonRelease: {
            const bool press = event.type == ButtonPress;
            const unsigned button = event.xbutton.button;
            // The pointer is moved to the click first, so the click lands where it happened even
            // without a motion event before it.
            MoveTo(event.xbutton.x_root, event.xbutton.y_root);
            if (button == 4 || button == 5) {
                // Only presses count as wheel notches; the releases of buttons 4 and 5 end here.
                if (press) stream_.Wheel(button == 4 ? kPresenterWheelNotch : -kPresenterWheelNotch);
                break;
            }
            // Any other button number is dropped.
            if (button < 1 || button > 3) break;
            sim::MouseButton which = button == 1 ? sim::MouseButton::Left
                                     : button == 2 ? sim::MouseButton::Middle
                                                   : sim::MouseButton::Right;
            if (press)
                stream_.ButtonDown(which);
            else
                stream_.ButtonUp(which);
            break;
        }
        case KeyPress:
        case KeyRelease: {
            const bool press = event.type == KeyPress;
            // Index 0 gives the unshifted symbol, so Shift+1 reports the '1' key, with Shift sent
            // as a key of its own.
            KeySym plain = XLookupKeysym(&event.xkey, 0);
            if (int key = PresenterVirtualKey(plain)) {
                if (press)
                    stream_.KeyDown(key);
                else
                    stream_.KeyUp(key);
                break;
            }
            // A release of a key without a virtual key carries no text.
            if (!press) break;
            char text[16];
            KeySym symbol = NoSymbol;
            // Here the symbol comes with Shift and Lock applied, so the character sent is the one
            // typed; the bytes written into text are not used.
            XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
            // One UTF-16 unit per press.
            if (char16_t unit = PresenterCharacter(symbol)) stream_.Type(std::u16string(1, unit));
            break;
        }
        default: break;
        }
    }

    struct Mirror {
        // The X window, the rect it was last placed at, and the pixels last put into it (null
        // forces the next put).
        Window x;
        sim::DisplayRect rect;
        std::shared_ptr<const Pixels> pixels;  // what it shows
    };

    Display* display_;
    sim::InputStream& stream_;
    // Run polls the read end [0]; Wake writes the other, [1]; both -1 when there is no pipe.
    int wake_[2] = {-1, -1};
    std::thread thread_;
    // Set by the destructor's thread, read by the presenter's thread.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    // last_ and pending_ are guarded by mutex_.
    Scene last_;
    bool pending_ = false;
    std::optional<sim::CursorPoint> queued_;  // the last move queued
    std::map<uintptr_t, Mirror> mirrors_;
    std::map<unsigned, Cursor> cursors_;
};

X11Presenter::X11Presenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Impl's destructor stops and joins the thread, then closes the display.
X11Presenter::~X11Presenter() = default;

void X11Presenter::Show(Scene scene) {
    // After the connection is lost, scenes are dropped and the thread is not woken.
    if (!presenterConnectionLost) impl_->Show(std::move(scene));
}

bool X11Presenter::Lost() { return presenterConnectionLost; }

std::shared_ptr<X11Presenter> X11Presenter::Start(sim::Machine& machine) {
    // The settings come first, so a machine that does not ask for x11 stays headless without a
    // line on the standard error.
    if (machine.State<sim::Display>().Settings().presenter != "x11") return nullptr;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "presenter: DISPLAY is not set; going on headless\n");
        return nullptr;
    }
    // The handlers are set before the display opens, so a connection that breaks at any time goes
    // through them.
    XSetIOErrorHandler(&PresenterIoError);
    XSetErrorHandler(&PresenterXError);
    Display* display = XOpenDisplay(name);
    if (!display) {
        std::fprintf(stderr, "presenter: cannot open the X display %s; going on headless\n", name);
        return nullptr;
    }
    // Cleared only after a display opened, so a new presenter can start after an earlier one lost
    // its server.
    presenterConnectionLost = false;
    // Built with new because the constructor is private and make_shared cannot reach it.
    return std::shared_ptr<X11Presenter>(new X11Presenter(std::make_unique<Impl>(display, machine)));
}

}  // namespace hostpresent
