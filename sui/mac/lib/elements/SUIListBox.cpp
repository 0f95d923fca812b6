/*
 * Implements the list box as a scroll view whose document view is a list view, plus the item
 * element that fills each row. initializeView builds the list view and points its click and
 * double-click actions at listBoxHit and listBoxDoubleHit. updateView pushes the item count,
 * disabled state, colours and clamped selection into the list view. arrangeChildrenInRect reads
 * the row height that desiredContentSizeWithMax stored in the list view, so measuring must come
 * before arranging. SelectedIndex is the shared state: clicks write it, and its change handler
 * pushes it to the list view and to each item's highlight.
 */
#include "sui/mac/lib/elements/SUIListBox.h"

#include <algorithm>

#include "host/mac/NSColor.h"
#include "host/mac/NSScrollView.h"
#include "sui/mac/lib/util/SUIStrings.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/views/SNTextView.h"
#include "sui/mac/lib/views/SUIListBoxView.h"
#include "sui/mac/lib/views/SUIScrollView.h"

namespace {

// The outer view is only the scroll view; initializeView adds the list view inside it.
NSView* ListBoxMakeView(NSRect frame) { return new SUIScrollView(frame); }
NSView* ListBoxItemMakeView(NSRect frame) { return new SUIListBoxItemView(frame); }

// A null name never matches, and the whole string must be equal, not a prefix.
bool ListBoxIs(const char16_t* name, const char16_t* wanted) { return name && std::u16string(name) == wanted; }

// The frame of a scroll view whose content area is `content`: the bezel border and the vertical
// scroller around it.
NSSize ListBoxFrameSizeForContentSize(NSSize content) {
    // The +2 is the bezel border in each direction. For example, content of 80 x 60 gives a frame
    // of (80 + scroller width + 2) x 62.
    return NSMakeSize(content.width + NSScroller::scrollerWidth() + 2, content.height + 2);
}

}  // namespace

SUIBaseElement::ViewFactory SUIListBox::viewClass() const { return &ListBoxMakeView; }

SUIListBox::~SUIListBox() {
    // initializeView made this element the list's action target, so the target is cleared to keep
    // later actions from reaching it.
    if (SUIListBoxView* list = listBoxView()) list->setTarget(nullptr);
}

// Null when there is no outer view yet, or when it is not a SUIScrollView.
SUIScrollView* SUIListBox::scrollView() const { return dynamic_cast<SUIScrollView*>(outerContentView()); }

SUIListBoxView* SUIListBox::listBoxView() const {
    SUIScrollView* scroll = scrollView();
    // Null until initializeView has installed the list as the document view.
    return scroll ? dynamic_cast<SUIListBoxView*>(scroll->documentView()) : nullptr;
}

NSView* SUIListBox::innerContentView() const {
    SUIListBoxView* list = listBoxView();
    // Before the list exists, the base class's inner view is answered instead.
    return list ? static_cast<NSView*>(list) : SUIBaseElement::innerContentView();
}

// Keyboard focus goes to the list view, not the scroll view; this is null before initialization.
NSView* SUIListBox::focusProxy() { return listBoxView(); }

void SUIListBox::initializeView(NSView* view) {
    SUIBaseElement::initializeView(view);
    auto* scroll = dynamic_cast<SUIScrollView*>(view);
    // Any other view type gets only the base initialization.
    if (!scroll) return;
    scroll->setHasVerticalScroller(true);
    scroll->setHasHorizontalScroller(false);
    scroll->setBorderType(NSBezelBorder);
    NSSize content = scroll->contentSize();
    // The list starts at the clip area's size; arrangeChildrenInRect later sets its height to rows
    // × row height.
    auto* list = new SUIListBoxView(NSMakeRect(0, 0, content.width, content.height));
    list->setTarget(this);
    list->setAction(sel(&SUIListBox::listBoxHit));
    list->setDoubleAction(sel(&SUIListBox::listBoxDoubleHit));
    scroll->setDocumentView(list);
    // The scroll view now holds the list, so the reference taken by new is given up here.
    list->release();
    // The scroll view draws the focus ring while the list is first responder.
    scroll->viewHelper()->setInterceptFocusOfView(list);
}

void SUIListBox::updateView(NSView* view) {
    if (SUIListBoxView* list = listBoxView()) {
        // Only items that are not collapsed count, matching the row indices.
        list->setItemCount(itemCount());
        list->setDisabled(isTrueDisabled());
        // Values that are not colours become null through the dynamic_cast.
        list->setSeparatorColor(dynamic_cast<NSColor*>(valueForProperty(u"ItemSeparatorColor", false)));
        list->setBackgroundColor(dynamic_cast<NSColor*>(valueForProperty(u"BackgroundColor", false)));
        list->setHighlightedBackgroundColor(dynamic_cast<NSColor*>(valueForProperty(u"HighlightedBackgroundColor")));
        // Runs last so that a stale index is checked against the item count just set.
        updateSelectedIndex();
    }
    SUIBaseElement::updateView(view);
}

