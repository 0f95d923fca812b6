// The base element's geometry and the two-pass layout: measuring bottom-up inside the maximum a
// parent offers, arranging top-down inside the layout rectangle, alignment and right-to-left
// placement, and the layout cache of a whole-tree run.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "sui/mac/lib/elements/SUIBaseElement.h"

namespace {

// The largest float: what the root is offered in both dimensions.
constexpr CGFloat kUnlimited = FLT_MAX;

// The right-to-left transform as a cacheable object.
class SUILayoutTransform : public NSObject {
public:
    explicit SUILayoutTransform(CGAffineTransform transform) : transform(transform) {}
    CGAffineTransform transform;
};

// Geometry is kept in 32-bit floats, as the framework stores it.
CGFloat Stored(CGFloat value) { return static_cast<float>(value); }
NSRect StoredRect(NSRect r) { return NSMakeRect(Stored(r.origin.x), Stored(r.origin.y), Stored(r.size.width), Stored(r.size.height)); }

NSRect InsideLayoutPadding(NSSize size, const SUIBaseElement::Padding& p) {
    return NSMakeRect(p.left, p.bottom, size.width - p.left - p.right, size.height - p.bottom - p.top);
}

}  // namespace

template <class Value, class Read>
Value SUIBaseElement::LayoutValue(unsigned known, Value& slot, Read read) {
    if (knownLayoutValues_ & known) return slot;
    const unsigned volatileBefore = volatileReads_;
    Value value = read();
    if (volatileReads_ == volatileBefore && LayoutValuesCacheable()) {
        slot = value;
        knownLayoutValues_ |= known;
    }
    return value;
}

SUIBaseElement::Padding SUIBaseElement::outerPadding() {
    return LayoutValue(kKnownOuterPadding, outerPadding_, [this] {
        Padding p{floatValueForProperty(u"PaddingTop"), floatValueForProperty(u"PaddingRight"),
                  floatValueForProperty(u"PaddingBottom"), floatValueForProperty(u"PaddingLeft")};
        if (isRightToLeft()) std::swap(p.left, p.right);
        return p;
    });
}

SUIBaseElement::Padding SUIBaseElement::innerPadding() {
    return LayoutValue(kKnownInnerPadding, innerPadding_, [this] {
        Padding p{floatValueForProperty(u"InnerPaddingTop"), floatValueForProperty(u"InnerPaddingRight"),
                  floatValueForProperty(u"InnerPaddingBottom"), floatValueForProperty(u"InnerPaddingLeft")};
        if (isRightToLeft()) std::swap(p.left, p.right);
        return p;
    });
}

NSSize SUIBaseElement::minContentSize() {
    return LayoutValue(kKnownMinSize, minContentSize_,
                       [this] { return NSMakeSize(floatValueForProperty(u"MinWidth"), floatValueForProperty(u"MinHeight")); });
}

NSSize SUIBaseElement::maxContentSize() {
    return LayoutValue(kKnownMaxSize, maxContentSize_,
                       [this] { return NSMakeSize(floatValueForProperty(u"MaxWidth"), floatValueForProperty(u"MaxHeight")); });
}

bool SUIBaseElement::isCollapsed() {
    return LayoutValue(kKnownCollapsed, collapsed_, [this] { return boolValueForProperty(u"Collapsed"); });
}

bool SUIBaseElement::fillsHorizontally() {
    return LayoutValue(kKnownFillHorizontal, fillsHorizontally_, [this] { return boolValueForProperty(u"FillHorizontal"); });
}

bool SUIBaseElement::fillsVertically() {
    return LayoutValue(kKnownFillVertical, fillsVertically_, [this] { return boolValueForProperty(u"FillVertical"); });
}

int SUIBaseElement::LayoutIntValue(unsigned known, int& slot, const char16_t* name) {
    return LayoutValue(known, slot, [this, name] { return intValueForProperty(name); });
}

