/*
 * Implements the single-line text elements on two lazily made Cocoa fields, one plain and one
 * masked, of which only m_currentField sits in the element's view. updateView picks the field by
 * MaskCharacters, swaps it keeping text, selection and focus, and copies Text into it. User edits
 * come back through controlTextDidChange, which filters them and writes the accepted text to Text,
 * while m_filtering stops that write from being echoed into the field. Focus is followed from a
 * shared focus notification and from end of editing, and reaches the host only when it changes.
 * The desired size is measured once from a fixed sample text and cached.
 */
#include "sui/mac/lib/elements/SUIEdit.h"

#include "host/mac/CFCharacterSet.h"
#include "host/mac/CFNumber.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSText.h"
#include "sui/mac/lib/elements/SUIControl.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/views/SNTextField.h"

namespace {


// A null name never matches.
bool EditIs(const char16_t* name, const char16_t* wanted) { return name && std::u16string(name) == wanted; }

std::u16string EditUnits(CFStringRef text) { return text ? static_cast<const NSString*>(text)->Units() : std::u16string(); }

bool EditIsSkipCharacter(char16_t c) {
    // Built once on first call and reused for every test.
    static const NSCharacterSet* skip = NSCharacterSet::MakeConstantSet(NSCharacterSet::Kind::WhitespaceAndNewline);
    return skip->characterIsMember(c);
}

}  // namespace

// Made once. It makes Edit a tab stop by default, and PasswordEdit reuses it as its base table.
SUIDefaults* EditDefaultsTable() {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"true", u"IsTabStop"}});
        made->setName(u"Edit");
        return made;
    }();
    return defaults;
}

SUIEdit::SUIEdit() = default;

SUIDefaults* SUIEdit::elementDefaults() const { return EditDefaultsTable(); }

// Stops the focus notifications, then clears each field's delegate and target before releasing it,
// so neither field keeps a pointer to this element.
SUIEdit::~SUIEdit() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    for (NSTextField* field : {static_cast<NSTextField*>(m_textField), static_cast<NSTextField*>(m_secureTextField)}) {
        if (!field) continue;
        field->setDelegate(nullptr);
        field->setTarget(nullptr);
        field->removeFromSuperview();
        field->release();
    }
}

// Until a field has been chosen, the base's inner view stands in.
NSView* SUIEdit::innerContentView() const { return m_currentField ? m_currentField : SUIBaseElement::innerContentView(); }
NSView* SUIEdit::focusProxy() { return m_currentField; }

NSText* SUIEdit::Editor() const { return m_currentField ? m_currentField->currentEditor() : nullptr; }

// While a field is being edited, the window's first responder is its field editor, not the field,
// so both are checked.
bool SUIEdit::editIsFocused() {
    if (!m_currentField) return false;
    NSWindow* window = m_currentField->window();
    if (!window) return false;
    NSResponder* first = window->firstResponder();
    return first == m_currentField || (Editor() && first == Editor());
}

// The observer takes the focus notification from any sender. updateView runs first so that both
// fields exist; only then can the alignment step reach them, since it skips missing fields.
void SUIEdit::initializeView(NSView* view) {
    SUIBaseElement::initializeView(view);
    NSNotificationCenter::defaultCenter()->addObserver(this, [this](NSNotification*) { handleFocusChanged(); }, SUIFocusChangedNotification, nullptr);
    updateView(view);
    onChangedLayoutDirectionOrHorizontalAlignment();
}

// Each field is made only when missing, and both are wired the same way: editable, with this
// element as delegate, as target and as receiver of Return.
void SUIEdit::EnsureFields() {
    auto prepare = [this](NSTextField* field) {
        field->setEditable(true);
        field->setSelectable(true);
        field->setDelegate(this);
        field->setTarget(this);
        field->setAction(sel(&SUIEdit::controlAction));
        // The field fills the element's view: a layout pass may size the view after updating it.
        field->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    };
    // The 100 by 100 frame is only a start; the field takes the view's bounds when it is placed.
    if (!m_secureTextField) prepare(m_secureTextField = new SNSecureTextField(NSMakeRect(0, 0, 100, 100)));
    if (!m_textField) prepare(m_textField = new SNTextField(NSMakeRect(0, 0, 100, 100)));
}

void SUIEdit::ensureAppropriateTextFieldInView(NSView* view) {
    EnsureFields();
    NSTextField* wanted = boolValueForProperty(u"MaskCharacters") ? static_cast<NSTextField*>(m_secureTextField)
                                                                   : static_cast<NSTextField*>(m_textField);
    // Nothing happens unless MaskCharacters now asks for the other field.
    if (wanted == m_currentField) return;
    // Text, focus and selection are read before m_currentField changes, because Editor() and
    // editIsFocused() look at whichever field is current.
    std::u16string text = this->text();
    bool focused = editIsFocused();
    NSText* editor = Editor();
    // Without an editor the caret goes to the end: a text of five units gives location 5, length
    // 0.
    NSRange selection = editor ? editor->selectedRange() : NSMakeRange(text.size(), 0);
    if (m_currentField) m_currentField->removeFromSuperview();
    m_currentField = wanted;
    if (view) {
        m_currentField->setFrame(view->bounds());
        view->addSubview(m_currentField);
    }
    // Text is stored again as literal text, the same way controlTextDidChange stores it.
    SUIBaseElement::setValueForProperty(text.c_str(), u"Text", false);
    // Focus moves to the new field only if the old one had it and the new field is in a window.
    // The selection is then put back in the new field editor.
    if (focused && m_currentField->window()) {
        m_currentField->window()->makeFirstResponder(m_currentField);
        if (NSText* now = Editor()) now->setSelectedRange(selection);
    }
}

