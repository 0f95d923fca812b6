#pragma once
// The markup elements "Edit" and "PasswordEdit": single-line text inputs. The element keeps the
// text in Text; its content view holds a plain or a masked field, chosen by MaskCharacters and
// swapped at run time keeping the text, the selection and the focus. Every change the user makes
// passes, in order, the keystroke offer to the host (only a character added at the end), the
// element's limits (MaxCharacters, AllowedCharacters, AllowUnicodeCharacters) and the host's veto;
// a refused change is undone whole. Focus changes reach the host once per change. Return in the
// field clicks the window's default button. A Text set at run time is always literal (a leading
// "~" is not a binding).
#include "host/mac/NSTextField.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"

class SNTextField;
class SNSecureTextField;

class SUIEdit : public SUIBaseElement, public NSTextFieldDelegate {
public:
    SUIEdit();
    const char16_t* elementName() const override { return u"Edit"; }
    SUIDefaults* elementDefaults() const override;
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    NSView* innerContentView() const override;
    NSView* focusProxy() override;
    bool isFocusable() override { return !isTrueDisabled(); }
    // The field or its field editor is the window's first responder.
    bool editIsFocused();
    void controlAction(NSObject* sender);
    NSSize desiredContentSizeWithMax(NSSize size) override;
    bool handlePropertyChanged(const char16_t* name) override;
    using SUIBaseElement::setValueForProperty;
    void setValueForProperty(const char16_t* text, const char16_t* name) override;
    using SUIBaseElement::valueForProperty;
    NSObject* valueForProperty(const char16_t* name, bool useGlobalDefault) override;
    unsigned caretPosition();
    bool setCaretPosition(unsigned position);

    void controlTextDidChange(NSNotification* notification) override;
    void controlTextDidEndEditing(NSNotification* notification) override;

    // Open to tests.
    NSTextField* currentField() const { return m_currentField; }
    bool rejectPossibleKeyboardChange(const std::u16string& from, const std::u16string& to);
    bool rejectByAllowedCharacters(const std::u16string& text);
    bool rejectByUnicode(const std::u16string& text);

protected:
    ~SUIEdit() override;

private:
    void EnsureFields();
    void ensureAppropriateTextFieldInView(NSView* view);
    void handleFocusChanged();
    void updateDesiredContentSize();
    void onChangedLayoutDirectionOrHorizontalAlignment();
    NSText* Editor() const;

    SNTextField* m_textField = nullptr;               // owned
    SNSecureTextField* m_secureTextField = nullptr;   // owned
    NSTextField* m_currentField = nullptr;
    bool m_isFocused = false;
    NSSize m_desiredSize{};
    bool m_filtering = false;
};

class SUIPasswordEdit : public SUIEdit {
public:
    const char16_t* elementName() const override { return u"PasswordEdit"; }
    SUIDefaults* elementDefaults() const override;
    bool handlePropertyChanged(const char16_t* name) override;
};
