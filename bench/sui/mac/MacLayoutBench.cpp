// An 800 x 600 window of 500 panels (a column of 25 rows of 20 blocks, with backgrounds, borders
// and rounded corners): one whole-tree layout pass, and one full redraw of the window.
#include <benchmark/benchmark.h>

#include <string>

#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/sim/Machine.h"
#include "host/sim/MacProcesses.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/elements/SUIElementClasses.h"
#include "sui/mac/lib/public/SUIInitialize.h"

namespace {

constexpr int kRows = 25, kColumns = 20;  // 500 blocks, 526 panels with their rows and column

SUIBaseElement* MakeElement(const char* className) { return SUILookupClass(className)->make(); }

// The column of rows; the caller holds the one reference.
SUIBaseElement* MakePage() {
    SUIBaseElement* page = MakeElement("SUIVerticalPanel");
    page->setValueForProperty(u"800", u"MinWidth");
    page->setValueForProperty(u"600", u"MinHeight");
    page->setValueForProperty(u"#F4F2EC", u"BackgroundColor");
    page->setValueForProperty(u"2", u"PaddingBetweenChildren");
    for (int r = 0; r < kRows; ++r) {
        SUIBaseElement* row = MakeElement("SUIHorizontalPanel");
        row->setValueForProperty(u"2", u"PaddingBetweenChildren");
        row->setValueForProperty(u"#203080", u"BorderColor");
        for (int c = 0; c < kColumns; ++c) {
            SUIBaseElement* block = MakeElement("SUIOverlapPanel");
            block->setValueForProperty(u"36", u"MinWidth");
            block->setValueForProperty(u"20", u"MinHeight");
            block->setValueForProperty((r + c) % 2 ? u"#C03030" : u"#40A040", u"BackgroundColor");
            block->setValueForProperty(u"#202020", u"BorderColor");
            if (c % 3 == 0) block->setValueForProperty(u"true", u"RoundedCorners");
            row->addChild(block);
            block->release();
        }
        page->addChild(row);
        row->release();
    }
    return page;
}

struct MacLayoutScene {
    sim::ScopedMachine machine;
    SUIBaseElement* page = nullptr;
    NSWindow* window = nullptr;

    MacLayoutScene() {
        machine->State<sim::MacProcesses>();
        SUIInitialize();
        NSApplication::sharedApplication();
        page = MakePage();
        page->updateLayoutAll();
        window = NSWindow::initWithContentRect(NSMakeRect(0, 100, 800, 600), NSTitledWindowMask, NSBackingStoreBuffered, true);
        window->contentView()->addSubview(page->view());
        window->orderFront();
    }
    ~MacLayoutScene() {
        window->release();
        page->release();
        SUIUninitialize();
    }
};

void BM_MacLayout500Panels(benchmark::State& state) {
    MacLayoutScene scene;
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    for (auto _ : state) scene.page->updateLayoutAll();
    pool->drain();
}
BENCHMARK(BM_MacLayout500Panels)->Unit(benchmark::kMillisecond);

void BM_MacRedraw500Panels(benchmark::State& state) {
    MacLayoutScene scene;
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    for (auto _ : state) scene.window->display();
    pool->drain();
}
BENCHMARK(BM_MacRedraw500Panels)->Unit(benchmark::kMillisecond);

}  // namespace
