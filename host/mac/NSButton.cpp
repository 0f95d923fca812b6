/*
 * Implements button cells, buttons and matrices of cells. An NSButtonCell holds the type, bezel,
 * border, image, image position and key equivalent. It works out its size and lays out the image
 * or mark and the title. Image retain, release, size and drawing go through process-wide hooks:
 * they are set under a mutex and copied for each use. NSButton turns mouse tracking, a space key
 * and its key equivalent into performClick, which advances the cell's state and then sends the
 * action. NSMatrix owns a grid of cells, tracks the pressed cell by index and in radio mode turns
 * the other cells off.
 */
#include "host/mac/NSButton.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "host/mac/CGContext.h"
#include "host/mac/ControlText.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSWindow.h"

namespace {

constexpr CGFloat kButtonMarkSide = 18;       // the stand-in's own check and radio mark
constexpr CGFloat kButtonMarkGap = 2;         // between the mark (or image) and the title
constexpr CGFloat kButtonRoundedMargin = 12;  // a rounded push button's margins beside the title
constexpr CGFloat kButtonRoundedHeight = 21;
constexpr CGFloat kButtonSquareMargin = 2;

// Function-local statics, so the mutex and hooks exist on first use from any thread.
std::mutex& ButtonHooksMutex() {
    static std::mutex mutex;
    return mutex;
}

hostmac::ButtonImageHooks& ButtonHooks() {
    static hostmac::ButtonImageHooks hooks;
    return hooks;
}

// Copies the hooks under the lock, so they are called without holding it. A hook replaced in the
// meantime does not change a call already in progress.
hostmac::ButtonImageHooks CurrentButtonHooks() {
    std::lock_guard lock(ButtonHooksMutex());
    return ButtonHooks();
}

}  // namespace

void hostmac::SetButtonImageHooks(ButtonImageHooks hooks) {
    std::lock_guard lock(ButtonHooksMutex());
    ButtonHooks() = std::move(hooks);
}

// A null title becomes "Button". The key equivalent starts as an empty string, and
// setKeyEquivalent also maps null to empty, so keyEquivalent_ is never null.
NSButtonCell::NSButtonCell(CFStringRef title) : NSActionCell(title ? title : hostmac::ConstantString("Button")) {
    keyEquivalent_ = hostmac::ConstantString("");
}

NSButtonCell::~NSButtonCell() {
    // Clearing the image gives the old image back through the release hook, if one is set.
    setImage(nullptr);
    if (keyEquivalent_) keyEquivalent_->release();
}

void NSButtonCell::setButtonType(NSButtonType type) {
    type_ = type;
    // For types where HasMark is true, the border is dropped and the mark goes to the left of the
    // title.
    if (HasMark()) {
        bordered_ = false;
        imagePosition_ = NSImageLeft;
    }
    Changed();
}

void NSButtonCell::setBezelStyle(NSBezelStyle style) {
    bezel_ = style;
    Changed();
}

void NSButtonCell::setBordered(bool bordered) {
    bordered_ = bordered;
    Changed();
}

void NSButtonCell::setImage(NSImage* image) {
    // Setting the current image again does nothing. Otherwise the new image is retained before the
    // old one is released. Without hooks, ownership does not change.
    if (image == image_) return;
    hostmac::ButtonImageHooks hooks = CurrentButtonHooks();
    if (image && hooks.retain) hooks.retain(image);
    if (image_ && hooks.release) hooks.release(image_);
    image_ = image;
    // A new image shows beside the title unless a position was chosen.
    if (image_ && imagePosition_ == NSNoImage) imagePosition_ = NSImageLeft;
    Changed();
}

void NSButtonCell::setImagePosition(NSCellImagePosition position) {
    imagePosition_ = position;
    Changed();
}

void NSButtonCell::setKeyEquivalent(CFStringRef key) {
    if (!key) key = hostmac::ConstantString("");
    // Retaining before releasing keeps the string alive when the same key is set again.
    key->retain();
    keyEquivalent_->release();
    keyEquivalent_ = key;
}

void NSButtonCell::setNextState() {
    // A radio button only turns on. Switches and the toggling types flip between on and off. Any
    // other type keeps its state.
    switch (type_) {
    case NSRadioButton: setState(NSOnState); break;
    case NSSwitchButton:
    case NSToggleButton:
    case NSPushOnPushOffButton:
    case NSOnOffButton: setState(state() == NSOnState ? NSOffState : NSOnState); break;
    default: break;
    }
    Changed();
}

