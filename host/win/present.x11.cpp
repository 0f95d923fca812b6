// The Windows face of the X11 presenter (host/present/X11Presenter.h): the machine's visible
// top-level windows as scenes, taken on a thread that looks at its queue after window procedures
// ran. The X11 plumbing and the input it feeds back live in the shared presenter.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/present/X11Presenter.h"
#include "host/raster/Surface.h"
#include "host/sim/Machine.h"
#include "host/win/cursors.h"
#include "host/win/kernel.h"
#include "host/win/present.h"
#include "host/win/user.input.h"
#include "host/win/user.internal.h"
#include "host/win/user.screen.h"

namespace hostwin {

namespace {

hostpresent::CursorKind WinPresenterCursor(int shape) {
    using Shape = hostpresent::CursorKind;
    switch (shape) {
    case 32513: return Shape::IBeam;
    case 32514: return Shape::Wait;
    case 32515: return Shape::Crosshair;
    case 32642: return Shape::SizeNwse;
    case 32643: return Shape::SizeNesw;
    case 32644: return Shape::SizeWe;
    case 32645: return Shape::SizeNs;
    case 32646: return Shape::SizeAll;
    case 32648: return Shape::No;
    case 32649: return Shape::Hand;
    case 32650: return Shape::AppStarting;
    case 32651: return Shape::Help;
    default: return Shape::Arrow;
    }
}

class WinPresenter {
public:
    explicit WinPresenter(std::shared_ptr<hostpresent::X11Presenter> x11) : x11_(std::move(x11)) {}

    // On a thread that looks at its queue: the windows' state handed to the presenter.
    void Sync() {
        if (x11_->Lost()) return;
        auto data = Data();
        const uint64_t deliveries = data->deliveries;
        if (synced_.exchange(deliveries) == deliveries && deliveries != 0) return;
        hostpresent::Scene scene;
        std::vector<bool> own;
        {
            std::lock_guard lock(data->mutex);
            for (HWND top : data->zOrder) {
                WindowRecord* record = data->Find(top);
                if (!record || !record->Visible() || record->destroying || (record->style & WS_MINIMIZE)) continue;
                const RECT& r = record->rect;
                scene.windows.push_back(
                    hostpresent::WindowShot{reinterpret_cast<uintptr_t>(top), sim::DisplayRect{r.left, r.top, r.right, r.bottom}, nullptr});
                own.push_back(record->thread == ThreadId());
            }
            scene.active = reinterpret_cast<uintptr_t>(data->foreground);
        }
        {
            std::lock_guard lock(shotsMutex_);
            for (size_t i = 0; i < scene.windows.size(); ++i) {
                // Another thread may be painting it: its own look at its queue pushes its pixels.
                if (!own[i]) continue;
                hostpresent::WindowShot& shot = scene.windows[i];
                shot.pixels = Shot(reinterpret_cast<HWND>(shot.id), lastShots_[shot.id]);
                lastShots_[shot.id] = shot.pixels;
            }
            // Windows that went are forgotten.
            std::erase_if(lastShots_, [&](const auto& entry) {
                return std::none_of(scene.windows.begin(), scene.windows.end(),
                                    [&](const hostpresent::WindowShot& shot) { return shot.id == entry.first; });
            });
        }
        scene.cursor = WinPresenterCursor(CursorShape(GetCursor()));
        x11_->Show(std::move(scene));
    }

private:
    // A window's pixels, the last shot itself when nothing changed: most looks come after messages
    // that painted nothing, and a copy of a whole window each time is most of a presented run's work.
    static std::shared_ptr<const hostpresent::Pixels> Shot(HWND window, const std::shared_ptr<const hostpresent::Pixels>& last) {
        std::shared_ptr<const hostpresent::Pixels> pixels;
        VisitWindowSurface(window, [&](raster::Surface& surface) { pixels = hostpresent::PixelsOf(surface, last); });
        return pixels;
    }

    std::shared_ptr<hostpresent::X11Presenter> x11_;
    std::atomic<uint64_t> synced_{0};
    std::mutex shotsMutex_;
    std::map<uintptr_t, std::shared_ptr<const hostpresent::Pixels>> lastShots_;
};

}  // namespace

std::shared_ptr<void> StartPresenter() {
    auto x11 = hostpresent::X11Presenter::Start(sim::Machine::Current());
    if (!x11) return nullptr;
    return hostpresent::KeepPresenting<WinPresenter>(std::move(x11), &SetPresentHook);
}

}  // namespace hostwin
