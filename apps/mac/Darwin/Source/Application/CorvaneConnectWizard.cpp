// The wizard window: its tree, its panes and its coalesced layout passes.
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSScreen.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "setup/engine/SetupLog.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sui/mac/lib/util/SUIRef.h"

namespace {

// The size of an element's frame: its border rectangle and outer padding.
NSSize WizardElementSize(SUIElement* element) {
    const NSSize border = element->borderRect().size;
    return NSMakeSize(border.width + element->floatValueForProperty(u"PaddingLeft") + element->floatValueForProperty(u"PaddingRight"),
                      border.height + element->floatValueForProperty(u"PaddingTop") + element->floatValueForProperty(u"PaddingBottom"));
}

bool WizardIsCollapsed(SUIElement* element) { return element->boolValueForProperty(u"Collapsed"); }

NSSize WizardPreferredSize(SUIElement* element) {
    if (!element) return NSMakeSize(0, 0);
    return NSMakeSize(std::max<CGFloat>(0, element->floatValueForProperty(u"PreferredWidth")),
                      std::max<CGFloat>(0, element->floatValueForProperty(u"PreferredHeight")));
}

void WizardFillHeader(SUIElement* frame, const char16_t* partId, const char16_t* property, SUIElement* content,
                      const char16_t* contentProperty) {
    SUIElement* part = frame->findElementWithId(partId);
    const std::u16string value = content->stringValueForProperty(contentProperty);
    if (part && !value.empty()) part->setValueForProperty(value.c_str(), property);
}

NSSize WizardLarger(NSSize a, NSSize b) { return NSMakeSize(std::max(a.width, b.width), std::max(a.height, b.height)); }

// The Mac's wizard window is wider than the shared markup's 640 points: a sheet may be as wide as
// the window less 20 points, and a prompt's buttons stand in one row, where the last one has only
// what those before it left; at 740 the widest row (the support prompt's, in German twice as long)
// keeps every caption on one line.
const NSSize kWizardLeastSize{740, 0};

void WizardSetLength(SUIElement* element, const char16_t* name, CGFloat value) {
    const int length = static_cast<int>(std::ceil(value));
    if (element->intValueForProperty(name) == length) return;
    const std::string text = std::to_string(length);
    element->setValueForProperty(std::u16string(text.begin(), text.end()).c_str(), name);
}

}  // namespace

CorvaneConnectWizard* CorvaneConnectWizard::initWithFrame(CFURLRef frame, CFURLRef content,
                                                          const std::vector<CFURLRef>* additional) {
    auto* wizard = new CorvaneConnectWizard();
    wizard->scheduleUpdate();
    SUIParser* parser = SUIParser::parserWithHost(wizard);
    if (frame) {
        if (SUIElement* root = parser->loadFile(frame)) wizard->windowElement_ = static_cast<SUIElement*>(root->retain());
    }
    if (wizard->windowElement_) {
        wizard->frameMinSize_ = NSMakeSize(wizard->windowElement_->floatValueForProperty(u"MinWidth"),
                                           wizard->windowElement_->floatValueForProperty(u"MinHeight"));
        wizard->preferredSize_ = WizardPreferredSize(wizard->windowElement_);
    }
    if (content) wizard->loadContent(content, parser);
    if (additional) {
        for (CFURLRef url : *additional) {
            SUIElement* root = url ? parser->loadFile(url) : nullptr;
            if (root && std::u16string(root->elementName()) == u"OverlapPanel") {
                for (SUIElement* child : root->children()) {
                    SUIRef<SUIElement> keep(child);
                    root->removeChild(child);
                    if (wizard->contentPanel_) wizard->contentPanel_->addChild(child);
                }
            } else {
                const Sxi::String path = url ? Sxi::String::FromUtf8(url->Path().c_str()) : Sxi::String();
                SetupLog(LogInfo, "Url '%1' was not an OverlapPanel.  Not adding to our Wizard content.", path);
            }
        }
    }
    if (wizard->windowElement_) wizard->windowElement_->clearCachedElementIds();
    return wizard;
}

