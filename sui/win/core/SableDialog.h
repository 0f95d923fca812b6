#pragma once
// Dialogs whose content sits in a frame loaded from markup (title, icon, co-brand link, the content
// area "DialogContent" and the button row "DialogButtons"): every element the dialog's own markup
// adds is routed into its place in the frame. A wizard's content area holds the page panel
// "WizardPages", one child per page, one page visible at a time; the commands Next (50) and
// Back (51) move between them.
#include "sui/win/core/Window.h"

class SableDialog : public Window {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    // The frame comes from `frameIdentifier` ("SableDialogFrame.sui" when empty), then the content
    // from `contentIdentifier` when it is not empty.
    SableDialog(const WCHAR* contentIdentifier, const WCHAR* frameIdentifier);
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    int AddChild(Element* child) override;
    void DeleteAllChildren() override;

    // 0 for null; 7 when the frame has no button row; else the row's AddChild.
    int AddDialogButton(Element* button);

    // The frame's settings; each answers 0, also when the frame lacks the part.
    int SetDialogTitle(const WCHAR* text);
    int SetDialogIconId(const WCHAR* id);
    int SetDialogCobrandIconId(const WCHAR* id);
    int SetDialogCobrandLinkId(const WCHAR* id);
    int SetDialogCobrandTarget(const WCHAR* target);
    int SetContentMinWidth(Length width);
    int SetContentMaxWidth(Length width);
    int SetContentWidth(Length width);

    static constexpr const WCHAR* kDefaultFrame = u"SableDialogFrame.sui";

protected:
    Element* FindDialogContent() { return FindElementWithId(u"DialogContent"); }
    Element* FindDialogButtons() { return FindElementWithId(u"DialogButtons"); }
};

class SableWizard : public SableDialog {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    SableWizard(const WCHAR* pagesIdentifier, const WCHAR* frameIdentifier);
    static Element* Create();

    // Replaces the pages (and the frame's buttons) with those of the markup; false when it does
    // not parse.
    virtual bool LoadPages(const WCHAR* identifier);
    // After the old page was hidden, before the index changes.
    virtual void OnLeavingPage() {}
    // After the new page was made visible; its result is the page change's.
    virtual int OnPageShown() { return kSuiOk; }
    virtual void Next();
    virtual void Back();

    int AddChild(Element* child) override;
    void DeleteAllChildren() override;
    bool OnCommand(UINT id) override;

    void GoToPage(int index) { GoToPageInternal(index, false); }
    int GetPageCount();
    Element* GetPage(int index);
    int FindPageIndex(const WCHAR* id);
    int GetCurrentPageIndex() const { return currentPage_; }

protected:
    int GoToPageInternal(int index, bool closePastEnd);
    Element* FindWizardPages() { return FindElementWithId(u"WizardPages"); }

private:
    int currentPage_ = 0;
};
