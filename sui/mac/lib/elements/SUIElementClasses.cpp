/*
 * Builds the fixed registry that ties each Mac element class name to its markup name and to a
 * function making a new element. Most entries use a lambda. The glyph elements share one template
 * factory, keyed on their markup name and stamped out by the GLYPH macro. SUILookupClass searches
 * the table by class name, and SUIUnknownClass returns the ColoredBlock entry.
 */
#include "sui/mac/lib/elements/SUIElementClasses.h"

#include <cstring>

#include "sui/core/MarkupReader.h"
#include "sui/mac/lib/elements/SUIPanel.h"
#include "sui/mac/lib/elements/SUIText.h"
#include "sui/mac/lib/elements/SUIGridPanel.h"
#include "sui/mac/lib/elements/SUIBackgroundImage.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/elements/SUIWebBrowser.h"
#include "sui/mac/lib/elements/SUIWindow.h"
#include "sui/mac/lib/elements/SUIColoredBlock.h"
#include "sui/mac/lib/elements/SUIBulletedList.h"
#include "sui/mac/lib/elements/SUIInclude.h"
#include "sui/mac/lib/elements/SUIRtfViewer.h"
#include "sui/mac/lib/elements/SUIContainer.h"
#include "sui/mac/lib/elements/SUIProgressBar.h"
#include "sui/mac/lib/elements/SUIButton.h"
#include "sui/mac/lib/elements/SUIComplexButton.h"
#include "sui/mac/lib/elements/SUIRichText.h"
#include "sui/mac/lib/elements/SUIHyperLink.h"
#include "sui/mac/lib/elements/SUIEdit.h"
#include "sui/mac/lib/elements/SUIDropDown.h"
#include "sui/mac/lib/elements/SUIListBox.h"