bool NSButtonCell::MatchesKeyEquivalent(NSEvent* event) const {
    const std::u16string& key = keyEquivalent_->Units();
    // Only a fresh key-down with characters can match; repeats and an empty key equivalent never
    // do.
    if (key.empty() || !event || event->type() != NSKeyDown || event->isARepeat() || !event->characters()) return false;
    const std::u16string& typed = event->characters()->Units();
    // A key equivalent of Return also matches typed U+0003.
    return typed == key || (key == u"\r" && typed == u"\x03");
}

NSSize NSButtonCell::ImageSize() const {
    if (image_) {
        hostmac::ButtonImageHooks hooks = CurrentButtonHooks();
        // With an image, the size hook gives its size, or zero if no hook is set. Without one, a
        // mark type gets the 18x18 mark and other types get zero.
        return hooks.size ? hooks.size(image_) : NSSize{};
    }
    return HasMark() ? NSMakeSize(kButtonMarkSide, kButtonMarkSide) : NSSize{};
}

NSSize NSButtonCell::TitleSize() const {
    const std::u16string& text = title()->Units();
    if (text.empty()) return NSSize{};
    return NSMakeSize(hostmac::ControlTextWidth(font(), text), hostmac::ControlLineHeight(font()));
}

NSSize NSButtonCell::cellSize() const {
    NSSize image = ImageSize(), title = TitleSize();
    NSSize size;
    switch (imagePosition_) {
    case NSImageOnly: size = image; break;
    case NSImageLeft:
    case NSImageRight:
        // The gap is added only when both the image and the title have width. Image left of a
        // 40x14 title: 18+2+40 = 60 wide and 18 high.
        size = NSMakeSize(image.width + (title.width > 0 && image.width > 0 ? kButtonMarkGap : 0) + title.width,
                          std::max(image.height, title.height));
        break;
    case NSImageAbove:
    case NSImageBelow: size = NSMakeSize(std::max(image.width, title.width), image.height + title.height); break;
    default: size = NSMakeSize(std::max(image.width, title.width), std::max(image.height, title.height)); break;
    }
    if (!bordered_) return size;
    // A rounded bezel adds 12 on each side and at least 21 in height: 60x18 becomes 84x22. Square
    // bordered adds 2 all round: 64x22.
    if (bezel_ == NSRoundedBezelStyle)
        return NSMakeSize(size.width + 2 * kButtonRoundedMargin, std::max(size.height + 4, kButtonRoundedHeight));
    return NSMakeSize(size.width + 2 * kButtonSquareMargin, size.height + 2 * kButtonSquareMargin);
}

void NSButtonCell::drawWithFrame(NSRect frame, NSView* view) {
    if (bordered_) drawBezelWithFrame(frame, view);
    drawInteriorWithFrame(frame, view);
}

void NSButtonCell::drawBezelWithFrame(NSRect frame, NSView* view) {
    (void)view;
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context) return;
    CGContextRef port = context->graphicsPort();
    // A toggling type that is on draws lit, like a highlighted one. A disabled cell uses the
    // highlight colour.
    bool toggles = type_ == NSPushOnPushOffButton || type_ == NSToggleButton || type_ == NSOnOffButton;
    bool lit = isHighlighted() || (toggles && state() == NSOnState);
    NSColor::controlShadowColor()->setFill();
    // The shadow fill, then the fill inset by one point, leaves a one-point outline.
    CGContextFillRect(port, frame);
    (lit ? NSColor::selectedControlColor() : isEnabled() ? NSColor::controlColor() : NSColor::controlHighlightColor())->setFill();
    CGContextFillRect(port, NSInsetRect(frame, 1, 1));
}

// For an 18x18 frame: a 14x14 box, a 12x12 inside, and when on, a 6x6 square in the text colour.
void NSButtonCell::DrawMark(NSRect frame) const {
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context) return;
    CGContextRef port = context->graphicsPort();
    NSRect box = NSInsetRect(frame, 2, 2);
    NSColor::controlShadowColor()->setFill();
    CGContextFillRect(port, box);
    (isHighlighted() ? NSColor::controlHighlightColor() : NSColor::controlBackgroundColor())->setFill();
    CGContextFillRect(port, NSInsetRect(box, 1, 1));
    if (state() == NSOnState) {
        (isEnabled() ? NSColor::controlTextColor() : NSColor::disabledControlTextColor())->setFill();
        CGContextFillRect(port, NSInsetRect(box, 4, 4));
    }
}

