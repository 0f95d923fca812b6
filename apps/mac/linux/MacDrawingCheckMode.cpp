#include "apps/mac/linux/MacDrawingCheckMode.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/CFRunLoop.h"
#include "host/mac/NSObject.h"
#include "host/mac/NSWindow.h"
#include "host/sim/Clock.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "tools/scripted-user/WholeDrawingCheck.h"

namespace setupmac {

bool MacDrawingCheckRequested() {
    const char* text = std::getenv("SETUPMAC_CHECK_DRAWING");
    return text && std::strcmp(text, "1") == 0;
}

struct MacDrawingCheckMode::State {
    sim::Clock& clock;
    double clockFactor;
    std::string pictureFolder;
    CFRunLoopObserverRef observer = nullptr;
    int comparisons = 0;
    std::optional<std::string> difference;
    // The count of element changes at the end of the last look, and what each window showed then:
    // a window neither changes nor has to be compared again.
    uint64_t changesSeen = 0;
    struct Shown {
        NSWindow* window;
        std::vector<uint8_t> pixels;
        NSResponder* firstResponder;
    };
    std::vector<Shown> shown;

    State(sim::Clock& c, double factor, std::string folder) : clock(c), clockFactor(factor), pictureFolder(std::move(folder)) {}

    static void Heard(CFRunLoopObserverRef, CFRunLoopActivity, void* info) { static_cast<State*>(info)->Look(); }

    Shown& ShownOf(NSWindow* window) {
        for (Shown& known : shown)
            if (known.window == window) return known;
        return shown.emplace_back(Shown{window, {}, nullptr});
    }

    void Look() {
        if (difference) return;  // the first difference fails the run; the rest follows from it
        MacSetup* running = MacSetup::Running();
        CorvaneConnectWizard* wizard = running ? running->Wizard() : nullptr;
        if (!wizard) return;
        NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
        const bool changed = SUIBaseElement::ChangeSerial() != changesSeen;
        Compare("wizard", wizard->window(), wizard->rootElement(), changed);
        if (CorvaneConnectSheet* sheet = CorvaneConnectSheet::runningSheet())
            Compare("sheet", sheet->window(), sheet->rootElement(), changed);
        changesSeen = SUIBaseElement::ChangeSerial();  // what the comparisons changed themselves does not count
        pool->drain();
    }

    void Compare(const char* which, NSWindow* window, SUIElement* root, bool changed) {
        if (difference || !window || !root || !window->isVisible()) return;
        Shown& known = ShownOf(window);
        if (!changed && known.firstResponder == window->firstResponder() && known.pixels == scripted::CopyWindowPixels(window)) return;
        ++comparisons;
        const std::string picturePrefix =
            pictureFolder.empty() ? std::string() : pictureFolder + "/drawing-check-" + std::to_string(comparisons);
        clock.UseManual();
        const std::optional<scripted::DrawingDifference> found = scripted::CompareWithWholeDrawing(window, root, picturePrefix);
        clock.RunFaster(clockFactor);
        if (found)
            difference = std::string(which) + " window, comparison " + std::to_string(comparisons) + ": " +
                         scripted::DescribeDrawingDifference(*found);
        known.pixels = scripted::CopyWindowPixels(window);
        known.firstResponder = window->firstResponder();
    }
};

MacDrawingCheckMode::MacDrawingCheckMode(sim::Clock& clock, double clockFactor, std::string pictureFolder)
    : state_(std::make_unique<State>(clock, clockFactor, std::move(pictureFolder))) {}

MacDrawingCheckMode::~MacDrawingCheckMode() { End(); }

void MacDrawingCheckMode::Begin() {
    if (state_->observer) return;
    CFRunLoopObserverContext context{0, state_.get(), nullptr, nullptr, nullptr};
    state_->observer = CFRunLoopObserverCreate(kCFAllocatorDefault, kCFRunLoopBeforeWaiting, true, 0, &State::Heard, &context);
    if (state_->observer) CFRunLoopAddObserver(CFRunLoopGetCurrent(), state_->observer, kCFRunLoopCommonModes);
}

void MacDrawingCheckMode::End() {
    if (!state_->observer) return;
    CFRunLoopObserverInvalidate(state_->observer);
    CFRelease(state_->observer);
    state_->observer = nullptr;
}

int MacDrawingCheckMode::Comparisons() const { return state_->comparisons; }

const std::optional<std::string>& MacDrawingCheckMode::Difference() const { return state_->difference; }

}  // namespace setupmac