std::vector<SUIBaseElement*> SUIListBox::Items() {
    std::vector<SUIBaseElement*> items;
    // Collapsed children are skipped, so an index into this vector is a row index.
    for (SUIBaseElement* child : ElementChildren())
        if (!child->isCollapsed()) items.push_back(child);
    return items;
}

int SUIListBox::itemCount() { return static_cast<int>(Items().size()); }

void SUIListBox::updateSelectedIndex() {
    NSObject* value = valueForProperty(u"SelectedIndex", false);
    // With no own value there is no selection (-1). For example, a stored "2" gives 2.
    int selected = value ? intValueForProperty(u"SelectedIndex") : -1;
    // With 3 items, an index of 3 or more is written back as "-1" and the list shows no selection.
    if (selected >= itemCount()) {
        setValueForProperty(u"-1", u"SelectedIndex");
        selected = -1;
    }
    if (SUIListBoxView* list = listBoxView()) list->setSelectedIndex(selected);
}

// The offered maximum is ignored: the size comes only from the items and the row limits.
NSSize SUIListBox::desiredContentSizeWithMax(NSSize) {
    CGFloat width = 0, height = 0;
    // A collapsed item has no row (and keeps the size it had before it was collapsed).
    auto children = Items();
    for (SUIBaseElement* child : children) {
        width = std::max(width, child->elementSize().width);
        height = std::max(height, child->elementSize().height);
    }
    // With no items, or items of zero size, a row is 80 x 20.
    if (width == 0) width = 80;
    if (height == 0) height = 20;
    // Exposed through itemSize().
    m_itemSize = NSMakeSize(width, height);
    int rows = static_cast<int>(children.size());
    // MaxItemsVisible is applied after MinItemsVisible, so it wins when they conflict. With 2
    // items, Min 6 and Max 4: max(2,6) = 6, then min(6,4) = 4 rows. With 5 items, Min 3 and Max 4,
    // the result is also 4.
    rows = std::max(rows, intValueForProperty(u"MinItemsVisible"));
    rows = std::min(rows, intValueForProperty(u"MaxItemsVisible"));
    rows = std::max(rows, 0);
    // arrangeChildrenInRect reads this row height back from the list.
    if (SUIListBoxView* list = listBoxView()) list->setItemHeight(height);
    // For example, 4 rows of 20 give a content height of 80 and a frame height of 82.
    return ListBoxFrameSizeForContentSize(NSMakeSize(width, rows * height));
}

SUIBaseElement::Padding SUIListBox::layoutPadding() {
    SUIScrollView* scroll = scrollView();
    if (!scroll) return {};
    // The padding is the gap between the scroll view's frame and its clip view.
    NSRect frame = scroll->frame(), clip = scroll->contentView()->frame();
    Padding p;
    p.left = clip.origin.x;
    // The top is measured down from the frame's height to the clip's upper edge. A 100 x 62 frame
    // with its clip at (1,1) and 80 x 60 gives left 1, top 1, right 19 and bottom 1.
    p.top = frame.size.height - NSMaxY(clip);
    p.right = frame.size.width - clip.size.width - p.left;
    p.bottom = frame.size.height - clip.size.height - p.top;
    return p;
}

void SUIListBox::arrangeChildrenInRect(NSRect) {
    SUIListBoxView* list = listBoxView();
    SUIScrollView* scroll = scrollView();
    if (!list || !scroll) return;
    CGFloat rowHeight = list->itemHeight();
    auto children = Items();
    // The list keeps its scroll position through the new frame of a layout pass.
    NSPoint scrolled = scroll->documentVisibleRect().origin;
    // The width is the clip width, so no horizontal scrolling is needed; the height is rows × row
    // height, e.g. 4 × 20 = 80.
    list->setFrame(NSMakeRect(0, 0, scroll->contentSize().width, children.size() * rowHeight));
    if (!NSEqualPoints(scroll->documentVisibleRect().origin, scrolled)) {
        // Reflecting the clip view keeps the scroller in step with the restored origin.
        scroll->contentView()->scrollToPoint(scrolled);
        scroll->reflectScrolledClipView(scroll->contentView());
    }
    NSRect b = list->bounds();
    CGFloat y = b.origin.y;
    for (SUIBaseElement* child : children) {
        // Rows follow each other from the list bounds' origin, each one row height further: 0, 20,
        // 40 for a height of 20.
        placeChildWithFrame(child, NSMakeRect(b.origin.x, y, b.size.width, rowHeight), false);
        y += rowHeight;
    }
}

