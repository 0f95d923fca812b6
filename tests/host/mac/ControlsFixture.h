#pragma once
// What the tests of the controls share: a Mac whose display draws the fixed font (13 points: 7
// wide, 13 high), its application, a pool per test, and a key window to put controls in.
#include <gtest/gtest.h>

#include "host/mac/NSApplication.h"
#include "host/mac/NSWindow.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "tests/host/mac/MacTest.h"

namespace mactest {

class ControlWindowTest : public MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
        NSApplication::sharedApplication();
        pool = NSAutoreleasePool::alloc()->init();
    }
    void TearDown() override {
        if (window) window->release();
        pool->drain();
    }
    sim::InputStream& input() { return machine->State<sim::InputStream>(); }
    // Turns the main run loop until the input stream is empty and what it set off has run.
    void Drain() {
        for (int i = 0; i < 400 && input().Pending() > 0; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    }
    // A titled key window; the default's 200 x 100 content spans x 100..299 and y 200..299 of the
    // 1280 x 800 display.
    NSWindow* MakeKeyWindow(NSRect content = NSMakeRect(100, 500, 200, 100), NSUInteger style = NSTitledWindowMask) {
        window = NSWindow::initWithContentRect(content, style, NSBackingStoreBuffered, true);
        window->setReleasedWhenClosed(false);
        window->makeKeyAndOrderFront();
        return window;
    }

    NSAutoreleasePool* pool = nullptr;
    NSWindow* window = nullptr;
};

}  // namespace mactest
