/*
 * Builds the attributes dictionary that text elements draw with, from the element's font, text
 * colour, Underline, layout direction, WordWrap and TextClipping. The dictionary is stored in the
 * element's layout cache and returned from there on the next call. SUIAttributedTextOf pairs the
 * element's text() with these attributes.
 */
#include "sui/mac/lib/elements/SUITextAttributes.h"

#include "host/mac/CFNumber.h"
#include "host/mac/Gestalt.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/util/SUIStrings.h"

bool SUIAllowUnderlineStyle() {
    SInt32 minor = 0;
    // If Gestalt returns an error, the answer is false, so no underline is added.
    return Gestalt(gestaltSystemVersionMinor, &minor) == noErr && minor > 4;
}

CFStringRef SUICachedTextAttributesKey() { return CFSTR("CachedTextAttributes"); }

NSDictionary* SUITextAttributesOf(SUIBaseElement* element) {
    // A text is measured and drawn several times a run: the font and colours are looked up once.
    if (auto* cached = SUIAs<NSDictionary>(element->cachedLayoutObject(SUICachedTextAttributesKey()))) return cached;
    NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
    attributes->setObject(element->font(), NSFontAttributeName);
    // With no text colour, the foreground key is left out and the string uses the text system's
    // default colour.
    if (NSColor* colour = element->textColor()) attributes->setObject(colour, NSForegroundColorAttributeName);
    if (element->boolValueForProperty(u"Underline") && SUIAllowUnderlineStyle())
        attributes->setObject(NSNumber::numberWithInt(NSUnderlineStyleSingle), NSUnderlineStyleAttributeName);
    // mutableCopy gives an owned copy. The dictionary keeps its own hold on it, so it is released
    // after being stored.
    NSMutableParagraphStyle* style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
    if (element->isRightToLeft()) {
        style->setAlignment(NSRightTextAlignment);
        style->setBaseWritingDirection(NSWritingDirectionRightToLeft);
    }
    std::u16string clipping = element->stringValueForProperty(u"TextClipping");
    // WordWrap takes precedence over TextClipping: for example, WordWrap true with TextClipping
    // "WordEllipsis" still gives word wrapping and no ellipsis.
    if (element->boolValueForProperty(u"WordWrap"))
        style->setLineBreakMode(NSLineBreakByWordWrapping);
    else if (clipping == u"CharacterEllipsis" || clipping == u"WordEllipsis" || clipping == u"PathEllipsis")
        style->setLineBreakMode(NSLineBreakByTruncatingTail);
    else
        style->setLineBreakMode(NSLineBreakByClipping);
    attributes->setObject(style, NSParagraphStyleAttributeName);
    style->release();
    // Stored under the key read at the top, so the next call in the same run returns this
    // dictionary unchanged.
    element->setCachedLayoutObject(attributes, SUICachedTextAttributesKey());
    return attributes;
}

NSAttributedString* SUIAttributedTextOf(SUIBaseElement* element) {
    std::u16string text = element->text();
    NSString* string = SUIMakeNSString(text);
    return NSAttributedString::Make(string, SUITextAttributesOf(element));
}
