#pragma once
// "HyperLink": a borderless push button (SNButton) laid out as a horizontal panel around one text
// child and, optionally, an icon (IconImageId; "file:" names a file). An icon four times as wide
// as it is high is a strip of four states (HasIconStates becomes "true") of which the first slice
// is shown. The icon stands before the text under left-to-right layout and after it under
// right-to-left layout. The pointer over it gives the text its HoverTextColor; a click opens a web
// Target or reports controlHit with the hyperlink. Disabled, it shows the arrow cursor and its
// button is disabled.
#include "host/mac/NSImage.h"
#include "sui/mac/lib/elements/SUIPanel.h"
#include "sui/mac/lib/views/SNControlView.h"

class SUIImage;
class SNButton;

class SUIHyperLink : public SUIHorizontalPanel, public SUIMouseTarget {
public:
    const char16_t* elementName() const override { return u"HyperLink"; }
    SUIDefaults* elementDefaults() const override;
    const char16_t* embeddedTextEquivalent() const override { return u"Text"; }
    ViewFactory viewClass() const override;
    using SUIBaseElement::addChild;
    // A glyph becomes a Text child of its character.
    int addChild(SUIElement* child) override;
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    bool handlePropertyChanged(const char16_t* name) override;
    bool isFocusable() override { return !isTrueDisabled(); }
    NSView* focusProxy() override { return outerContentView(); }

    void mouseEnteredView(NSEvent* event) override;
    void mouseExitedView(NSEvent* event) override;
    void controlAction(NSObject* sender);

    // The slice of a four-state strip (state clamped to 0..3), one reference, the caller's.
    static NSImage* iconState(int state, NSImage* image);
    NSImage* icon() const { return m_icon.get(); }
    SUIBaseElement* childText() const { return m_childText.get(); }
    SUIImage* imageBefore() const { return m_childImageLeft.get(); }
    SUIImage* imageAfter() const { return m_childImageRight.get(); }

private:
    void LoadIcon();
    void InstallIcon();
    void UpdateButtonState(SNButton* button);

    SUIRef<NSImage> m_icon;
    SUIRef<SUIBaseElement> m_childText;
    SUIRef<SUIImage> m_childImageLeft, m_childImageRight;
};
