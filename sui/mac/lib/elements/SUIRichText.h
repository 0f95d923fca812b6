#pragma once
// "RichText": styled runs given as children ("RichTextRange", "Bold", "Italic", "Underline",
// "RichTextLink" and glyph elements) joined in child order into one text shown by the text
// element's view. Text content and a Text attribute become RichTextRange children. Links are
// tracked by the view: the pointer over one gives it its HoverTextColor (the colour it had comes
// back when the pointer leaves it or enters another link) and its Cursor; a click opens its web
// Target or reports controlHit with the link. The link ranges reach the view after the view has
// the new text, so a click right after a text change hits the new text's links.
//
// The runs have no children: text and glyphs inside them become their own text. They take the
// rich text's font and colour (inherited) unless they set their own.
#include "sui/mac/lib/elements/SUIText.h"

class SUIRichText : public SUIText, public SNTextEventTarget {
public:
    const char16_t* elementName() const override { return u"RichText"; }
    const char16_t* embeddedTextEquivalent() const override { return u"RichTextRange"; }
    bool wantsCharacterElementsAsChildren() const override { return true; }
    // The visible children's attributed texts joined, or without children the text element's.
    NSAttributedString* attributedText() override;
    using SUIText::valueForProperty;
    NSObject* valueForProperty(const char16_t* name, bool useGlobalDefault) override;
    bool isFocusable() override { return !isTrueDisabled(); }
    NSView* focusProxy() override { return textView(); }
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;

    // The visible child holding the character, or null beyond the text.
    SUIBaseElement* findChildElement(NSUInteger index);
    static bool isHyperlink(SUIBaseElement* element);

    void mouseUpWithCharacterIndex(NSEvent* event, NSUInteger index) override;
    void mouseEnteredWithCharacterIndex(NSEvent* event, NSUInteger index) override;
    void mouseExited(NSEvent* event) override;
    void hoverLink(SUIBaseElement* link);
    void unHoverLink();
    SUIBaseElement* hoveredLink() const { return m_hoveredLink.get(); }

protected:
    ~SUIRichText() override;

private:
    SUIRef<SUIBaseElement> m_hoveredLink;
    SUIRef<NSColor> m_priorHoveredColor;
};

// "RichTextRange": a run of the rich text's text, in its own text attributes.
class SUIRichTextRange : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"RichTextRange"; }
};

class SUIBold : public SUIRichTextRange {
public:
    const char16_t* elementName() const override { return u"Bold"; }
    SUIDefaults* elementDefaults() const override;
};

class SUIItalic : public SUIRichTextRange {
public:
    const char16_t* elementName() const override { return u"Italic"; }
    SUIDefaults* elementDefaults() const override;
};

class SUIUnderline : public SUIRichTextRange {
public:
    const char16_t* elementName() const override { return u"Underline"; }
    SUIDefaults* elementDefaults() const override;
};

// "RichTextLink": a run that is a link (blue, underlined, a hand over it by default).
class SUIRichTextLink : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"RichTextLink"; }
    SUIDefaults* elementDefaults() const override;
    // The defaults links and hyperlinks share.
    static SUIDefaults* LinkDefaults(const char16_t* name);
};
