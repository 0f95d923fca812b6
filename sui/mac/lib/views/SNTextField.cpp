/*
 * Implements the two text fields. Each one creates its helper and releases it when destroyed. It
 * draws the helper before the field and adds the helper's cursor rectangle before the field's own.
 * It posts the focus notification after the base class has handled becoming first responder.
 */
#include "sui/mac/lib/views/SNTextField.h"

#include "host/mac/NSNotificationCenter.h"

const CFStringRef SUIFocusChangedNotification = CFSTR("SuiFocusChangedNotification");

SNTextField::SNTextField(NSRect frame) : NSTextField(frame), m_helper(new SUIViewHelper(this)) {}

SNTextField::~SNTextField() { m_helper->release(); }

bool SNTextField::becomeFirstResponder() {
    bool became = NSTextField::becomeFirstResponder();
    // The notification is posted whatever the base call answered, so a refused focus change still
    // lets observers check their focus again.
    NSNotificationCenter::defaultCenter()->postNotificationName(SUIFocusChangedNotification, this);
    return became;
}

void SNTextField::drawRect(NSRect rect) {
    m_helper->drawRect(rect);
    NSTextField::drawRect(rect);
}

void SNTextField::resetCursorRects() {
    m_helper->resetCursorRects();
    NSTextField::resetCursorRects();
}

SNSecureTextField::SNSecureTextField(NSRect frame) : NSSecureTextField(frame), m_helper(new SUIViewHelper(this)) {}

SNSecureTextField::~SNSecureTextField() { m_helper->release(); }

bool SNSecureTextField::becomeFirstResponder() {
    bool became = NSSecureTextField::becomeFirstResponder();
    NSNotificationCenter::defaultCenter()->postNotificationName(SUIFocusChangedNotification, this);
    return became;
}

void SNSecureTextField::drawRect(NSRect rect) {
    m_helper->drawRect(rect);
    NSSecureTextField::drawRect(rect);
}

void SNSecureTextField::resetCursorRects() {
    m_helper->resetCursorRects();
    NSSecureTextField::resetCursorRects();
}
