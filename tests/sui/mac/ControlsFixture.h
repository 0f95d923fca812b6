#pragma once
// What the Mac control tests share: a host that records every control report in order (as the
// tool prints them) and answers pictures from a table, a window the root is shown in, skins
// made as PNG strips of coloured frames, and the machine's clock run by hand.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/mac/ScreenCoordinates.h"
#include "host/sim/InputStream.h"
#include "host/raster/Png.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/util/SUIBindingSources.h"
#include "sxi/core/Trace.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace suimaccontrols {

// Keys by their virtual-key numbers, as the input stream takes them.
constexpr int kKeyTab = 0x09, kKeyReturn = 0x0D, kKeyShift = 0x10, kKeyEscape = 0x1B, kKeySpace = 0x20, kKeyUp = 0x26,
              kKeyDown = 0x28, kKeyCommand = 0x5B;

inline std::string Utf8(const std::u16string& text) { return SUIUtf8(text.c_str()); }

class ControlHost : public suimactest::TestHost {
public:
    std::vector<std::string> reports;
    std::map<std::string, std::string> pictures;  // name -> path on the Mac's disk
    std::string vetoText, consumeKeys;             // element ids the host answers NO / YES for
    // Of the layout passes asked for (layoutPasses), those asked by an element's change, which a
    // host may answer by laying out only what changed.
    int elementLayouts = 0;
    void scheduleElementLayout() override {
        ++elementLayouts;
        scheduleUpdate();
    }
    // A host that counts every change of its names, as the wizard does (SetName tells), has its
    // trees evaluate a binding again only after a change of a name it reads.
    bool counting = false;
    bool countsBindingValueChanges() const override { return counting; }
    void SetName(const char16_t* name, NSObject* value) {
        names[name] = SUIRef<NSObject>(value);
        if (counting) SUIBindingSources::NameChanged(name);
    }

    static std::string Id(SUIElement* element) { return element ? Utf8(element->elementId()) : ""; }
    void controlHit(SUIElement* element) override { reports.push_back("controlHit: " + Id(element)); }
    void controlDoubleClicked(SUIElement* element) override { reports.push_back("controlDoubleClicked: " + Id(element)); }
    bool handleFocusChanged(SUIElement* element, bool focus) override {
        reports.push_back("handleFocusChanged: " + Id(element) + (focus ? " YES" : " NO"));
        return false;
    }
    bool canElementChangeTextTo(SUIElement* element, const NSString* text) override {
        reports.push_back("canElement:changeTextTo: " + Id(element) + " \"" + (text ? text->UTF8String() : "") + "\"");
        return Id(element) != vetoText;
    }
    bool handleKeystroke(const NSString* keystroke, SUIElement* element) override {
        reports.push_back("handleKeystroke:inElement: \"" + std::string(keystroke ? keystroke->UTF8String() : "") + "\" " + Id(element));
        return Id(element) == consumeKeys;
    }
    void elementTextPropertyChanged(SUIElement* element) override { textChanges.push_back(Id(element)); }
    std::vector<std::string> textChanges;
    CFURLRef imageByName(const NSString* name, bool isFile) override {
        std::string text = name ? name->UTF8String() : "";
        std::string path = isFile ? text : (pictures.count(text) ? pictures[text] : "");
        if (path.empty()) return nullptr;
        CFURLRef url = suimactest::MakeFileUrl(path);
        return static_cast<CFURLRef>(const_cast<NSURL*>(url)->autorelease());
    }
};

