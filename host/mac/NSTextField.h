#pragma once
// NSTextField and NSSecureTextField: single-line text controls edited through the window's field
// editor (NSText.h).
// Kept from the platform: an editable (or selectable) enabled field accepts first responder, and
// becoming it starts editing: the field editor takes the field's text, lies over the field's text
// area and becomes the window's first responder, with the whole text selected (a click puts the
// caret where it lands instead); currentEditor answers the editor while the field is edited, nil
// otherwise; stringValue follows the editor's text while editing and setStringValue replaces it
// (the caret at the end); every change the user makes posts NSControlTextDidChangeNotification and
// calls the delegate's controlTextDidChange, the first one of an editing session after
// controlTextDidBeginEditing; Return (or the keypad's Enter) selects the whole text, calls
// controlTextDidEndEditing and sends the action, the field staying first responder; editing ends
// when the editor resigns first responder (another view takes the focus, Tab moves on): the editor
// leaves the field first, then controlTextDidEndEditing; a disabled field ends its editing; the
// bezel is a white box in a grey frame; sizeToFit fits the text and the bezel (a field keeps at
// least the height of one line); a secure field shows one bullet (U+2022) per unit, also while
// edited, and copying or cutting from it puts nothing on the pasteboard.
// Not kept: formatters, placeholder strings, multi-line fields and wrapping, text colours per
// range, the rounded bezel style.
#include "host/mac/types.h"

#include "host/mac/NSControl.h"

class NSText;
class NSNotification;
class NSColor;

extern const CFStringRef NSControlTextDidBeginEditingNotification;
extern const CFStringRef NSControlTextDidChangeNotification;
extern const CFStringRef NSControlTextDidEndEditingNotification;

// The delegate's optional methods; the notification's object is the field.
class NSTextFieldDelegate {
public:
    virtual void controlTextDidBeginEditing(NSNotification* notification) { (void)notification; }
    virtual void controlTextDidChange(NSNotification* notification) { (void)notification; }
    virtual void controlTextDidEndEditing(NSNotification* notification) { (void)notification; }

protected:
    ~NSTextFieldDelegate() = default;
};

class NSTextFieldCell : public NSActionCell {
public:
    explicit NSTextFieldCell(CFStringRef text = nullptr) : NSActionCell(text) {}
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_ || editable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool bezeled) { bezeled_ = bezeled; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
    bool echosBullets() const { return bullets_; }
    void setEchosBullets(bool bullets) { bullets_ = bullets; }
    // The text area inside a frame: inside the bezel.
    NSRect TextArea(NSRect frame) const;
    // The frame and the background, without the text.
    void DrawBezel(NSRect frame) const;
    // The text as it is drawn: bullets for a secure field.
    std::u16string Shown(const std::u16string& text) const;

    NSSize cellSize() const override;
    void drawWithFrame(NSRect frame, NSView* view) override;
    void drawInteriorWithFrame(NSRect frame, NSView* view) override;
    bool acceptsFirstResponder() const override { return isSelectable(); }

private:
    bool editable_ = true;
    bool selectable_ = true;
    bool bezeled_ = true;
    bool drawsBackground_ = true;
    bool bullets_ = false;
};

class NSTextField : public NSControl {
public:
    // [[NSTextField alloc] initWithFrame:]: one reference, the caller's.
    explicit NSTextField(NSRect frame, NSTextFieldCell* cell = nullptr);

    NSTextFieldCell* textCell() const { return static_cast<NSTextFieldCell*>(cell()); }
    bool isEditable() const { return textCell()->isEditable(); }
    void setEditable(bool editable) { textCell()->setEditable(editable); }
    bool isSelectable() const { return textCell()->isSelectable(); }
    void setSelectable(bool selectable) { textCell()->setSelectable(selectable); }
    void setBezeled(bool bezeled);
    void setDrawsBackground(bool draws);
    void setDelegate(NSTextFieldDelegate* delegate) { delegate_ = delegate; }  // not retained
    NSTextFieldDelegate* delegate() const { return delegate_; }

    CFStringRef stringValue() const override;
    void setStringValue(CFStringRef value) override;
    void setEnabled(bool enabled) override;
    // The field editor while this field is edited; nil otherwise.
    NSText* currentEditor() const;
    // Starts editing (when the window makes the field first responder) with the whole text selected.
    void selectText(NSObject* sender);

    bool becomeFirstResponder() override;
    void mouseDown(NSEvent* event) override;
    void resizeSubviewsWithOldSize(NSSize oldSize) override;
    void drawRect(NSRect dirtyRect) override;

    // The stand-in's own, for the field editor.
    void EditorChanged();
    void EditorReturn();
    void EditorMove(bool forward);
    void EditorEnded();

protected:
    ~NSTextField() override;

private:
    void Post(CFStringRef name);

    NSTextFieldDelegate* delegate_ = nullptr;
    NSText* editor_ = nullptr;  // while editing; the window owns it
    bool changedSinceBegin_ = false;
};

class NSSecureTextField : public NSTextField {
public:
    explicit NSSecureTextField(NSRect frame);
};
