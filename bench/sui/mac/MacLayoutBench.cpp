// The page of 500 panels (bench/sui/PanelPageMarkup.h) read through the Mac framework's reader and
// shown in an 800 x 600 window: one whole-tree layout pass, and one full redraw of the window.
// The reference is the same markup in the Windows face (bench-sui-mac-layout-reference).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/sui/PanelPageMarkup.h"
#include "host/mac/CFURL.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/mac/world.h"
#include "host/sim/Machine.h"
#include "host/sim/MacProcesses.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/public/SUIQuietHost.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "sui/mac/lib/util/SUIParserImp.h"

namespace {

// The page markup is written to this path on the simulated disk and then loaded back through a
// file URL.
constexpr const char* kMacPagePath = "/Library/Application Support/Bench/Page.sui";

// A host with nothing to resolve: the page names no bindings, images or resources.
using MacBenchHost = SUIQuietHost;

// The machine is declared first, so it is destroyed last, after the destructor body has released
// the window and the page and shut the framework down.
struct MacLayoutScene {
    sim::ScopedMachine machine;
    MacBenchHost host;
    SUIBaseElement* page = nullptr;  // retained
    NSWindow* window = nullptr;

    MacLayoutScene() {
        machine->State<sim::MacProcesses>();
        SUIInitialize();
        NSApplication::sharedApplication();
        // Objects autoreleased while the page loads and the window is set up are drained at the
        // end of the constructor.
        NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
        hostmac::Disk().WriteFile(kMacPagePath, suibench::PanelPageMarkup());
        SUIRef<SUIParserImp> parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
        CFStringRef path = hostmac::MakeString(kMacPagePath);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
        // Each Core Foundation object is released as soon as the next step has used it: the path
        // once the URL exists, and the URL after loadFile.
        CFRelease(path);
        page = static_cast<SUIBaseElement*>(parser->loadFile(url));
        CFRelease(url);
        // If the load fails, page and window both stay null; the destructor and both benchmarks
        // check for that.
        if (page) {
            // This retain is balanced by the release in the destructor.
            page->retain();
            page->updateLayoutAll();
            window = NSWindow::initWithContentRect(NSMakeRect(0, 100, 800, 600), NSTitledWindowMask, NSBackingStoreBuffered, true);
            window->contentView()->addSubview(page->view());
            page->viewWillBeInstalled();
            // A second layout pass runs after the view is installed in the window, so every timed
            // pass starts from a page already laid out in its window.
            page->updateLayoutAll();
            window->orderFront();
        }
        pool->drain();
    }
    ~MacLayoutScene() {
        if (window) window->release();
        if (page) page->release();
        SUIUninitialize();
    }
};

void BM_MacLayout500Panels(benchmark::State& state) {
    MacLayoutScene scene;
    if (!scene.page) {
        state.SkipWithError("the page does not load");
        return;
    }
    // One pool spans every timed pass, so autoreleased objects pile up until it is drained after
    // the loop.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    for (auto _ : state) scene.page->updateLayoutAll();
    pool->drain();
}
BENCHMARK(BM_MacLayout500Panels)->Unit(benchmark::kMillisecond);

void BM_MacRedraw500Panels(benchmark::State& state) {
    MacLayoutScene scene;
    if (!scene.page) {
        state.SkipWithError("the page does not load");
        return;
    }
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    // Each pass redraws the whole 800 x 600 window.
    for (auto _ : state) scene.window->display();
    pool->drain();
}
BENCHMARK(BM_MacRedraw500Panels)->Unit(benchmark::kMillisecond);

}  // namespace
