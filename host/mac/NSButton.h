#pragma once
// NSButtonCell and NSButton: push buttons, check boxes (switches) and radio buttons; NSMatrix: a grid
// of cells acting as one control (the framework uses one button cell in it).
// Kept from the platform: the button types and bezel styles by their numbers; a click (press and
// release inside, the cell highlighted while the pointer is inside with the button held) moves the
// cell to its next state (a switch, toggle or on-off button flips between off and on, a radio button
// turns on, a momentary button keeps its state) and sends the action; a release outside sends
// nothing; a disabled button ignores the mouse and its key equivalent; performKeyEquivalent answers
// YES and clicks when the key-down's characters are the key equivalent, and a key equivalent of "\r"
// (the window's default button) also answers the keypad's Enter (U+0003); repeats of a held key do
// not click again; a space typed while the button is first responder clicks it; a bordered button
// draws its bezel (highlighted while pressed), an unbordered one only its image and title; the cell
// draws its image through drawImage and its title through drawTitle (one line, centred on push
// buttons, beside the mark on switches and radio buttons) at the image position asked for; a switch
// or radio button without an image draws the stand-in's own mark. An NSMatrix made with a cell
// class holds rows x columns cells; with autosizesCells its cells share its frame; a click on a cell
// goes as on a button, then the matrix selects that cell and sends the cell's action (the matrix's
// when the cell has none) with the matrix as sender; intValue is the selected cell's; a space typed
// while it is first responder clicks the selected cell.
// Images: the cell keeps an NSImage* and reaches it only through hostmac::ButtonImageHooks (retain,
// release, size, draw), which the image side sets; until then an image is kept unretained, has no
// size and is not drawn.
// Not kept: alternate titles and images, sounds, mixed states cycling, continuous buttons, the
// exact Aqua artwork, matrices selecting by dragging.
#include "host/mac/types.h"

#include <functional>
#include <vector>

#include "host/mac/NSControl.h"

class NSImage;

enum NSButtonType : NSUInteger {
    NSMomentaryLightButton = 0,
    NSPushOnPushOffButton = 1,
    NSToggleButton = 2,
    NSSwitchButton = 3,
    NSRadioButton = 4,
    NSMomentaryChangeButton = 5,
    NSOnOffButton = 6,
    NSMomentaryPushInButton = 7,
};

enum NSBezelStyle : NSUInteger {
    NSRoundedBezelStyle = 1,
    NSRegularSquareBezelStyle = 2,
    NSThickSquareBezelStyle = 3,
    NSThickerSquareBezelStyle = 4,
    NSDisclosureBezelStyle = 5,
    NSShadowlessSquareBezelStyle = 6,
    NSCircularBezelStyle = 7,
    NSTexturedSquareBezelStyle = 8,
    NSHelpButtonBezelStyle = 9,
    NSSmallSquareBezelStyle = 10,
    NSTexturedRoundedBezelStyle = 11,
    NSRoundRectBezelStyle = 12,
    NSRecessedBezelStyle = 13,
    NSRoundedDisclosureBezelStyle = 14,
};

enum NSCellImagePosition : NSUInteger {
    NSNoImage = 0,
    NSImageOnly = 1,
    NSImageLeft = 2,
    NSImageRight = 3,
    NSImageBelow = 4,
    NSImageAbove = 5,
    NSImageOverlaps = 6,
};

namespace hostmac {

// How the button cells reach their images (set once by the image side).
struct ButtonImageHooks {
    std::function<void(NSImage*)> retain, release;
    std::function<NSSize(NSImage*)> size;
    // Draws the whole image into the rectangle of the current context's user space.
    std::function<void(NSImage*, NSRect rect, bool flipped)> draw;
};
void SetButtonImageHooks(ButtonImageHooks hooks);

}  // namespace hostmac

class NSButtonCell : public NSActionCell {
public:
    explicit NSButtonCell(CFStringRef title = nullptr);

    NSButtonType ButtonType() const { return type_; }
    void setButtonType(NSButtonType type);
    NSBezelStyle bezelStyle() const { return bezel_; }
    void setBezelStyle(NSBezelStyle style);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    NSImage* image() const { return image_; }
    void setImage(NSImage* image);
    NSCellImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(NSCellImagePosition position);
    CFStringRef keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(CFStringRef key);
    // The state a click leaves: on for a radio button, flipped for the toggling types.
    void setNextState();
    // Whether a key-down is the key equivalent (the keypad's Enter counts as "\r").
    bool MatchesKeyEquivalent(NSEvent* event) const;