void SUIEdit::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    ensureAppropriateTextFieldInView(view);
    // The frame follows the view's bounds only when the sizes differ.
    if (view && !NSEqualSizes(m_currentField->frame().size, view->bounds().size)) m_currentField->setFrame(view->bounds());
    std::u16string shown = text();
    // The field is written only when it shows something other than Text, so a field already in
    // step is left alone.
    if (EditUnits(m_currentField->stringValue()) != shown) m_currentField->setStringValue(SUIMakeNSString(shown));
    m_currentField->setEnabled(!isTrueDisabled());
}

void SUIEdit::controlAction(NSObject*) {
    // Return in the field: the window's default button clicks, as for Enter.
    forceDefaultButton();
}

NSSize SUIEdit::desiredContentSizeWithMax(NSSize) {
    // A zero size means not measured yet; after the first measurement the cached size is returned
    // and the offered maximum plays no part.
    if (m_desiredSize.width == 0 && m_desiredSize.height == 0) updateDesiredContentSize();
    return m_desiredSize;
}

// Fills the field with a fixed sample, sizes it to fit and keeps that size, then restores the
// frame, the text and the selection. The size therefore depends on the field and its font, not on
// Text. The old string is retained across the swap so that it is still alive when it is put back.
void SUIEdit::updateDesiredContentSize() {
    EnsureFields();
    // Before any field has been chosen, the plain field is measured.
    NSTextField* field = m_currentField ? m_currentField : static_cast<NSTextField*>(m_textField);
    CFStringRef kept = field->stringValue();
    if (kept) CFRetain(kept);
    NSRect frame = field->frame();
    NSText* editor = field->currentEditor();
    NSRange selection = editor ? editor->selectedRange() : NSRange{};
    field->setStringValue(CFSTR("mmmmmmmmmmmmmmmm"));
    field->sizeToFit();
    m_desiredSize = field->frame().size;
    field->setFrame(frame);
    field->setStringValue(kept);
    if (kept) CFRelease(kept);
    if (editor) editor->setSelectedRange(selection);
}

void SUIEdit::setValueForProperty(const char16_t* text, const char16_t* name) {
    // Text written through this entry point is stored literally; every other property keeps the
    // base handling.
    SUIBaseElement::setValueForProperty(text, name, !EditIs(name, u"Text"));
}

NSObject* SUIEdit::valueForProperty(const char16_t* name, bool useGlobalDefault) {
    // CaretPosition is read live from the field editor rather than from the stored property.
    if (EditIs(name, u"CaretPosition")) return NSNumber::numberWithInt(static_cast<int>(caretPosition()));
    return SUIBaseElement::valueForProperty(name, useGlobalDefault);
}

unsigned SUIEdit::caretPosition() {
    NSText* editor = Editor();
    // Gives the start of the selection, and 0 when the field is not being edited.
    return editor ? static_cast<unsigned>(editor->selectedRange().location) : 0;
}

bool SUIEdit::setCaretPosition(unsigned position) {
    NSText* editor = Editor();
    // Without a field editor the position is dropped and false is returned.
    if (!editor) return false;
    editor->setSelectedRange(NSMakeRange(position, 0));
    return true;
}

bool SUIEdit::handlePropertyChanged(const char16_t* name) {
    bool result = SUIBaseElement::handlePropertyChanged(name);
    if (EditIs(name, u"Text")) {
        // m_filtering is set when the change came from the field itself in controlTextDidChange,
        // which has already put the accepted text in the field.
        if (m_currentField && !m_filtering) {
            std::u16string shown = text();
            if (EditUnits(m_currentField->stringValue()) != shown) m_currentField->setStringValue(SUIMakeNSString(shown));
        }
        // The host hears of every Text change, user edits included.
        if (host()) host()->elementTextPropertyChanged(this);
        return true;
    }
    if (EditIs(name, u"CaretPosition")) {
        // The stored value is read here, not the live caret, and then applied to the editor.
        NSObject* value = SUIBaseElement::valueForProperty(u"CaretPosition", false);
        if (auto* number = SUIAs<NSNumber>(value)) setCaretPosition(static_cast<unsigned>(number->intValue()));
        return true;
    }
    if (EditIs(name, u"LayoutDirection") || EditIs(name, u"HorizontalAlignment")) {
        onChangedLayoutDirectionOrHorizontalAlignment();
        return true;
    }
    return result;
}

