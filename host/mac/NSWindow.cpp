/*
 * Implements a top-level window that works out its frame and content rectangles from the style
 * bits, owns a raster surface the size of the frame with a graphics context over it, draws its own
 * title bar and has the content view draw the rest. sendEvent routes input. Mouse presses go to
 * the hit view, which stays retained until the release. Keys go through key equivalents, then the
 * main menu, then the first responder. PointerAt turns pointer positions into entered and exited
 * events and picks the cursor. Move, resize and will-close changes are posted through the default
 * notification center, and NoteDrawn tells the window server that pixels changed. ViewLeaving must
 * run whenever a subtree leaves, so that focus, the pressed view, tracking rectangles and cursor
 * rectangles keep no pointer into it.
 */
#include "host/mac/NSWindow.h"

#include "host/mac/NSApplication.h"
#include "host/mac/NSMenu.h"

#include <algorithm>
#include <cmath>

#include "host/mac/NSColor.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSText.h"
#include "host/mac/NSView.h"
#include "host/mac/WindowServer.h"
#include "host/mac/world.h"
#include "host/raster/Font.h"
#include "host/raster/Surface.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"

// Of these names, this file itself posts only the move, resize and will-close ones, each with the
// window as the notification's object.
const CFStringRef NSWindowDidMoveNotification = CFSTR("NSWindowDidMoveNotification");
const CFStringRef NSWindowDidResizeNotification = CFSTR("NSWindowDidResizeNotification");
const CFStringRef NSWindowWillCloseNotification = CFSTR("NSWindowWillCloseNotification");
const CFStringRef NSWindowDidBecomeKeyNotification = CFSTR("NSWindowDidBecomeKeyNotification");
const CFStringRef NSWindowDidResignKeyNotification = CFSTR("NSWindowDidResignKeyNotification");
const CFStringRef NSWindowDidBecomeMainNotification = CFSTR("NSWindowDidBecomeMainNotification");
const CFStringRef NSWindowDidResignMainNotification = CFSTR("NSWindowDidResignMainNotification");

namespace {

// The title bar's buttons: 12-point circles from the left edge, 20 points apart.
constexpr CGFloat kTitleButtonLeft = 8, kTitleButtonSize = 12, kTitleButtonStep = 20;
// Point size handed to both the fixed and the file-based raster fonts in DrawTitleBar.
constexpr int kTitleFontSize = 13;

void PostWindowChange(CFStringRef name, NSWindow* window) {
    NSNotificationCenter::defaultCenter()->postNotificationName(name, window);
}

// Walks depth-first, parent before children, so the order is that of the tree;
// recalculateKeyViewLoop then sorts by position with a stable sort, which keeps this tree order
// for views at the same top-left point.
void CollectKeyViews(NSView* view, std::vector<NSView*>& out) {
    if (view->acceptsFirstResponder()) out.push_back(view);
    for (NSView* child : view->subviews()) CollectKeyViews(child, out);
}

}  // namespace

// Each call consumes one firing of the "NSWindow" failure switch; when it fires, nothing is
// allocated and the caller gets nil.
NSWindow* NSWindow::initWithContentRect(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer) {
    if (hostmac::CurrentMachine().failures().Take("NSWindow")) return nullptr;
    return new NSWindow(contentRect, styleMask, backing, defer);
}

// frame_ already includes the title bar, so a titled window's frame is 22 points taller than
// contentRect. The first responder starts as the window itself, which the focus methods treat as
// "no view focused".
NSWindow::NSWindow(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer)
    : frame_(frameRectForContentRect(contentRect, styleMask)), style_(styleMask), firstResponder_(this) {
    (void)backing;
    (void)defer;
    // setContentView retains the view, so releasing here drops the reference from new and leaves
    // the window as its only owner.
    setContentView(new NSView(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height)));
    contentView_->release();
    // Must follow frame_ being set. A side of zero, or one above raster::kMaxSide, leaves no
    // surface and no context, and display then draws nothing.
    MakeSurface();
}

