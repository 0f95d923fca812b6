#pragma once
// The Cocoa button the framework uses: the invisible focus proxy of a Button (its element answers
// whether it may take the focus and is told when it takes or loses it) and the view of a
// hyperlink. Its cell keeps the image at the top edge of the button however many lines the title
// wraps to. Its tracking rectangle over the visible rectangle is rebuilt at every cursor reset.
#include "host/mac/NSButton.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SUIBaseElement;

class SUIWrappingButtonCell : public NSButtonCell {
public:
    SUIWrappingButtonCell() = default;
    void drawImage(NSImage* image, NSRect frame, NSView* view) override;
    NSRect drawTitle(CFStringRef title, NSRect frame, NSView* view) override;
};

class SNButton : public NSButton, public SUIView {
public:
    // [[SNButton alloc] initWithFrame:]: one reference, the caller's; the cell is an
    // SUIWrappingButtonCell.
    explicit SNButton(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }

    void setEventTarget(SUIBaseElement* target) { m_eventTarget = target; }
    SUIBaseElement* eventTarget() const { return m_eventTarget; }

    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    bool acceptsFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;

    void resetTrackingRect();
    void clearTrackingRect() { m_rolloverTrackingRectTag = 0; }
    NSTrackingRectTag trackingNumber() const { return m_rolloverTrackingRectTag; }

protected:
    ~SNButton() override;

private:
    SUIViewHelper* m_helper;  // retained
    SUIBaseElement* m_eventTarget = nullptr;
    NSTrackingRectTag m_rolloverTrackingRectTag = 0;
};
