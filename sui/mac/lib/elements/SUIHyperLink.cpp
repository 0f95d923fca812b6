/*
 * Builds the HyperLink element as a horizontal panel drawn in a borderless SNButton. Character
 * content is wrapped into a Text child. initializeView wires the button's action and mouse events
 * back to this element and picks out the one non-icon child as the text. Each updateView loads the
 * icon, inserts it as two Image children and refreshes the button's cursor and enabled state.
 * Hover handlers recolour the text from HoverTextColor and TextColor, and a click goes through
 * SUIFollowLink. m_childText is set only by initializeView, so hover does nothing before that has
 * run.
 */
#include "sui/mac/lib/elements/SUIHyperLink.h"

#include <algorithm>

#include "host/mac/CGImage.h"
#include "host/mac/NSCursor.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/elements/SUIControl.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/elements/SUILinkActions.h"
#include "sui/mac/lib/elements/SUIRichText.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/views/SNButton.h"
#include "sui/mac/lib/util/SUIPictureLoading.h"

namespace {

NSView* MakeHyperLinkButton(NSRect frame) { return new SNButton(frame); }

// Writes Collapsed only when it disagrees with what is wanted: isCollapsed equal to shown means
// the state is wrong. A shown image then gets "false" and a hidden one "true", and an image
// already in the wanted state raises no property change.
void HyperLinkSetShown(SUIBaseElement* image, bool shown) {
    if (image->isCollapsed() == shown) image->setValueForProperty(shown ? u"false" : u"true", u"Collapsed");
}

}  // namespace

SUIDefaults* SUIHyperLink::elementDefaults() const {
    // Made once, on the first call, for all hyperlinks, from the link defaults shared with
    // rich-text links under the name HyperLink.
    static SUIDefaults* defaults = SUIRichTextLink::LinkDefaults(u"HyperLink");
    return defaults;
}

SUIBaseElement::ViewFactory SUIHyperLink::viewClass() const { return &MakeHyperLinkButton; }

int SUIHyperLink::addChild(SUIElement* element) {
    auto* child = dynamic_cast<SUIBaseElement*>(element);
    // Character content is not added as it is: a new Text element from the host's parser carries
    // its text, and that Text is what the panel receives.
    if (child && child->isCharacterElement()) {
        SUIParser* parser = SUIParser::parserWithHost(host());
        SUIRef<SUIBaseElement> text = SUIRef<SUIBaseElement>::Adopt(static_cast<SUIBaseElement*>(parser->createElement(u"Text")));
        // If the parser cannot make a Text element, this returns 6 and adds nothing.
        if (!text) return 6;
        text->setValueForProperty(child->text().c_str(), u"Text");
        return SUIHorizontalPanel::addChild(text.get());
    }
    return SUIHorizontalPanel::addChild(element);
}

void SUIHyperLink::initializeView(NSView* view) {
    SUIHorizontalPanel::initializeView(view);
    if (auto* button = dynamic_cast<SNButton*>(view)) {
        button->setButtonType(NSMomentaryPushInButton);
        button->setBezelStyle(NSShadowlessSquareBezelStyle);
        button->setBordered(false);
        button->setTitle(CFSTR(""));
        button->setEventTarget(this);
        button->setTarget(this);
        button->setAction(SUIControlActionOf<SUIHyperLink>());
        // Mouse-moved events are turned on only if the button already has a window, so hover
        // tracking can reach this element.
        if (NSWindow* window = button->window()) window->setAcceptsMouseMovedEvents(true);
    }
    // The icon images, once made, are children too: the text is the one child that is not.
    std::vector<SUIBaseElement*> texts;
    for (SUIBaseElement* child : ElementChildren())
        if (child != m_childImageLeft.get() && child != m_childImageRight.get()) texts.push_back(child);
    // No non-icon child, or several, fails the assertion and leaves m_childText unset, which turns
    // the hover handlers into no-ops.
    if (texts.size() != 1) {
        SUI_ASSERT_FAILED(this, "lib/elements/SUIHyperLink", "Hyperlink should have text child");
    } else {
        m_childText = SUIRef<SUIBaseElement>(texts[0]);
    }
    // The content is kept vertically centred; the property is written only when it differs, so no
    // needless change is raised.
    if (stringValueForEnumProperty(u"VerticalAlignment") != u"Center") setValueForProperty(u"Center", u"VerticalAlignment");
}

void SUIHyperLink::UpdateButtonState(SNButton* button) {
    bool disabled = isTrueDisabled();
    // A disabled link shows the arrow cursor whatever its Cursor property says; otherwise Cursor
    // is used, and a value that is not an NSCursor gives null.
    NSCursor* cursor = disabled ? NSCursor::arrowCursor() : dynamic_cast<NSCursor*>(valueForProperty(u"Cursor"));
    button->viewHelper()->setMouseOverCursor(cursor);
    button->setEnabled(!disabled);
}