int SUIBaseElement::LayoutDirection() {
    return LayoutValue(kKnownLayoutDirection, layoutDirection_, [this] { return intValueForProperty(u"LayoutDirection"); });
}

NSRect SUIBaseElement::borderRectFromElementSize(NSSize size) { return InsideLayoutPadding(size, outerPadding()); }
NSRect SUIBaseElement::contentRectFromBorderSize(NSSize size) { return InsideLayoutPadding(size, innerPadding()); }

NSRect SUIBaseElement::layoutRectFromBorderSize(NSSize size) {
    NSRect layout = InsideLayoutPadding(size, layoutPadding());
    NSRect inner = InsideLayoutPadding(layout.size, innerPadding());
    return NSOffsetRect(inner, layout.origin.x, layout.origin.y);
}

NSRect SUIBaseElement::elementRectFromBorderSize(NSSize size) {
    Padding p = outerPadding();
    return NSMakeRect(-p.left, -p.bottom, size.width + p.left + p.right, size.height + p.bottom + p.top);
}

void SUIBaseElement::setElementFrame(NSRect frame) {
    elementRect_ = StoredRect(frame);
    borderRect_ = StoredRect(borderRectFromElementSize(elementRect_.size));
    contentRect_ = StoredRect(contentRectFromBorderSize(borderRect_.size));
    layoutRect_ = StoredRect(layoutRectFromBorderSize(borderRect_.size));
    MoveViewsOrDefer();
}

void SUIBaseElement::setElementOrigin(NSPoint origin) {
    elementRect_.origin = NSMakePoint(Stored(origin.x), Stored(origin.y));
    MoveViewsOrDefer();
}

void SUIBaseElement::MoveViewsOrDefer() {
    // In a whole-tree run an element is sized, then placed, often more than once (at the zero
    // origin, then where it goes); its views move once, to where they end, when its own arranging
    // starts (each move of a view is a frame-change notification and a new border path). Outside
    // a run they move at once.
    if (layoutCache_ && layoutCache_->enabled()) viewFramesPending_ = true;
    else updateViewFrames();
}

void SUIBaseElement::setBorderSize(NSSize size) {
    // The element rectangle starts at zero and the border sits inside its outer padding (the
    // padded rectangles moved by minus their parent's origin).
    Padding p = outerPadding();
    elementRect_ = StoredRect(NSMakeRect(0, 0, size.width + p.left + p.right, size.height + p.bottom + p.top));
    borderRect_ = StoredRect(NSMakeRect(p.left, p.bottom, size.width, size.height));
    contentRect_ = StoredRect(contentRectFromBorderSize(size));
    layoutRect_ = StoredRect(layoutRectFromBorderSize(size));
    MoveViewsOrDefer();
}

std::vector<SUIBaseElement*> SUIBaseElement::childEnumeratorForMeasurement() { return ElementChildren(); }

void SUIBaseElement::placeChildWithFrame(SUIBaseElement* child, NSRect frame, bool allowRTL) {
    if (allowRTL && isRightToLeft()) {
        Padding inner = innerPadding();
        frame.origin.x = (contentRect_.size.width + inner.left + inner.right) - frame.size.width - frame.origin.x;
    }
    child->setElementFrame(frame);
}

void SUIBaseElement::placeChildWithOrigin(SUIBaseElement* child, NSPoint origin, bool allowRTL) {
    placeChildWithFrame(child, NSRect{origin, child->elementSize()}, allowRTL);
}

NSRect SUIBaseElement::applyHorizontalAlignment(int alignment, NSRect child, NSRect parent) {
    switch (alignment) {
    case 1: child.origin.x = std::floor(static_cast<double>(static_cast<float>(parent.origin.x + parent.size.width * 0.5)) - child.size.width * 0.5); break;
    case 2: child.origin.x = std::floor(parent.origin.x + parent.size.width - child.size.width); break;
    default: child.origin.x = std::ceil(parent.origin.x); break;
    }
    return child;
}