class TraceLines : public Sxi::ITraceCallback {
public:
    void Trace(int, const Sxi::String& message) override {
        Sxi::ByteArray bytes = message.ToAscii();
        lines.emplace_back(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    }
    void Release() override {}
    std::vector<std::string> lines;
};

// PNG bytes of a strip of frames, each `width` x `height` of one colour (ARGB).
inline std::string StripPng(const std::vector<uint32_t>& colours, int width, int height) {
    int total = static_cast<int>(colours.size()) * width;
    auto surface = raster::Surface::Create(raster::Format::Bgra32, total > 0 ? total : 1, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < total; ++x) surface->SetPixelAt(x, y, colours[static_cast<size_t>(x / width)]);
    std::vector<uint8_t> encoded = raster::EncodePng(*surface, raster::PngAlpha::Keep);
    return std::string(encoded.begin(), encoded.end());
}

class ControlsTest : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        machine->clock().UseManual();
        NSApplication::sharedApplication();
        window = NSWindow::initWithContentRect(NSMakeRect(0, 200, 400, 300), NSTitledWindowMask, NSBackingStoreBuffered, true);
        window->makeKeyAndOrderFront();
        Sxi::Trace::AddCallback(&trace);
    }
    void TearDown() override {
        Sxi::Trace::ReleaseCallbacks();
        if (shown) {
            shown->removeViewFromParent();
            shown.Reset();
        }
        window->release();
        MacSuiTest::TearDown();
    }
    void Picture(const std::string& name, const std::string& bytes) {
        std::string path = "/Library/Pictures/" + name;
        hostmac::Disk().WriteFile(path, bytes);
        controls.pictures[name] = path;
    }
    // Reads markup with a parser of the recording host, shows it in the window and lays it out.
    SUIBaseElement* Show(const std::string& markup) {
        Place("Page.sui", markup);
        parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&controls));
        parser->SetObserver(&seen);
        CFURLRef url = suimactest::MakeFileUrl(PathOf("Page.sui"));
        auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
        CFRelease(url);
        EXPECT_NE(root, nullptr);
        if (!root) return nullptr;
        shown = SUIRef<SUIBaseElement>(root);
        root->updateLayoutAll();
        window->contentView()->addSubview(root->view());
        root->viewWillBeInstalled();
        root->updateLayoutAll();
        return root;
    }
    SUIBaseElement* Find(const char16_t* id) { return shown ? static_cast<SUIBaseElement*>(shown->findElementWithId(id)) : nullptr; }
    // A layout pass, as the host runs one after scheduleUpdate.
    void Relayout() {
        if (shown) shown->updateLayoutAll();
    }
    // The machine's time passing, the run loop looking every millisecond.
    void RunFor(int ms) {
        for (int i = 0; i < ms; ++i) {
            machine->clock().Advance(1);
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        }
    }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // Turns the run loop until the input is routed and what it set off has run (layout passes the
    // host asked for included), as the tool's loop does.
    void Settle() {
        for (int i = 0; i < 10000 && Input().Pending() > 0; ++i) {
            machine->clock().Advance(1);
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        }
        for (int i = 0; i < 3; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        if (controls.layoutPasses != passesSeen) {
            passesSeen = controls.layoutPasses;
            Relayout();
        }
    }
    // A point of the element's outermost view (fractions of its width and height from the top
    // left) in display pixels.
    std::pair<int, int> At(SUIBaseElement* element, double fx = 0.5, double fy = 0.5) { return AtView(element->outermostView(), fx, fy); }
    std::pair<int, int> AtView(NSView* view, double fx = 0.5, double fy = 0.5) {
        NSRect inWindow = view->convertRectToView(view->bounds(), nullptr);
        NSRect onScreen = NSOffsetRect(inWindow, window->frame().origin.x, window->frame().origin.y);
        sim::DisplayRect r = hostmac::DisplayRectFromScreen(machine->State<sim::Display>().Settings(), onScreen);
        return {r.left + static_cast<int>(r.Width() * fx), r.top + static_cast<int>(r.Height() * fy)};
    }
    // A click past the double-click time of the one before.
    void Click(SUIBaseElement* element, double fx = 0.5, double fy = 0.5) {
        auto [x, y] = At(element, fx, fy);
        Input().Click(x, y, sim::MouseButton::Left, 501);
        Settle();
    }
    void ClickView(NSView* view, double fx = 0.5, double fy = 0.5) {
        auto [x, y] = AtView(view, fx, fy);
        Input().Click(x, y, sim::MouseButton::Left, 501);
        Settle();
    }
    void Key(int key) {
        Input().Key(key);
        Settle();
    }
    void Type(const std::u16string& text) {
        Input().Type(text);
        Settle();
    }
    int Logged(const std::string& part) const {
        int count = 0;
        for (const std::string& line : trace.lines) count += line.find(part) != std::string::npos;
        return count;
    }

    ControlHost controls;
    int passesSeen = 0;
    TraceLines trace;
    NSWindow* window = nullptr;
    SUIRef<SUIBaseElement> shown;
};

}  // namespace suimaccontrols
