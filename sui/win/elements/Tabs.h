#pragma once
// Tabbed pages. A TabContainer takes its look from a markup template, read once before any tab:
// the template's "TabContent" element receives the Tab pages and its optional "TabButtons"
// element one TabButton per page (tab i is child i of both). Only the selected page is visible;
// the others are hidden, not collapsed, so they keep their layout. The buttons are radio buttons
// drawn as push buttons, in one radio group per container, so that two containers on one screen
// keep their own selections.
#include "sui/win/elements/StackPanels.h"
#include "sui/win/elements/ToggleButtons.h"

class Tab;

class TabContainer : public OverlapPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    // Only Tab children, and only once the template holds a "TabContent" element.
    int AddChild(Element* child) override;

    // Reads the template resource (write-only; once, before any child). 5 when a child exists,
    // 4 for an empty identifier, 9 (with a trace line) when the template does not read.
    int SetTemplate(const WCHAR* identifier);
    int SetTabButtonImageId(const WCHAR* id);
    const WCHAR* GetTabButtonImageId() const { return buttonImageId_.c_str(); }

    Element* GetTabContent() { return FindElementWithId(u"TabContent"); }
    Element* GetTabButtons() { return FindElementWithId(u"TabButtons"); }
    int GetTabCount();
    Element* GetTab(int index);
    // -1 while none is selected.
    int GetSelectedIndex() const { return selectedIndex_; }
    // Hides the old page (OnTabDeselected), shows the new one (OnTabSelected) and selects its
    // button; nothing when the index is the selected one, unless forced.
    void SelectTab(int index, bool force = false);
    // The next (previous) tab whose own Collapsed is not set, wrapping round.
    void NextTab() { StepTab(1); }
    void PreviousTab() { StepTab(-1); }
    // Detaches tab i and its button and hands the tab to the caller (null for a bad index). The
    // selection stays on the same page when an earlier one goes (its index moves down, no event);
    // when the selected page itself goes, the page now at its place (or the last) is selected.
    Element* RemoveTab(int index);
    // Adds an element to "TabButtons" directly: 7 when the template has none.
    int AddTabButton(Element* button);
    // A page read from markup is added before its attributes are set: one that turns out to be
    // collapsed gives up the selection it took, so that the next open page is selected.
    void PassOverCollapsedPage(Tab* tab);

private:
    int AddTab(Element* content, Tab* tab);
    void StepTab(int step);
    // The group every button of this container shares.
    SuiString ButtonGroupId(Element* buttons) const;

    SuiString buttonImageId_;
    int selectedIndex_ = -1;
    bool templateFailed_ = false;
};

// One page: a vertical stack with the caption its button shows.
class Tab : public VerticalPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    // The markup's character data is the caption (layout white space is ignored).
    int SetTextContent(const WCHAR* text) override;
    // Collapsing a page collapses its button too.
    bool CanChangeCollapsed(bool collapsed) override;
    void OnMarkupLoaded() override;

    int SetText(const WCHAR* text);
    int SetTextResource(UINT id);
    const WCHAR* GetText() const { return text_.c_str(); }
    // The page's button, found through the nearest container; null when it has none.
    RadioButton* GetButton();

private:
    SuiString text_;
};

// A container's button for one page; only the container makes them.
class TabButton : public RadioButton {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    TabButton();
    // Its own selection by the user selects its page and goes no further.
    bool OnRadioButtonSelected(Element* source) override;
};

// The element as a TabContainer, or null.
TabContainer* AsTabContainer(Element* element);
// The element itself or its nearest ancestor that is a TabContainer.
TabContainer* FindTabContainerAncestor(Element* element);
