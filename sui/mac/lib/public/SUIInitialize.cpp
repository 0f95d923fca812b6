#include "sui/mac/lib/public/SUIInitialize.h"

#include "sui/core/FrameworkLifetime.h"
#include "sui/mac/lib/elements/SUIElementClasses.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIParserImp.h"
#include "sui/mac/lib/views/ColoredBlockView.h"

namespace {

int g_starts = 0;

constexpr const char* kClassNames[] = {
    "SUIBackgroundImage", "SUIBold", "SUIBulletedList", "SUIButton", "SUICheckBox", "SUIColoredBlock", "SUIColumn",
    "SUIColumnGridPanel", "SUIContainer", "SUICopyrightMark", "SUIDropDown", "SUIDropDownItem", "SUIEdit",
    "SUIEmDash", "SUIGridPanel", "SUIHorizontalLine", "SUIHorizontalPanel", "SUIHyperLink", "SUIImage", "SUIItalic",
    "SUILineBreak", "SUIListBox", "SUIListBoxItem", "SUINoBreakSpace", "SUIOverlapPanel", "SUIPasswordEdit",
    "SUISableDialog", "SUISableWizard", "SUIProgressBar", "SUIRadioButton", "SUIRegisteredMark", "SUIRichText",
    "SUIRichTextRange", "SUIRow", "SUIRowGridPanel", "SUIRtfViewer", "SUIScrollPanel", "SUISpace", "SUIText",
    "SUITradeMark", "SUIUnderline", "SUIVerticalLine", "SUIVerticalPanel", "SUIWebBrowser", "SUIWindow",
    "SUIInclude", "SUIRichTextLink",
    // Beyond the 47: the glyph EnDash and the tooltip, which the shared markup has.
    "SUIEnDash", "SUIToolTip",
};

}  // namespace

void SUIRegisterElements() {
    for (const char* name : kClassNames) {
        const SUIElementClass* cls = SUILookupClass(name);
        if (!cls) {
            SUI_ASSERT_FAILED(nullptr, "lib/public/SUIInitialize", std::string("Can't load class ") + name);
            continue;
        }
        if (SUIParserImp::elementIsRegistered(cls->elementName)) {
            SUI_ASSERT_FAILED(nullptr, "lib/public/SUIInitialize",
                              "Element " + SUIUtf8(cls->elementName) + " is already registered");
            continue;
        }
        SUIParserImp::registerClassForElement(cls, cls->elementName);
    }
}

void SUIInitialize() {
    if (g_starts++ > 0) return;
    SuiCoreStart();
    SUIRegisterElements();
    ColoredBlockView::resetPaletteIndex();
}

void SUIUninitialize() {
    if (g_starts == 0) return;
    if (--g_starts > 0) return;
    SUIParserImp::unregisterAllElements();
    SuiCoreStop();
}