bool SUIListBox::handlePropertyChanged(const char16_t* name) {
    // The base handling always runs; any other property name returns its result unchanged.
    bool result = SUIBaseElement::handlePropertyChanged(name);
    if (!ListBoxIs(name, u"SelectedIndex")) return result;
    NSObject* own = valueForProperty(u"SelectedIndex", false);
    int selected = own ? intValueForProperty(u"SelectedIndex") : 0;
    if (SUIListBoxView* list = listBoxView()) {
        // An unset value shows no selection in the list view.
        list->setSelectedIndex(own ? selected : -1);
        list->scrollSelectedItemToVisible();
        list->setNeedsDisplay(true);
    }
    // The index counts the rows: the items that are not collapsed.
    int row = 0;
    // row++ runs only for items that are not collapsed, thanks to the short-circuit. For children
    // A, B (collapsed) and C with index 1, only C is highlighted, and B is always unhighlighted.
    for (SUIBaseElement* child : ElementChildren()) child->setHighlighted(!child->isCollapsed() && row++ == selected);
    return true;
}

void SUIListBox::listBoxHit(NSObject* sender) {
    auto* list = dynamic_cast<SUIListBoxView*>(sender);
    if (!list) return;
    // The list's index is stored as decimal text; -1 is stored when the list reports no selection.
    setValueForProperty(SUIDecimal(list->selectedIndex()).c_str(), u"SelectedIndex");
    if (host()) host()->controlHit(this);
}

void SUIListBox::listBoxDoubleHit(NSObject*) {
    // The double click only reports; it does not change the selection.
    if (host()) host()->controlDoubleClicked(this);
}

// ---- ListBoxItem ----

SUIDefaults* SUIListBoxItem::elementDefaults() const {
    // Built once on first use and shared by every item: 2 points of padding on each side.
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys(
            {{u"2", u"PaddingTop"}, {u"2", u"PaddingRight"}, {u"2", u"PaddingBottom"}, {u"2", u"PaddingLeft"}});
        made->setName(u"ListBoxItem");
        return made;
    }();
    return defaults;
}

SUIBaseElement::ViewFactory SUIListBoxItem::viewClass() const { return &ListBoxItemMakeView; }

SUIListBoxItem::~SUIListBoxItem() {
    // The text view was added to the item's view in initializeView, so it is detached here.
    if (m_textView) m_textView->removeFromSuperview();
}

void SUIListBoxItem::initializeView(NSView* view) {
    SUIBaseElement::initializeView(view);
    // Adopt takes the reference made by new. With no view, the text view gets an empty rect and
    // stays unattached.
    m_textView = SUIRef<SNTextView>::Adopt(new SNTextView(view ? view->bounds() : NSRect{}));
    m_textView->setVerticalAlignment(1);
    if (view) view->addSubview(m_textView.get());
}

void SUIListBoxItem::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    if (!m_textView) return;
    // The text covers the whole outer view.
    if (NSView* outer = outerContentView()) m_textView->setFrame(outer->bounds());
    // An item with a child hides its own text so that the child shows instead.
    m_textView->setHidden(childCount() > 0);
    m_textView->setAttributedString(SUIAttributedTextOf(this));
}

NSSize SUIListBoxItem::desiredContentSizeWithMax(NSSize size) {
    auto children = ElementChildren();
    // More than one child is reported, and only the first child is used after that.
    if (children.size() > 1) SUI_ASSERT_FAILED(this, "lib/elements/SUIListBoxItem", "List box item has more than one child");
    // A child, when present, decides the item's size.
    if (!children.empty()) return children[0]->desiredContentSizeWithMax(size);
    if (!m_textView) return NSSize{};
    // The current text is set before measuring, so the size matches what updateView will show.
    m_textView->setAttributedString(SUIAttributedTextOf(this));
    return m_textView->textSizeForWidth(size.width);
}

void SUIListBoxItem::arrangeChildrenInRect(NSRect rect) {
    auto children = ElementChildren();
    if (children.size() > 1) SUI_ASSERT_FAILED(this, "lib/elements/SUIListBoxItem", "List box item has more than one child");
    // The one child fills the item's whole rect.
    if (!children.empty()) placeChildWithFrame(children[0], rect, true);
    // The text view follows the outer view's bounds in each layout pass.
    if (m_textView) if (NSView* outer = outerContentView()) m_textView->setFrame(outer->bounds());
}
