/*
 * Implements the markup "Button" as an overlap panel over a control view. initializeView builds
 * three internal elements, a picture, a caption column and a child column, and an invisible focus
 * button. redraw is the single place that brings the look up to date: it loads and slices the
 * background strip on demand through ensureBackgroundLoaded and parseStatesFromImage, picks the
 * slice for the current mouse state, and syncs the caption and the focus button's frame. The mouse
 * handlers only change m_state and call redraw, and controlAction opens a web Target or reports
 * the click to the host. m_parserLock guards the source image, the five slices and the parsed
 * flag.
 */
#include "sui/mac/lib/elements/SUIButton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "host/mac/NSCursor.h"
#include "host/mac/NSValue.h"
#include "host/mac/NSWorkspace.h"
#include "sui/mac/lib/elements/SUIControl.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/util/SUIStrings.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/views/SNButton.h"
#include "sui/mac/lib/util/SUIPictureLoading.h"

namespace {

NSView* ButtonMakeView(NSRect frame) { return new SNControlView(frame); }

const char16_t* const kButtonInnerPaddings[] = {u"InnerPaddingTop", u"InnerPaddingBottom", u"InnerPaddingLeft", u"InnerPaddingRight"};

// The caption drawn for a label: the screens are shared with the Windows program, whose labels
// mark an access key with "&" ("&Next", "&&" for an ampersand); the Mac has no access keys, so the
// markers are dropped rather than drawn.
std::u16string ButtonCaption(const std::u16string& label) {
    std::u16string caption;
    caption.reserve(label.size());
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == u'&') {
            // A lone trailing "&" ends the loop with nothing appended. After any other "&" the
            // next character is kept as it is, so "&Next" gives "Next" and "A&&B" gives "A&B".
            if (++i == label.size()) break;
        }
        caption += label[i];
    }
    return caption;
}

void ButtonSetVisible(SUIBaseElement* element, bool visible) {
    // Writes the property only when it differs from the wanted state, so an unchanged state sets
    // nothing; a null element is ignored.
    if (element && element->boolValueForProperty(u"Visible") != visible) element->setValueForProperty(visible ? u"true" : u"false", u"Visible");
}

}  // namespace

SUIDefaults* SUIButton::elementDefaults() const {
    // Built once, on the first call, and shared by every button; MinWidth 82 is only a floor that
    // ensureBackgroundLoaded may raise.
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"button.png", u"BackgroundImageId"},
                                                                    {u"false", u"HideBackground"},
                                                                    {u"82", u"MinWidth"},
                                                                    {u"Left", u"HorizontalAlignment"},
                                                                    {u"Center", u"VerticalAlignment"},
                                                                    {u"Default", u"Cursor"},
                                                                    {u"false", u"WordWrap"},
                                                                    {u"false", u"HideFocusRect"},
                                                                    {u"3", u"FocusRectInset"}});
        made->setName(u"Button");
        return made;
    }();
    return defaults;
}

SUIBaseElement::ViewFactory SUIButton::viewClass() const { return &ButtonMakeView; }

SUIButton::~SUIButton() {
    // The focus button's event target is cleared before it is detached and released, so it keeps
    // no pointer back to the element being destroyed.
    if (m_button) {
        m_button->setEventTarget(nullptr);
        m_button->removeFromSuperview();
        m_button->release();
    }
    // The content view is detached from this element as well; it is not released here.
    if (SNControlView* view = ControlView()) view->setEventTarget(nullptr);
}

NSView* SUIButton::focusProxy() { return m_button; }

