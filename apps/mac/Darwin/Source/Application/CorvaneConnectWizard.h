#pragma once
// The wizard window: its element tree built from the frame markup ("SableDialogFrame.sui") with the
// pages of the content markup ("Setup.sui") as panes of "DialogContent" and the navigation buttons
// in "DialogButtons"; one pane shown at a time. As the tree's SUIHost it turns every user action
// into the engine's entry points (through the running MacSetup), answers bindings no element
// defines from the global properties, and finds markup, images and resource files with the
// program's lookup. Layout requests coalesce: any number in one turn of a run loop give one
// updateLayoutAll, on the run loop that asked (so also inside a sheet's modal loop).
// A frame whose root is a Window element shows in that element's window; any other root (the
// shared frame of both programs is a plain container) is shown in a titled window the wizard makes,
// sized to the root after each layout pass and titled by the root's "Title"; a click on its close
// box asks the root's host, as a Window element's would.
// The window takes the size the markup asks for: the root is laid out at least as large as the
// frame's or the content's "PreferredWidth" and "PreferredHeight" (the shared wizard asks for
// 640 by 480) and at least 740 points wide (the Mac's sheets need the room), grows when a page needs
// more and does not shrink again while the content stays, so the sheets, which are limited to the
// window's size, have the room the pages were made for.
#include <vector>

#include "host/mac/CFURL.h"
#include "host/mac/NSObject.h"
#include "host/mac/NSWindow.h"
#include "sui/mac/lib/public/SUIElement.h"
#include "sui/mac/lib/public/SUIHost.h"

class NSArray;
class NSRunLoop;
class SUIParser;

class CorvaneConnectWizard : public NSObject, public SUIHost, public NSWindowDelegate {
public:
    // A new wizard (one reference): the frame loaded, the content's pages and buttons moved into
    // it, and each additional file's OverlapPanel children added to the content panel. `additional`
    // may be null.
    static CorvaneConnectWizard* initWithFrame(CFURLRef frame, CFURLRef content, const std::vector<CFURLRef>* additional);

    SUIElement* rootElement() const { return windowElement_; }
    SUIElement* contentPanel() const { return contentPanel_; }
    SUIElement* buttonsPanel() const { return buttonsPanel_; }
    SUIElement* nextButton() const;
    SUIElement* cancelButton() const;
    SUIElement* findElementWithId(const char16_t* id) const;
    // The first pane not collapsed; empty when all are (hasCurrentPane false).
    std::u16string currentPaneId() const;
    bool hasCurrentPane() const;
    void showPaneWithId(const std::u16string& id);
    void hideAllPanes();
    // The pending layout now, centred, key and in front; showWindow does it without centring.
    void showWindowCentered();
    void showWindow();
    // The window element's own window (null before its first layout, or without a frame).
    NSWindow* window() const;
    // Orders the window out and lets go of the tree.
    void invalidate();
    // Empties the frame's panels, loads the content and moves its children in; the loaded root.
    SUIElement* loadContent(CFURLRef content, SUIParser* parser);
    // The pending layout pass of the current run loop at once, laying out the whole window.
    void updateSUINow();

    // --- SUIHost -----------------------------------------------------------------------------------
    void scheduleUpdate() override;
    void scheduleElementLayout() override;
    bool windowElementShouldClose(SUIElement* window) override;
    bool handleFocusChanged(SUIElement* element, bool withFocus) override;
    bool canElementChangeTextTo(SUIElement* element, const NSString* text) override;
    bool handleKeystroke(const NSString* keystroke, SUIElement* element) override;
    void controlDoubleClicked(SUIElement* element) override;
    void controlHit(SUIElement* element) override;
    NSObject* resolveBinding(const NSString* identifier) override;
    // The global properties count each change (MacSetup::StoreBinding).
    bool countsBindingValueChanges() const override { return true; }
    CFURLRef resourceFileWithName(const NSString* name) override;
    CFURLRef imageByName(const NSString* name, bool isFile) override;
    NSArray* resourcesURLs() override;

    // The close box of the window the wizard made.
    bool windowShouldClose(NSWindow* sender) override;

    // How many layout passes ran, and how many of them laid out the whole window, and whether one
    // asked for is still to run (for tests and tools).
    int LayoutPassCount() const { return updatePasses_; }
    bool LayoutPassPending() const { return !suiUpdateRunLoops_.empty() || windowLayoutPending_; }
    int WindowLayoutCount() const { return windowLayouts_; }

protected:
    CorvaneConnectWizard() = default;
    ~CorvaneConnectWizard() override;

private:
    void RunLayoutNow();
    // The pass a request scheduled on the current run loop: the whole window's when asked for (or
    // when the changes reach it), else only the parts whose values changed.
    void RunPendingPass(bool whole);
    // Before a layout pass: the root's least size (MinWidth, MinHeight) made the preferred size or
    // the size it already had, whichever is larger. After it: the size it took is kept.
    void HoldRootSize();
    void KeepRootSize();
    void LayOutRoot();
    // After a layout pass: the own window made (once the root has views) or fitted to the root.
    void FitOwnWindow();
    void ReleaseOwnWindow();
    void OrderFront();
    void ShowPane(SUIElement* pane);
    void HidePane(SUIElement* pane);

    SUIElement* windowElement_ = nullptr;  // retained
    SUIElement* contentPanel_ = nullptr;   // not retained
    SUIElement* buttonsPanel_ = nullptr;   // not retained
    std::vector<NSRunLoop*> suiUpdateRunLoops_;
    NSWindow* ownWindow_ = nullptr;  // retained; for a root that is no Window element
    int updatePasses_ = 0;
    int windowLayouts_ = 0;
    bool windowLayoutPending_ = false;  // a request that needs the whole window's pass
    bool passRunning_ = false;
    bool changedInPass_ = false;  // an element asked for layout while a pass ran
    NSSize frameMinSize_{0, 0};   // the frame root's own MinWidth and MinHeight
    NSSize preferredSize_{0, 0};  // the larger of the frame's and the content's preferred sizes
    NSSize heldSize_{0, 0};       // the largest border size the root was laid out at
    bool holdingSize_ = false;    // while HoldRootSize sets the least size
};

// The wizard's routing of a control hit by the element's class name (check boxes, buttons and
// links, the language list); true when handled, else logged as unhandled. The sheets offer their
// hits here first.
bool CorvaneConnectRouteControlHit(SUIElement* element);
// The routing without the log line of an unhandled hit.
bool CorvaneConnectTryControlHit(SUIElement* element);

// Localizes the main menu's items by their tags from the string table.
void LocalizeMenus();