void SUIHyperLink::updateView(NSView* view) {
    SUIHorizontalPanel::updateView(view);
    // Both run on every update but each does its work once: LoadIcon returns once m_icon is set,
    // and InstallIcon creates children only the first time and afterwards only shows or hides
    // them.
    LoadIcon();
    InstallIcon();
    if (auto* button = dynamic_cast<SNButton*>(view)) UpdateButtonState(button);
}

bool SUIHyperLink::handlePropertyChanged(const char16_t* name) {
    bool result = SUIHorizontalPanel::handlePropertyChanged(name);
    // Disabled updates the button at once rather than at the next updateView, and it reports true
    // whatever the base returned.
    if (StringsEqual(name, u"Disabled")) {
        if (auto* button = dynamic_cast<SNButton*>(outerContentView())) UpdateButtonState(button);
        return true;
    }
    return result;
}

void SUIHyperLink::mouseEnteredView(NSEvent*) {
    if (!m_childText) return;
    // Without a HoverTextColor that is an NSColor, the text keeps its colour.
    if (auto* hover = dynamic_cast<NSColor*>(valueForProperty(u"HoverTextColor")))
        m_childText->setValueForProperty(SUIColorText(hover).c_str(), u"TextColor");
}

void SUIHyperLink::mouseExitedView(NSEvent*) {
    if (!m_childText) return;
    // Restores the text to the link's own TextColor, passed as "#rrggbb" text.
    if (auto* colour = dynamic_cast<NSColor*>(valueForProperty(u"TextColor")))
        m_childText->setValueForProperty(SUIColorText(colour).c_str(), u"TextColor");
}

void SUIHyperLink::controlAction(NSObject*) {
    // A click on a hidden or disabled link does nothing, even when the button delivers it.
    if (!isTrueVisible() || isTrueDisabled()) return;
    SUIFollowLink(this);
}

// Cuts one slice from a strip of four equal columns. For example, a 64x16 bitmap gives slices 16
// wide: state 2 takes x from 32 to 48, and state 7 clamps to 3, taking x from 48 to 64. The
// NSImage size is divided the same way, so its point size stays in step with the pixels.
NSImage* SUIHyperLink::iconState(int state, NSImage* image) {
    CGImageRef bitmap = image ? image->CGImageForProposedRect(nullptr, nullptr, nullptr) : nullptr;
    if (!bitmap) return nullptr;
    double width = static_cast<double>(CGImageGetWidth(bitmap)) / 4.0;
    double height = static_cast<double>(CGImageGetHeight(bitmap));
    int slice = std::min(std::max(state, 0), 3);
    CGImageRef cut = CGImageCreateWithImageInRect(bitmap, CGRectMake(slice * width, 0, width, height));
    if (!cut) return nullptr;
    NSSize size = image->size();
    NSImage* made = NSImage::initWithCGImage(cut, NSMakeSize(size.width / 4, size.height));
    CGImageRelease(cut);
    return made;
}

void SUIHyperLink::LoadIcon() {
    if (m_icon) return;
    SUIRef<NSImage> image = SUIRef<NSImage>::Adopt(SUICopyPicture(host(), stringValueForProperty(u"IconImageId")));
    if (!image) return;
    NSSize size = image->size();
    // A picture exactly four times as wide as it is high, such as 64x16, marks itself as a state
    // strip. If HasIconStates is already true, the first slice is taken whatever the shape.
    if (size.height > 0 && size.width == size.height * 4) setValueForProperty(u"true", u"HasIconStates");
    // If slicing fails, the image becomes null, m_icon stays empty and the next update tries
    // again.
    if (boolValueForProperty(u"HasIconStates")) image = SUIRef<NSImage>::Adopt(iconState(0, image.get()));
    m_icon = image;
}

void SUIHyperLink::InstallIcon() {
    if (!m_icon) return;
    // Both icon children are made on the first install only; if either cannot be made, neither is
    // kept and nothing is inserted.
    if (!m_childImageLeft) {
        SUIParser* parser = SUIParser::parserWithHost(host());
        auto make = [&] {
            SUIRef<SUIBaseElement> made = SUIRef<SUIBaseElement>::Adopt(static_cast<SUIBaseElement*>(parser->createElement(u"Image")));
            return SUIRef<SUIImage>(dynamic_cast<SUIImage*>(made.get()));
        };
        m_childImageLeft = make();
        m_childImageRight = make();
        if (!m_childImageLeft || !m_childImageRight) {
            m_childImageLeft.Reset();
            m_childImageRight.Reset();
            return;
        }
        // The left image goes before the text at index 0, which moves the text to index 1, so
        // index 2 puts the right image after it.
        insertChild(m_childImageLeft.get(), 0);
        insertChild(m_childImageRight.get(), 2);
        m_childImageLeft->setNSImage(m_icon.get());
        m_childImageRight->setNSImage(m_icon.get());
    }
    // Only one of the two is shown: the left one under left-to-right layout, the right one
    // otherwise.
    bool leftToRight = isLeftToRight();
    HyperLinkSetShown(m_childImageLeft.get(), leftToRight);
    HyperLinkSetShown(m_childImageRight.get(), !leftToRight);
}
