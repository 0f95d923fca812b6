#include "sui/win/core/ElementRegistrations.h"

#include <iterator>

#include "sui/win/core/ItemElements.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/SableDialog.h"
#include "sui/win/core/Window.h"

namespace {

template <class T>
constexpr ElementRegistration Row(const WCHAR* name, bool topLevel = false) {
    return ElementRegistration{name, topLevel, &T::StaticTypeId, &T::Create};
}

constexpr ElementRegistration NotBuilt(const WCHAR* name, bool topLevel = false) {
    return ElementRegistration{name, topLevel, nullptr, nullptr};
}

const ElementRegistration kRegistrations[] = {
    Row<Window>(u"Window", true),
    Row<Container>(u"Container"),
    NotBuilt(u"HorizontalPanel"),
    NotBuilt(u"VerticalPanel"),
    Row<OverlapPanel>(u"OverlapPanel"),
    NotBuilt(u"GridPanel"),
    NotBuilt(u"ColumnGridPanel"),
    NotBuilt(u"Column"),
    NotBuilt(u"RowGridPanel"),
    NotBuilt(u"Row"),
    NotBuilt(u"ScrollPanel"),
    NotBuilt(u"BulletedList"),
    NotBuilt(u"Text"),
    NotBuilt(u"RichText"),
    NotBuilt(u"RichTextRange"),
    NotBuilt(u"Bold"),
    NotBuilt(u"Italic"),
    NotBuilt(u"Underline"),
    NotBuilt(u"Button"),
    NotBuilt(u"CheckBox"),
    NotBuilt(u"RadioButton"),
    NotBuilt(u"HyperLink"),
    NotBuilt(u"Include"),
    NotBuilt(u"Edit"),
    NotBuilt(u"PasswordEdit"),
    NotBuilt(u"MultiLineEdit"),
    NotBuilt(u"DropDown"),
    Row<DropDownItem>(u"DropDownItem"),
    NotBuilt(u"ListBox"),
    Row<ListBoxItem>(u"ListBoxItem"),
    NotBuilt(u"ProgressBar"),
    NotBuilt(u"TreeView"),
    NotBuilt(u"Image"),
    NotBuilt(u"HorizontalLine"),
    NotBuilt(u"VerticalLine"),
    NotBuilt(u"ToolTip"),
    NotBuilt(u"WebBrowser"),
    NotBuilt(u"FlashPlayer"),
    Row<SableDialog>(u"SableDialog", true),
    Row<SableWizard>(u"SableWizard", true),
    NotBuilt(u"Tab"),
    NotBuilt(u"TabContainer"),
    NotBuilt(u"RtfViewer"),
    NotBuilt(u"HorizontalScrollBar"),
    NotBuilt(u"VerticalScrollBar"),
    NotBuilt(u"CrossFadePanel"),
    NotBuilt(u"SlideShowPanel"),
    NotBuilt(u"SpeechBubble"),
    NotBuilt(u"HorizontalSlider"),
    NotBuilt(u"VerticalSlider"),
};
static_assert(std::size(kRegistrations) == 50);

}  // namespace

const ElementRegistration* GetElementRegistrations(int& count) {
    count = static_cast<int>(std::size(kRegistrations));
    return kRegistrations;
}

void RegisterFrameworkElementTypes() {
    for (const ElementRegistration& row : kRegistrations)
        if (row.typeId && row.factory) RegisterElementType(row.name, row.typeId(), row.factory, row.topLevel);
}
