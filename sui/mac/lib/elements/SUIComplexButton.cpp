/*
 * Backs "CheckBox" and "RadioButton" as a one-cell NSMatrix whose NSButtonCell shows a picture cut
 * from an eight-frame strip. At most one child element, the first, sits beside the cell: after it
 * left to right, before it right to left. Layout needs beginUpdatingChildSizesWithMax first; it
 * measures the cell, maxLayoutSizeForNextChild gives the child the remaining width, and
 * desiredContentSizeWithMax adds the two. Radio buttons share a set per RadioGroupId, kept by the
 * root. Selecting one deselects the other members still in the same tree.
 */
#include "sui/mac/lib/elements/SUIComplexButton.h"

#include "host/mac/CGContext.h"
#include "host/mac/CGImage.h"
#include "sui/mac/lib/elements/SUIControl.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIPictureLoading.h"

namespace {

constexpr const char* kComplexButtonSource = "lib/elements/SUIComplexButton";
constexpr int kComplexButtonFrames = 8;

bool ComplexButtonIs(const char16_t* name, const char16_t* wanted) { return name && std::u16string(name) == wanted; }

// Frame i of the strip, w x h, inside a transparent one-pixel margin.
NSImage* ComplexButtonPicture(CGImageRef strip, double w, double h, int i) {
    // Two is added for the one-pixel margin on each side; a 16 by 16 frame gives an 18 by 18
    // bitmap.
    size_t width = static_cast<size_t>(w + 2), height = static_cast<size_t>(h + 2);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Passing 0 bytes per row lets Core Graphics choose the row stride.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context) return nullptr;
    if (strip && w > 0 && h > 0) {
        // Frame i starts at x = i * w; the edge is not rounded.
        CGImageRef frame = CGImageCreateWithImageInRect(strip, CGRectMake(i * w, 0, w, h));
        if (frame) {
            CGContextDrawImage(context, CGRectMake(1, 1, w, h), frame);
            CGImageRelease(frame);
        }
    }
    CGImageRef made = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    // The picture's point size is set to its pixel size, margin included.
    NSImage* picture = made ? NSImage::initWithCGImage(made, NSMakeSize(static_cast<CGFloat>(width), static_cast<CGFloat>(height))) : nullptr;
    if (made) CGImageRelease(made);
    return picture;
}

}  // namespace

SUIComplexButton::~SUIComplexButton() {
    if (m_matrix) {
        // Each cell's target is cleared before the matrix goes, so no cell can send an action to
        // the destroyed element.
        for (NSCell* cell : m_matrix->cells()) cell->setTarget(nullptr);
        m_matrix->removeFromSuperview();
        m_matrix->release();
    }
}

// The matrix is one row by one column, so cell (0, 0) is its only cell.
NSButtonCell* SUIComplexButton::button() const { return m_matrix ? dynamic_cast<NSButtonCell*>(m_matrix->cellAtRow(0, 0)) : nullptr; }

NSImage* SUIComplexButton::picture(int index) const {
    // Only indices inside the loaded pictures count; any other gives null.
    return index >= 0 && index < pictureCount() ? m_images[static_cast<size_t>(index)].get() : nullptr;
}

void SUIComplexButton::initializeView(NSView* view) {
    SUIBaseElement::initializeView(view);
    if (m_matrix) {
        // A second initialization is reported, and the old matrix is dropped before a new one is
        // made.
        SUI_ASSERT_FAILED(this, kComplexButtonSource, "Recreating m_button");
        m_matrix->removeFromSuperview();
        m_matrix->release();
    }
    // The 25 by 25 frame is a placeholder; LoadPictures resizes the matrix to one frame of the
    // strip.
    m_matrix = new NSMatrix(NSMakeRect(0, 0, 25, 25), NSHighlightModeMatrix, NSCellClassOf<NSButtonCell>(), 1, 1);
    m_matrix->setAutosizesCells(true);
    if (NSButtonCell* cell = button()) {
        cell->setButtonType(buttonType());
        cell->setTarget(this);
        cell->setAction(sel(&SUIComplexButton::controlAction));
    }
    if (view) view->addSubview(m_matrix);
    // LoadPictures must come after the matrix exists, since it sets the matrix's frame.
    LoadPictures();
    auto kids = ElementChildren();
    // The first child is set to Center unless its VerticalAlignment already reads as 1.
    if (!kids.empty() && kids[0]->intValueForProperty(u"VerticalAlignment") != 1) kids[0]->setValueForProperty(u"Center", u"VerticalAlignment");
}

