// The base element's views: a border view (SNView) holding a content view of the element's class,
// or a window for a window element; their frames and borders kept in step with the layout, hidden
// views of invisible elements, the keyboard focus and the key-view loop, and animation.
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSText.h"
#include "host/mac/NSTextField.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/views/SNView.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

constexpr const char* kViewsSource = "lib/elements/SUIBaseElement";
// The frame views and windows start with, until the first layout places them.
const NSRect kInitialViewFrame = NSMakeRect(0, 0, 25, 25);

NSView* MakePlainView(NSRect frame) { return new SNView(frame); }

NSWindow* MakePlainWindow(NSRect contentRect, NSUInteger styleMask) {
    return NSWindow::initWithContentRect(contentRect, styleMask, NSBackingStoreBuffered, true);
}

std::string ViewClassName(const NSView* view) {
    std::string name = typeid(*view).name();
    size_t digits = name.find_first_not_of("0123456789");  // the length prefix of a mangled name
    return digits == std::string::npos ? name : name.substr(digits);
}

}  // namespace

SUIBaseElement::ViewFactory SUIBaseElement::viewClass() const { return &MakePlainView; }
SUIBaseElement::WindowFactory SUIBaseElement::windowClass() const { return &MakePlainWindow; }

NSUInteger SUIBaseElement::windowStyleMask() {
    NSUInteger mask = NSTitledWindowMask;
    if (boolValueForProperty(u"CanClose")) mask |= NSClosableWindowMask;
    if (boolValueForProperty(u"CanResize")) mask |= NSResizableWindowMask;
    if (boolValueForProperty(u"CanMinimize")) mask |= NSMiniaturizableWindowMask;
    return mask;
}

NSView* SUIBaseElement::view() {
    if (!outermostView()) updateTopLevelLayout();
    return outermostView();
}

NSWindow* SUIBaseElement::window() {
    // The first layout run makes the views (a window element's window with them); an element
    // that has its views and no window is no window element.
    if (!window_ && !contentView_) updateTopLevelLayout();
    return window_.get();
}

void SUIBaseElement::ensureViewObjectsInSuperview(NSView* superview) {
    if (contentView_) {
        // Views are made once; an element that left its parent took them out of the parent's view,
        // and where it joins another (or its own again) they follow it. A root's view stays where
        // the host put it.
        NSView* outer = outermostView();
        if (superview && !isWindow() && outer && outer->superview() != superview) superview->addSubview(outer);
        return;
    }
    if (isWindow()) {
        WindowFactory make = windowClass();
        if (!make) {
            SUI_ASSERT_FAILED(this, kViewsSource, "Got a Nil window class");
            return;  // the window stays none
        }
        NSWindow* window = make(kInitialViewFrame, windowStyleMask());
        if (!window) return;
        window->setReleasedWhenClosed(false);
        window_ = SUIRef<NSWindow>::Adopt(window);
        contentView_ = window->contentView();
        initializeView(contentView_.get());
        return;
    }
    ViewFactory make = viewClass();
    if (!make) return;  // virtual: no views
    NSView* content = make(kInitialViewFrame);
    if (!dynamic_cast<SUIView*>(content))
        SUI_ASSERT_FAILED(this, kViewsSource, ViewClassName(content) + " does not conform to SUIView");  // used anyway
    NSView* border = new SNView(kInitialViewFrame);
    border->addSubview(content);
    if (superview) superview->addSubview(border);
    borderView_ = SUIRef<NSView>::Adopt(border);
    contentView_ = SUIRef<NSView>::Adopt(content);
    initializeView(content);
}

void SUIBaseElement::ensureViewHierarchyInSuperview(NSView* superview) {
    if (isWindow() && superview) SUI_ASSERT_FAILED(this, kViewsSource, "Trying to embed a window in another element!");
    viewsStale_ = false;  // brought up to its values here; what this changes marks it again
    ensureViewObjectsInSuperview(superview);
    updateBorderView();
    updateView(contentView_.get());
    if (isCollapsed()) return;
    NSView* childSuperview = isVirtualElement() ? superview : innerContentView();
    for (SUIBaseElement* child : ElementChildren()) child->ensureViewHierarchyInSuperview(childSuperview);
}

bool SUIBaseElement::HiddenByVirtualParent() {
    // An invisible virtual parent hides the views of its children: showing one again would undo
    // that.
    for (SUIBaseElement* up = parent_; up && up->isVirtualElement(); up = up->parent_)
        if (!up->isVisible()) return true;
    return false;
}

void SUIBaseElement::ShowOrHideViews() {
    if (NSView* border = borderView_.get()) {
        border->setHidden(!isVisible() || HiddenByVirtualParent());
        return;
    }
    // A virtual element's children's views stand for it.
    if (isVirtualElement())
        for (SUIBaseElement* child : ElementChildren()) child->ShowOrHideViews();
}