// The keystroke offer comes first; if the host takes it, the old text stays. Otherwise the length
// limit, AllowedCharacters, the Unicode rule and the host's veto are checked in turn. Example:
// MaxCharacters 4, old "abcd", typed "abcde" with the keystroke not taken: 5 > 4, so the field
// shows "abcd" again.
void SUIEdit::controlTextDidChange(NSNotification*) {
    if (!m_currentField) return;
    std::u16string changed = EditUnits(m_currentField->stringValue());
    std::u16string old = stringValueForProperty(u"Text");
    // Read only when MaxCharacters has a value without global defaults; otherwise 0, meaning no
    // limit.
    int maxValue = SUIBaseElement::valueForProperty(u"MaxCharacters", false) ? intValueForProperty(u"MaxCharacters") : 0;
    // A negative limit read as unsigned is beyond any text: no limit in practice.
    uint32_t max = static_cast<uint32_t>(maxValue);
    std::u16string result = changed;
    if (rejectPossibleKeyboardChange(old, changed)) {
        result = old;
    } else {
        bool refused = (max != 0 && changed.size() > max) || rejectByAllowedCharacters(changed) || rejectByUnicode(changed);
        if (!refused && host() && !host()->canElementChangeTextTo(this, SUIMakeNSString(changed))) refused = true;
        if (refused) result = old;
    }
    // The field is reset only when the change was refused.
    if (result != changed) m_currentField->setStringValue(SUIMakeNSString(result));
    // The flag is held around the write so that handlePropertyChanged does not rewrite the field;
    // it still tells the host.
    m_filtering = true;
    SUIBaseElement::setValueForProperty(result.c_str(), u"Text", false);
    m_filtering = false;
}

void SUIEdit::controlTextDidEndEditing(NSNotification*) { handleFocusChanged(); }

// Offers only a single character added at the end. "abc" to "abcd" leaves "d" after the common
// prefix and is offered; "abc" to "abxc" leaves "xc" and is not.
bool SUIEdit::rejectPossibleKeyboardChange(const std::u16string& from, const std::u16string& to) {
    if (to.size() != from.size() + 1) return false;
    size_t common = 0;
    while (common < from.size() && from[common] == to[common]) ++common;
    std::u16string rest = to.substr(common);
    if (rest.size() != 1) return false;
    return host() && host()->handleKeystroke(SUIMakeNSString(rest), this);
}

bool SUIEdit::rejectByAllowedCharacters(const std::u16string& text) {
    // With no AllowedCharacters nothing is refused; with a set, one code unit outside it refuses
    // the whole text.
    auto* set = dynamic_cast<NSCharacterSet*>(valueForProperty(u"AllowedCharacters", false));
    if (!set) return false;
    for (char16_t c : text)
        if (!set->characterIsMember(c)) return true;
    return false;
}

// Unless AllowUnicodeCharacters is on, the text may hold only leading whitespace, then a run of
// printable ASCII (0x20 to 0x7E), then only whitespace. "ab " passes; in "aé" the run stops at é,
// which is not whitespace, so the text is refused.
bool SUIEdit::rejectByUnicode(const std::u16string& text) {
    if (boolValueForProperty(u"AllowUnicodeCharacters")) return false;
    size_t i = 0;
    while (i < text.size() && EditIsSkipCharacter(text[i])) ++i;
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x7E) ++i;
    for (; i < text.size(); ++i)
        if (!EditIsSkipCharacter(text[i])) return true;
    return false;
}

void SUIEdit::handleFocusChanged() {
    // Repeated calls with an unchanged focus state are ignored, so the host sees each change once.
    bool focused = editIsFocused();
    if (focused == m_isFocused) return;
    m_isFocused = focused;
    if (host()) host()->handleFocusChanged(this, focused);
}

void SUIEdit::onChangedLayoutDirectionOrHorizontalAlignment() {
    bool rtl = isRightToLeft();
    bool left = intValueForProperty(u"HorizontalAlignment") == 0;
    // HorizontalAlignment 0 gives 0 left-to-right and 1 right-to-left; any other value gives the
    // reverse. Both fields get it, so a later swap keeps the alignment.
    NSUInteger alignment = left ? (rtl ? 1 : 0) : (rtl ? 0 : 1);
    for (NSTextField* field : {static_cast<NSTextField*>(m_textField), static_cast<NSTextField*>(m_secureTextField)}) {
        if (!field) continue;
        field->setAlignment(alignment);
        field->setBaseWritingDirection(rtl ? 1 : 0);
    }
}

// PasswordEdit turns MaskCharacters on and takes everything else from Edit's table.
SUIDefaults* SUIPasswordEdit::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"true", u"MaskCharacters"}});
        made->setName(u"PasswordEdit");
        made->addBaseDefaults(EditDefaultsTable());
        return made;
    }();
    return defaults;
}

bool SUIPasswordEdit::handlePropertyChanged(const char16_t* name) {
    if (EditIs(name, u"MaskCharacters")) {
        // Runs updateView at once so the field swap follows the new MaskCharacters; this name
        // skips SUIEdit's own handling.
        if (NSView* outer = outerContentView()) updateView(outer);
        return true;
    }
    return SUIEdit::handlePropertyChanged(name);
}