void SUIComplexButton::LoadPictures() {
    m_images.clear();
    std::u16string id = stringValueForProperty(u"BackgroundImageId");
    // An empty id leaves no pictures and the matrix at its placeholder size.
    if (id.empty()) return;
    CFURLRef url = SUIPictureURL(host(), id);
    if (!url) SUI_ASSERT_FAILED(this, kComplexButtonSource, "imageURL is nil");
    SUIRef<NSImage> image = url ? SUIRef<NSImage>::Adopt(NSImage::initWithContentsOfURL(url)) : SUIRef<NSImage>();
    if (url && !image) SUI_ASSERT_FAILED(this, kComplexButtonSource, "image is nil");
    // A strip that fails to load counts as 0 x 0: the pictures stay empty.
    NSSize size = image ? image->size() : NSSize{};
    // A quarter of an eighth is not wanted here: 0.125 is one eighth, one of the eight frames, so
    // a 128 by 16 strip gives 16 by 16 frames.
    double w = size.width * 0.125, h = size.height;
    m_matrix->setFrame(NSMakeRect(0, 0, w, h));
    CGImageRef strip = image ? image->CGImageForProposedRect(nullptr, nullptr, nullptr) : nullptr;
    if (!strip) return;
    // Exactly eight entries are pushed, or none when there is no bitmap, which keeps indices 0 to
    // 7 valid in updateStateImage.
    for (int i = 0; i < kComplexButtonFrames; ++i) m_images.push_back(SUIRef<NSImage>::Adopt(ComplexButtonPicture(strip, w, h, i)));
}

void SUIComplexButton::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    NSButtonCell* cell = button();
    if (!cell) return;
    cell->setImagePosition(isLeftToRight() ? NSImageLeft : NSImageRight);
    // A child replaces the caption, so the cell shows text only while there are no children.
    std::u16string title = childCount() == 0 ? text() : std::u16string();
    cell->setTitle(SUIMakeNSString(title));
    cell->setEnabled(!isTrueDisabled());
    m_matrix->setEnabled(!isTrueDisabled());
    updateStateImage();
}

void SUIComplexButton::updateStateImage() {
    NSButtonCell* cell = button();
    if (m_images.empty() || !cell) return;
    bool checked = showsChecked(), disabled = isTrueDisabled();
    // Only four frames are used here: 0 unchecked, 1 checked, 6 unchecked and disabled, 7 checked
    // and disabled.
    int index = checked ? (disabled ? 7 : 1) : (disabled ? 6 : 0);
    cell->setImage(m_images[static_cast<size_t>(index)].get());
    if (m_matrix) m_matrix->setNeedsDisplay(true);
}

bool SUIComplexButton::handlePropertyChanged(const char16_t* name) {
    // The picture is refreshed first, then the base handles the change and gives the result.
    if (ComplexButtonIs(name, u"Checked") || ComplexButtonIs(name, u"Visible") || ComplexButtonIs(name, u"Selected") ||
        ComplexButtonIs(name, u"Disabled"))
        updateStateImage();
    return SUIBaseElement::handlePropertyChanged(name);
}

void SUIComplexButton::controlAction(NSObject*) {
    // The host is told first, and the picture is refreshed afterwards.
    if (host()) host()->controlHit(this);
    updateStateImage();
}