void NSButtonCell::drawImage(NSImage* image, NSRect frame, NSView* view) {
    hostmac::ButtonImageHooks hooks = CurrentButtonHooks();
    if (image && hooks.draw) hooks.draw(image, frame, view && view->isFlipped());
}

NSRect NSButtonCell::drawTitle(CFStringRef title, NSRect frame, NSView* view) {
    bool flipped = view && view->isFlipped();
    // The text's top-left is at the frame's minimum y in a flipped view and at its maximum y
    // otherwise. The given frame is returned unchanged.
    NSPoint topLeft = NSMakePoint(NSMinX(frame), flipped ? NSMinY(frame) : NSMaxY(frame));
    hostmac::DrawControlText(font(), title->Units(), topLeft,
                             isEnabled() ? NSColor::controlTextColor() : NSColor::disabledControlTextColor(), frame);
    return frame;
}

void NSButtonCell::drawInteriorWithFrame(NSRect frame, NSView* view) {
    NSRect inner = frame;
    if (bordered_) {
        // These insets match what cellSize adds: 12 and 2 for rounded (4 in height in all), 2 all
        // round for square.
        CGFloat margin = bezel_ == NSRoundedBezelStyle ? kButtonRoundedMargin : kButtonSquareMargin;
        inner = NSInsetRect(frame, margin, bezel_ == NSRoundedBezelStyle ? 2 : kButtonSquareMargin);
    }
    NSSize image = ImageSize(), title = TitleSize();
    bool flipped = view && view->isFlipped();
    // A rectangle of the given size, centred vertically in `inner`, from x.
    auto middle = [&](CGFloat x, NSSize size) {
        // floor keeps origins on whole points: an inner height of 21 and a size of 14 give an
        // offset of 3, not 3.5.
        return NSMakeRect(x, NSMinY(inner) + std::floor((NSHeight(inner) - size.height) / 2), size.width, size.height);
    };
    NSRect imageRect{}, titleRect{};
    switch (imagePosition_) {
    case NSImageOnly: imageRect = middle(NSMinX(inner) + std::floor((NSWidth(inner) - image.width) / 2), image); break;
    case NSImageLeft:
        imageRect = middle(NSMinX(inner), image);
        titleRect = middle(NSMaxX(imageRect) + (image.width > 0 ? kButtonMarkGap : 0), title);
        break;
    case NSImageRight:
        // The image goes against the right edge, and the title to its left with the gap.
        imageRect = middle(NSMaxX(inner) - image.width, image);
        titleRect = middle(NSMinX(imageRect) - (image.width > 0 ? kButtonMarkGap : 0) - title.width, title);
        break;
    case NSImageAbove:
    case NSImageBelow: {
        bool imageOnTop = imagePosition_ == NSImageAbove;
        CGFloat x = NSMinX(inner);
        // The first-placed part takes the top: minimum y when flipped, or maximum y minus its
        // height otherwise. The second part is placed directly below it.
        NSRect top = NSMakeRect(x, flipped ? NSMinY(inner) : NSMaxY(inner) - (imageOnTop ? image : title).height,
                                NSWidth(inner), (imageOnTop ? image : title).height);
        NSRect bottom = NSMakeRect(x, flipped ? NSMaxY(top) : NSMinY(top) - (imageOnTop ? title : image).height, NSWidth(inner),
                                   (imageOnTop ? title : image).height);
        imageRect = imageOnTop ? top : bottom;
        titleRect = imageOnTop ? bottom : top;
        imageRect.origin.x += std::floor((NSWidth(inner) - image.width) / 2);
        imageRect.size.width = image.width;
        titleRect.origin.x += std::floor((NSWidth(inner) - title.width) / 2);
        titleRect.size.width = title.width;
        break;
    }
    default:
        imageRect = middle(NSMinX(inner) + std::floor((NSWidth(inner) - image.width) / 2), image);
        titleRect = middle(NSMinX(inner) + std::floor((NSWidth(inner) - title.width) / 2), title);
        break;
    }
    // With NSNoImage, neither an image nor a mark is drawn. An image takes precedence over the
    // mark.
    if (imagePosition_ != NSNoImage) {
        if (image_)
            drawImage(image_, imageRect, view);
        else if (HasMark())
            DrawMark(imageRect);
    }
    // The title is drawn unless the position is image-only or the title has no width.
    if (imagePosition_ != NSImageOnly && title.width > 0) drawTitle(this->title(), titleRect, view);
}