void SUIButton::initializeView(NSView* view) {
    SUIOverlapPanel::initializeView(view);
    auto* control = dynamic_cast<SNControlView*>(view);
    if (control) {
        control->setEventTarget(this);
        // Mouse-moved events are turned on only if the view is already in a window at this point.
        if (NSWindow* window = control->window()) window->setAcceptsMouseMovedEvents(true);
        control->setEnabled(true);
        control->setTarget(this);
        control->setAction(SUIControlActionOf<SUIButton>());
    }
    // The markup child moves into its own column; more than one child shows none.
    std::vector<SUIElement*> markup = children();
    if (markup.size() >= 2) {
        removeAllChildren();
    } else if (markup.size() == 1) {
        // m_child takes its own reference before removeChild, so the child stays alive once it
        // leaves the panel and can be re-added to the child column below.
        m_child = SUIRef<SUIBaseElement>(static_cast<SUIBaseElement*>(markup[0]));
        removeChild(m_child.get());
    }
    SUIParser* parser = SUIParser::parserWithHost(host());
    // The created elements are adopted, so each SUIRef here is their only owner.
    auto make = [&](const char16_t* name) { return SUIRef<SUIBaseElement>::Adopt(static_cast<SUIBaseElement*>(parser->createElement(name))); };
    SUIRef<SUIBaseElement> image = make(u"Image");
    m_bgImage = SUIRef<SUIImage>(dynamic_cast<SUIImage*>(image.get()));
    m_txt = make(u"Text");
    m_txtView = make(u"VerticalPanel");
    m_childView = make(u"VerticalPanel");

    m_bgImage->setValueForProperty(u"NineGrid", u"HorizontalStretchMode");
    m_bgImage->setValueForProperty(u"NineGrid", u"VerticalStretchMode");
    // The picture's initial visibility is the inverse of HideBackground; redraw keeps it in step
    // afterwards.
    m_bgImage->setValueForProperty(boolValueForProperty(u"HideBackground") ? u"false" : u"true", u"Visible");
    m_txt->setValueForProperty(ButtonCaption(text()).c_str(), u"Text", false);
    for (SUIBaseElement* column : {m_txtView.get(), m_childView.get()}) {
        column->setValueForProperty(u"true", u"FillVertical");
        column->setValueForProperty(u"true", u"FillHorizontal");
        // Each column copies the button's own inner paddings. This must happen before the loop
        // below zeroes them, or the columns would get 0.
        for (const char16_t* padding : kButtonInnerPaddings)
            column->setValueForProperty(SUIDecimal(intValueForProperty(padding)).c_str(), padding);
    }
    m_txtView->setValueForProperty(u"Center", u"HorizontalAlignment");
    m_txtView->setValueForProperty(u"Center", u"VerticalAlignment");
    // The child column follows the button's alignment (Left and Center by default), while the
    // caption column is always centred.
    m_childView->setValueForProperty(stringValueForEnumProperty(u"HorizontalAlignment").c_str(), u"HorizontalAlignment");
    m_childView->setValueForProperty(stringValueForEnumProperty(u"VerticalAlignment").c_str(), u"VerticalAlignment");
    m_txtView->addChild(m_txt.get());
    // The paddings now lie inside the two columns, and the picture covers them.
    for (const char16_t* padding : kButtonInnerPaddings) setValueForProperty(u"0", padding);
    // The order is picture, caption column, child column; these three fill the panel's limit of
    // three children.
    addChild(m_bgImage.get());
    addChild(m_txtView.get());
    addChild(m_childView.get());
    // A markup child replaces the caption, so only one of the two columns is ever visible.
    if (m_child) {
        m_childView->addChild(m_child.get());
        m_txtView->setValueForProperty(u"false", u"Visible");
    } else {
        m_txtView->setValueForProperty(u"true", u"Visible");
    }
    // The focus button is made once. A later call reuses it and adds it to the new view; without a
    // view its frame starts empty.
    if (!m_button) {
        // Below the internal elements' views, which are added after it: it takes the focus, not the mouse.
        m_button = new SNButton(view ? NSMakeRect(0, 0, view->frame().size.width, view->frame().size.height) : NSRect{});
        // It follows the size of the view it fills as a pass resizes that view: its focus ring
        // must not stay at the old size until the button's next refresh.
        m_button->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        m_button->setButtonType(NSMomentaryPushInButton);
        m_button->setBezelStyle(NSShadowlessSquareBezelStyle);
        m_button->setBordered(false);
        m_button->setEventTarget(this);
        m_button->setTitle(CFSTR(" "));
    }
    if (view) view->addSubview(m_button);
}

