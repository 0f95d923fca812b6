#pragma once
// The framework's text fields: a plain one and a masked one, each with a view helper. Both post
// "SuiFocusChangedNotification" (with the field as object) after they became first responder, so
// that every edit can compare its focus with what it last told its host — the masked field too,
// so focus checks never skip password fields.
#include "host/mac/NSTextField.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

extern const CFStringRef SUIFocusChangedNotification;

class SNTextField : public NSTextField, public SUIView {
public:
    // One reference, the caller's.
    explicit SNTextField(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }
    bool becomeFirstResponder() override;
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;

protected:
    ~SNTextField() override;

private:
    SUIViewHelper* m_helper;  // retained
};

class SNSecureTextField : public NSSecureTextField, public SUIView {
public:
    // One reference, the caller's.
    explicit SNSecureTextField(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }
    bool becomeFirstResponder() override;
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;

protected:
    ~SNSecureTextField() override;

private:
    SUIViewHelper* m_helper;  // retained
};
