/*
 * Implements the framed dialog and wizard element types. A dialog loads its frame markup first and
 * then its content markup, and its AddChild override places each added element in the frame's
 * content area or button row. Frame settings come in through a static property table whose setters
 * pass values on to named parts of the frame. A wizard puts an overlap panel named WizardPages
 * into the content area and adds later non-button children to it as pages. It keeps the visible
 * page's index in currentPage_ and moves between pages only through GoToPageInternal.
 */
#include "sui/win/core/SableDialog.h"

#include <new>

SUI_DEFINE_ELEMENT_TYPE(SableDialog, Window, u"SableDialog")
SUI_DEFINE_ELEMENT_TYPE(SableWizard, SableDialog, u"SableWizard")

namespace {

// The frame's settings are write-only: reading them falls through to the window's table.
const PropertyTable<SableDialog>& DialogProperties() {
    using D = SableDialog;
    static const PropertyRow<SableDialog> rows[] = {
        Property<TextValue, D, &D::SetDialogTitle>(u"SableDialogTitle"),
        Property<TextValue, D, &D::SetDialogIconId>(u"SableDialogIconId"),
        Property<TextValue, D, &D::SetDialogCobrandIconId>(u"SableDialogCobrandIconId"),
        Property<TextValue, D, &D::SetDialogCobrandLinkId>(u"SableDialogCobrandLinkId"),
        Property<TextValue, D, &D::SetDialogCobrandTarget>(u"SableDialogCobrandTarget"),
        Property<LengthValue, D, &D::SetContentMinWidth>(u"SableDialogContentMinWidth"),
        Property<LengthValue, D, &D::SetContentMaxWidth>(u"SableDialogContentMaxWidth"),
        Property<LengthValue, D, &D::SetContentWidth>(u"SableDialogContentWidth"),
    };
    static const PropertyTable<SableDialog> table(rows);
    return table;
}

// A missing part is ignored, which is why the frame setters answer 0 even when the frame lacks
// that part.
void SetPartProperty(Element* part, const WCHAR* name, const WCHAR* value) {
    if (part) part->SetProperty(name, value);
}

// Removes and deletes index 0 until the panel is empty; a null removal ends the loop, so a panel
// that keeps a child cannot loop forever.
void DeleteChildrenFromFront(Element* panel) {
    while (panel && panel->GetChildCount() > 0) {
        Element* child = panel->RemoveChild(0);
        if (!child) break;
        delete child;
    }
}

}  // namespace

// ---- SableDialog ------------------------------------------------------------------------------

SableDialog::SableDialog(const WCHAR* contentIdentifier, const WCHAR* frameIdentifier) {
    // The frame comes first so that DialogContent and DialogButtons exist when the content's
    // elements are added; until a frame provides DialogContent, AddChild passes elements straight
    // to Window.
    LoadContentFromResource(frameIdentifier && *frameIdentifier ? frameIdentifier : kDefaultFrame);
    if (contentIdentifier && *contentIdentifier) LoadContentFromResource(contentIdentifier);
}

// Null when memory runs out; the instance gets the default frame and no content.
Element* SableDialog::Create() { return new (std::nothrow) SableDialog(nullptr, nullptr); }

int SableDialog::SetProperty(const WCHAR* name, const WCHAR* value) {
    // Names in the table go to their setter; any other name goes to Window::SetProperty through
    // the fallback.
    return DialogProperties().Set(*this, name, value, [&] { return Window::SetProperty(name, value); });
}

int SableDialog::EnumeratePropertyNames(NameList& names) {
    // The dialog's names are listed ahead of the window's own.
    DialogProperties().Enumerate(names);
    return Window::EnumeratePropertyNames(names);
}

int SableDialog::AddChild(Element* child) {
    Element* content = FindDialogContent();
    if (!content) return Window::AddChild(child);
    // The first child fills the content area, and after that only buttons are accepted, into the
    // button row. For example, a Panel followed by two Buttons puts the panel in the content area
    // and both buttons in the row, while a second Panel answers kSuiOnlyOneChild.
    if (content->GetChildCount() > 0) {
        if (IsButtonElement(child)) return AddDialogButton(child);
        return child ? kSuiOnlyOneChild : kSuiOk;
    }
    if (!child) return kSuiOk;
    child->SetFillHorizontal(true);
    child->SetFillVertical(true);
    return content->AddChild(child);
}

void SableDialog::DeleteAllChildren() {
    Element* content = FindDialogContent();
    if (!content) {
        Window::DeleteAllChildren();
        return;
    }
    // Only the content area is emptied; the frame's own parts stay.
    DeleteChildrenFromFront(content);
}

int SableDialog::AddDialogButton(Element* button) {
    if (!button) return kSuiOk;
    Element* buttons = FindDialogButtons();
    if (!buttons) return kSuiOnlyOneChild;
    return buttons->AddChild(button);
}

int SableDialog::SetDialogTitle(const WCHAR* text) {
    SetPartProperty(FindElementWithId(u"DialogTitle"), u"Text", text);
    return kSuiOk;
}

int SableDialog::SetDialogIconId(const WCHAR* id) {
    SetPartProperty(FindElementWithId(u"DialogIcon"), u"ImageId", id);
    return kSuiOk;
}

int SableDialog::SetDialogCobrandIconId(const WCHAR* id) {
    SetPartProperty(FindElementWithId(u"DialogCobrandIcon"), u"ImageId", id);
    return kSuiOk;
}