NSRect SUIBaseElement::applyVerticalAlignment(int alignment, NSRect child, NSRect parent) {
    switch (alignment) {
    case 1: child.origin.y = std::floor(static_cast<double>(static_cast<float>(parent.origin.y + parent.size.height * 0.5)) - child.size.height * 0.5); break;
    case 2: child.origin.y = std::ceil(parent.origin.y); break;
    default: child.origin.y = std::floor(parent.origin.y + parent.size.height - child.size.height); break;
    }
    return child;
}

NSRect SUIBaseElement::alignChildRectInLayoutRect(NSRect child, NSRect layout) {
    child = applyHorizontalAlignment(intValueForProperty(u"HorizontalAlignment"), child, layout);
    return applyVerticalAlignment(intValueForProperty(u"VerticalAlignment"), child, layout);
}

CGAffineTransform SUIBaseElement::rtlLayoutTransform() {
    if (auto* cached = dynamic_cast<SUILayoutTransform*>(cachedLayoutObject(CFSTR("CachedRTLLayoutTransform"))))
        return cached->transform;
    CGAffineTransform transform = CGAffineTransformConcat(CGAffineTransformMake(-1, 0, 0, 1, 0, 0),
                                                          CGAffineTransformMake(1, 0, 0, 1, contentRect_.size.width, 0));
    auto* object = new SUILayoutTransform(transform);
    setCachedLayoutObject(object, CFSTR("CachedRTLLayoutTransform"));
    object->release();
    return transform;
}

void SUIBaseElement::updateLayoutAll() {
    retain();
    ++refreshingViews_;
    setLayoutCacheEnabled(true);
    validateLoadedBindingsInTree();
    ensureViewHierarchyInSuperview(nullptr);
    updateElementSizeWithMax(NSMakeSize(kUnlimited, kUnlimited));
    updateChildLayout();
    updatePendingViewFrames();
    createKeyViewLoop();
    setLayoutCacheEnabled(false);
    --refreshingViews_;
    RefreshMarkedViews();  // values changed late in the pass, after their views were refreshed
    release();
}

void SUIBaseElement::updateTopLevelLayout() {
    if (parent_)
        parent_->updateTopLevelLayout();
    else
        updateLayoutAll();
}

void SUIBaseElement::updateElementSizeWithMax(NSSize offered) {
    layoutState_ = LayoutState::Fresh;
    lastOffered_ = offered;
    NSSize minimum = minContentSize(), maximum = maxContentSize();
    NSRect border = borderRectFromElementSize(offered);
    NSRect content = contentRectFromBorderSize(border.size);
    NSSize limit{content.size.width > maximum.width ? maximum.width : content.size.width,
                 std::min(maximum.height, content.size.height)};
    Padding p = layoutPadding();
    // A maximum that binds caps the border, which the result is taken as; the children have that
    // less the inner padding, or they would reach out of the content area (a wrapping text in a
    // box of limited width).
    const Padding inner = innerPadding();
    NSSize offer{limit.width - p.left - p.right, limit.height - p.top - p.bottom};
    if (maximum.width < content.size.width) offer.width = std::max<CGFloat>(0, offer.width - inner.left - inner.right);
    if (maximum.height < content.size.height) offer.height = std::max<CGFloat>(0, offer.height - inner.top - inner.bottom);
    beginUpdatingChildSizesWithMax(offer);
    for (SUIBaseElement* child : childEnumeratorForMeasurement()) {
        if (child->isCollapsed()) continue;  // keeps its previous size
        child->updateElementSizeWithMax(maxLayoutSizeForNextChild());
        lastChildHasElementSize(child->elementSize());
    }
    doneUpdatingChildSizes();
    NSSize desired = desiredContentSizeWithMax(limit);
    CGFloat width = std::min(std::max(minimum.width, desired.width), limit.width);
    CGFloat height = std::min(std::max(minimum.height, desired.height), limit.height);
    setBorderSize(NSMakeSize(width, height));
    measuredSize_ = elementRect_.size;
}