void SUIBaseElement::updateBorderView() {
    if (NSView* border = borderView_.get()) {
        ShowOrHideViews();
        auto* owner = dynamic_cast<SUIView*>(border);
        SUIViewHelper* helper = owner ? owner->viewHelper() : nullptr;
        if (!helper) {
            SUI_ASSERT_FAILED(this, kViewsSource, ViewClassName(border) + " is returning a nil viewHelper");
        } else {
            helper->setBorderColor(dynamic_cast<NSColor*>(valueForProperty(u"BorderColor", false)));
            helper->setBackgroundColor(dynamic_cast<NSColor*>(valueForProperty(u"BackgroundColor", false)));
            helper->setRoundedCorners(boolValueForProperty(u"RoundedCorners"));
        }
        std::u16string tip = stringValueForProperty(u"ToolTipText");
        border->setToolTip(nullptr);
        if (!tip.empty())
            border->setToolTip(SUIMakeNSString(tip));
        return;
    }
    if (isVirtualElement() && !isVisible()) hideChildViews();
}

void SUIBaseElement::hideChildViews() {
    for (SUIBaseElement* child : ElementChildren()) {
        if (child->isVirtualElement())
            child->hideChildViews();
        else if (NSView* view = child->outermostView())
            view->setHidden(true);
    }
}

namespace {

// Moves a view, and marks it for drawing when it moved or changed (the place it left as well).
void ElementViewsMove(NSView* view, NSRect frame, bool changed) {
    const NSRect was = view->frame();
    if (!NSEqualRects(was, frame)) {
        if (NSView* superview = view->superview()) superview->setNeedsDisplayInRect(was);
        view->setFrame(frame);
        changed = true;
    }
    if (changed) view->setNeedsDisplay(true);
}

}  // namespace

void SUIBaseElement::updateViewFrames() {
    viewFramesPending_ = false;
    // Only what changed is drawn again: views that moved or took another size, and those of an
    // element whose values changed, with its descendants', whose looks may follow its values (a
    // disabled panel greys its children).
    const bool changed = displayStale_;
    if (changed) {
        displayStale_ = false;
        for (const SUIRef<SUIBaseElement>& child : children_) child->displayStale_ = true;
    }
    if (isWindow()) {
        if (window_) window_->setContentSize(contentRect_.size);
        return;
    }
    if (NSView* border = borderView_.get())
        ElementViewsMove(border, NSOffsetRect(borderRect_, elementRect_.origin.x, elementRect_.origin.y), changed);
    if (NSView* content = contentView_.get())
        ElementViewsMove(content, NSMakeRect(0, 0, borderRect_.size.width, borderRect_.size.height), changed);
}

int SUIBaseElement::refreshingViews_ = 0;

void SUIBaseElement::ScheduleViewRefresh() {
    if (refreshingViews_ > 0) return;  // the pass or refresh under way takes the mark
    auto* top = static_cast<SUIBaseElement*>(root());
    // A tree not shown yet gets its views, up to its values, from its first layout pass.
    if (top->refreshScheduled_ || !top->outermostView()) return;
    top->refreshScheduled_ = true;
    // The queued turn must not keep the tree alive (a retained target would outlive whoever
    // released the tree, the window and the machine behind its views): it holds only a token
    // that goes with the element.
    if (!top->alive_) top->alive_ = std::make_shared<bool>(true);
    performSelectorAfterDelay(
        nullptr,
        [top, alive = std::weak_ptr<bool>(top->alive_)] {
            if (alive.expired()) return;
            top->refreshScheduled_ = false;
            top->RefreshMarkedViews();
        },
        0, {NSRunLoopCommonModes});
}

void SUIBaseElement::RefreshMarkedViews() {
    // What a refresh changes in turn (a button's face follows its state) is taken by this walk or
    // the next one, never by a turn of its own: a view that changes a value at each refresh must
    // not keep the run loop busy.
    SUIRef<SUIBaseElement> keep(this);
    ++refreshingViews_;
    for (int walk = 0; walk < 2 && RefreshMarkedIn(); ++walk) {
    }
    --refreshingViews_;
}

void SUIBaseElement::MarkViewsStale() {
    viewsStale_ = true;
    // Every ancestor, even one marked already: a walk under way clears the marks of the elements it
    // goes through and takes back those still needed from their children once it has been through.
    for (SUIBaseElement* up = parent_; up; up = up->parent_) up->staleBelow_ = true;
}

bool SUIBaseElement::ChildViewsStale() const {
    for (const SUIRef<SUIBaseElement>& child : children_)
        if (child->viewsStale_ || child->staleBelow_) return true;
    return false;
}

