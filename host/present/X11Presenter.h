#pragma once
// The X11 presenter both stand-ins show their windows with (library host_present_x11: only
// programs and tests that show windows link it; everything else stays headless).
//
// A face hands it scenes: its visible top-level windows front first, each with its place on the
// display (pixels, top-down, as sim::Display keeps them) and its pixels, the active window and the
// cursor shape. The presenter's own thread, the only one that speaks to the X server, mirrors each
// window into an override-redirect X window at the same place: windows that came are made, those
// that went are destroyed, moves and sizes follow, pixels are pushed when they changed, the
// stacking follows the scene's order, the X focus goes to the active window and the cursor shape
// is set on every window. X input goes back into the machine's input stream (host/sim/
// InputStream.h) in root coordinates: motion, buttons 1-3, the wheel (buttons 4 and 5 as +-120),
// keys with a virtual key (the machine's virtual-key numbers; Super is the left or right Windows
// key, which the Mac face reads as Command) as key presses and releases, other text as Unicode
// units. Each face routes that input into its own events.
// Without a server, or when the connection is lost, one line goes to the standard error and the
// program goes on headless.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/sim/Display.h"

namespace raster {
class Surface;
}
namespace sim {
class Machine;
}

namespace hostpresent {

// The shapes the presenter can show, each face's cursors mapped onto them.
enum class CursorKind {
    Arrow, IBeam, Wait, Crosshair, SizeNwse, SizeNesw, SizeWe, SizeNs, SizeAll, No, Hand, Help,
    AppStarting, ClosedHand, OpenHand, ResizeUp,
};

// Pixels as the presenter pushes them: Bgrx32 rows (4 bytes a pixel, the fourth ignored), top first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    friend bool operator==(const Pixels&, const Pixels&) = default;
};

struct WindowShot {
    uintptr_t id = 0;          // the face's handle of the window
    sim::DisplayRect rect;     // where it is on the display
    std::shared_ptr<const Pixels> pixels;  // null: what it showed before (another thread paints it)
    friend bool operator==(const WindowShot& a, const WindowShot& b) {
        return a.id == b.id && a.rect == b.rect &&
               (a.pixels == b.pixels || (a.pixels && b.pixels && *a.pixels == *b.pixels));
    }
};

struct Scene {
    std::vector<WindowShot> windows;  // the top of the order first
    uintptr_t active = 0;             // the window that gets the X focus; 0 for none
    CursorKind cursor = CursorKind::Arrow;
    friend bool operator==(const Scene&, const Scene&) = default;
};

// A copy of a surface's pixels for a shot; null for a surface that is not 4 bytes a pixel.
// `previous` (the window's last shot) comes back itself when the pixels are the same: a face that
// looks often copies and pushes only what changed.
std::shared_ptr<const Pixels> PixelsOf(const raster::Surface& surface, std::shared_ptr<const Pixels> previous = nullptr);

class X11Presenter {
public:
    // Starts presenting for the machine when its display asks for "x11"; null (headless) when it
    // does not, or, with one line on the standard error, when DISPLAY is not set or its server
    // cannot be reached.
    static std::shared_ptr<X11Presenter> Start(sim::Machine& machine);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // Hands a scene to the presenter's thread; a scene equal to the last one changes nothing.
    // Any thread may call it.
    void Show(Scene scene);
    // The server went away: nothing more is shown or read (by any presenter of the process).
    static bool Lost();

private:
    struct Impl;
    explicit X11Presenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A face's presenter kept alive by the handle it returns: the face's present hook syncs it while
// it lives, and dropping the handle clears the hook before the presenter goes. `FacePresenter` is
// made from the X11 presenter and has Sync().
template <typename FacePresenter>
std::shared_ptr<void> KeepPresenting(std::shared_ptr<X11Presenter> x11,
                                     void (*setPresentHook)(std::function<void()>)) {
    auto presenter = std::make_shared<FacePresenter>(std::move(x11));
    std::weak_ptr<FacePresenter> weak = presenter;
    setPresentHook([weak] {
        if (auto alive = weak.lock()) alive->Sync();
    });
    return std::shared_ptr<void>(presenter.get(), [presenter, setPresentHook](void*) mutable {
        setPresentHook({});
        presenter.reset();
    });
}

}  // namespace hostpresent
