/*
 * Lists every markup element name the framework knows, in a fixed order, as a single table of
 * name, top-level flag, type-id function and factory. Classes that the core links get real
 * pointers through Row; the others keep their place with null pointers and are registered by the
 * elements library instead. RegisterFrameworkElementTypes walks the table and registers only the
 * rows that have both pointers, and GetElementRegistrations exposes the whole table, null rows
 * included.
 */
#include "sui/win/core/ElementRegistrations.h"

#include <iterator>

#include "sui/win/core/ItemElements.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/SableDialog.h"
#include "sui/win/core/Window.h"

namespace {

template <class T>
constexpr ElementRegistration Row(const WCHAR* name, bool topLevel = false) {
    // The row takes its type id and factory from the class's static StaticTypeId and Create
    // members.
    return ElementRegistration{name, topLevel, &T::StaticTypeId, &T::Create};
}

// A class of the elements library (sui/win/elements), which RegisterSuiElements() registers: the
// core does not link it, so its row here keeps the name's place in the order.
constexpr ElementRegistration InElementsLibrary(const WCHAR* name, bool topLevel = false) {
    // Both pointers are null, so RegisterFrameworkElementTypes skips this row.
    return ElementRegistration{name, topLevel, nullptr, nullptr};
}

// Only Window, SableDialog and SableWizard are marked top level, which is what lets a root of one
// of these types stand for the parent that loads the document.
const ElementRegistration kRegistrations[] = {
    Row<Window>(u"Window", true),
    Row<Container>(u"Container"),
    InElementsLibrary(u"HorizontalPanel"),
    InElementsLibrary(u"VerticalPanel"),
    Row<OverlapPanel>(u"OverlapPanel"),
    InElementsLibrary(u"GridPanel"),
    InElementsLibrary(u"ColumnGridPanel"),
    InElementsLibrary(u"Column"),
    InElementsLibrary(u"RowGridPanel"),
    InElementsLibrary(u"Row"),
    InElementsLibrary(u"ScrollPanel"),
    InElementsLibrary(u"BulletedList"),
    InElementsLibrary(u"Text"),
    InElementsLibrary(u"RichText"),
    InElementsLibrary(u"RichTextRange"),
    InElementsLibrary(u"Bold"),
    InElementsLibrary(u"Italic"),
    InElementsLibrary(u"Underline"),
    InElementsLibrary(u"Button"),
    InElementsLibrary(u"CheckBox"),
    InElementsLibrary(u"RadioButton"),
    InElementsLibrary(u"HyperLink"),
    InElementsLibrary(u"Include"),
    InElementsLibrary(u"Edit"),
    InElementsLibrary(u"PasswordEdit"),
    InElementsLibrary(u"MultiLineEdit"),
    InElementsLibrary(u"DropDown"),
    Row<DropDownItem>(u"DropDownItem"),
    InElementsLibrary(u"ListBox"),
    Row<ListBoxItem>(u"ListBoxItem"),
    InElementsLibrary(u"ProgressBar"),
    InElementsLibrary(u"TreeView"),
    InElementsLibrary(u"Image"),
    InElementsLibrary(u"HorizontalLine"),
    InElementsLibrary(u"VerticalLine"),
    InElementsLibrary(u"ToolTip"),
    InElementsLibrary(u"WebBrowser"),
    InElementsLibrary(u"FlashPlayer"),
    Row<SableDialog>(u"SableDialog", true),
    Row<SableWizard>(u"SableWizard", true),
    InElementsLibrary(u"Tab"),
    InElementsLibrary(u"TabContainer"),
    InElementsLibrary(u"RtfViewer"),
    InElementsLibrary(u"HorizontalScrollBar"),
    InElementsLibrary(u"VerticalScrollBar"),
    InElementsLibrary(u"CrossFadePanel"),
    InElementsLibrary(u"SlideShowPanel"),
    InElementsLibrary(u"SpeechBubble"),
    InElementsLibrary(u"HorizontalSlider"),
    InElementsLibrary(u"VerticalSlider"),
};
// Adding or removing a row breaks this assertion, so the count of 50 stated in the header stays
// true.
static_assert(std::size(kRegistrations) == 50);

}  // namespace

const ElementRegistration* GetElementRegistrations(int& count) {
    count = static_cast<int>(std::size(kRegistrations));
    return kRegistrations;
}

void RegisterFrameworkElementTypes() {
    // A row needs both pointers to be registered; the type id is read by calling its function, and
    // whatever RegisterElementType returns is ignored.
    for (const ElementRegistration& row : kRegistrations)
        if (row.typeId && row.factory) RegisterElementType(row.name, row.typeId(), row.factory, row.topLevel);
}