void SUIButton::arrangeChildrenInRect(NSRect rect) {
    SUIOverlapPanel::arrangeChildrenInRect(rect);
    // The picture always covers the whole button.
    if (m_bgImage) {
        // The picture is placed from the origin over the content rect's whole size, overriding
        // whatever place the base pass gave it.
        NSSize size = contentRect().size;
        placeChildWithFrame(m_bgImage.get(), NSMakeRect(0, 0, size.width, size.height), false);
    }
}

NSSize SUIButton::desiredContentSizeWithMax(NSSize size) {
    NSSize desired = SUIOverlapPanel::desiredContentSizeWithMax(size);
    // Offered less than that, the caption's column would be squeezed by its padding and the
    // caption wrap or lose its margins.
    if (m_txt && m_txtView && !m_child && !boolValueForProperty(u"HideBackground")) {
        // Unbounded room measures the caption as a single unwrapped line.
        const CGFloat caption = m_txt->desiredContentSizeWithMax(NSMakeSize(FLT_MAX, FLT_MAX)).width;
        const Padding padding = m_txtView->innerPadding();
        desired.width = std::max<CGFloat>(desired.width, caption + padding.left + padding.right);
    }
    return desired;
}

void SUIButton::updateView(NSView* view) {
    SUIOverlapPanel::updateView(view);
    auto* control = dynamic_cast<SNControlView*>(view);
    if (!control) {
        // A wrong view type is reported, but redraw still runs so the picture and caption stay in
        // step.
        SUI_ASSERT_FAILED(this, "lib/elements/SUIButton", "the content view is not a control");
    } else {
        control->setEnabled(!isTrueDisabled());
        // The targets and action are written only when they are missing or point elsewhere.
        if (control->eventTarget() != this) control->setEventTarget(this);
        if (control->target() != this) control->setTarget(this);
        if (!control->action()) control->setAction(SUIControlActionOf<SUIButton>());
    }
    redraw();
    if (control) {
        // Return becomes the key equivalent of the default button; the empty string clears it from
        // any other button.
        control->setKeyEquivalent(boolValueForProperty(u"IsDefaultButton") ? u"\r" : u"");
        // A Cursor value that is not an NSCursor passes null.
        control->viewHelper()->setMouseOverCursor(dynamic_cast<NSCursor*>(valueForProperty(u"Cursor")));
    }
}

bool SUIButton::handlePropertyChanged(const char16_t* name) {
    bool result = SUIOverlapPanel::handlePropertyChanged(name);
    // A null name compares as empty and matches none of the cases below.
    std::u16string changed = name ? name : u"";
    if (changed == u"Disabled") {
        // The outer view is enabled or disabled as well; the base result is not returned for this
        // case.
        if (auto* control = dynamic_cast<NSControl*>(outerContentView())) control->setEnabled(!isTrueDisabled());
        redraw();
        return true;
    }
    if (changed == u"BackgroundImageId") {
        {
            // Every slice, the source image and the parsed flag are cleared together, so the next
            // redraw loads the new strip through ensureBackgroundLoaded.
            std::lock_guard<std::mutex> lock(m_parserLock);
            m_sourceImage.Reset();
            m_background.Reset();
            m_pushedBackground.Reset();
            m_hoverBackground.Reset();
            m_disabledBackground.Reset();
            m_defaultBackground.Reset();
            m_fParsedImage = false;
        }
        redraw();
        return true;
    }
    if (changed == u"HideBackground") {
        redraw();
        return true;
    }
    // Any other property returns whatever the base reported.
    return result;
}