// Without a given cell, the button makes a fresh NSButtonCell.
NSButton::NSButton(NSRect frame, NSButtonCell* cell) : NSControl(frame, cell ? cell : new NSButtonCell) {}

void NSButton::setState(NSInteger state) {
    buttonCell()->setState(state);
    setNeedsDisplay(true);
}

// Disabled buttons ignore clicks. The retain and release keep the button alive if the action
// releases it. The state advances first, so the action sees the new state.
void NSButton::performClick(NSObject* sender) {
    (void)sender;
    if (!isEnabled()) return;
    retain();
    buttonCell()->setNextState();
    sendAction(action(), target());
    release();
}

bool NSButton::performKeyEquivalent(NSEvent* event) {
    // A disabled or hidden button, or a key that does not match, is passed on to NSControl's
    // handling.
    if (!isEnabled() || isHiddenOrHasHiddenAncestor() || !buttonCell()->MatchesKeyEquivalent(event))
        return NSControl::performKeyEquivalent(event);
    performClick(this);
    return true;
}

void NSButton::keyDown(NSEvent* event) {
    if (event->characters() && event->characters()->Units() == u" ") {
        performClick(this);  // a held space clicks again at each repeat
        return;
    }
    // Keys other than space go to NSControl.
    NSControl::keyDown(event);
}

bool NSButton::Inside(NSEvent* event) const {
    // Converts the window point into this view's coordinates before testing it against the bounds.
    return NSMouseInRect(convertPointFromView(event->locationInWindow(), nullptr), bounds(), isFlipped());
}

void NSButton::mouseDown(NSEvent* event) {
    (void)event;
    // Tracking starts only on an enabled button. While dragging, the highlight follows whether the
    // pointer is inside. Release inside clicks, and release outside only clears the highlight.
    if (!isEnabled()) return;
    tracking_ = true;
    highlight(true);
}

void NSButton::mouseDragged(NSEvent* event) {
    if (tracking_) highlight(Inside(event));
}

void NSButton::mouseUp(NSEvent* event) {
    if (!tracking_) return;
    tracking_ = false;
    highlight(false);
    if (Inside(event)) performClick(this);
}

NSMatrix::NSMatrix(NSRect frame, NSMatrixMode mode, NSCellClass cellClass, NSInteger rows, NSInteger columns)
    : NSControl(frame, nullptr), mode_(mode), rows_(std::max<NSInteger>(rows, 0)), columns_(std::max<NSInteger>(columns, 0)) {
    if (!cellClass) cellClass = NSCellClassOf<NSActionCell>();
    for (NSInteger i = 0; i < rows_ * columns_; ++i) {
        NSCell* cell = cellClass();
        cell->setControlView(this);
        cells_.push_back(cell);
    }
    // A 200x60 frame with 3 rows and 2 columns gives 100x20 cells. With no rows or columns, the
    // cell size is zero.
    cellSize_ = NSMakeSize(rows_ && columns_ ? frame.size.width / columns_ : 0, rows_ && columns_ ? frame.size.height / rows_ : 0);
    if (!cells_.empty() && mode_ == NSRadioModeMatrix) selected_ = 0;
}

NSMatrix::~NSMatrix() {
    for (NSCell* cell : cells_) {
        // The cell's back-pointer is cleared before its release, so a cell that lives on does not
        // point at a destroyed matrix.
        cell->setControlView(nullptr);
        cell->release();
    }
}

NSCell* NSMatrix::cellAtRow(NSInteger row, NSInteger column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
    // Cells are stored row by row: in a 3x2 grid, row 1, column 1 is index 3. Out-of-range
    // coordinates give null.
    return cells_[static_cast<size_t>(row * columns_ + column)];
}

NSCell* NSMatrix::selectedCell() const { return selected_ < 0 ? nullptr : cells_[static_cast<size_t>(selected_)]; }

void NSMatrix::selectCellAtRow(NSInteger row, NSInteger column) {
    // Coordinates outside the grid clear the selection to -1.
    selected_ = cellAtRow(row, column) ? row * columns_ + column : -1;
    setNeedsDisplay(true);
}

void NSMatrix::setCellSize(NSSize size) {
    cellSize_ = size;
    setNeedsDisplay(true);
}

void NSMatrix::setAutosizesCells(bool autosizes) {
    autosizes_ = autosizes;
    if (autosizes_) resizeSubviewsWithOldSize(frame().size);
}

