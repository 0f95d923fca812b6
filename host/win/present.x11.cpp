// The X11 presenter: the machine's top-level windows mirrored into X windows, X input back into
// the machine's input stream. Only the presenter's own thread speaks to the X server.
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
#include <thread>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/cursors.h"
#include "host/win/kernel.h"
#include "host/win/present.h"
#include "host/win/user.input.h"
#include "host/win/user.internal.h"
#include "host/win/user.screen.h"
// After the project's headers: Xlib defines macros (None, True, Bool...) that clash with names there.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#undef CursorShape  // an Xlib constant; the name here is the stand-in's cursor function

namespace hostwin {

namespace {

struct Shot {
    HWND window = nullptr;
    RECT rect{};
    std::shared_ptr<std::vector<uint8_t>> pixels;  // Bgrx32 rows, top first
    friend bool operator==(const Shot& a, const Shot& b) {
        return a.window == b.window && std::memcmp(&a.rect, &b.rect, sizeof a.rect) == 0 &&
               (a.pixels == b.pixels || (a.pixels && b.pixels && *a.pixels == *b.pixels));
    }
};

struct Scene {
    std::vector<Shot> windows;  // the top of the z-order first
    HWND active = nullptr;
    int cursorShape = 0;
    friend bool operator==(const Scene&, const Scene&) = default;
};

// Virtual keys of X keysyms (the unshifted symbol of the key pressed).
int VirtualKeyOf(KeySym symbol) {
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<int>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z) return static_cast<int>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9) return static_cast<int>('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F12) return static_cast<int>(VK_F1 + (symbol - XK_F1));
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_minus: return VK_OEM_MINUS;
    case XK_equal: return VK_OEM_PLUS;
    case XK_bracketleft: return VK_OEM_4;
    case XK_bracketright: return VK_OEM_6;
    case XK_semicolon: return VK_OEM_1;
    case XK_apostrophe: return VK_OEM_7;
    case XK_grave: return VK_OEM_3;
    case XK_backslash: return VK_OEM_5;
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    default: return 0;
    }
}

// The character of a keysym without a virtual key (Latin-1, or a Unicode keysym).
char16_t CharacterOf(KeySym symbol) {
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) return static_cast<char16_t>(symbol);
    if ((symbol & 0xFF000000) == 0x01000000 && (symbol & 0xFFFFFF) <= 0xFFFF) return static_cast<char16_t>(symbol & 0xFFFF);
    return 0;
}

unsigned FontCursorOf(int shape) {
    switch (shape) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32646: return XC_fleur;
    case 32648: return XC_X_cursor;
    case 32649: return XC_hand2;
    case 32650: return XC_watch;
    case 32651: return XC_question_arrow;
    default: return XC_left_ptr;
    }
}

// The thread that speaks to the server ends when the connection is lost.
thread_local bool onPresenterThread = false;
std::atomic<bool> connectionLost{false};

int OnIoError(Display*) {
    std::fprintf(stderr, "presenter: the X server connection was lost; going on headless\n");
    connectionLost = true;
    if (onPresenterThread) pthread_exit(nullptr);
    return 0;
}

int OnError(Display*, XErrorEvent*) { return 0; }  // a window gone meanwhile: nothing to do

class X11Presenter {
public:
    X11Presenter(Display* display, sim::Machine& machine)
        : display_(display), stream_(machine.State<sim::InputStream>()) {
        if (pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { Run(); });
    }
    ~X11Presenter() {
        stop_ = true;
        Wake();
        if (thread_.joinable()) thread_.join();
        if (!connectionLost) XCloseDisplay(display_);
        for (int fd : wake_)
            if (fd >= 0) close(fd);
    }
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // On a thread that looks at its queue: takes the windows' state and hands what changed over.
    void Sync() {
        auto data = Data();
        const uint64_t deliveries = data->deliveries;
        if (synced_.exchange(deliveries) == deliveries && deliveries != 0) return;
        Scene scene;
        std::vector<bool> own;
        {
            std::lock_guard lock(data->mutex);
            for (HWND top : data->zOrder) {
                WindowRecord* record = data->Find(top);
                if (!record || !record->Visible() || record->destroying || (record->style & WS_MINIMIZE)) continue;
                scene.windows.push_back(Shot{top, record->rect, nullptr});
                own.push_back(record->thread == ThreadId());
            }
            scene.active = data->foreground;
        }
        for (size_t i = 0; i < scene.windows.size(); ++i) {
            Shot& shot = scene.windows[i];
            if (!own[i]) {
                // Another thread may be painting it: its own look at its queue pushes its pixels.
                std::lock_guard lock(mutex_);
                for (const Shot& before : last_.windows)
                    if (before.window == shot.window) shot.pixels = before.pixels;
                continue;
            }
            auto surface = WindowPixels(shot.window);
            if (!surface) continue;
            auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(surface->width()) * surface->height() * 4);
            for (int y = 0; y < surface->height(); ++y)
                std::memcpy(bytes->data() + static_cast<size_t>(y) * surface->width() * 4, surface->Row(y),
                            static_cast<size_t>(surface->width()) * 4);
            shot.pixels = std::move(bytes);
        }
        scene.cursorShape = CursorShape(GetCursor());
        {
            std::lock_guard lock(mutex_);
            if (scene == last_) return;
            last_ = scene;
            pending_ = true;
        }
        Wake();
    }