    NSInteger intValue() const override { return state(); }
    NSSize cellSize() const override;
    void drawWithFrame(NSRect frame, NSView* view) override;
    void drawInteriorWithFrame(NSRect frame, NSView* view) override;
    virtual void drawBezelWithFrame(NSRect frame, NSView* view);
    virtual void drawImage(NSImage* image, NSRect frame, NSView* view);
    // Draws the title into the frame and answers the rectangle it took.
    virtual NSRect drawTitle(CFStringRef title, NSRect frame, NSView* view);

protected:
    ~NSButtonCell() override;

private:
    bool HasMark() const { return type_ == NSSwitchButton || type_ == NSRadioButton; }
    NSSize ImageSize() const;
    NSSize TitleSize() const;
    void DrawMark(NSRect frame) const;

    NSButtonType type_ = NSMomentaryPushInButton;
    NSBezelStyle bezel_ = NSRoundedBezelStyle;
    bool bordered_ = true;
    NSImage* image_ = nullptr;
    NSCellImagePosition imagePosition_ = NSNoImage;
    CFStringRef keyEquivalent_ = nullptr;  // retained
};

class NSButton : public NSControl {
public:
    // [[NSButton alloc] initWithFrame:]: one reference, the caller's; a subclass passes the cell of
    // its cell class.
    explicit NSButton(NSRect frame, NSButtonCell* cell = nullptr);

    NSButtonCell* buttonCell() const { return static_cast<NSButtonCell*>(cell()); }
    void setButtonType(NSButtonType type) { buttonCell()->setButtonType(type); }
    void setBezelStyle(NSBezelStyle style) { buttonCell()->setBezelStyle(style); }
    void setBordered(bool bordered) { buttonCell()->setBordered(bordered); }
    CFStringRef title() const { return buttonCell()->title(); }
    void setTitle(CFStringRef title) { buttonCell()->setTitle(title); }
    NSImage* image() const { return buttonCell()->image(); }
    void setImage(NSImage* image) { buttonCell()->setImage(image); }
    void setImagePosition(NSCellImagePosition position) { buttonCell()->setImagePosition(position); }
    NSInteger state() const { return buttonCell()->state(); }
    void setState(NSInteger state);
    CFStringRef keyEquivalent() const { return buttonCell()->keyEquivalent(); }
    void setKeyEquivalent(CFStringRef key) { buttonCell()->setKeyEquivalent(key); }
    void highlight(bool flag) { buttonCell()->setHighlighted(flag); }
    // A click: the next state and the action (nothing while disabled).
    void performClick(NSObject* sender);

    bool performKeyEquivalent(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

private:
    bool Inside(NSEvent* event) const;
    bool tracking_ = false;
};

enum NSMatrixMode : NSUInteger { NSRadioModeMatrix = 0, NSHighlightModeMatrix = 1, NSListModeMatrix = 2, NSTrackModeMatrix = 3 };

// A cell class: makes a new cell holding one reference.
using NSCellClass = std::function<NSCell*()>;
template <class T>
NSCellClass NSCellClassOf() {
    return [] { return static_cast<NSCell*>(new T); };
}

class NSMatrix : public NSControl {
public:
    // [[NSMatrix alloc] initWithFrame:mode:cellClass:numberOfRows:numberOfColumns:].
    NSMatrix(NSRect frame, NSMatrixMode mode, NSCellClass cellClass, NSInteger rows, NSInteger columns);

    NSMatrixMode mode() const { return mode_; }
    NSInteger numberOfRows() const { return rows_; }
    NSInteger numberOfColumns() const { return columns_; }
    NSCell* cellAtRow(NSInteger row, NSInteger column) const;
    const std::vector<NSCell*>& cells() const { return cells_; }
    NSCell* selectedCell() const;
    NSInteger selectedRow() const { return selected_ < 0 ? -1 : selected_ / columns_; }
    void selectCellAtRow(NSInteger row, NSInteger column);
    NSSize cellSize() const { return cellSize_; }
    void setCellSize(NSSize size);
    void setAutosizesCells(bool autosizes);
    NSRect cellFrameAtRow(NSInteger row, NSInteger column) const;

    NSObject* target() const override { return target_; }
    void setTarget(NSObject* target) override { target_ = target; }
    SEL action() const override { return action_; }
    void setAction(SEL action) override { action_ = action; }
    NSInteger intValue() const override;
    void setEnabled(bool enabled) override;
    bool acceptsFirstResponder() override;
    void drawRect(NSRect dirtyRect) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    void resizeSubviewsWithOldSize(NSSize oldSize) override;

protected:
    ~NSMatrix() override;

private:
    NSInteger CellAt(NSPoint point) const;
    void Click(NSInteger index);

    NSMatrixMode mode_;
    NSInteger rows_, columns_;
    std::vector<NSCell*> cells_;  // retained, row after row
    NSSize cellSize_;
    bool autosizes_ = false;
    NSInteger selected_ = -1;
    NSInteger tracking_ = -1;
    NSObject* target_ = nullptr;
    SEL action_ = nullptr;
};
