/*
 * A TabContainer loads a template document as its first child and then accepts only Tab children.
 * Each page goes into the template's content element, and a TabButton for it goes into the button
 * element, page and button at the same index. selectedIndex_ names the one visible page. SelectTab
 * hides and reports the old page, then shows and reports the new one and checks its button. A
 * TabButton click and StepTab both go through SelectTab. Template must be set before any Tab is
 * added, and a Tab finds its button again by its own index among the pages.
 */
#include "sui/win/elements/Tabs.h"

#include <cstdint>
#include <new>

#include "sui/core/CorePlatform.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/SuiStringSources.h"

SUI_DEFINE_ELEMENT_TYPE(TabContainer, OverlapPanel, u"TabContainer")
SUI_DEFINE_ELEMENT_TYPE(Tab, VerticalPanel, u"Tab")
SUI_DEFINE_ELEMENT_TYPE(TabButton, RadioButton, u"TabButton")

namespace {

const PropertyTable<TabContainer>& TabContainerProperties() {
    using T = TabContainer;
    static const PropertyRow<TabContainer> rows[] = {
        Property<TextValue, T, &T::SetTabButtonImageId, &T::GetTabButtonImageId>(u"TabButtonImageId"),
        Property<TextValue, T, &T::SetTemplate>(u"Template"),
    };
    static const PropertyTable<TabContainer> table(rows);
    return table;
}

const PropertyTable<Tab>& TabProperties() {
    using T = Tab;
    static const PropertyRow<Tab> rows[] = {
        Property<TextValue, T, &T::SetText, &T::GetText>(u"Text"),
    };
    static const PropertyTable<Tab> table(rows);
    return table;
}

// The container's own failures, registered with their texts once in each run of the framework.
int TabChildrenOnlyResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"'TabContainer' elements can only have 'Tab' children.");
}
int TemplateFailedResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(
        code, u"The template resource specified by the 'Template' property on the 'TabContainer' element failed to load.");
}
int TemplateMissingResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(
        code, u"The 'Template' property must be set on the 'TabContainer' element before adding 'Tab' elements.");
}

int ChildIndexOf(Element* parent, Element* child) {
    if (!parent) return -1;
    for (int i = 0; i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == child) return i;
    return -1;
}

// Returns null for a missing buttons element, for an index out of range (including −1 from
// ChildIndexOf) or for a child that isn't a RadioButton.
RadioButton* TabButtonAt(Element* buttons, int index) {
    Element* button = buttons && index >= 0 && index < buttons->GetChildCount() ? buttons->GetChild(index) : nullptr;
    return button ? button->As<RadioButton>() : nullptr;
}

}  // namespace

TabContainer* AsTabContainer(Element* element) { return element ? element->As<TabContainer>() : nullptr; }

TabContainer* FindTabContainerAncestor(Element* element) {
    for (Element* e = element; e; e = e->GetParent())
        if (TabContainer* container = AsTabContainer(e)) return container;
    return nullptr;
}

// ---- TabContainer -----------------------------------------------------------------------------

Element* TabContainer::Create() { return new (std::nothrow) TabContainer; }

int TabContainer::SetProperty(const WCHAR* name, const WCHAR* value) {
    return TabContainerProperties().Set(*this, name, value, [&] { return OverlapPanel::SetProperty(name, value); });
}

int TabContainer::EnumeratePropertyNames(NameList& names) {
    TabContainerProperties().Enumerate(names);
    return OverlapPanel::EnumeratePropertyNames(names);
}

bool TabContainer::GetProperty(const WCHAR* name, SuiString& value) {
    return TabContainerProperties().Get(*this, name, value, [&] { return OverlapPanel::GetProperty(name, value); });
}

int TabContainer::SetTemplate(const WCHAR* identifier) {
    // The template root becomes the first child, so once any child is in place the template can't
    // be set again.
    if (GetChildCount() > 0) return kSuiSetOnlyOnce;
    if (IsNullOrEmpty(identifier)) return kSuiInvalidValue;
    // Read through the thread's chain of documents: a template that names the document it is
    // read from, directly or through another, is refused there instead of recursing.
    ElementParser parser;
    Element* root = parser.ParseResource(identifier, nullptr);
    // On failure, templateFailed_ makes later Tabs report that the template failed to load rather
    // than that it was never set. The parser's error text goes to the trace.
    if (!root) {
        templateFailed_ = true;
        SuiString line;
        line.Format(u"TabContainer: the template '%1' did not load: %2", identifier, parser.GetErrorText());
        SuiTraceText(line.c_str());
        return kSuiResourceNotLoaded;
    }
    root->SetFillHorizontal(true);
    root->SetFillVertical(true);
    const int result = OverlapPanel::AddChild(root);
    if (result != kSuiOk) {
        templateFailed_ = true;
        delete root;
    }
    return result;
}

