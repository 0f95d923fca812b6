#include "apps/mac/Darwin/Source/Application/ShowAllTextFit.h"

#include "host/mac/CFArray.h"
#include "host/mac/NSLayoutManager.h"
#include "sui/mac/lib/elements/SUIButton.h"
#include "sui/mac/lib/elements/SUIText.h"
#include "sui/mac/lib/util/SUIReading.h"

namespace {

bool ShowAllShown(SUIElement* element) {
    return !element->boolValueForProperty(u"Collapsed") && element->boolValueForProperty(u"Visible");
}

// The lines of a text laid out in a width of unlimited height, in a text system of its own (the
// view's own layout is left as it is).
std::vector<NSRange> ShowAllLines(NSTextStorage* storage, CGFloat width) {
    auto* container = new NSTextContainer(NSMakeSize(width, 2147483648.0));
    container->setLineFragmentPadding(0);
    auto* manager = new NSLayoutManager;
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);
    std::vector<NSRange> lines;
    const NSRange laid = manager->glyphRangeForTextContainer(container);
    for (NSUInteger index = laid.location; index < NSMaxRange(laid);) {
        NSRange line{};
        manager->lineFragmentRectForGlyphAtIndex(index, &line);
        if (line.length == 0) break;
        lines.push_back(line);
        index = NSMaxRange(line);
    }
    storage->removeLayoutManager(manager);
    manager->release();
    container->release();
    return lines;
}

bool ShowAllEndsParagraph(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029; }

// The end of the first line that breaks inside a word, or NSNotFound.
NSUInteger ShowAllBreakInsideWord(NSTextStorage* storage, const std::vector<NSRange>& lines) {
    const std::u16string& text = storage->Units();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const NSUInteger end = NSMaxRange(lines[i]);
        if (end == 0 || ShowAllEndsParagraph(text[end - 1])) continue;
        const NSRange rest = NSMakeRange(lines[i].location, text.size() - lines[i].location);
        if (storage->lineBreakBeforeIndex(end, rest) != end) return end;
    }
    return NSNotFound;
}

// A few characters either side of a place in a text, the place marked "|".
std::string ShowAllAround(const std::u16string& text, NSUInteger at) {
    constexpr NSUInteger kEachSide = 12;
    const NSUInteger from = at > kEachSide ? at - kEachSide : 0;
    return SUIUtf8(text.substr(from, at - from).c_str()) + "|" + SUIUtf8(text.substr(at, kEachSide).c_str());
}

// The push button whose caption the text is, or null; a button that hides its picture shows its
// caption as a text link, which may wrap between words as any text.
SUIButton* ShowAllPushButtonOfCaption(SUIText* text) {
    SUIElement* column = text->parent();
    auto* button = column ? dynamic_cast<SUIButton*>(column->parent()) : nullptr;
    if (!button || button->caption() != text || button->boolValueForProperty(u"HideBackground")) return nullptr;
    return button;
}

void ShowAllCheckText(SUIText* text, std::vector<std::string>& found) {
    SNTextView* view = text->textView();
    const CGFloat width = view ? view->bounds().size.width : 0;
    if (width <= 0 || view->textStorage()->length() == 0) return;
    SUIRef<NSTextStorage> storage = SUIRef<NSTextStorage>::Adopt(new NSTextStorage);
    storage->setAttributedString(view->textStorage());
    const std::u16string& units = storage->Units();
    const std::vector<NSRange> lines = ShowAllLines(storage.get(), width);
    if (SUIButton* button = ShowAllPushButtonOfCaption(text)) {
        if (lines.size() > 1)
            found.push_back(ShowAllElementName(button) + " wraps its caption inside the button: '" +
                            ShowAllAround(units, NSMaxRange(lines.front())) + "'");
        return;
    }
    const NSUInteger at = ShowAllBreakInsideWord(storage.get(), lines);
    if (at != NSNotFound) found.push_back(ShowAllElementName(text) + " breaks inside a word: '" + ShowAllAround(units, at) + "'");
}

void ShowAllCheckTexts(SUIElement* element, std::vector<std::string>& found) {
    for (SUIElement* child : element->children()) {
        if (!ShowAllShown(child)) continue;
        if (auto* text = dynamic_cast<SUIText*>(child)) ShowAllCheckText(text, found);
        ShowAllCheckTexts(child, found);
    }
}

}  // namespace

std::string ShowAllElementName(SUIElement* element) {
    return "<" + SUIUtf8(element->elementName()) + " id='" + SUIUtf8(element->elementId().c_str()) + "'/>";
}

std::vector<std::string> ShowAllTextsThatDoNotFit(SUIElement* root) {
    std::vector<std::string> found;
    if (root) ShowAllCheckTexts(root, found);
    return found;
}
