#pragma once
// NSCell, NSActionCell and NSControl: the value, title, font, state and target/action of a control,
// and the view that shows a cell.
// Kept from the platform: an action is a method of the target taking the sender (SEL, made with
// sel(&Class::method)); a control keeps its target, action, enabled state, value and font in its
// cell, so a control without a cell has no target or action of its own (setTarget and setAction
// change nothing and target and action answer nil); sendAction performs the action on the target
// with the control as sender and answers NO when either is missing; a disabled control refuses
// first responder, ignores the mouse and sends nothing; cellSizeForBounds answers the cell's natural
// size, no wider and no taller than a non-empty rectangle given; sizeToFit gives the control its
// cell's natural size; a control draws its cell over its bounds; key equivalents reach controls
// through performKeyEquivalent (NSView passes it to its subviews, front first, until one takes it).
// Not kept: formatters, object values other than texts and numbers, continuous actions, control
// sizes, tags, the responder-chain search of a nil target.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFString.h"
#include "host/mac/NSView.h"

class NSFont;
class NSColor;
class NSControl;

// A selector: the action method of a target, taking the sender.
using SEL = void (NSObject::*)(NSObject* sender);
template <class T>
SEL sel(void (T::*method)(NSObject*)) {
    return static_cast<SEL>(method);
}
// Performs the action on the target with the sender; NO with nothing to perform.
bool NSPerformAction(SEL action, NSObject* target, NSObject* sender);

enum : NSInteger { NSMixedState = -1, NSOffState = 0, NSOnState = 1 };

class NSCell : public NSObject {
public:
    // [[NSCell alloc] initTextCell:]: one reference, the caller's. Subclasses are made with new.
    explicit NSCell(CFStringRef title = nullptr);

    CFStringRef title() const { return title_; }
    // Retains the title (nil: the empty text).
    virtual void setTitle(CFStringRef title);
    CFStringRef stringValue() const { return title_; }
    void setStringValue(CFStringRef value) { setTitle(value); }
    // The title read as a number (a button's: its state).
    virtual NSInteger intValue() const;
    NSInteger integerValue() const { return intValue(); }

    NSInteger state() const { return state_; }
    virtual void setState(NSInteger state) { state_ = state; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The font (retained; the system font of 13 points at first).
    NSFont* font() const { return font_; }
    void setFont(NSFont* font);
    // An NSTextAlignment (left 0, right 1, centre 2, justified 3, natural 4) and an
    // NSWritingDirection (natural -1, left to right 0, right to left 1).
    NSUInteger alignment() const { return alignment_; }
    void setAlignment(NSUInteger alignment) { alignment_ = alignment; }
    NSInteger baseWritingDirection() const { return writingDirection_; }
    void setBaseWritingDirection(NSInteger direction) { writingDirection_ = direction; }

    // The view the cell draws in (not retained).
    NSView* controlView() const { return controlView_; }
    void setControlView(NSView* view) { controlView_ = view; }

    // Target and action: an NSCell has none (NSActionCell keeps them).
    virtual NSObject* target() const { return nullptr; }
    virtual void setTarget(NSObject* target) { (void)target; }
    virtual SEL action() const { return nullptr; }
    virtual void setAction(SEL action) { (void)action; }

    virtual NSSize cellSize() const;
    NSSize cellSizeForBounds(NSRect bounds) const;
    virtual void drawWithFrame(NSRect frame, NSView* view);
    virtual void drawInteriorWithFrame(NSRect frame, NSView* view);
    virtual bool acceptsFirstResponder() const { return enabled_; }

protected:
    ~NSCell() override;
    // Marks the control view for drawing.
    void Changed();

private:
    CFStringRef title_ = nullptr;
    NSInteger state_ = NSOffState;
    bool enabled_ = true;
    bool highlighted_ = false;
    NSFont* font_ = nullptr;
    NSUInteger alignment_ = 4;
    NSInteger writingDirection_ = -1;
    NSView* controlView_ = nullptr;
};

class NSActionCell : public NSCell {
public:
    explicit NSActionCell(CFStringRef title = nullptr) : NSCell(title) {}
    NSObject* target() const override { return target_; }
    void setTarget(NSObject* target) override { target_ = target; }  // not retained
    SEL action() const override { return action_; }
    void setAction(SEL action) override { action_ = action; }

private:
    NSObject* target_ = nullptr;
    SEL action_ = nullptr;
};

class NSControl : public NSView {
public:
    // The control takes the cell's reference (nil: a control without a cell).
    NSControl(NSRect frame, NSCell* cell);

    NSCell* cell() const { return cell_; }
    // Retains the new cell and releases the former one.
    void setCell(NSCell* cell);

    virtual NSObject* target() const { return cell_ ? cell_->target() : nullptr; }
    virtual void setTarget(NSObject* target);
    virtual SEL action() const { return cell_ ? cell_->action() : nullptr; }
    virtual void setAction(SEL action);
    // Performs the action on the target with this control as sender.
    bool sendAction(SEL action, NSObject* target);

    bool isEnabled() const { return cell_ ? cell_->isEnabled() : enabled_; }
    virtual void setEnabled(bool enabled);
    virtual CFStringRef stringValue() const;
    virtual void setStringValue(CFStringRef value);
    virtual NSInteger intValue() const { return cell_ ? cell_->intValue() : 0; }
    NSFont* font() const { return cell_ ? cell_->font() : nullptr; }
    void setFont(NSFont* font);
    NSUInteger alignment() const { return cell_ ? cell_->alignment() : 4; }
    void setAlignment(NSUInteger alignment);
    NSInteger baseWritingDirection() const { return cell_ ? cell_->baseWritingDirection() : -1; }
    void setBaseWritingDirection(NSInteger direction);

    void sizeToFit();
    bool acceptsFirstResponder() override { return cell_ ? cell_->isEnabled() && cell_->acceptsFirstResponder() : false; }
    void drawRect(NSRect dirtyRect) override;

protected:
    ~NSControl() override;

private:
    NSCell* cell_;
    bool enabled_ = true;
};