CorvaneConnectWizard::~CorvaneConnectWizard() {
    cancelPreviousPerformRequestsWithTarget(this);
    if (NSWindow* shown = window()) shown->orderOut();
    ReleaseOwnWindow();
    if (windowElement_) windowElement_->autorelease();
}

void CorvaneConnectWizard::ReleaseOwnWindow() {
    if (!ownWindow_) return;
    ownWindow_->setDelegate(nullptr);
    // The root's view leaves the window made for it.
    if (NSView* view = windowElement_ ? windowElement_->view() : nullptr) view->removeFromSuperview();
    ownWindow_->release();
    ownWindow_ = nullptr;
}

SUIElement* CorvaneConnectWizard::loadContent(CFURLRef content, SUIParser* parser) {
    if (windowElement_) {
        for (const char16_t* id : {u"DialogContent", u"DialogButtons", u"PopupContainer"})
            if (SUIElement* panel = windowElement_->findElementWithId(id)) panel->removeAllChildren();
        windowElement_->clearCachedElementIds();
        // The radio groups held the old content's buttons.
        windowElement_->radioGroups()->removeAllObjects();
    }
    if (!parser) parser = SUIParser::parserWithHost(this);
    SUIElement* root = content ? parser->loadFile(content) : nullptr;
    contentPanel_ = windowElement_ ? windowElement_->findElementWithId(u"DialogContent") : nullptr;
    if (contentPanel_) {
        contentPanel_->setValueForProperty(u"true", u"FillVertical");
        contentPanel_->setValueForProperty(u"true", u"FillHorizontal");
        // The frame's content area (the shared frame's Container takes a single child) gets one
        // overlap panel to hold the panes, one shown at a time.
        SUIRef<SUIElement> panes = SUIRef<SUIElement>::Adopt(parser->createElement(u"OverlapPanel"));
        if (panes) {
            panes->setValueForProperty(u"true", u"FillVertical");
            panes->setValueForProperty(u"true", u"FillHorizontal");
            if (contentPanel_->addChild(panes.get()) == 0) contentPanel_ = panes.get();
        }
    }
    buttonsPanel_ = windowElement_ ? windowElement_->findElementWithId(u"DialogButtons") : nullptr;
    // New content: the window's size starts again from what the frame and this content ask for.
    preferredSize_ = WizardLarger(WizardPreferredSize(windowElement_), WizardPreferredSize(root));
    heldSize_ = NSMakeSize(0, 0);
    if (!root) return nullptr;
    if (windowElement_) {
        for (const char16_t* name : {u"Title", u"EscapeKeyAction", u"CanClose", u"LayoutDirection"})
            windowElement_->takePropertyFromElement(name, root);
        // The shared frame's header shows the title and the icon the content names for it.
        WizardFillHeader(windowElement_, u"DialogTitle", u"Text", root, u"SableDialogTitle");
        WizardFillHeader(windowElement_, u"DialogIcon", u"ImageId", root, u"SableDialogIconId");
    }
    for (SUIElement* child : root->children()) {
        SUIElement* target = std::u16string(child->elementName()) == u"Button" ? buttonsPanel_ : contentPanel_;
        SUIRef<SUIElement> keep(child);
        root->removeChild(child);
        // Meant for a panel the frame lacks: added nowhere.
        if (target) target->addChild(child);
    }
    if (windowElement_) windowElement_->clearCachedElementIds();
    return root;
}

SUIElement* CorvaneConnectWizard::nextButton() const {
    return buttonsPanel_ ? buttonsPanel_->findElementWithId(u"NextButton") : nullptr;
}

SUIElement* CorvaneConnectWizard::cancelButton() const {
    return buttonsPanel_ ? buttonsPanel_->findElementWithId(u"CancelButton") : nullptr;
}