int TabContainer::SetTabButtonImageId(const WCHAR* id) {
    // Null counts as empty, and an unchanged id returns before the buttons are touched. A new id
    // is pushed to every existing TabButton, and AddTab gives it to buttons added later.
    if (buttonImageId_.Equals(id ? id : u"")) return kSuiOk;
    buttonImageId_ = SuiString(id ? id : u"");
    Element* buttons = GetTabButtons();
    for (int i = 0; buttons && i < buttons->GetChildCount(); ++i)
        if (TabButton* button = buttons->GetChild(i)->As<TabButton>()) button->SetMarkImageId(buttonImageId_.c_str());
    return kSuiOk;
}

int TabContainer::AddChild(Element* child) {
    // A null child is accepted and ignored. Anything other than a Tab is refused, and so is a Tab
    // while the template provides no content element.
    if (!child) return kSuiOk;
    Tab* tab = child->As<Tab>();
    if (!tab) return TabChildrenOnlyResult();
    Element* content = GetTabContent();
    if (!content) return templateFailed_ ? TemplateFailedResult() : TemplateMissingResult();
    return AddTab(content, tab);
}

// The buttons element's address, in hex, becomes the radio group id. All buttons of one container
// therefore share a group, kept apart from other containers' groups while both containers exist.
SuiString TabContainer::ButtonGroupId(Element* buttons) const {
    SuiString id;
    id.Format(u"__Tab_%1!I64x!", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buttons)));
    return id;
}

// A page is shown and selected only while selectedIndex_ is −1 and the page isn't collapsed; other
// pages start hidden. A missing buttons element, a failed TabButton allocation or a refused button
// still leaves the page added and returns kSuiOk.
int TabContainer::AddTab(Element* content, Tab* tab) {
    tab->SetFillHorizontal(true);
    tab->SetFillVertical(true);
    const bool select = selectedIndex_ < 0 && !tab->GetCollapsed();
    tab->SetVisible(select);
    const int result = content->AddChild(tab);
    if (result != kSuiOk) return result;
    Element* buttons = GetTabButtons();
    if (!buttons) return kSuiOk;
    auto* button = new (std::nothrow) TabButton;
    if (!button) return kSuiOk;  // the page stays, without a button
    button->SetCollapsed(tab->GetCollapsed());
    button->SetMarkImageId(buttonImageId_.c_str());
    button->SetText(tab->GetText());
    button->SetRadioGroupId(ButtonGroupId(buttons).c_str());
    if (buttons->AddChild(button) != kSuiOk) {
        delete button;
        return kSuiOk;
    }
    // SelectTab runs only after the button is added, so it finds and checks the button at the new
    // page's index.
    if (select) SelectTab(content->GetChildCount() - 1);
    return kSuiOk;
}

// Only the selected page is affected. It is hidden, its button is unchecked and the selection is
// left at −1, with no other page chosen in its place.
void TabContainer::PassOverCollapsedPage(Tab* tab) {
    Element* content = GetTabContent();
    if (selectedIndex_ < 0 || ChildIndexOf(content, tab) != selectedIndex_) return;
    tab->SetVisible(false);
    if (RadioButton* button = TabButtonAt(GetTabButtons(), selectedIndex_)) button->SetSelected(false);
    selectedIndex_ = -1;
}

int TabContainer::AddTabButton(Element* button) {
    Element* buttons = GetTabButtons();
    return buttons ? buttons->AddChild(button) : kSuiOnlyOneChild;
}

int TabContainer::GetTabCount() {
    Element* content = GetTabContent();
    return content ? content->GetChildCount() : 0;
}

Element* TabContainer::GetTab(int index) {
    Element* content = GetTabContent();
    return content && index >= 0 && index < content->GetChildCount() ? content->GetChild(index) : nullptr;
}

void TabContainer::SelectTab(int index, bool force) {
    // Reselecting the current index does nothing unless force is set. RemoveTab forces a reselect
    // after the page at that index has changed.
    if (index == selectedIndex_ && !force) return;
    Element* content = GetTabContent();
    if (!content) return;
    const int count = content->GetChildCount();
    // The old page is hidden and reported only when its index differs from the new one, so a
    // forced reselect raises no deselect event.
    if (selectedIndex_ >= 0 && selectedIndex_ < count && selectedIndex_ != index) {
        Element* old = content->GetChild(selectedIndex_);
        old->SetVisible(false);
        RaiseTabDeselected(this, old);
    }
    // selectedIndex_ takes the index even when it is out of range, so −1 clears the selection
    // without showing any page.
    selectedIndex_ = index;
    if (index < 0 || index >= count) return;
    Element* page = content->GetChild(index);
    // The selected event is raised before the page becomes visible, and the button is checked only
    // if it isn't checked already.
    RaiseTabSelected(this, page);
    page->SetVisible(true);
    RadioButton* button = TabButtonAt(GetTabButtons(), index);
    if (button && !button->GetSelected()) button->SetSelected(true);
}