// The window server is told first so it stops using the window before any member goes. The sheet's
// back pointer is cleared before its release, so a sheet that outlives this window does not point
// at freed memory.
NSWindow::~NSWindow() {
    hostmac::WindowGone(this);
    if (attachedSheet_) {
        attachedSheet_->sheetParent_ = nullptr;
        attachedSheet_->release();
    }
    if (mouseDownView_) mouseDownView_->release();
    // Each cursor was retained by AddCursorRect.
    for (CursorRect& rect : cursorRects_) rect.cursor->release();
    if (contentView_) {
        // Cleared before release, so a content view kept alive by other references no longer
        // points at this window.
        contentView_->SetWindow(nullptr);
        contentView_->release();
    }
    if (title_) title_->release();
    if (background_) background_->release();
    if (context_) context_->release();
    if (fieldEditor_) fieldEditor_->release();
}

bool NSWindow::performKeyEquivalent(NSEvent* event) { return contentView_ && contentView_->performKeyEquivalent(event); }

NSText* NSWindow::fieldEditor(bool create, NSObject* client) {
    (void)client;  // one editor serves every control of the window
    // Made lazily and owned by the window. With create false and no editor made yet, the answer is
    // nil.
    if (!fieldEditor_ && create) fieldEditor_ = hostmac::MakeFieldEditor();
    return fieldEditor_;
}

// Only the height grows, and the origin stays put; because coordinates are y-up, the bar sits
// above the content. Example: content 400×300 titled gives a 400×322 frame at the same origin.
NSRect NSWindow::frameRectForContentRect(NSRect contentRect, NSUInteger styleMask) {
    if (styleMask & NSTitledWindowMask) contentRect.size.height += kTitleBarHeight;
    return contentRect;
}

NSRect NSWindow::contentRectForFrameRect(NSRect frameRect, NSUInteger styleMask) {
    // Clamped at zero: a titled frame 10 points high gives a content height of 0, not −12.
    if (styleMask & NSTitledWindowMask) frameRect.size.height = std::max<CGFloat>(0, frameRect.size.height - kTitleBarHeight);
    return frameRect;
}

// The old context goes before the surface is replaced, and the new surface starts undrawn;
// setFrame redraws only when asked to or when visible. Sizes are rounded half away from zero:
// 100.4 gives 100 and 100.5 gives 101.
void NSWindow::MakeSurface() {
    if (context_) context_->release();
    context_ = nullptr;
    int width = static_cast<int>(std::lround(std::max<CGFloat>(0, frame_.size.width)));
    int height = static_cast<int>(std::lround(std::max<CGFloat>(0, frame_.size.height)));
    surface_ = width > 0 && height > 0 && width <= raster::kMaxSide && height <= raster::kMaxSide
                   ? raster::Surface::Create(raster::Format::Bgra32, width, height)
                   : nullptr;
    if (surface_) {
        CGContextRef port = hostmac::CreateSurfaceContext(surface_);
        context_ = new NSGraphicsContext(port, false);
        CGContextRelease(port);
    }
}

NSGraphicsContext* NSWindow::GraphicsContext() { return context_; }

// Negative sizes become zero before the comparison. Moved and resized are judged against the old
// frame_ before it is overwritten. Only a resize rebuilds the surface, refits the content view and
// invalidates cursor rectangles; a pure move just posts DidMove and marks the window drawn.
void NSWindow::setFrame(NSRect frame, bool display) {
    frame.size.width = std::max<CGFloat>(0, frame.size.width);
    frame.size.height = std::max<CGFloat>(0, frame.size.height);
    bool moved = !NSEqualPoints(frame.origin, frame_.origin);
    bool resized = !NSEqualSizes(frame.size, frame_.size);
    frame_ = frame;
    if (resized) {
        MakeSurface();
        NSRect content = contentRectForFrameRect(frame);
        if (contentView_) contentView_->setFrame(NSMakeRect(0, 0, content.size.width, content.size.height));
        cursorRectsValid_ = false;
        // The parameter named display shadows the method, hence this->.
        if (display || visible_) this->display();
        PostWindowChange(NSWindowDidResizeNotification, this);
    }
    if (moved) PostWindowChange(NSWindowDidMoveNotification, this);
    // Runs after both notifications, once per call even when both moved and resized.
    if (moved || resized) NoteDrawn();
}