void SUIComplexButton::beginUpdatingChildSizesWithMax(NSSize size) {
    m_layoutMax = size;
    NSButtonCell* cell = button();
    // The cell's size is measured inside the offered maximum and kept for the two calls below.
    m_buttonSize = cell ? cell->cellSizeForBounds(NSMakeRect(0, 0, size.width, size.height)) : NSSize{};
}

NSSize SUIComplexButton::maxLayoutSizeForNextChild() {
    // The child gets the width left beside the cell, clamped at 0; a maximum of 200 with a 20-wide
    // cell leaves 180.
    return NSMakeSize(std::max<CGFloat>(m_layoutMax.width - m_buttonSize.width, 0), m_layoutMax.height);
}

NSSize SUIComplexButton::desiredContentSizeWithMax(NSSize) {
    // The argument is ignored; this relies on m_buttonSize from beginUpdatingChildSizesWithMax.
    // The width is the cell plus each child; the height is the tallest of them.
    CGFloat width = m_buttonSize.width, height = m_buttonSize.height;
    for (SUIBaseElement* child : ElementChildren()) {
        width += child->elementSize().width;
        height = std::max(height, child->elementSize().height);
    }
    return NSMakeSize(width, height);
}

void SUIComplexButton::arrangeChildrenInRect(NSRect r) {
    NSButtonCell* cell = button();
    NSSize fit = cell ? cell->cellSizeForBounds(r) : NSSize{};
    bool ltr = isLeftToRight();
    // The matrix sits at origin.y + height - fit.height. For r = (0, 0, 200, 30) and a fit of 20
    // by 18, it lands at (0, 12) left to right and (180, 12) right to left.
    if (m_matrix) m_matrix->setFrame(NSMakeRect(ltr ? r.origin.x : r.origin.x + r.size.width - fit.width, r.origin.y + r.size.height - fit.height, fit.width, fit.height));
    auto kids = ElementChildren();
    if (kids.empty()) return;
    // Only the first child is placed, in the width the matrix does not take.
    NSRect frame = ltr ? NSMakeRect(r.origin.x + fit.width, r.origin.y, r.size.width - fit.width, r.size.height)
                       : NSMakeRect(r.origin.x, r.origin.y, r.size.width - fit.width, r.size.height);
    placeChildWithFrame(kids[0], frame, false);
}

// ---- CheckBox ----

SUIDefaults* SUICheckBox::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"checkbox.png", u"BackgroundImageId"}});
        made->setName(u"CheckBox");
        return made;
    }();
    return defaults;
}

void SUICheckBox::updateView(NSView* view) {
    SUIComplexButton::updateView(view);
    updateButtonState();
}

void SUICheckBox::updateButtonState() {
    // The cell shows Checked; it is called after each update and each Checked change.
    if (NSButtonCell* cell = button()) cell->setState(boolValueForProperty(u"Checked") ? NSOnState : NSOffState);
}

void SUICheckBox::controlAction(NSObject* sender) {
    NSButtonCell* cell = button();
    // The cell's state when the action arrives becomes Checked, so the host sees the new value in
    // controlHit.
    setValueForProperty(cell && cell->state() == NSOnState ? u"true" : u"false", u"Checked");
    SUIComplexButton::controlAction(sender);
}

bool SUICheckBox::handlePropertyChanged(const char16_t* name) {
    bool result = SUIComplexButton::handlePropertyChanged(name);
    // A Checked change re-syncs the cell and reports the change as handled.
    if (ComplexButtonIs(name, u"Checked")) {
        updateButtonState();
        return true;
    }
    return result;
}

// ---- RadioButton ----

SUIDefaults* SUIRadioButton::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"radiobutton.png", u"BackgroundImageId"}});
        made->setName(u"RadioButton");
        return made;
    }();
    return defaults;
}

