#pragma once
// A modal sheet over the wizard window: a borderless floating panel whose content is an element
// tree built around a prompt's markup file (a frame made in code, styled from the dialog frame
// markup). While it runs, the wizard's tree is disabled and the caller waits in a modal loop on the
// main thread; a control that the sheet's kind accepts as closing ends it, and the kind's value for
// that control is what the run method answers. Return clicks the sheet's default button: the one the
// prompt names, else the one it gives the first focus, else the licence's "I accept". The gallery
// shows its pop-up states with the same class, taking the panel away (hide, abortSheet) instead of
// waiting for a control.
#include <vector>

#include "host/mac/CFURL.h"
#include "host/mac/NSPanel.h"
#include "host/mac/NSRunLoop.h"
#include "sui/mac/lib/public/SUIElement.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sxi/core/String.h"

// The panel of a sheet: borderless, yet it takes the keyboard.
class CorvaneConnectSheetPanel : public NSPanel {
public:
    CorvaneConnectSheetPanel(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer)
        : NSPanel(contentRect, styleMask, backing, defer) {}
    bool canBecomeKeyWindow() const override { return true; }
};

// What sheets need of the running application: the wizard that hosts them and whose tree they
// disable, the resource lookup, and the wizard's routing of button hits to the engine. The
// application installs one for as long as it can answer (CorvaneConnectSheetApplicationScope);
// without one, sheets made by file name find nothing and button hits go to the sheet's kind alone.
class CorvaneConnectSheetApplication {
public:
    virtual ~CorvaneConnectSheetApplication() = default;
    virtual SUIHost* SheetHost() = 0;
    // The wizard's root element, or null.
    virtual SUIElement* SheetElementToDisable() = 0;
    // The file URL of "name.extension" (extension empty: the name alone), autoreleased, or nil.
    virtual CFURLRef SheetResource(const Sxi::String& name, const Sxi::String& extension) = 0;
    // The wizard's routing of a Button or HyperLink hit; true when it handled the hit.
    virtual bool RouteSheetButton(SUIElement* element) = 0;
};

// Installs an application for its lifetime (the one before comes back after it).
class CorvaneConnectSheetApplicationScope {
public:
    explicit CorvaneConnectSheetApplicationScope(CorvaneConnectSheetApplication* application);
    ~CorvaneConnectSheetApplicationScope();
    CorvaneConnectSheetApplicationScope(const CorvaneConnectSheetApplicationScope&) = delete;
    CorvaneConnectSheetApplicationScope& operator=(const CorvaneConnectSheetApplicationScope&) = delete;
    static CorvaneConnectSheetApplication* Current();

private:
    CorvaneConnectSheetApplication* previous_;
};

class CorvaneConnectSheet : public NSObject, public SUIHost {
public:
    CorvaneConnectSheet() = default;
    // [[Kind alloc] init...]: `new Kind` followed by one of these; the caller holds one reference.
    // Builds the tree and the panel (template, background, element to disable and parser may be
    // nil; without a parser one of the sheet's own is used). Answers this, or null (and releases
    // itself) when the content file does not load: such a sheet would show no control and could
    // never be closed.
    CorvaneConnectSheet* initWithContent(CFURLRef content, CFURLRef templateUrl, CFURLRef background, SUIHost* host,
                                         SUIElement* elementToDisable, SUIParser* parser);
    // The common case: the file by name, the dialog frame and the pop-up background, hosted by the
    // application's wizard (whose tree is disabled).
    CorvaneConnectSheet* initWithContentFileName(const Sxi::String& name);

    // Shows the sheet modally and answers the return value (autoreleased, or nil).
    NSObject* runSheet();
    NSObject* returnValue() const;
    void show();
    void hide();
    void abortSheet();
    // Ends the sheet inside runSheet through its "Cancel" element, as if the user had hit it, or
    // aborts it when it has none; nothing when no sheet runs.
    static void abortRunningSheet();
    static CorvaneConnectSheet* runningSheet();
    SUIElement* rootElement() const { return sheetElement_; }
    NSWindow* window() const { return panel_; }
    bool isLoaded() const { return loaded_; }
    // A layout pass was asked for and has not run yet (for tests and tools).
    bool LayoutPassPending() const { return !updateRunLoops_.empty(); }

    // The kind's answers (the base closes on nothing and answers nil).
    virtual NSObject* sheetFinishedByControlHit(SUIElement* element);
    virtual bool shouldControlHitCloseSheet(SUIElement* element);

    // ---- SUIHost ----
    void scheduleUpdate() override;
    bool windowElementShouldClose(SUIElement* window) override;
    bool handleFocusChanged(SUIElement* element, bool withFocus) override;
    bool canElementChangeTextTo(SUIElement* element, const NSString* text) override;
    bool handleKeystroke(const NSString* keystroke, SUIElement* element) override;
    void controlDoubleClicked(SUIElement* element) override;
    void controlHit(SUIElement* element) override;
    void elementTextPropertyChanged(SUIElement* element) override;
    NSObject* resolveBinding(const NSString* identifier) override;
    CFURLRef resourceFileWithName(const NSString* name) override;
    CFURLRef imageByName(const NSString* name, bool isFile) override;
    NSArray* resourcesURLs() override;

protected:
    ~CorvaneConnectSheet() override;

    void start();
    void end();
    void finishWithElementHit(SUIElement* element);
    void updateSUINow();
    void sheetDidEnd();
    // The element to disable while the sheet runs (not retained), or null.
    SUIElement* elementToDisable() const { return disableElement_; }

private:
    // The base's handling of a hit, which kinds with controls of their own fall back to.
    void HandleControlHit(SUIElement* element);
    // The sheet no larger than the window it is shown on, less 20 by 10 points (nothing while that
    // window has no size yet).
    void LimitToWindow();

    SUIHost* host_ = nullptr;  // the application object that hosts the sheet; outlives it
    SUIElement* sheetElement_ = nullptr;  // retained
    SUIElement* disableElement_ = nullptr;
    CorvaneConnectSheetPanel* panel_ = nullptr;  // retained
    bool loaded_ = false;
    NSObject* returnValue_ = nullptr;  // retained
    std::vector<NSRunLoop*> updateRunLoops_;
    SUIParser* parser_ = nullptr;  // retained: it keeps the trees it read alive

    friend class ErrorDetailsSheet;
};