int SableDialog::SetDialogCobrandLinkId(const WCHAR* id) {
    SetPartProperty(FindElementWithId(u"DialogCobrandLink"), u"IconImageId", id);
    return kSuiOk;
}

int SableDialog::SetDialogCobrandTarget(const WCHAR* target) {
    // Setting a target is what makes the link visible; a link image Id alone leaves its visibility
    // as the frame set it.
    if (Element* link = FindElementWithId(u"DialogCobrandLink")) {
        link->SetProperty(u"Target", target);
        link->SetVisible(true);
    }
    return kSuiOk;
}

int SableDialog::SetContentMinWidth(Length width) {
    SetMinWidthById(u"DialogContent", width);
    return kSuiOk;
}

int SableDialog::SetContentMaxWidth(Length width) {
    SetMaxWidthById(u"DialogContent", width);
    return kSuiOk;
}

// Equal minimum and maximum fix the content area at this one width.
int SableDialog::SetContentWidth(Length width) {
    SetMinWidthById(u"DialogContent", width);
    SetMaxWidthById(u"DialogContent", width);
    return kSuiOk;
}

// ---- SableWizard ------------------------------------------------------------------------------

SableWizard::SableWizard(const WCHAR* pagesIdentifier, const WCHAR* frameIdentifier)
    : SableDialog(nullptr, frameIdentifier) {
    // Added through SableDialog::AddChild, so it becomes the content area's single filling child;
    // if that is refused, the panel is deleted and later children follow the dialog's routing.
    if (auto* pages = new (std::nothrow) OverlapPanel) {
        pages->SetId(u"WizardPages");
        if (SableDialog::AddChild(pages) != kSuiOk) delete pages;
    }
    if (pagesIdentifier && *pagesIdentifier) LoadPages(pagesIdentifier);
}

Element* SableWizard::Create() { return new (std::nothrow) SableWizard(nullptr, nullptr); }

int SableWizard::AddChild(Element* child) {
    Element* pages = FindWizardPages();
    if (!pages) return SableDialog::AddChild(child);
    if (!child) return kSuiOk;
    if (IsButtonElement(child)) return AddDialogButton(child);
    child->SetFillHorizontal(true);
    child->SetFillVertical(true);
    // Only the page whose index equals currentPage_ starts visible. With currentPage_ at 0, adding
    // three pages shows the first and hides the other two.
    child->SetVisible(pages->GetChildCount() == currentPage_);
    return pages->AddChild(child);
}

void SableWizard::DeleteAllChildren() {
    Element* pages = FindWizardPages();
    if (!pages) {
        SableDialog::DeleteAllChildren();
        return;
    }
    DeleteChildrenFromFront(pages);
    // Reset so that the next page added, at index 0, is the visible one.
    currentPage_ = 0;
}

bool SableWizard::LoadPages(const WCHAR* identifier) {
    DeleteAllChildren();
    // With no page panel, DeleteAllChildren emptied the content area; the panel is rebuilt there
    // and nothing is loaded on this call.
    if (!FindWizardPages()) {
        if (auto* pages = new (std::nothrow) OverlapPanel) {
            pages->SetId(u"WizardPages");
            if (SableDialog::AddChild(pages) != kSuiOk) delete pages;
        }
        return true;
    }
    // The old pages' buttons are removed too, so the new markup supplies the button row.
    DeleteChildrenFromFront(FindDialogButtons());
    if (!identifier || !*identifier) return true;
    return LoadContentFromResource(identifier);
}

bool SableWizard::OnCommand(UINT id) {
    if (id == 50) {
        Next();
        return false;
    }
    if (id == 51) {
        Back();
        return false;
    }
    return true;
}

// Next past the last page closes the dialog with result 1; Back before the first page changes
// nothing.
void SableWizard::Next() { GoToPageInternal(currentPage_ + 1, true); }
void SableWizard::Back() { GoToPageInternal(currentPage_ - 1, false); }

int SableWizard::GetPageCount() {
    Element* pages = FindWizardPages();
    return pages ? pages->GetChildCount() : 0;
}

Element* SableWizard::GetPage(int index) {
    Element* pages = FindWizardPages();
    return pages ? pages->GetChild(index) : nullptr;
}

int SableWizard::FindPageIndex(const WCHAR* id) {
    // Checks pages in order; the first page carrying the Id wins, and -1 is returned when none
    // does.
    for (int i = 0; i < GetPageCount(); ++i)
        if (Element* page = GetPage(i); page && page->HasId(id)) return i;
    return -1;
}

int SableWizard::GoToPageInternal(int index, bool closePastEnd) {
    if (index == currentPage_) return kSuiOk;
    Element* pages = FindWizardPages();
    if (!pages) return kSuiOk;
    // Only Next closes past the end. With 3 pages and page 2 shown, Next asks for 3 and calls
    // EndWithResult(1) while currentPage_ stays 2; GoToPage(3) changes nothing.
    if (index >= pages->GetChildCount()) {
        if (closePastEnd) EndWithResult(1);
        return kSuiOk;
    }
    if (index < 0) return kSuiOk;
    // OnLeavingPage runs with the old page already hidden but currentPage_ still pointing at it,
    // so overrides can tell which page is being left.
    if (Element* page = pages->GetChild(currentPage_)) page->SetVisible(false);
    OnLeavingPage();
    currentPage_ = index;
    if (Element* page = pages->GetChild(currentPage_)) page->SetVisible(true);
    return OnPageShown();
}
