#pragma once
// A control with a text of several lines beside it: the control (a check mark, say) at the top
// left as a square of its fitted height, the text wrapped in the rest of the width and centred on
// the control's line when one line is lower than the control. Mouse calls go to the event target
// (an element) first; the target answers whether the view takes the focus. No element of the
// framework makes one today; it stays for controls with long labels.
#include "host/mac/NSAttributedString.h"
#include "host/mac/NSControl.h"
#include "sui/mac/lib/views/SNControlView.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SNTextView;
class SUIBaseElement;

class SNMultilineControl : public NSView, public SUIView {
public:
    // One reference, the caller's.
    explicit SNMultilineControl(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }
    bool isFlipped() const override { return true; }

    void setControl(NSControl* control);
    NSControl* control() const { return m_control; }
    SNTextView* textView() const { return m_textView; }
    void setAttributedTitle(const NSAttributedString* title);
    void sizeToFitWidth(CGFloat width);
    void setEventTarget(SUIBaseElement* target) { m_eventTarget = target; }
    SUIBaseElement* eventTarget() const { return m_eventTarget; }

    void mouseDown(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    bool acceptsFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool acceptsFirstMouse(NSEvent* event) { (void)event; return true; }
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;
    void resetTrackingRect();
    void clearTrackingRect() { m_rolloverTrackingRectTag = 0; }

protected:
    ~SNMultilineControl() override;

private:
    SUIMouseTarget* MouseTarget() const;

    SUIViewHelper* m_helper;       // retained
    NSControl* m_control = nullptr;  // retained
    SNTextView* m_textView;        // retained
    SUIBaseElement* m_eventTarget = nullptr;
    NSTrackingRectTag m_rolloverTrackingRectTag = 0;
};