void NSWindow::setContentSize(NSSize size) {
    NSRect content = contentRectForFrameRect(frame_);
    NSRect frame = frameRectForContentRect(NSMakeRect(content.origin.x, content.origin.y, size.width, size.height), style_);
    // Example: a frame at y 100 that is 322 high has its top at 422. A new content height of 200
    // gives a frame 222 high, so origin.y becomes 200. x is kept because contentRectForFrameRect
    // never changes the origin.
    frame.origin.y = NSMaxY(frame_) - frame.size.height;  // the top-left corner stays
    setFrame(frame, false);
}

// The new view is retained before removeFromSuperview, so detaching it from a former parent cannot
// free it. The old view goes through ViewLeaving first, so no focus, pressed view, tracking
// rectangle or cursor rectangle still refers to it. The window becomes the content view's next
// responder.
void NSWindow::setContentView(NSView* view) {
    if (view == contentView_) return;
    if (view) {
        view->retain();
        view->removeFromSuperview();
    }
    if (contentView_) {
        ViewLeaving(contentView_);
        contentView_->SetWindow(nullptr);
        contentView_->setNextResponder(nullptr);
        contentView_->release();
    }
    contentView_ = view;
    if (view) {
        NSRect content = contentRectForFrameRect(frame_);
        view->setFrame(NSMakeRect(0, 0, content.size.width, content.size.height));
        view->SetWindow(this);
        view->setNextResponder(this);
        view->setNeedsDisplay(true);
    }
    cursorRectsValid_ = false;
}

// Retaining before releasing keeps the title alive when the same string is set again. Only the
// title bar is redrawn, and only on titled windows; the content pixels are untouched.
void NSWindow::setTitle(CFStringRef title) {
    if (title) title->retain();
    if (title_) title_->release();
    title_ = title;
    if (style_ & NSTitledWindowMask) {
        DrawTitleBar();
        NoteDrawn();
    }
}

void NSWindow::setBackgroundColor(NSColor* colour) {
    if (colour) colour->retain();
    if (background_) background_->release();
    background_ = colour;
    if (contentView_) contentView_->setNeedsDisplay(true);
}

// A nil background answers windowBackgroundColor on every call rather than storing it.
NSColor* NSWindow::backgroundColor() const { return background_ ? background_ : NSColor::windowBackgroundColor(); }

// visible_ must be set before the canBecomeMainWindow test, which requires it. The window becomes
// main only when no window is main yet.
void NSWindow::orderFront() {
    visible_ = true;
    hostmac::WindowShown(this);
    cursorRectsValid_ = false;
    display();
    if (!hostmac::MainWindow() && canBecomeMainWindow()) makeMainWindow();
}

// Hiding an already hidden window does nothing. The pressed view is dropped so that a later
// mouse-up does not reach a view of a hidden window.
void NSWindow::orderOut() {
    if (!visible_) return;
    visible_ = false;
    hostmac::WindowHidden(this);
    if (mouseDownView_) {
        mouseDownView_->release();
        mouseDownView_ = nullptr;
    }
    NoteDrawn();
}

void NSWindow::makeKeyAndOrderFront() {
    orderFront();
    makeKeyWindow();
}

// A window that is already key returns early, so main status is re-offered only on a real change
// to key.
void NSWindow::makeKeyWindow() {
    if (!canBecomeKeyWindow() || isKeyWindow()) return;
    hostmac::SetKeyWindow(this);
    if (canBecomeMainWindow()) makeMainWindow();
}