NSObject* SUIRadioButton::valueForProperty(const char16_t* name, bool useGlobalDefault) {
    if (!ComplexButtonIs(name, u"Checked") && !ComplexButtonIs(name, u"Selected")) return SUIBaseElement::valueForProperty(name, useGlobalDefault);
    // Selected is the state; a Checked of the markup or the defaults stands in while Selected has none.
    NSObject* value = SUIBaseElement::valueForProperty(u"Selected", false);
    if (!value) value = SUIBaseElement::valueForProperty(u"Checked", false);
    if (!value && useGlobalDefault) value = SUIBaseElement::valueForProperty(u"Selected", true);
    return value;
}

void SUIRadioButton::setValueForProperty(const char16_t* text, const char16_t* name) {
    // A write to Checked is stored as Selected, so the two never disagree.
    SUIBaseElement::setValueForProperty(text, ComplexButtonIs(name, u"Checked") ? u"Selected" : name);
}

void SUIRadioButton::initializeView(NSView* view) {
    // The button joins its group before the base initialization runs.
    addToRadioGroup();
    SUIComplexButton::initializeView(view);
}

void SUIRadioButton::updateView(NSView* view) {
    SUIComplexButton::updateView(view);
    if (NSButtonCell* cell = button()) cell->setState(boolValueForProperty(u"Selected") ? NSOnState : NSOffState);
}

void SUIRadioButton::controlAction(NSObject* sender) {
    setValueForProperty(u"true", u"Selected");
    SUIComplexButton::controlAction(sender);
}

bool SUIRadioButton::handlePropertyChanged(const char16_t* name) {
    bool result = SUIComplexButton::handlePropertyChanged(name);
    // Only a change that leaves this button selected clears the others; a deselection leaves the
    // group alone.
    if ((ComplexButtonIs(name, u"Selected") || ComplexButtonIs(name, u"Checked")) && boolValueForProperty(u"Selected")) {
        deselectOthersInGroup();
        if (NSButtonCell* cell = button()) cell->setState(NSOnState);
    }
    return result;
}

NSMutableSet* SUIRadioButton::radioGroup(bool create) {
    // The groups belong to the root, so identical RadioGroupIds in separate trees are separate
    // groups.
    NSMutableDictionary* groups = root()->radioGroups();
    SUIRef<NSString> name = SUIRef<NSString>::Adopt(NSString::Make(stringValueForProperty(u"RadioGroupId")));
    auto* group = dynamic_cast<NSMutableSet*>(groups->objectForKey(name.get()));
    if (!group && create) {
        // A new group is stored in the root's dictionary, so later calls find it under the same
        // id.
        group = NSMutableSet::setWithCapacity(2);
        groups->setObject(group, name.get());
    }
    return group;
}

void SUIRadioButton::addToRadioGroup() {
    // A button that is its own root has no one to clear, and the set would keep it alive for ever.
    if (root() == this) return;
    radioGroup(true)->addObject(this);
}

std::vector<SUIRadioButton*> SUIRadioButton::groupMembers() {
    std::vector<SUIRadioButton*> members;
    NSMutableSet* group = radioGroup(false);
    if (!group) return members;
    SUIElement* tree = root();
    for (const NSObject* member : group->Objects()) {
        // Members that are not radio buttons are skipped, and so is this button itself.
        auto* radio = const_cast<SUIRadioButton*>(dynamic_cast<const SUIRadioButton*>(member));
        // A member stays in its set once it joined; one that has left the tree since (a released
        // screen) is no longer the tree's to clear.
        if (radio && radio != this && radio->root() == tree) members.push_back(radio);
    }
    return members;
}

void SUIRadioButton::deselectOthersInGroup() {
    for (SUIRadioButton* other : groupMembers()) {
        // Selected is written only on a button that has it, but every other member's cell is set
        // off.
        if (other->boolValueForProperty(u"Selected")) other->setValueForProperty(u"false", u"Selected");
        if (NSButtonCell* cell = other->button()) cell->setState(NSOffState);
    }
}