bool SUIButton::ensureBackgroundLoaded() {
    // A strip already parsed is kept until BackgroundImageId changes.
    if (m_fParsedImage) return true;
    SUIRef<NSImage> image;
    {
        std::lock_guard<std::mutex> lock(m_parserLock);
        image = SUIRef<NSImage>::Adopt(SUICopyPicture(host(), stringValueForProperty(u"BackgroundImageId")));
        // A strip whose truncated width is not a multiple of 5 is dropped. For example, a width of
        // 410 gives 82-point slices, while 412 makes the call fail and the picture hidden.
        if (image && static_cast<long long>(image->size().width) % 5 != 0) image.Reset();
    }
    // A failure leaves m_fParsedImage false, so each redraw tries to load again.
    if (!image) return false;
    // Called after the lock is released: parseStatesFromImage takes m_parserLock itself, and
    // std::mutex cannot be locked twice by one thread.
    m_fParsedImage = parseStatesFromImage(image.get());
    if (m_fParsedImage) {
        m_sourceImage = image;
        NSSize size = image->size();
        // The size minimums are raised to one slice's size and never lowered. A 500 by 24 strip
        // gives MinWidth 100 and MinHeight 24; a 410-wide strip leaves the default of 82 as it is.
        if (size.width / 5 > intValueForProperty(u"MinWidth"))
            setValueForProperty(SUIDecimal(static_cast<long long>(size.width / 5)).c_str(), u"MinWidth");
        if (size.height > intValueForProperty(u"MinHeight"))
            setValueForProperty(SUIDecimal(static_cast<long long>(size.height)).c_str(), u"MinHeight");
    }
    return m_fParsedImage;
}

bool SUIButton::parseStatesFromImage(NSImage* image) {
    std::lock_guard<std::mutex> lock(m_parserLock);
    // The slice order is the strip's order, left to right: normal, hover, pushed, disabled,
    // default.
    SUIRef<SUIAnimatedImage>* slices[] = {&m_background, &m_hoverBackground, &m_pushedBackground, &m_disabledBackground, &m_defaultBackground};
    for (auto* slice : slices) slice->Reset();
    CGImageRef bitmap = image ? image->CGImageForProposedRect(nullptr, nullptr, nullptr) : nullptr;
    if (!bitmap) return false;
    // The cut uses the bitmap's pixel width, which can differ from the image's point width checked
    // earlier. Slices can be fractional: 411 pixels gives 82.2.
    double width = CGImageGetWidth(bitmap) / 5.0, height = CGImageGetHeight(bitmap);
    for (int i = 0; i < 5; ++i) {
        // Only each left edge is floored; with 82.2-pixel slices, slice 1 starts at 82 and slice 2
        // at 164.
        CGImageRef cut = CGImageCreateWithImageInRect(bitmap, CGRectMake(std::floor(i * width), 0, width, height));
        if (!cut) continue;
        *slices[i] = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(cut, 1));
        // Balances CGImageCreateWithImageInRect.
        CGImageRelease(cut);
    }
    // All five slices are required. A failed cut fails the whole parse, even though the slices
    // made so far stay set.
    for (auto* slice : slices)
        if (!*slice) return false;
    return true;
}

SUIAnimatedImage* SUIButton::slice(int index) const {
    const SUIRef<SUIAnimatedImage>* slices[] = {&m_background, &m_hoverBackground, &m_pushedBackground, &m_disabledBackground, &m_defaultBackground};
    // Indices run from 0 to 4 in strip order; any other index gives null.
    return index >= 0 && index < 5 ? slices[index]->get() : nullptr;
}

SUIAnimatedImage* SUIButton::shownSlice() const {
    // Null while the picture is hidden, even if the slices are loaded.
    return m_bgImage && m_bgImage->boolValueForProperty(u"Visible") ? m_bgImage->animatedImage() : nullptr;
}

