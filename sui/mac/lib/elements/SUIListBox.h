#pragma once
// The markup elements "ListBox" and "ListBoxItem": a scrolling single-selection list whose rows
// are its items that are not collapsed (rows, clicks and SelectedIndex count those alike), laid out
// as equal rows (the largest item width and height; 80 x 20 for items
// without a size) inside a list view that is the document view of a scroll view. The box is at
// least MinItemsVisible and at most MaxItemsVisible rows tall. The selected row is SelectedIndex;
// each action of the list view stores it and reports controlHit (a double click also
// controlDoubleClicked), so hosts treat reports as idempotent. Setting SelectedIndex highlights
// that item and scrolls it into view without a report; an index at or past the end becomes -1 at
// the next view update. Each item shows its own text, or its one child instead.
#include "sui/mac/lib/elements/SUIBaseElement.h"

class SUIListBoxView;
class SUIScrollView;
class SNTextView;

class SUIListBox : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"ListBox"; }
    int maxChildren() const override { return 2147483647; }
    ViewFactory viewClass() const override;
    SUIScrollView* scrollView() const;
    SUIListBoxView* listBoxView() const;
    NSView* innerContentView() const override;
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    // The items that have a row: those not collapsed, in child order.
    std::vector<SUIBaseElement*> Items();
    int itemCount();
    void updateSelectedIndex();
    NSSize desiredContentSizeWithMax(NSSize size) override;
    Padding layoutPadding() override;
    void arrangeChildrenInRect(NSRect rect) override;
    bool handlePropertyChanged(const char16_t* name) override;
    void listBoxHit(NSObject* sender);
    void listBoxDoubleHit(NSObject* sender);
    bool isFocusable() override { return !isTrueDisabled(); }
    NSView* focusProxy() override;

    NSSize itemSize() const { return m_itemSize; }

protected:
    ~SUIListBox() override;

private:
    NSSize m_itemSize{};
};

class SUIListBoxItem : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"ListBoxItem"; }
    SUIDefaults* elementDefaults() const override;
    int maxChildren() const override { return 1; }
    ViewFactory viewClass() const override;
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    NSSize desiredContentSizeWithMax(NSSize size) override;
    void arrangeChildrenInRect(NSRect rect) override;
    void setIsSelected(bool selected) { m_selected = selected; }
    SNTextView* textView() const { return m_textView.get(); }

protected:
    ~SUIListBoxItem() override;

private:
    SUIRef<SNTextView> m_textView;
    bool m_selected = false;
};