void NSWindow::makeMainWindow() {
    if (!canBecomeMainWindow() || isMainWindow()) return;
    hostmac::SetMainWindow(this);
}

bool NSWindow::isKeyWindow() const { return hostmac::KeyWindow() == this; }
bool NSWindow::isMainWindow() const { return hostmac::MainWindow() == this; }

void NSWindow::setLevel(NSInteger level) {
    level_ = level;
    // Showing it again re-places it among windows of its new level. A hidden window only records
    // the level.
    if (visible_) hostmac::WindowShown(this);  // takes its place among the windows of its level
}

namespace {

// A view's focus ring lies around it, outside what it draws: it is drawn again when the focus
// comes or goes.
void WindowFocusRingChanged(NSResponder* responder) {
    if (auto* view = dynamic_cast<NSView*>(responder)) view->setKeyboardFocusRingNeedsDisplayInRect(view->bounds());
}

}  // namespace

// Order matters. A resign refusal keeps the old responder and answers false. The window then
// becomes first responder in between, so a new responder that refuses leaves the window focused,
// and nil or the window itself stops there with true.
bool NSWindow::makeFirstResponder(NSResponder* responder) {
    if (responder == firstResponder_) return true;
    NSResponder* previous = firstResponder_;
    if (previous && previous != this && !previous->resignFirstResponder()) return false;
    firstResponder_ = this;
    WindowFocusRingChanged(previous);
    if (!responder || responder == this) return true;
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) return false;
    // becomeFirstResponder may itself call makeFirstResponder. firstResponder_ no longer being the
    // window shows that, and the focus ring is then drawn for whichever responder ended up with
    // the focus.
    if (firstResponder_ == this) firstResponder_ = responder;  // unless it handed the focus on
    WindowFocusRingChanged(firstResponder_);
    return true;
}

