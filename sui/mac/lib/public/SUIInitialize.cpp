/*
 * Starts and ends the Mac framework with a count. Only the first SUIInitialize does any work: it
 * starts the shared core, installs the button-cell image hooks, registers each listed class under
 * its element name and resets the coloured-block palette index. Only the SUIUninitialize that
 * brings the count back to zero empties the parser's registry and stops the core. Registration
 * looks each table name up as a class and registers it under the class's own element name. A name
 * that finds no class, or an element name already taken, raises an assertion and is skipped. The
 * image hooks are never removed.
 */
#include "sui/mac/lib/public/SUIInitialize.h"

#include "host/mac/NSButton.h"
#include "host/mac/NSImage.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/mac/lib/elements/SUIElementClasses.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIParserImp.h"
#include "sui/mac/lib/views/ColoredBlockView.h"

namespace {

// Starts not yet matched by an end; the framework is running while this is above zero.
int g_starts = 0;

// Names looked up with SUILookupClass, in this order. The registry key is the class's elementName,
// not this string.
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

// The button cells of the check marks draw the framework's pictures. The hooks stay after the
// framework stops: cells released later still release their pictures through them.
void SUIInstallButtonImageHooks() {
    // Each hook forwards to the NSImage itself. Drawing fills the whole rect with source-over at
    // full opacity and ignores the bool.
    hostmac::ButtonImageHooks hooks;
    hooks.retain = [](NSImage* image) { image->retain(); };
    hooks.release = [](NSImage* image) { image->release(); };
    hooks.size = [](NSImage* image) { return image->size(); };
    hooks.draw = [](NSImage* image, NSRect rect, bool) { image->drawInRect(rect, NSRect{}, NSCompositeSourceOver, 1.0); };
    hostmac::SetButtonImageHooks(hooks);
}

}  // namespace

void SUIRegisterElements() {
    // Table order is registration order, so when two classes share an element name, the first one
    // keeps it.
    for (const char* name : kClassNames) {
        const SUIElementClass* cls = SUILookupClass(name);
        // A name with no class is reported and skipped; the remaining names still register.
        if (!cls) {
            SUI_ASSERT_FAILED(nullptr, "lib/public/SUIInitialize", std::string("Can't load class ") + name);
            continue;
        }
        // A class whose element name is already registered does not replace the earlier class.
        if (SUIParserImp::elementIsRegistered(cls->elementName)) {
            SUI_ASSERT_FAILED(nullptr, "lib/public/SUIInitialize",
                              "Element " + SUIUtf8(cls->elementName) + " is already registered");
            continue;
        }
        SUIParserImp::registerClassForElement(cls, cls->elementName);
    }
}

void SUIInitialize() {
    // Post-increment: only the call that finds the count at 0 goes on (leaving it at 1). Every
    // later start only counts.
    if (g_starts++ > 0) return;
    SuiCoreStart();
    SUIInstallButtonImageHooks();
    SUIRegisterElements();
    // Runs on each real start, after registration.
    ColoredBlockView::resetPaletteIndex();
}

void SUIUninitialize() {
    // An end with no matching start is ignored, so the count never goes below zero.
    if (g_starts == 0) return;
    // Only the end that brings the count to 0 tears down. It reverses the start's order: registry
    // first, then core.
    if (--g_starts > 0) return;
    SUIParserImp::unregisterAllElements();
    SuiCoreStop();
}