bool SUIBaseElement::updateStaleLayout() {
    SUIRef<SUIBaseElement> keep(this);
    ++refreshingViews_;
    const bool laidOut = LayOutStaleParts();
    --refreshingViews_;
    // Changes that need no layout (a binding's new result among them) are drawn all the same.
    RefreshMarkedViews();
    return laidOut;
}

bool SUIBaseElement::LayOutStaleParts() {
    validateLoadedBindingsInTree();
    std::vector<SUIRef<SUIBaseElement>> stale;
    bool whole = false;
    CollectStaleLayout(stale, whole);
    if (whole) return false;
    if (stale.empty()) return true;
    // Every view follows its element's values, as in the whole tree's run (some looks follow state
    // that marks nothing, a button's hovered state); what that changes is laid out with the rest.
    ensureViewHierarchyInSuperview(nullptr);
    stale.clear();
    CollectStaleLayout(stale, whole);
    if (whole) return false;
    for (const SUIRef<SUIBaseElement>& element : stale) {
        if (element->layoutState_ == LayoutState::Fresh) continue;  // measured with an ancestor
        // From the parent up: a parent may read its children's values when it places them.
        SUIBaseElement* boundary = element->parent_;
        while (boundary && (boundary->isVirtualElement() || !boundary->RelayOutInPlace())) boundary = boundary->parent_;
        if (!boundary) return false;
    }
    return true;
}

void SUIBaseElement::CollectStaleLayout(std::vector<SUIRef<SUIBaseElement>>& stale, bool& whole) {
    if (isCollapsed()) return;  // measured when it is expanded, by the whole tree's run
    if (layoutState_ == LayoutState::Whole) whole = true;
    if (layoutState_ == LayoutState::Stale) stale.emplace_back(this);
    for (const SUIRef<SUIBaseElement>& child : children_) child->CollectStaleLayout(stale, whole);
}

bool SUIBaseElement::RelayOutInPlace() {
    // The window's own size is the host's to keep: its pass runs whole.
    if (isWindow() || !parent_) return false;
    NSView* outer = outermostView();
    if (!outer || !outer->superview()) return false;
    const NSRect placed = elementRect_;
    const NSSize measured = measuredSize_;
    setLayoutCacheEnabled(true);
    updateElementSizeWithMax(lastOffered_);
    const bool kept = NSEqualSizes(measuredSize_, measured);
    if (kept) {
        setElementFrame(placed);
        updateChildLayout();
        updatePendingViewFrames();
    }
    setLayoutCacheEnabled(false);
    return kept;
}

void SUIBaseElement::updateChildLayout() {
    if (viewFramesPending_) updateViewFrames();
    if (isCollapsed()) return;
    arrangeChildrenInRect(layoutRect_);
    for (SUIBaseElement* child : ElementChildren()) child->updateChildLayout();
}

void SUIBaseElement::updatePendingViewFrames() {
    if (viewFramesPending_) updateViewFrames();
    for (const SUIRef<SUIBaseElement>& child : children_) child->updatePendingViewFrames();
}

void SUIBaseElement::setLayoutCacheEnabled(bool enabled) {
    if (!layoutCache_) layoutCache_ = SUIObjectCache::objectCache();
    layoutCache_->setEnabled(enabled);
    ForgetLayoutValues();
    for (SUIBaseElement* child : ElementChildren()) child->setLayoutCacheEnabled(enabled);
}

NSObject* SUIBaseElement::cachedLayoutObject(CFStringRef key) { return layoutCache_ ? layoutCache_->objectForKey(key) : nullptr; }

void SUIBaseElement::setCachedLayoutObject(NSObject* object, CFStringRef key) {
    if (layoutCache_) layoutCache_->setObject(object, key);
}