namespace {

// The name array is a template argument, so each glyph gets its own capture-free factory that fits
// a plain function pointer. The element is made with its markup name and the text GlyphText gives
// for that name.
template <const char16_t* Name>
SUIBaseElement* MakeGlyph() {
    return new SUICharacterElement(Name, GlyphText(Name));
}

// For glyph cls, defines the array k<cls> holding the second argument spelled as text (u"" #name
// turns EmDash into u"EmDash") and the entry kClass<cls> whose factory is MakeGlyph on that array.
#define GLYPH(cls, name)                          \
    constexpr char16_t k##cls[] = u"" #name;      \
    const SUIElementClass kClass##cls{#cls, k##cls, &MakeGlyph<k##cls>};

// Each lambda casts the new element to SUIBaseElement* so that its return type is the base pointer
// the entry's function type expects.
const SUIElementClass kClassSUIBackgroundImage{"SUIBackgroundImage", u"BackgroundImage", [] { return static_cast<SUIBaseElement*>(new SUIBackgroundImage); }};
const SUIElementClass kClassSUIBold{"SUIBold", u"Bold", [] { return static_cast<SUIBaseElement*>(new SUIBold); }};
const SUIElementClass kClassSUIBulletedList{"SUIBulletedList", u"BulletedList", [] { return static_cast<SUIBaseElement*>(new SUIBulletedList); }};
const SUIElementClass kClassSUIButton{"SUIButton", u"Button", [] { return static_cast<SUIBaseElement*>(new SUIButton); }};
const SUIElementClass kClassSUICheckBox{"SUICheckBox", u"CheckBox", [] { return static_cast<SUIBaseElement*>(new SUICheckBox); }};
const SUIElementClass kClassSUIColoredBlock{"SUIColoredBlock", u"ColoredBlock", [] { return static_cast<SUIBaseElement*>(new SUIColoredBlock); }};
const SUIElementClass kClassSUIColumn{"SUIColumn", u"Column", [] { return static_cast<SUIBaseElement*>(new SUIColumn); }};
const SUIElementClass kClassSUIColumnGridPanel{"SUIColumnGridPanel", u"ColumnGridPanel", [] { return static_cast<SUIBaseElement*>(new SUIColumnGridPanel); }};
const SUIElementClass kClassSUIContainer{"SUIContainer", u"Container", [] { return static_cast<SUIBaseElement*>(new SUIContainer); }};
GLYPH(SUICopyrightMark, CopyrightMark)
const SUIElementClass kClassSUIDropDown{"SUIDropDown", u"DropDown", [] { return static_cast<SUIBaseElement*>(new SUIDropDown); }};
// DropDownItem has no view; its drop-down shows its text as a menu item.
const SUIElementClass kClassSUIDropDownItem{"SUIDropDownItem", u"DropDownItem", [] { return static_cast<SUIBaseElement*>(new SUIDropDownItem); }};
const SUIElementClass kClassSUIEdit{"SUIEdit", u"Edit", [] { return static_cast<SUIBaseElement*>(new SUIEdit); }};
GLYPH(SUIEmDash, EmDash)
GLYPH(SUIEnDash, EnDash)
const SUIElementClass kClassSUIGridPanel{"SUIGridPanel", u"GridPanel", [] { return static_cast<SUIBaseElement*>(new SUIGridPanel); }};
const SUIElementClass kClassSUIHorizontalLine{"SUIHorizontalLine", u"HorizontalLine", [] { return static_cast<SUIBaseElement*>(new SUIHorizontalLine); }};
const SUIElementClass kClassSUIHorizontalPanel{"SUIHorizontalPanel", u"HorizontalPanel", [] { return static_cast<SUIBaseElement*>(new SUIHorizontalPanel); }};
const SUIElementClass kClassSUIHyperLink{"SUIHyperLink", u"HyperLink", [] { return static_cast<SUIBaseElement*>(new SUIHyperLink); }};
const SUIElementClass kClassSUIImage{"SUIImage", u"Image", [] { return static_cast<SUIBaseElement*>(new SUIImage); }};
const SUIElementClass kClassSUIItalic{"SUIItalic", u"Italic", [] { return static_cast<SUIBaseElement*>(new SUIItalic); }};
GLYPH(SUILineBreak, LineBreak)
const SUIElementClass kClassSUIListBox{"SUIListBox", u"ListBox", [] { return static_cast<SUIBaseElement*>(new SUIListBox); }};
const SUIElementClass kClassSUIListBoxItem{"SUIListBoxItem", u"ListBoxItem", [] { return static_cast<SUIBaseElement*>(new SUIListBoxItem); }};
GLYPH(SUINoBreakSpace, NoBreakSpace)
const SUIElementClass kClassSUIOverlapPanel{"SUIOverlapPanel", u"OverlapPanel", [] { return static_cast<SUIBaseElement*>(new SUIOverlapPanel); }};
// A class of its own only so that its defaults turn MaskCharacters on.
const SUIElementClass kClassSUIPasswordEdit{"SUIPasswordEdit", u"PasswordEdit", [] { return static_cast<SUIBaseElement*>(new SUIPasswordEdit); }};
const SUIElementClass kClassSUISableDialog{"SUISableDialog", u"SableDialog", [] { return static_cast<SUIBaseElement*>(new SUISableDialog); }};
const SUIElementClass kClassSUISableWizard{"SUISableWizard", u"SableWizard", [] { return static_cast<SUIBaseElement*>(new SUISableWizard); }};
const SUIElementClass kClassSUIProgressBar{"SUIProgressBar", u"ProgressBar", [] { return static_cast<SUIBaseElement*>(new SUIProgressBar); }};
const SUIElementClass kClassSUIRadioButton{"SUIRadioButton", u"RadioButton", [] { return static_cast<SUIBaseElement*>(new SUIRadioButton); }};
GLYPH(SUIRegisteredMark, RegisteredMark)
const SUIElementClass kClassSUIRichText{"SUIRichText", u"RichText", [] { return static_cast<SUIBaseElement*>(new SUIRichText); }};
const SUIElementClass kClassSUIRichTextRange{"SUIRichTextRange", u"RichTextRange", [] { return static_cast<SUIBaseElement*>(new SUIRichTextRange); }};
const SUIElementClass kClassSUIRow{"SUIRow", u"Row", [] { return static_cast<SUIBaseElement*>(new SUIRow); }};
const SUIElementClass kClassSUIRowGridPanel{"SUIRowGridPanel", u"RowGridPanel", [] { return static_cast<SUIBaseElement*>(new SUIRowGridPanel); }};
const SUIElementClass kClassSUIRtfViewer{"SUIRtfViewer", u"RtfViewer", [] { return static_cast<SUIBaseElement*>(new SUIRtfViewer); }};
const SUIElementClass kClassSUIScrollPanel{"SUIScrollPanel", u"ScrollPanel", [] { return static_cast<SUIBaseElement*>(new SUIScrollPanel); }};
GLYPH(SUISpace, Space)
const SUIElementClass kClassSUIText{"SUIText", u"Text", [] { return static_cast<SUIBaseElement*>(new SUIText); }};
GLYPH(SUITradeMark, TradeMark)
const SUIElementClass kClassSUIUnderline{"SUIUnderline", u"Underline", [] { return static_cast<SUIBaseElement*>(new SUIUnderline); }};
const SUIElementClass kClassSUIVerticalLine{"SUIVerticalLine", u"VerticalLine", [] { return static_cast<SUIBaseElement*>(new SUIVerticalLine); }};
const SUIElementClass kClassSUIVerticalPanel{"SUIVerticalPanel", u"VerticalPanel", [] { return static_cast<SUIBaseElement*>(new SUIVerticalPanel); }};
const SUIElementClass kClassSUIWebBrowser{"SUIWebBrowser", u"WebBrowser", [] { return static_cast<SUIBaseElement*>(new SUIWebBrowser); }};
const SUIElementClass kClassSUIWindow{"SUIWindow", u"Window", [] { return static_cast<SUIBaseElement*>(new SUIWindow); }};
const SUIElementClass kClassSUIInclude{"SUIInclude", u"Include", [] { return static_cast<SUIBaseElement*>(new SUIInclude); }};
const SUIElementClass kClassSUIRichTextLink{"SUIRichTextLink", u"RichTextLink", [] { return static_cast<SUIBaseElement*>(new SUIRichTextLink); }};

// Like the glyph names, this markup name is a named array rather than an inline literal.
constexpr char16_t kToolTip[] = u"ToolTip";
const SUIElementClass kClassSUIToolTip{"SUIToolTip", kToolTip, [] { return static_cast<SUIBaseElement*>(new SUIToolTip); }};

#undef GLYPH

// SUILookupClass sees only what is listed here. Every entry defined above appears once, and the
// class names are distinct, so the order does not change which entry a name finds.
const SUIElementClass* const kClasses[] = {
    &kClassSUIBackgroundImage, &kClassSUIBold, &kClassSUIBulletedList, &kClassSUIButton, &kClassSUICheckBox,
    &kClassSUIColoredBlock, &kClassSUIColumn, &kClassSUIColumnGridPanel, &kClassSUIContainer, &kClassSUICopyrightMark,
    &kClassSUIDropDown, &kClassSUIDropDownItem, &kClassSUIEdit, &kClassSUIEmDash, &kClassSUIEnDash,
    &kClassSUIGridPanel, &kClassSUIHorizontalLine, &kClassSUIHorizontalPanel, &kClassSUIHyperLink, &kClassSUIImage,
    &kClassSUIItalic, &kClassSUILineBreak, &kClassSUIListBox, &kClassSUIListBoxItem, &kClassSUINoBreakSpace,
    &kClassSUIOverlapPanel, &kClassSUIPasswordEdit, &kClassSUISableDialog, &kClassSUISableWizard,
    &kClassSUIProgressBar, &kClassSUIRadioButton, &kClassSUIRegisteredMark, &kClassSUIRichText,
    &kClassSUIRichTextRange, &kClassSUIRow, &kClassSUIRowGridPanel, &kClassSUIRtfViewer, &kClassSUIScrollPanel,
    &kClassSUISpace, &kClassSUIText, &kClassSUITradeMark, &kClassSUIUnderline, &kClassSUIVerticalLine,
    &kClassSUIVerticalPanel, &kClassSUIWebBrowser, &kClassSUIWindow, &kClassSUIInclude, &kClassSUIRichTextLink,
    &kClassSUIToolTip,
};

}  // namespace

// Linear, exact and case-sensitive strcmp match on the class name; returns the first match or
// nullptr. className is passed straight to strcmp, so it must not be null.
const SUIElementClass* SUILookupClass(const char* className) {
    for (const SUIElementClass* cls : kClasses)
        if (std::strcmp(cls->className, className) == 0) return cls;
    return nullptr;
}

// The entry is a static object, so the returned reference stays valid while the program runs.
const SUIElementClass& SUIUnknownClass() { return kClassSUIColoredBlock; }