private:
    void Wake() {
        if (wake_[1] < 0) return;
        [[maybe_unused]] ssize_t written = write(wake_[1], "x", 1);
    }

    void Run() {
        onPresenterThread = true;
        pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, nullptr);
        const int xfd = ConnectionNumber(display_);
        while (!stop_) {
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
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
                    scene = last_;
                    pending_ = false;
                    apply = true;
                }
            }
            if (apply) Apply(scene);
            while (!stop_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                Handle(event);
            }
        }
    }

    void Apply(const Scene& scene) {
        // Windows that went.
        for (auto it = mirrors_.begin(); it != mirrors_.end();) {
            bool kept = std::any_of(scene.windows.begin(), scene.windows.end(), [&](const Shot& s) { return s.window == it->first; });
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
        Cursor cursor = CursorFor(scene.cursorShape);
        std::vector<Window> order;
        for (const Shot& shot : scene.windows) {
            const int width = std::max<LONG>(1, shot.rect.right - shot.rect.left);
            const int height = std::max<LONG>(1, shot.rect.bottom - shot.rect.top);
            auto found = mirrors_.find(shot.window);
            if (found == mirrors_.end()) {
                XSetWindowAttributes attributes{};
                attributes.override_redirect = True;
                attributes.background_pixel = BlackPixel(display_, screen);
                attributes.event_mask = PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask;
                Window x = XCreateWindow(display_, RootWindow(display_, screen), shot.rect.left, shot.rect.top,
                                         static_cast<unsigned>(width), static_cast<unsigned>(height), 0, depth, InputOutput,
                                         visual, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
                XMapWindow(display_, x);
                found = mirrors_.emplace(shot.window, Mirror{x, shot.rect, nullptr}).first;
            } else if (std::memcmp(&found->second.rect, &shot.rect, sizeof shot.rect) != 0) {
                XMoveResizeWindow(display_, found->second.x, shot.rect.left, shot.rect.top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
                found->second.rect = shot.rect;
                found->second.pixels = nullptr;
            }
            Mirror& mirror = found->second;
            XDefineCursor(display_, mirror.x, cursor);
            if (shot.pixels && shot.pixels != mirror.pixels &&
                shot.pixels->size() == static_cast<size_t>(width) * height * 4) {
                XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                             reinterpret_cast<char*>(shot.pixels->data()), static_cast<unsigned>(width),
                                             static_cast<unsigned>(height), 32, width * 4);
                if (image) {
                    XPutImage(display_, mirror.x, DefaultGC(display_, screen), image, 0, 0, 0, 0,
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
                    image->data = nullptr;  // the pixels stay ours
                    XDestroyImage(image);
                }
                mirror.pixels = shot.pixels;
            }
            order.push_back(mirror.x);
        }
        if (!order.empty()) XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
        auto active = mirrors_.find(scene.active);
        if (active != mirrors_.end()) XSetInputFocus(display_, active->second.x, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    Cursor CursorFor(int shape) {
        unsigned font = FontCursorOf(shape);
        auto found = cursors_.find(font);
        if (found != cursors_.end()) return found->second;
        Cursor cursor = XCreateFontCursor(display_, font);
        cursors_[font] = cursor;
        return cursor;
    }

    void MoveTo(int x, int y) {
        sim::CursorPoint at = stream_.Cursor();
        if (at.x != x || at.y != y || !moved_) stream_.MoveTo(x, y);
        moved_ = true;
    }

    void Handle(XEvent& event) {
        switch (event.type) {
        case MotionNotify: MoveTo(event.xmotion.x_root, event.xmotion.y_root); break;
        case ButtonPress:
        case ButtonRelease: {
            const bool press = event.type == ButtonPress;
            const unsigned button = event.xbutton.button;
            MoveTo(event.xbutton.x_root, event.xbutton.y_root);
            if (button == 4 || button == 5) {
                if (press) stream_.Wheel(button == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
                break;
            }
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
            KeySym plain = XLookupKeysym(&event.xkey, 0);
            if (int key = VirtualKeyOf(plain)) {
                if (press)
                    stream_.KeyDown(key);
                else
                    stream_.KeyUp(key);
                break;
            }
            if (!press) break;
            char text[16];
            KeySym symbol = NoSymbol;
            XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
            if (char16_t unit = CharacterOf(symbol)) stream_.Type(std::u16string(1, unit));
            break;
        }
        default: break;
        }
    }

    struct Mirror {
        Window x;
        RECT rect;
        std::shared_ptr<std::vector<uint8_t>> pixels;  // what it shows
    };

    Display* display_;
    sim::InputStream& stream_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> synced_{0};
    std::mutex mutex_;
    Scene last_;
    bool pending_ = false;
    bool moved_ = false;
    std::map<HWND, Mirror> mirrors_;
    std::map<unsigned, Cursor> cursors_;
};

}  // namespace

std::shared_ptr<void> StartPresenter() {
    sim::Machine& machine = sim::Machine::Current();
    if (machine.State<sim::Display>().Settings().presenter != "x11") return nullptr;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    XSetIOErrorHandler(&OnIoError);
    XSetErrorHandler(&OnError);
    Display* display = XOpenDisplay(name);
    if (!display) {
        std::fprintf(stderr, "presenter: cannot open the X display %s; going on headless\n", name);
        return nullptr;
    }
    connectionLost = false;
    auto presenter = std::make_shared<X11Presenter>(display, machine);
    std::weak_ptr<X11Presenter> weak = presenter;
    SetPresentHook([weak] {
        if (connectionLost) return;
        if (auto alive = weak.lock()) alive->Sync();
    });
    std::shared_ptr<void> handle(presenter.get(), [presenter](void*) mutable {
        SetPresentHook({});
        presenter.reset();
    });
    return handle;
}

}  // namespace hostwin
