// The Mac face of the X11 presenter (host/present/X11Presenter.h): the visible windows as scenes,
// taken on the main thread when its run loop looks for input. The X11 plumbing and the input it
// feeds back live in the shared presenter; the window server routes that input into events.
#include "host/mac/present.h"

#include <map>
#include <string>
#include <utility>

#include "host/mac/NSApplication.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSWindow.h"
#include "host/mac/ScreenCoordinates.h"
#include "host/mac/WindowServer.h"
#include "host/mac/world.h"
#include "host/present/X11Presenter.h"
#include "host/raster/Surface.h"

namespace hostmac {

namespace {

hostpresent::CursorKind MacPresenterCursor(const NSCursor* cursor) {
    using Shape = hostpresent::CursorKind;
    static const std::map<std::string, Shape> shapes{
        {"IBeamCursor", Shape::IBeam},
        {"pointingHandCursor", Shape::Hand},
        {"crosshairCursor", Shape::Crosshair},
        {"resizeUpCursor", Shape::ResizeUp},
        {"resizeUpDownCursor", Shape::SizeNs},
        {"resizeLeftRightCursor", Shape::SizeWe},
        {"operationNotAllowedCursor", Shape::No},
        {"closedHandCursor", Shape::ClosedHand},
        {"openHandCursor", Shape::OpenHand},
    };
    auto found = cursor ? shapes.find(cursor->Name()) : shapes.end();
    return found == shapes.end() ? Shape::Arrow : found->second;
}

class MacPresenter {
public:
    explicit MacPresenter(std::shared_ptr<hostpresent::X11Presenter> x11) : x11_(std::move(x11)) {}

    // On the main thread: the windows as they are now handed to the presenter; a window's pixels
    // are copied again only after it drew.
    void Sync() {
        if (x11_->Lost()) return;
        const sim::DisplaySettings display = CurrentMachine().State<sim::Display>().Settings();
        hostpresent::Scene scene;
        std::map<uintptr_t, Copied> copied;
        for (NSWindow* window : OrderedWindows()) {
            const auto id = reinterpret_cast<uintptr_t>(window);
            std::shared_ptr<raster::Surface> surface = window->Surface();
            Copied copy;
            auto before = copied_.find(id);
            if (before != copied_.end() && before->second.drawCount == window->DrawCount() && before->second.surface == surface.get()) {
                copy = before->second;
            } else {
                copy = Copied{window->DrawCount(), surface.get(), surface ? hostpresent::PixelsOf(*surface) : nullptr};
            }
            copied.emplace(id, copy);
            scene.windows.push_back(hostpresent::WindowShot{id, DisplayRectFromScreen(display, window->frame()), copy.pixels});
        }
        copied_ = std::move(copied);  // windows that went are forgotten
        scene.active = reinterpret_cast<uintptr_t>(KeyWindow());
        scene.cursor = MacPresenterCursor(NSCursor::currentCursor());
        x11_->Show(std::move(scene));
    }

private:
    struct Copied {
        uint64_t drawCount = 0;
        const raster::Surface* surface = nullptr;  // compared only: another window may reuse an address
        std::shared_ptr<const hostpresent::Pixels> pixels;
    };
    std::shared_ptr<hostpresent::X11Presenter> x11_;
    std::map<uintptr_t, Copied> copied_;
};

}  // namespace

std::shared_ptr<void> StartPresenter() {
    auto x11 = hostpresent::X11Presenter::Start(CurrentMachine());
    if (!x11) return nullptr;
    NSApplication::sharedApplication();  // the main thread's run loop routes the input
    return hostpresent::KeepPresenting<MacPresenter>(std::move(x11), &SetPresentHook);
}

bool PresenterConnectionLost() { return hostpresent::X11Presenter::Lost(); }

}  // namespace hostmac