void NSMatrix::resizeSubviewsWithOldSize(NSSize oldSize) {
    (void)oldSize;
    // Only while autosizing with a non-empty grid; the old size is not used.
    if (autosizes_ && rows_ && columns_) cellSize_ = NSMakeSize(frame().size.width / columns_, frame().size.height / rows_);
}

NSRect NSMatrix::cellFrameAtRow(NSInteger row, NSInteger column) const {
    // Row 0 is at the top either way. Unflipped with a bounds height of 60 and 20-point cells, row
    // 0 starts at y=40.
    CGFloat y = isFlipped() ? row * cellSize_.height : bounds().size.height - (row + 1) * cellSize_.height;
    return NSMakeRect(column * cellSize_.width, y, cellSize_.width, cellSize_.height);
}

NSInteger NSMatrix::intValue() const {
    NSCell* cell = selectedCell();
    return cell ? cell->intValue() : 0;
}

void NSMatrix::setEnabled(bool enabled) {
    NSControl::setEnabled(enabled);
    // Each cell's enabled state follows the control's.
    for (NSCell* cell : cells_) cell->setEnabled(enabled);
}

bool NSMatrix::acceptsFirstResponder() {
    // The matrix accepts first responder if any enabled cell does.
    return std::any_of(cells_.begin(), cells_.end(),
                       [](NSCell* cell) { return cell->isEnabled() && cell->acceptsFirstResponder(); });
}

void NSMatrix::drawRect(NSRect dirtyRect) {
    (void)dirtyRect;
    for (NSInteger row = 0; row < rows_; ++row)
        for (NSInteger column = 0; column < columns_; ++column)
            cellAtRow(row, column)->drawWithFrame(cellFrameAtRow(row, column), this);
}

// Searches row by row, and the first cell frame containing the point wins. -1 means no cell
// contains it.
NSInteger NSMatrix::CellAt(NSPoint point) const {
    for (NSInteger i = 0; i < rows_ * columns_; ++i)
        if (NSMouseInRect(point, cellFrameAtRow(i / columns_, i % columns_), isFlipped())) return i;
    return -1;
}

void NSMatrix::mouseDown(NSEvent* event) {
    NSInteger index = CellAt(convertPointFromView(event->locationInWindow(), nullptr));
    // A press outside every cell or on a disabled cell is ignored. Otherwise the cell's index is
    // kept as the tracked cell.
    if (index < 0 || !cells_[static_cast<size_t>(index)]->isEnabled()) return;
    tracking_ = index;
    cells_[static_cast<size_t>(index)]->setHighlighted(true);
}

void NSMatrix::mouseDragged(NSEvent* event) {
    if (tracking_ < 0) return;
    bool inside = CellAt(convertPointFromView(event->locationInWindow(), nullptr)) == tracking_;
    cells_[static_cast<size_t>(tracking_)]->setHighlighted(inside);
}

void NSMatrix::mouseUp(NSEvent* event) {
    NSInteger index = tracking_;
    if (index < 0) return;
    // Tracking is reset before the click, and the click happens only if release is over the
    // pressed cell.
    tracking_ = -1;
    cells_[static_cast<size_t>(index)]->setHighlighted(false);
    if (CellAt(convertPointFromView(event->locationInWindow(), nullptr)) == index) Click(index);
}

void NSMatrix::keyDown(NSEvent* event) {
    if (event->characters() && event->characters()->Units() == u" " && !cells_.empty()) {
        // Space clicks the selected cell, or the first one when none is selected, if that cell is
        // enabled.
        NSInteger index = selected_ >= 0 ? selected_ : 0;
        if (cells_[static_cast<size_t>(index)]->isEnabled()) Click(index);
        return;
    }
    NSControl::keyDown(event);
}

void NSMatrix::Click(NSInteger index) {
    // Keeps the matrix alive during the action. In radio mode every other cell is turned off
    // before this cell advances. Only button cells change state here. The cell's own action and
    // target are used when both are set; otherwise the matrix's are used.
    retain();
    NSCell* cell = cells_[static_cast<size_t>(index)];
    if (mode_ == NSRadioModeMatrix)
        for (NSCell* other : cells_)
            if (other != cell) other->setState(NSOffState);
    if (auto* button = dynamic_cast<NSButtonCell*>(cell)) button->setNextState();
    selected_ = index;
    setNeedsDisplay(true);
    if (cell->action() && cell->target())
        NSPerformAction(cell->action(), cell->target(), this);
    else
        sendAction(action_, target_);
    release();
}
