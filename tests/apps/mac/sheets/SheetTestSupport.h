#pragma once
// What the sheet and gallery tests share: a simulated Mac with the framework started, the Windows
// program's wizard frame shown in a 600 by 400 point window as the wizard's tree, the pop-up files
// placed on the Mac's disk, and the test as the application that hosts sheets (its wizard routing
// takes "NextButton" and records every button offered to it), and steps run inside a sheet's modal
// loop.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "sxi/core/ByteArray.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace sheettest {

inline std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string Utf8(const std::u16string& text) { return SUIUtf8(text.c_str()); }

class SheetTest : public suimactest::MacSuiTest, public CorvaneConnectSheetApplication {
protected:
    static constexpr const char* kPopupFolder = "apps/win/resources/lcid/1033/";

    void SetUp() override {
        MacSuiTest::SetUp();
        NSApplication::sharedApplication();
        for (const char* name : {"SableDialogFrame.sui", "SetupCancelPrompt.sui", "SetupBackPrompt.sui", "ErrorDetails.sui",
                                 "CustomerSupport.sui", "ViewEula.sui", "Eula.rtf.sui"})
            Place(name, ReadSourceFile(std::string(kPopupFolder) + name));
        wizard = SUIRef<SUIBaseElement>(Load("SableDialogFrame.sui", ReadSourceFile(std::string(kPopupFolder) + "SableDialogFrame.sui")));
        ASSERT_TRUE(wizard);
        // A titled window's frame is its content and a 22-point title bar.
        window = NSWindow::initWithContentRect(NSMakeRect(100, 200, 600, 378), NSTitledWindowMask, NSBackingStoreBuffered, true);
        window->makeKeyAndOrderFront();
        wizard->updateLayoutAll();
        window->contentView()->addSubview(wizard->view());
        wizard->viewWillBeInstalled();
        wizard->updateLayoutAll();
        scope = new CorvaneConnectSheetApplicationScope(this);
    }
    void TearDown() override {
        delete scope;
        // Performs still queued (layout passes of sheets gone) run before the framework stops.
        for (int i = 0; i < 3; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        wizard->removeViewFromParent();
        wizard.Reset();
        window->orderOut();
        window->release();
        MacSuiTest::TearDown();
    }

    // ---- the application ----
    SUIHost* SheetHost() override { return &host; }
    SUIElement* SheetElementToDisable() override { return wizard.get(); }
    CFURLRef SheetResource(const Sxi::String& name, const Sxi::String& extension) override {
        Sxi::String file = extension.Length() > 0 ? name + Sxi::String(".") + extension : name;
        Sxi::ByteArray bytes = file.ToUtf8(Sxi::EncodeFlag::NoTerminator);
        std::string path = PathOf(std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size())));
        if (!hostmac::Disk().Node(path)) return nullptr;
        CFURLRef url = suimactest::MakeFileUrl(path);
        return static_cast<CFURLRef>(const_cast<NSURL*>(url)->autorelease());
    }
    bool RouteSheetButton(SUIElement* element) override {
        std::string id = Utf8(element->elementId());
        routed.push_back(id);
        return id == "NextButton";
    }

    // Runs `step` inside the next modal loop (or the next turn of the run loop).
    void During(std::function<void()> step) {
        performSelectorAfterDelay(NSApplication::sharedApplication(), std::move(step), 0, {kCFRunLoopCommonModes});
    }
    // A control hit as the element's control reports it.
    // A missing element ends the running sheet, so that a failing test does not wait forever.
    static void Hit(SUIElement* element) {
        if (!element) {
            ADD_FAILURE() << "no such element";
            if (CorvaneConnectSheet* sheet = CorvaneConnectSheet::runningSheet()) sheet->abortSheet();
            return;
        }
        element->host()->controlHit(element);
    }
    static SUIElement* InSheet(const char16_t* id) {
        CorvaneConnectSheet* sheet = CorvaneConnectSheet::runningSheet();
        return sheet && sheet->rootElement() ? sheet->rootElement()->findElementWithId(id) : nullptr;
    }
    bool WizardDisabled() { return wizard->boolValueForProperty(u"Disabled"); }
    bool PopupLayerCollapsed() { return wizard->findElementWithId(u"PopupLayer")->boolValueForProperty(u"Collapsed"); }

    SUIRef<SUIBaseElement> wizard;
    NSWindow* window = nullptr;
    CorvaneConnectSheetApplicationScope* scope = nullptr;
    std::vector<std::string> routed;
};

}  // namespace sheettest