bool SUIBaseElement::RefreshMarkedIn() {
    if (viewsStale_) {
        RefreshViewsInTree(false);
        return true;
    }
    // Only where a mark lies below: the walk runs after every pass and every handled change.
    if (!staleBelow_ || isCollapsed()) return false;  // expanding lays out the whole tree
    staleBelow_ = false;
    bool found = false;
    for (SUIBaseElement* child : ElementChildren()) found = child->RefreshMarkedIn() || found;
    staleBelow_ = staleBelow_ || ChildViewsStale();
    return found;
}

void SUIBaseElement::RefreshViewsInTree(bool drawnAbove) {
    viewsStale_ = false;
    if (NSView* content = contentView_.get()) {
        updateBorderView();
        updateView(content);
        // The element's views are drawn whole, and with them every view inside them: its
        // descendants' views need no marks of their own (each would be handed up through every
        // view above it and joined with the others there, to the same area).
        if (!drawnAbove) {
            content->setNeedsDisplay(true);
            if (NSView* border = borderView_.get()) border->setNeedsDisplay(true);
        }
        drawnAbove = true;
    } else if (isVirtualElement()) {
        updateBorderView();  // without views of its own: its children's views are marked
    } else {
        return;  // no views yet
    }
    if (isCollapsed()) return;
    staleBelow_ = false;
    for (SUIBaseElement* child : ElementChildren()) child->RefreshViewsInTree(drawnAbove);
    staleBelow_ = staleBelow_ || ChildViewsStale();
}

void SUIBaseElement::removeViewFromParent() {
    if (isWindow()) return;
    if (NSView* view = outermostView()) view->removeFromSuperview();
}

void SUIBaseElement::updateView(NSView*) {
    if (!deferredInitialFocus_) return;
    deferredInitialFocus_ = false;
    NSView* inner = innerContentView();
    if (inner && inner->acceptsFirstResponder() && inner->window()) inner->window()->makeFirstResponder(inner);
}

void SUIBaseElement::viewWillBeInstalled() {
    view();
    findInitialFocus();
    startAnimatingAll();
}

void SUIBaseElement::viewHasBeenRemoved() { stopAnimatingAll(); }

void SUIBaseElement::startAnimatingAll() {
    if (!isVisible()) return;
    for (SUIBaseElement* child : ElementChildren()) child->startAnimatingAll();
    setAnimationRunning(true);
}

void SUIBaseElement::stopAnimatingAll() {
    for (SUIBaseElement* child : ElementChildren()) child->stopAnimatingAll();
    setAnimationRunning(false);
}

void SUIBaseElement::releaseCachedObjectsInTree() {
    releaseCachedObjects();
    for (SUIBaseElement* child : ElementChildren()) child->releaseCachedObjectsInTree();
}

bool SUIBaseElement::isFocused() {
    NSView* proxy = focusProxy();
    if (!proxy) return false;
    NSWindow* window = proxy->window();
    if (!window) return false;
    if (window->firstResponder() == proxy) return true;
    // A text field being typed in hands the first responder to the window's field editor.
    auto* field = dynamic_cast<NSTextField*>(proxy);
    NSText* editor = field ? field->currentEditor() : nullptr;
    return editor && window->firstResponder() == editor;
}

bool SUIBaseElement::setFocus() {
    NSView* proxy = isFocusable() ? focusProxy() : nullptr;
    if (!proxy) return false;
    // Deferred to the run loop, outside the event being handled.
    performSelectorAfterDelay(
        proxy,
        [proxy] {
            if (NSWindow* window = proxy->window()) window->makeFirstResponder(proxy);
        },
        0, {NSDefaultRunLoopMode, CFSTR("NSConnectionReplyMode"), NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode});
    proxy->setNeedsDisplay(true);
    return true;
}

SUIBaseElement* SUIBaseElement::focusedChild() {
    if (isFocusable() && isFocused()) return this;
    for (SUIBaseElement* child : ElementChildren())
        if (SUIBaseElement* focused = child->focusedChild()) return focused;
    return nullptr;
}

bool SUIBaseElement::findInitialFocus() {
    if (isCollapsed()) return false;
    if (!boolValueForProperty(u"HasInitialFocus")) {
        for (SUIBaseElement* child : ElementChildren())
            if (child->findInitialFocus()) return true;
        return false;
    }
    NSView* inner = innerContentView();
    if (!inner) {
        deferredInitialFocus_ = true;
    } else if (inner->acceptsFirstResponder() && inner->window()) {
        inner->window()->makeFirstResponder(inner);
    }
    return true;
}

void SUIBaseElement::createKeyViewLoop() {
    NSView* view = outermostView();
    if (NSWindow* window = view ? view->window() : nullptr) window->recalculateKeyViewLoop();
}

void SUIBaseElement::collectTabStopViews(std::vector<NSView*>& views) {
    if (isCollapsed()) return;
    if (boolValueForProperty(u"IsTabStop") && contentView_) views.push_back(contentView_.get());
    for (SUIBaseElement* child : ElementChildren()) child->collectTabStopViews(views);
}
