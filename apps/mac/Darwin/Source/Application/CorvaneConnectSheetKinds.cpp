/*
 * Defines the concrete sheet kinds, each of which decides which control closes it and what it
 * answers. SimpleSheet closes on any control that has an Id and answers that Id as a string.
 * CancelSheet closes on Ok or Cancel and answers a boolean that is true only for Ok.
 * ErrorDetailsSheet closes on Cancel only, answers nil, and copies its details grid to the
 * pasteboard on CopyDetails without closing. Every run helper builds its sheet by file name and
 * waits in runSheet.
 */
#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheetKinds.h"

#include "host/mac/CFNumber.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSPasteboard.h"
#include "sui/mac/lib/util/SUIRef.h"

namespace {

// Builds a sheet of the kind from a content file by name; null when it cannot be shown.
template <class Kind>
SUIRef<Kind> SheetKindMake(const char16_t* fileName) {
    // new gives one reference, which a failing init releases itself. Adopt takes over the
    // reference of a successful init.
    auto* sheet = static_cast<Kind*>((new Kind)->initWithContentFileName(Sxi::String(fileName)));
    return SUIRef<Kind>::Adopt(sheet);
}

NSString* SheetKindText(const std::u16string& text) {
    // UTF-16 units are passed as they are, and the length counts units, not characters.
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size());
}

}  // namespace

NSString* SimpleSheet::runSimpleSheet(const Sxi::String& fileName) {
    auto* sheet = static_cast<SimpleSheet*>((new SimpleSheet)->initWithContentFileName(fileName));
    if (!sheet) return nullptr;
    NSObject* value = sheet->runSheet();
    // The value is retained before the sheet is released, then autoreleased, so it outlives the
    // sheet.
    if (value) value->retain();
    sheet->release();
    return value ? static_cast<NSString*>(value->autorelease()) : nullptr;
}

NSObject* SimpleSheet::sheetFinishedByControlHit(SUIElement* element) {
    return element ? SheetKindText(element->elementId()) : nullptr;
}

bool SimpleSheet::shouldControlHitCloseSheet(SUIElement* element) { return element && !element->elementId().empty(); }

bool CancelSheet::runCancelSheet() {
    SUIRef<CancelSheet> sheet = SheetKindMake<CancelSheet>(u"SetupCancelPrompt.sui");
    if (!sheet) return false;
    NSObject* value = sheet->runSheet();
    // A sheet that cannot be built counts as declined, as does any answer other than true.
    return value && CFEqual(value, kCFBooleanTrue);
}

NSObject* CancelSheet::sheetFinishedByControlHit(SUIElement* element) {
    return NSNumber::numberWithBool(element && element->elementId() == u"Ok");
}

bool CancelSheet::shouldControlHitCloseSheet(SUIElement* element) {
    if (!element) return false;
    std::u16string id = element->elementId();
    return id == u"Ok" || id == u"Cancel";
}

void ErrorDetailsSheet::runErrorDetailsSheet() {
    if (SUIRef<ErrorDetailsSheet> sheet = SheetKindMake<ErrorDetailsSheet>(u"ErrorDetails.sui")) sheet->runSheet();
}

NSObject* ErrorDetailsSheet::sheetFinishedByControlHit(SUIElement* element) {
    (void)element;
    return nullptr;
}

bool ErrorDetailsSheet::shouldControlHitCloseSheet(SUIElement* element) { return element && element->elementId() == u"Cancel"; }

std::u16string ErrorDetailsSheet::getVisibleTextFromElement(SUIElement* element) {
    if (!element) return {};
    // Answers the Text of the first child that is Visible and not Collapsed, or else the element's
    // own Text.
    for (SUIElement* child : element->children())
        if (child->boolValueForProperty(u"Visible") && !child->boolValueForProperty(u"Collapsed"))
            return child->stringValueForProperty(u"Text");
    return element->stringValueForProperty(u"Text");
}

std::u16string ErrorDetailsSheet::detailsText() {
    SUIElement* grid = rootElement() ? rootElement()->findElementWithId(u"DetailsGrid") : nullptr;
    if (!grid) return {};
    std::u16string text;
    for (SUIElement* row : grid->children()) {
        // Only rows with exactly two children count. Each becomes "label value", and the rows are
        // joined by newlines.
        if (row->childCount() != 2) continue;
        if (!text.empty()) text += u"\n";
        text += row->childAtIndex(0)->stringValueForProperty(u"Text") + u" " + getVisibleTextFromElement(row->childAtIndex(1));
    }
    return text;
}

void ErrorDetailsSheet::controlHit(SUIElement* element) {
    if (!element || element->elementId() != u"CopyDetails") {
        CorvaneConnectSheet::controlHit(element);
        return;
    }
    std::u16string text = detailsText();
    // With no details the pasteboard is left untouched, and the sheet stays open either way.
    if (text.empty()) return;
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->declareTypes({NSStringPboardType}, NSApplication::sharedApplication());
    pasteboard->setString(SheetKindText(text), NSStringPboardType);
}

void CustomerSupportSheet::runCustomerSupportSheet() { runSimpleSheet(Sxi::String(u"CustomerSupport.sui")); }

void EulaSheet::runEulaSheet() { runSimpleSheet(Sxi::String(u"ViewEula.sui")); }
