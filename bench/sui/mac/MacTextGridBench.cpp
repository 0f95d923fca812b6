// Text and grids on the Mac: a GridPanel asking for 2147483647 columns over 1000 children (one
// whole-tree layout pass: its columns are bounded by its children, so the pass stays linear), and a
// 640 x 480 window of 60 wrapped paragraphs (one layout pass, one full redraw).
#include <benchmark/benchmark.h>

#include <string>

#include "host/mac/NSApplication.h"
#include "host/mac/NSWindow.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/elements/SUIElementClasses.h"
#include "sui/mac/lib/public/SUIInitialize.h"

namespace {

// The caller owns the element that make returns: each child is released once it has been added,
// and the page is released in the destructor.
SUIBaseElement* MakeTextGridElement(const char* className) { return SUILookupClass(className)->make(); }

// The machine is declared first, so it outlives the window and the page that the destructor
// releases.
struct MacTextGridScene {
    sim::ScopedMachine machine;
    SUIBaseElement* page = nullptr;
    NSWindow* window = nullptr;

    // The grid or the column of paragraphs; the scene holds the one reference.
    explicit MacTextGridScene(bool grid) {
        machine->State<sim::MacProcesses>();
        SUIInitialize();
        NSApplication::sharedApplication();
        if (grid) {
            page = MakeTextGridElement("SUIGridPanel");
            // The largest 32-bit int; the layout pass must still bound the columns by the 1000
            // children.
            page->setValueForProperty(u"2147483647", u"Columns");
            page->setValueForProperty(u"#808080", u"DefaultColumnLeftBorderColor");
            for (int i = 0; i < 1000; ++i) {
                SUIBaseElement* block = MakeTextGridElement("SUIOverlapPanel");
                block->setValueForProperty(u"4", u"MinWidth");
                block->setValueForProperty(u"4", u"MinHeight");
                page->addChild(block);
                // Released right after addChild, which leaves the page as the only holder of the
                // block.
                block->release();
            }
        } else {
            page = MakeTextGridElement("SUIVerticalPanel");
            // The same width as the window, so the paragraphs wrap inside it.
            page->setValueForProperty(u"640", u"MaxWidth");
            std::u16string paragraph;
            // Forty words of six characters each, "worda " through "wordz " and then "worda "
            // again, because w % 26 wraps at 26, giving 240 characters.
            for (int w = 0; w < 40; ++w) paragraph += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + w % 26)) + u" ";
            for (int i = 0; i < 60; ++i) {
                SUIBaseElement* text = MakeTextGridElement("SUIText");
                // Every one of the 60 text elements gets the same paragraph.
                text->setValueForProperty(paragraph.c_str(), u"Text");
                page->addChild(text);
                text->release();
            }
        }
        // The tree is laid out before the window exists, so the first timed pass is not the first
        // layout.
        page->updateLayoutAll();
        window = NSWindow::initWithContentRect(NSMakeRect(0, 100, 640, 480), NSTitledWindowMask, NSBackingStoreBuffered, true);
        window->contentView()->addSubview(page->view());
        window->orderFront();
    }
    ~MacTextGridScene() {
        // Both pointers are always set, because the constructor has no branch that fails, so there
        // is no null check.
        window->release();
        page->release();
        SUIUninitialize();
    }
};

void BM_MacGridHugeColumnsLayout(benchmark::State& state) {
    MacTextGridScene scene(true);
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    // One pool covers all the passes and is drained once after the loop.
    for (auto _ : state) scene.page->updateLayoutAll();
    pool->drain();
}
BENCHMARK(BM_MacGridHugeColumnsLayout)->Unit(benchmark::kMillisecond);

void BM_MacTextParagraphsLayout(benchmark::State& state) {
    MacTextGridScene scene(false);
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    for (auto _ : state) scene.page->updateLayoutAll();
    pool->drain();
}
BENCHMARK(BM_MacTextParagraphsLayout)->Unit(benchmark::kMillisecond);

void BM_MacTextParagraphsRedraw(benchmark::State& state) {
    MacTextGridScene scene(false);
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    // Each pass redraws the whole 640 x 480 window of wrapped text.
    for (auto _ : state) scene.window->display();
    pool->drain();
}
BENCHMARK(BM_MacTextParagraphsRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
