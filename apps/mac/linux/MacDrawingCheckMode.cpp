/*
 * Runs the test-only drawing check. Begin adds a run-loop observer whose callback, Heard, forwards
 * to State::Look, which compares the wizard's window and then any running sheet's window. Compare
 * skips a window whose change serial, focus and draw count match what Shown recorded, or a window
 * that is not yet settled. Otherwise it compares the window with a whole drawing while the clock
 * stands still, then records what the window shows afterwards. The observer's context holds a raw
 * pointer to State, so End must invalidate the observer before State is destroyed, which the
 * destructor ensures.
 */
#include "apps/mac/linux/MacDrawingCheckMode.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/CFRunLoop.h"
#include "host/mac/NSObject.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/sim/Clock.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "tools/scripted-user/WholeDrawingCheck.h"

namespace setupmac {

bool MacDrawingCheckRequested() {
    const char* text = std::getenv("SETUPMAC_CHECK_DRAWING");
    // Only the exact value "1" turns the check on.
    return text && std::strcmp(text, "1") == 0;
}

struct MacDrawingCheckMode::State {
    sim::Clock& clock;
    double clockFactor;
    std::string pictureFolder;
    CFRunLoopObserverRef observer = nullptr;
    int comparisons = 0;
    std::optional<std::string> difference;
    // What a window showed after its last comparison: the count of element changes, its drawings,
    // its pixels and its focus then. A window where none of them moved is not compared again.
    struct Shown {
        NSWindow* window = nullptr;
        uint64_t changes = 0;
        uint64_t drawings = 0;
        std::vector<uint8_t> pixels;
        NSResponder* firstResponder = nullptr;
    };
    std::vector<Shown> shown;

    State(sim::Clock& c, double factor, std::string folder) : clock(c), clockFactor(factor), pictureFolder(std::move(folder)) {}

    static void Heard(CFRunLoopObserverRef, CFRunLoopActivity, void* info) { static_cast<State*>(info)->Look(); }

    // A linear search over the windows seen so far; an unknown window gets an entry with zero
    // counts and no pixels, which its first comparison fills.
    Shown& ShownOf(NSWindow* window) {
        for (Shown& known : shown)
            if (known.window == window) return known;
        Shown added;
        added.window = window;
        return shown.emplace_back(std::move(added));
    }

    // Whether a shown view still waits to be drawn (a hidden one keeps its marks until it shows).
    static bool DrawingPending(NSView* view) {
        if (!view || view->isHidden()) return false;
        if (view->needsDisplay()) return true;
        for (NSView* subview : view->subviews())
            if (DrawingPending(subview)) return true;
        return false;
    }

    void Look() {
        if (difference) return;  // the first difference fails the run; the rest follows from it
        MacSetup* running = MacSetup::Running();
        CorvaneConnectWizard* wizard = running ? running->Wizard() : nullptr;
        if (!wizard) return;
        Compare("wizard", wizard->window(), wizard->rootElement(), wizard->LayoutPassPending());
        if (CorvaneConnectSheet* sheet = CorvaneConnectSheet::runningSheet())
            Compare("sheet", sheet->window(), sheet->rootElement(), sheet->LayoutPassPending());
    }

    void Compare(const char* which, NSWindow* window, SUIElement* root, bool passPending) {
        if (difference || !window || !root || !window->isVisible()) return;
        Shown& known = ShownOf(window);
        // ChangeSerial is one serial for all elements, so a change in either window makes both
        // look changed.
        const bool sameValues = SUIBaseElement::ChangeSerial() == known.changes && window->firstResponder() == known.firstResponder;
        if (sameValues && window->DrawCount() == known.drawings) return;
        // Not settled yet: the pass, the refresh or the drawing that the changes asked for is to come.
        if (passPending || static_cast<SUIBaseElement*>(root)->ViewRefreshPending() || DrawingPending(window->contentView())) return;
        if (sameValues && known.pixels == scripted::CopyWindowPixels(window)) {
            known.drawings = window->DrawCount();  // drawn again as it was
            return;
        }
        // The pool drains whatever the comparison autoreleased before Compare returns.
        NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
        ++comparisons;
        // Example: with folder "out", the third comparison writes under the prefix
        // "out/drawing-check-3"; no folder gives an empty prefix.
        const std::string picturePrefix =
            pictureFolder.empty() ? std::string() : pictureFolder + "/drawing-check-" + std::to_string(comparisons);
        // The clock stays manual while the comparison lays out and draws, then runs clockFactor
        // times faster again.
        clock.UseManual();
        const std::optional<scripted::DrawingDifference> found = scripted::CompareWithWholeDrawing(window, root, picturePrefix);
        clock.RunFaster(clockFactor);
        if (found)
            difference = std::string(which) + " window, comparison " + std::to_string(comparisons) + ": " +
                         scripted::DescribeDrawingDifference(*found);
        // What the comparison itself changed and drew counts as seen.
        known = Shown{window, SUIBaseElement::ChangeSerial(), window->DrawCount(), scripted::CopyWindowPixels(window),
                      window->firstResponder()};
        pool->drain();
    }
};

MacDrawingCheckMode::MacDrawingCheckMode(sim::Clock& clock, double clockFactor, std::string pictureFolder)
    : state_(std::make_unique<State>(clock, clockFactor, std::move(pictureFolder))) {}

MacDrawingCheckMode::~MacDrawingCheckMode() { End(); }

void MacDrawingCheckMode::Begin() {
    if (state_->observer) return;
    // The context has no retain or release callbacks: the observer borrows State, and End detaches
    // it before State is destroyed.
    CFRunLoopObserverContext context{0, state_.get(), nullptr, nullptr, nullptr};
    state_->observer =
        CFRunLoopObserverCreate(kCFAllocatorDefault, kCFRunLoopBeforeWaiting | kCFRunLoopExit, true, 0, &State::Heard, &context);
    if (state_->observer) CFRunLoopAddObserver(CFRunLoopGetCurrent(), state_->observer, kCFRunLoopCommonModes);
}

void MacDrawingCheckMode::End() {
    if (!state_->observer) return;
    CFRunLoopObserverInvalidate(state_->observer);
    // Invalidating stops the callbacks; the release drops the reference that Create returned.
    CFRelease(state_->observer);
    state_->observer = nullptr;
}

int MacDrawingCheckMode::Comparisons() const { return state_->comparisons; }

const std::optional<std::string>& MacDrawingCheckMode::Difference() const { return state_->difference; }

}  // namespace setupmac
