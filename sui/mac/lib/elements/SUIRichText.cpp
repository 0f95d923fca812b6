/*
 * Implements rich text whose content is the joined attributed text of its visible children, or its
 * own text when it has none. updateView hands the text view the character ranges of the
 * RichTextLink children, and the text view's mouse callbacks map a character index back to a child
 * through findChildElement. Hovering a link swaps its TextColor for HoverTextColor and keeps the
 * old colour so it can be restored. The Text property is answered from the joined string. The
 * bold, italic, underline and link elements supply only their defaults.
 */
#include "sui/mac/lib/elements/SUIRichText.h"

#include <utility>
#include <vector>

#include "sui/core/SuiText.h"
#include "sui/mac/lib/elements/SUILinkActions.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"

namespace {

// Set while the plain text is being computed, so that the nested lookups reach the stored value.
bool SUIRichTextLookupInProgress = false;

// The name labels the set of defaults; the values are pairs of value and key.
SUIDefaults* RichTextNamedDefaults(const char16_t* name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys(values);
    made->setName(name);
    return made;
}

}  // namespace

SUIRichText::~SUIRichText() {
    // The view was given this element as its event target in initializeView, so that target is
    // cleared here.
    if (SNTextView* view = textView()) view->setEventTarget(nullptr);
}

NSAttributedString* SUIRichText::attributedText() {
    // With no children, the element's own text is used.
    if (childCount() == 0) return SUIText::attributedText();
    // The joined text starts empty. Invisible children are skipped here, as they are in updateView
    // and findChildElement, so the offsets agree.
    auto* joined = new NSMutableAttributedString(NSString::stringWithCharacters(nullptr, 0), nullptr);
    for (SUIBaseElement* child : ElementChildren())
        if (child->isVisible()) joined->appendAttributedString(SUIAttributedTextOf(child));
    // Autoreleased, so the caller does not own the result.
    return static_cast<NSAttributedString*>(joined->autorelease());
}

NSObject* SUIRichText::valueForProperty(const char16_t* name, bool useGlobalDefault) {
    // The flag is a single one shared by all rich texts. While it is set, Text reads fall through
    // to the stored value instead of building the text again.
    if (SUIRichTextLookupInProgress || !StringsEqual(name, u"Text")) return SUIText::valueForProperty(name, useGlobalDefault);
    SUIRichTextLookupInProgress = true;
    NSString* plain = attributedText()->string();
    SUIRichTextLookupInProgress = false;
    return plain;
}

void SUIRichText::initializeView(NSView* view) {
    // The event target is set before the base initialization runs.
    if (auto* textView = dynamic_cast<SNTextView*>(view)) textView->setEventTarget(this);
    SUIText::initializeView(view);
}

void SUIRichText::updateView(NSView* view) {
    // The text first: the ranges' rectangles are those of the text now shown.
    SUIText::updateView(view);
    auto* textView = dynamic_cast<SNTextView*>(view);
    if (!textView) return;
    std::vector<std::pair<NSRange, NSCursor*>> ranges;
    // This is a running sum of the visible children's lengths. Children "Go " (3) and a link
    // "here" (4) give the link the range {3, 4}.
    NSUInteger offset = 0;
    for (SUIBaseElement* child : ElementChildren()) {
        if (!child->isVisible()) continue;
        NSUInteger length = SUIAttributedTextOf(child)->length();
        if (isHyperlink(child))
            ranges.emplace_back(NSMakeRange(offset, length), dynamic_cast<NSCursor*>(child->valueForProperty(u"Cursor")));
        offset += length;
    }
    // The text container is sized to the view's bounds so that layout matches the tracked ranges.
    textView->textContainer()->setContainerSize(textView->bounds().size);
    textView->setTrackRanges(ranges);
}

SUIBaseElement* SUIRichText::findChildElement(NSUInteger index) {
    // With lengths 3 and 4, index 5 gives 5−3 = 2, then 2−4 = −2 < 0, so the second child. An
    // index past the end gives null.
    long long left = static_cast<long long>(index);
    for (SUIBaseElement* child : ElementChildren()) {
        if (!child->isVisible()) continue;
        left -= static_cast<long long>(SUIAttributedTextOf(child)->length());
        if (left < 0) return child;
    }
    return nullptr;
}