// Positions are in base coordinates, which are y-up, so a larger top y is higher on screen.
// Example: top-left corners (10,300), (200,300) and (10,250) are ordered in that sequence. The
// last view links back to the first, closing the loop, and a lone view links to itself. With no
// views, keyLoopFirst_ becomes nil.
void NSWindow::recalculateKeyViewLoop() {
    std::vector<NSView*> views;
    if (contentView_) CollectKeyViews(contentView_, views);
    // By position: top edges from the top of the window down, then left edges.
    auto topLeft = [](NSView* view) {
        NSRect r = view->convertRectToView(view->bounds(), nullptr);
        return NSMakePoint(NSMinX(r), NSMaxY(r));
    };
    std::stable_sort(views.begin(), views.end(), [&](NSView* a, NSView* b) {
        NSPoint pa = topLeft(a), pb = topLeft(b);
        if (pa.y != pb.y) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    for (size_t i = 0; i < views.size(); ++i) views[i]->setNextKeyView(views[(i + 1) % views.size()]);
    keyLoopFirst_ = views.empty() ? nullptr : views.front();
}

void NSWindow::selectNextKeyView() {
    auto* current = dynamic_cast<NSView*>(firstResponder_);
    NSView* next = nullptr;
    // A view belonging to another window counts as no focus, so the walk starts at the loop's
    // first view instead.
    if (current && current->window() == this) {
        next = current->nextValidKeyView();
    } else if (keyLoopFirst_ && keyLoopFirst_->window() == this) {
        next = keyLoopFirst_->canBecomeKeyView() ? keyLoopFirst_ : keyLoopFirst_->nextValidKeyView();
    }
    if (next) makeFirstResponder(next);
}

void NSWindow::selectPreviousKeyView() {
    auto* current = dynamic_cast<NSView*>(firstResponder_);
    NSView* previous = nullptr;
    if (current && current->window() == this) {
        previous = current->previousValidKeyView();
    } else if (keyLoopFirst_ && keyLoopFirst_->window() == this) {
        // Because the loop is closed, the first view's previous key view is the last view of the
        // loop.
        NSView* last = keyLoopFirst_->previousKeyView();
        previous = last && last->canBecomeKeyView() ? last : (last ? last->previousValidKeyView() : nullptr);
    }
    if (previous) makeFirstResponder(previous);
}

void NSWindow::performClose() {
    if (!(style_ & NSClosableWindowMask)) return;  // the platform beeps
    // The delegate can veto the close; with no delegate, the window closes.
    if (delegate_ && !delegate_->windowShouldClose(this)) return;
    close();
}

// Example: a window with one reference that is released when closed goes to 2 with the retain,
// back to 1, then to 0 on the last release. That frees it at the end, so nothing may touch members
// after it.
void NSWindow::close() {
    retain();  // whoever listens may drop the last other reference
    PostWindowChange(NSWindowWillCloseNotification, this);
    orderOut();
    if (releasedWhenClosed_) release();
    release();
}

// Draws in y-up coordinates, so the bar fills the top 22 rows with a one-point line along its
// bottom. Each button keeps its table slot even when an earlier one is absent, so centers are at x
// 14, 34 and 54, with radius 6, 11 points below the top.
void NSWindow::DrawTitleBar() {
    if (!context_ || !(style_ & NSTitledWindowMask)) return;
    CGContextRef port = context_->graphicsPort();
    CGContextSaveGState(port);
    CGFloat top = frame_.size.height, bottom = top - kTitleBarHeight, width = frame_.size.width;
    CGContextSetRGBFillColor(port, 0.87, 0.87, 0.87, 1);
    CGContextFillRect(port, NSMakeRect(0, bottom, width, kTitleBarHeight));
    CGContextSetRGBFillColor(port, 0.6, 0.6, 0.6, 1);
    CGContextFillRect(port, NSMakeRect(0, bottom, width, 1));
    struct Button {
        NSUInteger bit;
        CGFloat red, green, blue;
    } buttons[] = {{NSClosableWindowMask, 1.0, 0.37, 0.34},
                   {NSMiniaturizableWindowMask, 1.0, 0.74, 0.18},
                   {NSResizableWindowMask, 0.16, 0.79, 0.25}};
    CGFloat middle = bottom + kTitleBarHeight / 2;
    for (size_t i = 0; i < 3; ++i) {
        if (!(style_ & buttons[i].bit)) continue;
        CGFloat left = kTitleButtonLeft + kTitleButtonStep * i;
        CGContextSetRGBFillColor(port, buttons[i].red, buttons[i].green, buttons[i].blue, 1);
        CGContextBeginPath(port);
        CGContextAddArc(port, left + kTitleButtonSize / 2, middle, kTitleButtonSize / 2, 0, 2 * M_PI, 0);
        CGContextFillPath(port);
    }
    CGContextRestoreGState(port);

    // The title goes straight onto the raster surface, not through the graphics context, and after
    // the state restore.
    std::string text = title_ ? hostmac::Utf8(title_) : std::string();
    if (text.empty()) return;
    sim::DisplaySettings display = hostmac::CurrentMachine().State<sim::Display>().Settings();
    std::shared_ptr<raster::Font> font = display.fontMode == sim::FontMode::Fixed
                                             ? raster::FixedFont(kTitleFontSize, false)
                                             : raster::OpenFontFile(display.fontFolder + "/DejaVuSans.ttf", kTitleFontSize, false, nullptr);
    if (!font) return;
    std::u32string units;
    for (size_t i = 0; i < text.size();) {  // UTF-8 to code points, enough for a title
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t point = extra ? (c & (0x3F >> extra)) : c;
        // Example: "é" is 0xC3 0xA9. extra is 1 and the first unit keeps 0xC3 & 0x1F = 0x03, then
        // (0x03 << 6) | 0x29 gives 0xE9. Continuation bytes past the end of the string are not
        // read.
        for (int k = 1; k <= extra && i + k < text.size(); ++k) point = (point << 6) | (text[i + k] & 0x3F);
        units.push_back(point);
        i += extra + 1;
    }
    int advance = font->Advance(units);
    // Centered; a title wider than the window starts at 0. Example: width 400 and advance 100 give
    // x = 150.
    int x = std::max(0, (static_cast<int>(width) - advance) / 2);
    const raster::FontMetrics& metrics = font->Metrics();
    // Centers the line in the bar. Example: height 16 and ascent 12 give (22 − 16) / 2 + 12 = 15.
    // Raster rows count down from the top, so this row lies inside the bar.
    int baseline = (static_cast<int>(kTitleBarHeight) - metrics.Height()) / 2 + metrics.ascent;
    // The clip stops one row short of the bar's height, leaving the separating line's row
    // unpainted by glyphs.
    raster::Region clip(raster::Rect{0, 0, surface_->width(), static_cast<int>(kTitleBarHeight) - 1});
    for (char32_t point : units) {
        const raster::GlyphImage& glyph = font->Glyph(point);
        if (glyph.width > 0 && glyph.height > 0)
            raster::DrawMask(*surface_, clip, x + glyph.left, baseline - glyph.top, glyph.coverage.data(), glyph.width,
                             glyph.height, glyph.width, raster::MakePixel(0xFF, 0x20, 0x20, 0x20), raster::MaskMode::Over);
        x += glyph.advance;
    }
}

// Uses the same geometry as DrawTitleBar: a circle of radius 6 centered at x 14, 11 points below
// the top. Example: a point exactly 6 above the center counts as a hit.
bool NSWindow::CloseButtonHit(NSPoint base) const {
    if (!(style_ & NSTitledWindowMask) || !(style_ & NSClosableWindowMask)) return false;
    CGFloat middle = frame_.size.height - kTitleBarHeight / 2;
    CGFloat dx = base.x - (kTitleButtonLeft + kTitleButtonSize / 2), dy = base.y - middle;
    return dx * dx + dy * dy <= (kTitleButtonSize / 2) * (kTitleButtonSize / 2);
}

// Clears the whole surface, draws the bar, then forces the full content view to draw, not just the
// areas marked.
void NSWindow::display() {
    if (!context_) return;
    CGContextRef port = context_->graphicsPort();
    CGContextClearRect(port, NSMakeRect(0, 0, frame_.size.width, frame_.size.height));
    DrawTitleBar();
    if (contentView_) {
        contentView_->setNeedsDisplay(true);
        contentView_->displayIfNeeded();
    }
    NoteDrawn();
}

// Draws only the marked areas and does not call NoteDrawn.
void NSWindow::displayIfNeeded() {
    if (contentView_) contentView_->displayIfNeeded();
}

void NSWindow::NoteDrawn() {
    ++drawCount_;
    hostmac::WindowsChanged();  // the presenter shows the new pixels
}

// The screen position of the pointer, converted by subtracting the frame origin.
NSPoint NSWindow::mouseLocationOutsideOfEventStream() const { return convertScreenToBase(NSEvent::mouseLocation()); }

void NSWindow::ViewLeaving(NSView* view) {
    // Focus moves to the window without resignFirstResponder being asked. Tracking rectangles
    // below are dropped without any exited event.
    if (auto* responder = dynamic_cast<NSView*>(firstResponder_); responder && responder->isDescendantOf(view)) firstResponder_ = this;
    if (mouseDownView_ && mouseDownView_->isDescendantOf(view)) {
        mouseDownView_->release();
        mouseDownView_ = nullptr;
    }
    if (keyLoopFirst_ && keyLoopFirst_->isDescendantOf(view)) keyLoopFirst_ = nullptr;
    std::erase_if(tracking_, [&](const TrackingRect& rect) { return rect.view->isDescendantOf(view); });
    std::erase_if(cursorRects_, [&](const CursorRect& rect) {
        if (!rect.view->isDescendantOf(view)) return false;
        rect.cursor->release();
        return true;
    });
}

NSTrackingRectTag NSWindow::AddTrackingRect(NSView* view, NSRect rect, NSResponder* owner, void* userData, bool assumeInside) {
    // Shared by all windows. The first tag is 1, so 0 is never handed out.
    static NSTrackingRectTag lastTag = 0;  // tags are unique in the program, as the platform's
    NSTrackingRectTag tag = ++lastTag;
    // assumeInside is the starting inside state, so a first PointerAt outside the rectangle sends
    // an exited event.
    tracking_.push_back({tag, view, rect, owner, userData, assumeInside});
    return tag;
}

void NSWindow::RemoveTrackingRect(NSTrackingRectTag tag) {
    std::erase_if(tracking_, [&](const TrackingRect& rect) { return rect.tag == tag; });
}

void NSWindow::AddCursorRect(NSView* view, NSRect rect, NSCursor* cursor) {
    // Nil cursors and empty rectangles are ignored and nothing is retained for them.
    if (!cursor || NSIsEmptyRect(rect)) return;
    cursor->retain();
    cursorRects_.push_back({view, rect, cursor});
}

void NSWindow::DiscardCursorRects(NSView* view) {
    std::erase_if(cursorRects_, [&](const CursorRect& rect) {
        if (rect.view != view) return false;
        rect.cursor->release();
        return true;
    });
}

void NSWindow::invalidateCursorRectsForView(NSView* view) {
    (void)view;
    // Any view invalidates the whole window; PointerAt rebuilds every rectangle on the next
    // pointer position inside.
    cursorRectsValid_ = false;
}

void NSWindow::ResetCursorRectsOf(NSView* view) {
    // A hidden view's subtree is skipped. resetCursorRects has already cleared every rectangle, so
    // none remain for it.
    if (view->isHidden()) return;
    DiscardCursorRects(view);
    view->resetCursorRects();
    for (NSView* child : view->subviews()) ResetCursorRectsOf(child);
}

void NSWindow::resetCursorRects() {
    for (CursorRect& rect : cursorRects_) rect.cursor->release();
    cursorRects_.clear();
    if (contentView_) ResetCursorRectsOf(contentView_);
    cursorRectsValid_ = true;
}

void NSWindow::PointerAt(NSPoint base, bool inside, CFTimeInterval timestamp) {
    // Keeps the window alive while owners react to events; it is paired with the release at the
    // end.
    retain();
    // Entered and exited events, each time the pointer crosses a rectangle's edge. A copy, since
    // an owner may add or remove rectangles as it hears of one.
    std::vector<TrackingRect> rects = tracking_;
    for (const TrackingRect& rect : rects) {
        // Looked up by tag in the live list, so a rectangle removed by an earlier owner is skipped
        // and the new inside state lands on the live entry.
        auto it = std::find_if(tracking_.begin(), tracking_.end(), [&](const TrackingRect& r) { return r.tag == rect.tag; });
        if (it == tracking_.end()) continue;
        bool now = inside && !rect.view->isHiddenOrHasHiddenAncestor() &&
                   NSMouseInRect(rect.view->convertPointFromView(base, nullptr), rect.rect, rect.view->isFlipped());
        if (now == it->inside) continue;
        it->inside = now;
        NSEvent* event = NSEvent::enterExitEventWithType(now ? NSMouseEntered : NSMouseExited, base, 0, timestamp, this,
                                                         rect.tag, rect.userData);
        if (now)
            rect.owner->mouseEntered(event);
        else
            rect.owner->mouseExited(event);
    }
    // Only when inside: the cursor is left alone when the pointer leaves the window. Every
    // tracking rectangle then reads as outside and gets an exited event.
    if (inside) {
        if (!cursorRectsValid_) resetCursorRects();
        NSCursor* cursor = nullptr;
        for (const CursorRect& rect : cursorRects_)
            if (NSMouseInRect(rect.view->convertPointFromView(base, nullptr), rect.rect, rect.view->isFlipped()))
                cursor = rect.cursor;  // the last added, as the front-most view adds last
        (cursor ? cursor : NSCursor::arrowCursor())->set();
    }
    release();
}

void NSWindow::sendEvent(NSEvent* event) {
    retain();
    struct Held {
        NSWindow* window;
        ~Held() { window->release(); }  // also when an event ends the process (a menu's Quit)
    } held{this};
    NSPoint base = event->locationInWindow();
    switch (event->type()) {
    case NSLeftMouseDown:
    case NSRightMouseDown:
    case NSOtherMouseDown: {
        NSView* hit = contentView_ ? contentView_->hitTest(base) : nullptr;
        // The previous pressed view is released even when nothing is hit, so a mouse-up then goes
        // nowhere.
        if (mouseDownView_) mouseDownView_->release();
        mouseDownView_ = hit;
        mouseDownType_ = event->type();
        if (!hit) break;
        hit->retain();
        // Only left presses move the focus, and they do so before mouseDown, so the view already
        // sees itself focused.
        if (event->type() == NSLeftMouseDown && hit->acceptsFirstResponder() && firstResponder_ != hit) makeFirstResponder(hit);
        if (event->type() == NSLeftMouseDown)
            hit->mouseDown(event);
        else if (event->type() == NSRightMouseDown)
            hit->rightMouseDown(event);
        else
            hit->otherMouseDown(event);
        break;
    }
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSOtherMouseDragged:
        // A drag of any button reaches the pressed view; with no pressed view, the drag is
        // dropped.
        if (mouseDownView_) {
            if (event->type() == NSLeftMouseDragged)
                mouseDownView_->mouseDragged(event);
            else if (event->type() == NSRightMouseDragged)
                mouseDownView_->rightMouseDragged(event);
            else
                mouseDownView_->otherMouseDragged(event);
        }
        break;
    case NSLeftMouseUp:
    case NSRightMouseUp:
    case NSOtherMouseUp:
        // Cleared before the call, so a nested sendEvent from mouseUp sees no pressed view; the
        // reference is released afterwards.
        if (NSView* view = mouseDownView_) {
            mouseDownView_ = nullptr;
            if (event->type() == NSLeftMouseUp)
                view->mouseUp(event);
            else if (event->type() == NSRightMouseUp)
                view->rightMouseUp(event);
            else
                view->otherMouseUp(event);
            view->release();
        }
        break;
    case NSMouseMoved:
        // Goes to the first responder, which may be the window itself, not to the view under the
        // pointer.
        if (acceptsMouseMoved_ && firstResponder_) firstResponder_->mouseMoved(event);
        break;
    case NSScrollWheel:
        // The wheel goes to the view under the pointer; with no hit, it is dropped.
        if (NSView* hit = contentView_ ? contentView_->hitTest(base) : nullptr) hit->scrollWheel(event);
        break;
    case NSKeyDown:
        if (performKeyEquivalent(event)) break;
        // What the window's views leave, the main menu may take (Command-Q...).
        if (NSMenu* menu = NSApplication::sharedApplication()->mainMenu(); menu && menu->performKeyEquivalent(event)) break;
        if (firstResponder_) firstResponder_->keyDown(event);
        break;
    case NSKeyUp:
        if (firstResponder_) firstResponder_->keyUp(event);
        break;
    case NSFlagsChanged:
        if (firstResponder_) firstResponder_->flagsChanged(event);
        break;
    default: break;
    }
}

void NSWindow::keyDown(NSEvent* event) {
    // Return and Enter that reach the window belong to its default button, the enabled button whose
    // key equivalent is Return: it clicks, and the key goes no further.
    if (const std::u16string typed = event->characters() ? event->characters()->Units() : std::u16string();
        typed == u"\r" || typed == u"\x03") {
        // The answer is ignored: the key stops here whether or not a button took it.
        performKeyEquivalent(event);
        return;
    }
    // Tab and Shift+Tab that no view took move the focus along the key-view loop.
    if (event->keyCode() == 48) {
        if (event->modifierFlags() & NSShiftKeyMask)
            selectPreviousKeyView();
        else
            selectNextKeyView();
    }
}