SUIElement* CorvaneConnectWizard::findElementWithId(const char16_t* id) const {
    return windowElement_ ? windowElement_->findElementWithId(id) : nullptr;
}

bool CorvaneConnectWizard::hasCurrentPane() const {
    if (!contentPanel_) return false;
    for (SUIElement* pane : contentPanel_->children())
        if (!WizardIsCollapsed(pane)) return true;
    return false;
}

std::u16string CorvaneConnectWizard::currentPaneId() const {
    if (!contentPanel_) return {};
    for (SUIElement* pane : contentPanel_->children())
        if (!WizardIsCollapsed(pane)) return pane->elementId();
    return {};
}

void CorvaneConnectWizard::ShowPane(SUIElement* pane) {
    if (!WizardIsCollapsed(pane)) return;
    pane->setValueForProperty(u"false", u"Collapsed");
    pane->setValueForProperty(u"true", u"FillVertical");
    pane->setValueForProperty(u"true", u"FillHorizontal");
    pane->viewWillBeInstalled();
}

void CorvaneConnectWizard::HidePane(SUIElement* pane) {
    if (WizardIsCollapsed(pane)) return;
    pane->setValueForProperty(u"true", u"Collapsed");
    pane->viewHasBeenRemoved();
    // Its views and cached pictures wait until it is shown again.
    pane->releaseCachedObjectsInTree();
}

void CorvaneConnectWizard::showPaneWithId(const std::u16string& id) {
    if (contentPanel_) {
        for (SUIElement* pane : contentPanel_->children()) {
            if (!id.empty() && pane->elementId() == id) ShowPane(pane);
            else HidePane(pane);
        }
    }
    scheduleUpdate();
}

void CorvaneConnectWizard::hideAllPanes() { showPaneWithId(std::u16string()); }

NSWindow* CorvaneConnectWizard::window() const {
    if (ownWindow_) return ownWindow_;
    return windowElement_ ? windowElement_->window() : nullptr;
}

void CorvaneConnectWizard::FitOwnWindow() {
    SUIElement* root = windowElement_;
    if (!root || root->window()) return;  // a window element shows itself
    NSSize size = WizardElementSize(root);
    size.width = std::max<CGFloat>(1, size.width);
    size.height = std::max<CGFloat>(1, size.height);
    if (!ownWindow_) {
        ownWindow_ = NSWindow::initWithContentRect(NSMakeRect(0, 0, size.width, size.height),
                                                   NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask,
                                                   NSBackingStoreBuffered, true);
        if (!ownWindow_) return;
        ownWindow_->setReleasedWhenClosed(false);
        ownWindow_->setDelegate(this);
        ownWindow_->contentView()->addSubview(root->view());
    } else {
        const NSSize shown = ownWindow_->contentRectForFrameRect(ownWindow_->frame()).size;
        if (shown.width != size.width || shown.height != size.height) ownWindow_->setContentSize(size);
    }
    const std::u16string title = root->stringValueForProperty(u"Title");
    CFStringRef current = ownWindow_->title();
    if (!current || current->Units() != title)
        ownWindow_->setTitle(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(title.data()), title.size()));
}

bool CorvaneConnectWizard::windowShouldClose(NSWindow*) {
    return windowElement_ ? windowElementShouldClose(windowElement_) : true;
}

void CorvaneConnectWizard::HoldRootSize() {
    if (!windowElement_) return;
    const NSSize least = WizardLarger(kWizardLeastSize, WizardLarger(frameMinSize_, WizardLarger(preferredSize_, heldSize_)));
    // Set just before a pass, which takes it: no pass of its own.
    holdingSize_ = true;
    WizardSetLength(windowElement_, u"MinWidth", least.width);
    WizardSetLength(windowElement_, u"MinHeight", least.height);
    holdingSize_ = false;
}

void CorvaneConnectWizard::KeepRootSize() {
    if (windowElement_) heldSize_ = WizardLarger(heldSize_, windowElement_->borderRect().size);
}