bool SUIRichText::isHyperlink(SUIBaseElement* element) {
    return element && StringsEqual(element->elementName(), u"RichTextLink");
}

void SUIRichText::mouseUpWithCharacterIndex(NSEvent*, NSUInteger index) {
    // A disabled rich text ignores clicks.
    if (isTrueDisabled()) return;
    SUIBaseElement* child = findChildElement(index);
    if (isHyperlink(child)) SUIFollowLink(child);
}

void SUIRichText::mouseEnteredWithCharacterIndex(NSEvent*, NSUInteger index) {
    if (isTrueDisabled()) return;
    SUIBaseElement* child = findChildElement(index);
    if (isHyperlink(child)) {
        // Moving within the same link leaves it hovered as it is.
        if (child != m_hoveredLink.get()) hoverLink(child);
    } else if (m_hoveredLink) {
        unHoverLink();
    }
}

void SUIRichText::mouseExited(NSEvent*) {
    if (m_hoveredLink) unHoverLink();
}

void SUIRichText::hoverLink(SUIBaseElement* link) {
    // Only one link is hovered at a time.
    if (m_hoveredLink) unHoverLink();
    SUIRef<SUIBaseElement> keep(link);
    m_hoveredLink = keep;
    // The prior colour is saved even when there is no HoverTextColor, in which case the colour is
    // not changed.
    m_priorHoveredColor = SUIRef<NSColor>(dynamic_cast<NSColor*>(link->valueForProperty(u"TextColor")));
    if (auto* hover = dynamic_cast<NSColor*>(link->valueForProperty(u"HoverTextColor")))
        link->setValueForProperty(SUIColorText(hover).c_str(), u"TextColor");
}

void SUIRichText::unHoverLink() {
    SUIRef<SUIBaseElement> link = m_hoveredLink;
    SUIRef<NSColor> prior = m_priorHoveredColor;
    // The members are cleared first; the local references keep the link and its colour alive for
    // the restore.
    m_hoveredLink.Reset();
    m_priorHoveredColor.Reset();
    // Without a saved colour, TextColor is left as it is.
    if (link && prior) link->setValueForProperty(SUIColorText(prior.get()).c_str(), u"TextColor");
}

SUIDefaults* SUIBold::elementDefaults() const {
    // Built once on first use and shared by every Bold element.
    static SUIDefaults* defaults = RichTextNamedDefaults(u"Bold", {{u"Bold", u"FontWeight"}});
    return defaults;
}

SUIDefaults* SUIItalic::elementDefaults() const {
    static SUIDefaults* defaults = RichTextNamedDefaults(u"Italic", {{u"true", u"Italic"}});
    return defaults;
}

SUIDefaults* SUIUnderline::elementDefaults() const {
    static SUIDefaults* defaults = RichTextNamedDefaults(u"Underline", {{u"true", u"Underline"}});
    return defaults;
}

SUIDefaults* SUIRichTextLink::LinkDefaults(const char16_t* name) {
    // Link styling: blue underlined text, a lighter blue on hover, a hand cursor and no word wrap,
    // with the given name.
    return RichTextNamedDefaults(name, {{u"true", u"Underline"},
                                        {u"#0000FF", u"TextColor"},
                                        {u"#0088FF", u"HoverTextColor"},
                                        {u"false", u"HasIconStates"},
                                        {u"4", u"IconTextPadding"},
                                        {u"Hand", u"Cursor"},
                                        {u"false", u"WordWrap"},
                                        {u"3", u"FocusRectInset"},
                                        {u"false", u"HideFocusRect"}});
}

SUIDefaults* SUIRichTextLink::elementDefaults() const {
    // Built once on first use and shared by every RichTextLink.
    static SUIDefaults* defaults = LinkDefaults(u"RichTextLink");
    return defaults;
}