void TabContainer::StepTab(int step) {
    Element* content = GetTabContent();
    const int count = content ? content->GetChildCount() : 0;
    if (count == 0) return;
    // home is the fallback when every page is collapsed: the selected page, or page 0 when there
    // is no valid selection. Without a selection, the search starts at the first page going
    // forward and at the last page going back.
    const int home = selectedIndex_ >= 0 && selectedIndex_ < count ? selectedIndex_ : 0;
    const int start = selectedIndex_ >= 0 ? selectedIndex_ + step : (step > 0 ? 0 : count - 1);
    // The first page whose own Collapsed is not set; round to the selected one when all are.
    int found = home;
    for (int tried = 0; tried < count; ++tried) {
        // The double modulo keeps negative positions in range. With 4 pages and a start of −1,
        // ((−1 % 4) + 4) % 4 = 3. Stepping forward from page 3 gives a start of 4, which wraps to
        // 0.
        const int index = ((start + step * tried) % count + count) % count;
        if (!content->GetChild(index)->GetCollapsed()) {
            found = index;
            break;
        }
    }
    SelectTab(found);
}

Element* TabContainer::RemoveTab(int index) {
    Element* content = GetTabContent();
    if (!content || index < 0 || index >= content->GetChildCount()) return nullptr;
    // The removed page is returned, not deleted. The button at the same index is removed and
    // deleted.
    Element* removed = content->RemoveChild(index);
    if (!removed) return nullptr;
    Element* buttons = GetTabButtons();
    if (buttons && index < buttons->GetChildCount()) delete buttons->RemoveChild(index);
    const int count = content->GetChildCount();
    // Removing a page after the selected one leaves the index alone. Removing the selected page
    // moves the selection to the page now at that index, or to the new last page. With pages 0–2
    // and page 2 selected, removing it selects page 1; removing the only page leaves −1.
    if (index < selectedIndex_) {
        // The same page stays selected; only its place moved.
        --selectedIndex_;
    } else if (index == selectedIndex_) {
        if (selectedIndex_ >= count) selectedIndex_ = count - 1;
        if (selectedIndex_ >= 0) SelectTab(selectedIndex_, true);
    }
    return removed;
}

// ---- Tab --------------------------------------------------------------------------------------

Element* Tab::Create() { return new (std::nothrow) Tab; }

int Tab::SetProperty(const WCHAR* name, const WCHAR* value) {
    return TabProperties().Set(*this, name, value, [&] { return VerticalPanel::SetProperty(name, value); });
}

int Tab::EnumeratePropertyNames(NameList& names) {
    TabProperties().Enumerate(names);
    return VerticalPanel::EnumeratePropertyNames(names);
}

bool Tab::GetProperty(const WCHAR* name, SuiString& value) {
    return TabProperties().Get(*this, name, value, [&] { return VerticalPanel::GetProperty(name, value); });
}

// Null or whitespace-only content is ignored and leaves the current text as it is.
int Tab::SetTextContent(const WCHAR* text) { return IsNullOrWhitespace(text) ? kSuiOk : SetText(text); }

int Tab::SetText(const WCHAR* text) {
    // Null is stored as empty, and a change also renames this page's button.
    if (text_.Equals(text ? text : u"")) return kSuiOk;
    text_ = SuiString(text ? text : u"");
    if (RadioButton* button = GetButton()) button->SetText(text_.c_str());
    return kSuiOk;
}

int Tab::SetTextResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    return SetText(loaded.c_str());
}

// Collapsing or expanding a page does the same to its button, and the change itself is always
// allowed.
bool Tab::CanChangeCollapsed(bool collapsed) {
    if (RadioButton* button = GetButton()) button->SetCollapsed(collapsed);
    return true;
}

void Tab::OnMarkupLoaded() {
    VerticalPanel::OnMarkupLoaded();
    // Once its markup has loaded, a collapsed page gives up the selection if it holds it. The
    // container does nothing for a page that isn't selected.
    if (!GetCollapsed()) return;
    if (TabContainer* container = FindTabContainerAncestor(GetParent())) container->PassOverCollapsedPage(this);
}

// Finds the button by this page's index in the nearest container's content. Returns null when the
// page sits in no container or has no button.
RadioButton* Tab::GetButton() {
    TabContainer* container = FindTabContainerAncestor(GetParent());
    if (!container) return nullptr;
    return TabButtonAt(container->GetTabButtons(), ChildIndexOf(container->GetTabContent(), this));
}

// ---- TabButton --------------------------------------------------------------------------------

TabButton::TabButton() {
    // Drawn like a push button, with no focus rectangle, and left out of the keyboard tab order.
    SetLooksLikeButton(true);
    SetHideFocusRect(true);
    SetIsTabStop(false);
}

// Acts only on its own selection. A notice from another source, or one that arrives while this
// button is unchecked, returns true without change. Otherwise it selects the page at its own index
// among the buttons and returns false.
bool TabButton::OnRadioButtonSelected(Element* source) {
    if (source != this || !GetSelected()) return true;
    if (TabContainer* container = FindTabContainerAncestor(GetParent())) container->SelectTab(ChildIndexOf(GetParent(), this));
    return false;
}