void SUIButton::redraw() {
    if (!m_bgImage) return;
    if (!ensureBackgroundLoaded() || boolValueForProperty(u"HideBackground")) {
        ButtonSetVisible(m_bgImage.get(), false);
    } else {
        SUIAnimatedImage* shown = m_background.get();
        // The precedence is disabled, then pushed, then exact hover, then default, then normal.
        // Hover with a press is 2|16 = 18, so it fails the equality test and shows the pushed
        // slice.
        if (isTrueDisabled()) shown = m_disabledBackground.get();
        else if (m_state & kStatePushed) shown = m_pushedBackground.get();
        else if (m_state == kStateHover) shown = m_hoverBackground.get();
        else if (boolValueForProperty(u"IsDefaultButton")) shown = m_defaultBackground.get();
        // The animated image is replaced only when the chosen slice changes.
        if (m_bgImage->animatedImage() != shown) m_bgImage->setAnimatedImage(shown);
        ButtonSetVisible(m_bgImage.get(), true);
    }
    if (m_child) {
        ButtonSetVisible(m_txt.get(), false);
    } else {
        ButtonSetVisible(m_txt.get(), true);
        std::u16string caption = ButtonCaption(text());
        // The caption is rewritten only when the text, stripped of its markers, differs from what
        // is shown.
        if (m_txt->stringValueForProperty(u"Text") != caption) m_txt->setValueForProperty(caption.c_str(), u"Text", false);
    }
    NSView* outer = outerContentView();
    if (m_button && outer) {
        // The focus button is kept at the outer view's size. Cursor rects are refreshed only when
        // that size has changed.
        NSRect wanted = NSMakeRect(0, 0, outer->frame().size.width, outer->frame().size.height);
        if (!NSEqualRects(m_button->frame(), wanted)) {
            m_button->setFrame(wanted);
            if (NSWindow* window = outer->window()) window->invalidateCursorRectsForView(outer);
        }
    }
}

void SUIButton::mouseEnteredView(NSEvent*) {
    // Entering sets the state to exactly hover, which drops any pushed bit.
    m_state = kStateHover;
    redraw();
}

void SUIButton::mouseExitedView(NSEvent*) {
    m_state = 0;
    redraw();
}

void SUIButton::mouseDownInView(NSEvent*) {
    // The pushed bit is added to the current state, so a press after entering gives 18.
    m_state |= kStatePushed;
    redraw();
}

void SUIButton::mouseUpInView(NSEvent* event) {
    NSView* outer = outermostView();
    if (outer && event) {
        // The point is converted from window coordinates into the outermost view. Outside its
        // visible rect, the state is not changed here.
        NSPoint point = outer->convertPointFromView(event->locationInWindow(), nullptr);
        if (NSPointInRect(point, outer->visibleRect())) m_state = kStateHover;
    }
    redraw();
}

void SUIButton::controlAction(NSObject*) {
    // A disabled button neither opens a link nor reports to the host.
    if (isTrueDisabled()) return;
    std::u16string target = stringValueForProperty(u"Target");
    // rfind at position 0 is a case-sensitive prefix test, so "HTTP:" goes to the host instead.
    if (target.rfind(u"http:", 0) == 0 || target.rfind(u"https:", 0) == 0) {
        std::string address = SUIUtf8(target.c_str());
        CFStringRef text = hostmac::MakeString(address);
        // A string that does not parse as a URL gives null, and then nothing is opened or
        // reported.
        CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
        CFRelease(text);
        if (url) {
            NSWorkspace::sharedWorkspace()->openURL(url);
            CFRelease(url);
        }
    } else if (host()) {
        // Without a host, a non-link click reaches no one.
        host()->controlHit(this);
    }
    // Shown at once: no layout pass may follow to bring the look to the state.
    m_state = 0;
    redraw();
}