void CorvaneConnectWizard::LayOutRoot() {
    SUIElement* root = windowElement_;
    if (!root) return;
    ++windowLayouts_;
    root->updateLayoutAll();
    KeepRootSize();
    FitOwnWindow();
}

void CorvaneConnectWizard::RunLayoutNow() {
    HoldRootSize();
    // The pass pending on any loop runs here instead.
    if (!suiUpdateRunLoops_.empty()) cancelPreviousPerformRequestsWithTarget(this);
    suiUpdateRunLoops_.clear();
    windowLayoutPending_ = false;
    ++updatePasses_;
    LayOutRoot();
}

void CorvaneConnectWizard::OrderFront() {
    SUIElement* root = windowElement_;
    NSWindow* shown = window();
    if (!root || !shown) return;
    const bool wasVisible = shown->isVisible();
    shown->makeKeyAndOrderFront();
    if (!wasVisible) root->viewWillBeInstalled();
}

void CorvaneConnectWizard::showWindow() {
    RunLayoutNow();
    OrderFront();
}

void CorvaneConnectWizard::showWindowCentered() {
    RunLayoutNow();
    if (NSWindow* shown = window()) {
        if (NSScreen* screen = NSScreen::mainScreen()) {
            const NSRect visible = screen->visibleFrame();
            const NSRect frame = shown->frame();
            shown->setFrameOrigin(NSMakePoint(visible.origin.x + (visible.size.width - frame.size.width) / 2,
                                              visible.origin.y + (visible.size.height - frame.size.height) / 2));
        }
    }
    OrderFront();
}

void CorvaneConnectWizard::invalidate() {
    cancelPreviousPerformRequestsWithTarget(this);
    suiUpdateRunLoops_.clear();
    if (NSWindow* shown = window()) shown->orderOut();
    ReleaseOwnWindow();
    if (windowElement_) windowElement_->release();
    windowElement_ = nullptr;
    contentPanel_ = nullptr;
    buttonsPanel_ = nullptr;
}

void CorvaneConnectWizard::scheduleUpdate() {
    if (holdingSize_) return;
    windowLayoutPending_ = true;
    scheduleElementLayout();
}

void CorvaneConnectWizard::scheduleElementLayout() {
    if (holdingSize_) return;
    // A change the pass itself makes (a view brought up to its element's values) is laid out by it.
    if (passRunning_) {
        changedInPass_ = true;
        return;
    }
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    if (std::find(suiUpdateRunLoops_.begin(), suiUpdateRunLoops_.end(), loop) != suiUpdateRunLoops_.end()) return;
    suiUpdateRunLoops_.push_back(loop);
    // Common modes: a sheet's modal loop runs the pass as well.
    performSelectorAfterDelay(this, [this] { RunPendingPass(false); }, 0, {NSRunLoopCommonModes});
}

void CorvaneConnectWizard::updateSUINow() { RunPendingPass(true); }

void CorvaneConnectWizard::RunPendingPass(bool whole) {
    HoldRootSize();
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    suiUpdateRunLoops_.erase(std::remove(suiUpdateRunLoops_.begin(), suiUpdateRunLoops_.end(), loop),
                             suiUpdateRunLoops_.end());
    whole = whole || windowLayoutPending_;
    windowLayoutPending_ = false;
    if (!windowElement_) return;
    ++updatePasses_;
    // A value that leaves every size as it was (a progress step, a text of the same width) lays
    // out and marks for drawing only its own part of the window.
    passRunning_ = true;
    changedInPass_ = false;
    if (whole || !windowElement_->updateStaleLayout()) LayOutRoot();
    // What changed late in the pass (while the window was arranged) is laid out now, not a turn
    // and a drawing later.
    if (changedInPass_) {
        const bool wholeAgain = windowLayoutPending_;
        windowLayoutPending_ = false;
        if (wholeAgain || !windowElement_->updateStaleLayout()) LayOutRoot();
    }
    passRunning_ = false;
}
