// The engine's operations on the wizard window: elements found by their markup Id, properties as
// the framework's expression properties, pages as the wizard's pages, prompts as pop-ups. A missing
// element is never an error: a query answers false, 0, -1 or empty, a command does nothing.
#include <algorithm>
#include <map>
#include <new>
#include <vector>

#include "apps/win/Popup.h"
#include "apps/win/WinSetup.h"
#include "apps/win/WinSetupThread.h"
#include "host/win/nls.h"
#include "host/win/registry.h"
#include "host/win/user.timers.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/ItemElements.h"
#include "sui/win/core/Registry.h"
#include "sui/win/elements/DropDown.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/ListBox.h"
#include "sui/win/elements/ToggleButtons.h"

namespace {

// Framework texts are NUL-terminated; an Sxi::String always is.
const WCHAR* OperationsId(const Sxi::String& id) { return id.Units(); }

// Maps the text to title case under the locale's own rules. The buffer holds three units per
// source unit plus one, since a mapped text can be longer than its source; the source length is
// passed explicitly, so no terminator is read. An empty text comes back as it is, without a system
// call.
Sxi::String OperationsTitleCase(const Sxi::String& text, uint32_t lcid) {
    if (text.IsEmpty()) return text;
    std::vector<WCHAR> buffer(static_cast<size_t>(text.Length()) * 3 + 1);
    const int length = LCMapStringW(lcid, LCMAP_TITLECASE, text.Units(), text.Length(), buffer.data(),
                                    static_cast<int>(buffer.size()));
    // A system without title case keeps the name as the system gave it.
    return length > 0 ? Sxi::String(buffer.data(), length) : text;
}

}  // namespace

void WinSetup::SetFocus(const Sxi::String& elementId) { SetFocusById(OperationsId(elementId)); }

void WinSetup::SetElementDisabled(const Sxi::String& elementId, bool disabled) {
    SetDisabledById(OperationsId(elementId), disabled);
}

// A missing element answers false, and so does a hidden one.
bool WinSetup::IsElementVisible(const Sxi::String& elementId) {
    Element* element = FindElementWithId(OperationsId(elementId));
    return element && element->GetVisible();
}

void WinSetup::SetElementVisible(const Sxi::String& elementId, bool visible) {
    SetVisibleById(OperationsId(elementId), visible);
}

void WinSetup::SetElementProperty(const Sxi::String& elementId, const Sxi::String& property, bool value) {
    if (Element* element = FindElementWithId(OperationsId(elementId)))
        element->SetExpressionPropertyBoolean(property.Units(), value);
}

// Only an Edit element has text here: any other element with that Id answers an empty string, just
// as a missing one does.
Sxi::String WinSetup::GetElementText(const Sxi::String& elementId) {
    Edit* edit = FindEdit(OperationsId(elementId));
    if (!edit) return Sxi::String();
    SuiString text;
    edit->GetText(text);
    return Sxi::String(text.c_str(), text.GetLength());
}

void WinSetup::SetElementText(const Sxi::String& elementId, const Sxi::String& text) {
    if (Edit* edit = FindEdit(OperationsId(elementId))) edit->SetText(text.Units());
}

bool WinSetup::IsCheckBoxChecked(const Sxi::String& elementId) {
    CheckBox* box = FindCheckBox(OperationsId(elementId));
    return box && box->GetChecked();
}

void WinSetup::SetCheckBoxChecked(const Sxi::String& elementId, bool checked) {
    if (CheckBox* box = FindCheckBox(OperationsId(elementId))) box->SetChecked(checked);
}

bool WinSetup::IsRadioButtonChecked(const Sxi::String& elementId) {
    RadioButton* button = FindRadioButton(OperationsId(elementId));
    return button && button->GetSelected();
}

void WinSetup::SetRadioButtonChecked(const Sxi::String& elementId, bool checked) {
    if (RadioButton* button = FindRadioButton(OperationsId(elementId))) button->SetSelected(checked);
}

// The old tree is deleted before parsing, so the screens are never loaded on top of earlier ones;
// a parse error is only logged, with the parser's own message.
void WinSetup::LoadScreens() {
    // As LoadContentFromResource, keeping the reader's reason for the log.
    DeleteAllChildren();
    ElementParser parser;
    parser.ParseResource(u"Setup.sui", this);
    if (parser.HasError())
        SetupLog(LogError, "Could not load the wizard's screens from 'Setup.sui': %1", Sxi::String(parser.GetErrorText()));
}

void WinSetup::SetBooleanProperty(const Sxi::String& name, bool value) {
    SetExpressionPropertyBoolean(name.Units(), value);
}

void WinSetup::SetNumberProperty(const Sxi::String& name, int32_t value) {
    SetExpressionPropertyNumber(name.Units(), value);
}

void WinSetup::SetStringProperty(const Sxi::String& name, const Sxi::String& value) {
    SetExpressionPropertyString(name.Units(), value.Units());
}

// A property that was never set reads as false, the default passed here.
bool WinSetup::GetBooleanProperty(const Sxi::String& name) {
    return GetExpressionPropertyBoolean(name.Units(), false);
}

int32_t WinSetup::GetCurrentPageIndex() { return SableWizard::GetCurrentPageIndex(); }

// The comparison is made before GoToPage changes the current page. Asking for the page already
// shown, say index 3 while 3 is current, still goes through GoToPage and then tells the page
// observer.
void WinSetup::ShowPage(int32_t pageIndex) {
    const bool again = pageIndex == SableWizard::GetCurrentPageIndex();
    LogPageTransition(SableWizard::GetCurrentPageIndex(), pageIndex);
    GoToPage(pageIndex);
    if (again) ObservePageShownAgain(pageIndex);
}

void WinSetup::CloseWizard() { EndWithResult(2); }

void WinSetup::StartSetupThread() {
    // A run that did not start sends no notification ever: the wizard would wait on its working
    // page for good, so the failure is shown at once, as any failure of a run would end.
    auto* thread = new (std::nothrow) WinSetupThread(GetHwnd());
    // E_OUTOFMEMORY is the code that stands when the thread object itself could not be made.
    HRESULT started = E_OUTOFMEMORY;
    if (thread) {
        // Both the window and the engine hold the thread before its run starts.
        winThread_ = thread;
        SetSetupThread(thread);
        started = thread->StartRun();
        if (SUCCEEDED(started)) return;
        // The engine's reference is the last one left: the object goes with it.
        winThread_ = nullptr;
        ReleaseSetupThread();
    }
    // The code is kept as the last error code, and Working is cleared before the error page is
    // shown.
    SetupLog(LogError, "The setup thread could not be started - %1", ErrorCodeName(started));
    SetLastErrorCode(started);
    SetBooleanProperty("Working", false);
    ShowPage(SetupPage::Error);
}

void WinSetup::FillLocaleList() {
    // Collects the application's locales, plus one more locale made from the debug registry value
    // SimulateSupportedLocale when that value is set and not 0.
    std::vector<Sxi::Locale> locales;
    if (ApplicationBase* app = ApplicationBase::Instance()) {
        const Sxi::Array<Sxi::Locale> available = app->GetAvailableLocales();
        for (uint32_t i = 0; i < available.Count(); ++i) locales.push_back(available[i]);
    }
    DWORD simulated = 0;
    if (ReadRegistryDword(HKEY_LOCAL_MACHINE, u"Software\\Corvane\\Corvane Connect Setup Debug",
                          u"SimulateSupportedLocale", simulated) &&
        simulated != 0)
        locales.push_back(Sxi::Locale::FromLcid(simulated));

    // Each name is title-cased under the rules of its own locale's LCID, not the current one.
    std::vector<Sxi::String> languages, countries;
    for (const Sxi::Locale& locale : locales) {
        languages.push_back(OperationsTitleCase(locale.NativeLanguageName(), locale.Lcid()));
        countries.push_back(OperationsTitleCase(locale.NativeCountryName(), locale.Lcid()));
    }
    // Ordinal order of the display names (std::map over Sxi::String's operator<); an equal name
    // later in the list replaces the earlier one.
    std::map<Sxi::String, Sxi::Locale> byName;
    // A language name shared by two or more locales gets its country added. Two locales both named
    // English become English (United States) and English (United Kingdom), while a language found
    // only once keeps its bare name.
    for (size_t i = 0; i < locales.size(); ++i) {
        const bool shared = std::count(languages.begin(), languages.end(), languages[i]) > 1;
        const Sxi::String name = shared ? Sxi::String::Format("%1 (%2)", languages[i], countries[i]) : languages[i];
        byName[name] = locales[i];
    }

    if (DropDown* list = FindDropDown(u"LocaleList")) {
        const uint32_t current = ApplicationBase::Instance() ? ApplicationBase::Instance()->GetLocale().Lcid() : 0;
        DropDownItem* first = nullptr;
        DropDownItem* currentItem = nullptr;
        // Filled anew each time the page asks (never the same language twice).
        while (list->GetChildCount() > 0) delete list->RemoveItem(0);
        // Items follow the map's key order. An item that cannot be made is skipped, and one the
        // list does not accept is deleted here, because the list never took it.
        for (const auto& [name, locale] : byName) {
            Element* made = DropDownItem::Create();
            DropDownItem* item = made ? made->As<DropDownItem>() : nullptr;
            if (!item) continue;
            item->SetText(name.Units());
            item->SetExpressionPropertyNumber(u"LCID", static_cast<int32_t>(locale.Lcid()));
            item->SetLayoutDirection(locale.IsRightToLeft() ? kLayoutRightToLeft : kLayoutLeftToRight);
            if (!list->AddItem(item)) {
                delete item;
                continue;
            }
            if (!first) first = item;
            if (locale.Lcid() == current) currentItem = item;
        }
        // The first item is selected by default, then replaced by the item of the application's
        // current language when one matches.
        if (first) list->SetSelectedItem(first);
        if (currentItem) list->SetSelectedItem(currentItem);
        // A list of exactly one item is collapsed, and GetSelectedLcid reads that as no choice.
        list->SetCollapsed(list->GetChildCount() == 1);
    }
    // This is set even when the list is missing, so IsLocaleListFilled only says that the fill
    // ran.
    localeListFilled_ = true;
}

Sxi::Locale WinSetup::GetSelectedLcid() {
    DropDown* list = FindDropDown(u"LocaleList");
    // A missing or collapsed list, as after a fill with a single language, gives a default-made
    // Locale. No selected item, or an item without LCID, gives the locale of LCID 0.
    if (!list || list->GetCollapsed()) return Sxi::Locale();
    DropDownItem* item = list->GetSelectedItem();
    const int32_t lcid = item ? item->GetExpressionPropertyNumber(u"LCID", 0) : 0;
    return Sxi::Locale::FromLcid(static_cast<uint32_t>(lcid));
}

void WinSetup::FillAvailableHotspots(const Sxi::Array<Sxi::String>& names) {
    ListBox* list = FindListBox(u"AvailableHotspots");
    if (!list) return;
    while (list->GetChildCount() > 0) delete list->RemoveItem(0);
    // Each name gets a fixed prefix and keeps its position in names as ListIndex.
    // GetSelectedHotspotIndex therefore answers an index into names even when an earlier item
    // could not be made or inserted.
    for (uint32_t i = 0; i < names.Count(); ++i) {
        auto* item = new (std::nothrow) ListBoxItem;
        if (!item) continue;
        const Sxi::String text = Sxi::String(u"\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF") + names[i];
        item->SetText(text.Units());
        item->SetExpressionPropertyNumber(u"ListIndex", static_cast<int32_t>(i));
        item->SetLayoutDirection(kLayoutLeftToRight);
        if (!list->InsertItemAt(item, list->GetChildCount())) delete item;
    }
    // The first item is selected after each fill; an empty list has no selection, and the index
    // then reads -1.
    if (list->GetChildCount() > 0) list->SetSelectedItem(static_cast<ListBoxItem*>(list->GetChild(0)));
}

int32_t WinSetup::GetSelectedHotspotIndex() {
    ListBox* list = FindListBox(u"AvailableHotspots");
    ListBoxItem* item = list ? list->GetSelectedItem() : nullptr;
    return item ? item->GetExpressionPropertyNumber(u"ListIndex", -1) : -1;
}

bool WinSetup::ShowCancelPrompt() {
    // With PromptOnCancel off, cancelling goes ahead without asking. Each prompt here is modal and
    // answers true only for result 1; any other ending, including DismissPopup's result 2, answers
    // false.
    if (!PromptOnCancel) return true;
    SimplePopup prompt(u"SetupCancelPrompt.sui");
    return prompt.ShowModal(this) == 1;
}

bool WinSetup::ShowBackPrompt() {
    SimplePopup prompt(u"SetupBackPrompt.sui");
    return prompt.ShowModal(this) == 1;
}

bool WinSetup::ShowEula() {
    SimplePopup prompt(u"ViewEula.sui");
    return prompt.ShowModal(this) == 1;
}

void WinSetup::ShowCustomerSupport() {
    // Both of these pop-ups are informational: their result is not read.
    CustomerSupportPopup popup;
    popup.ShowModal(this);
}

void WinSetup::ShowErrorDetails(int32_t errorCode) {
    ErrorDetailsPopup popup(errorCode);
    popup.ShowModal(this);
}

void WinSetup::DismissPopup() {
    // This ends only the pop-up currently up; with none shown it does nothing.
    if (shownPopup_) shownPopup_->EndModal(2);
}

bool WinSetup::IsEditElement(const Sxi::String& elementId) { return FindEdit(OperationsId(elementId)) != nullptr; }

void WinSetup::Initialize() {
    // The window is attached as the progress animator's element before the engine's own
    // initialization runs.
    Progress().Attach(this, 1, 100);
    Setup::Initialize();
}

void WinSetup::StartTimer(int32_t timerId, int32_t periodMs) {
    // The timer belongs to the window handle, so its WM_TIMER messages reach the window carrying
    // timerId. SetTimer replaces a running timer with the same Id. Without a window handle, both
    // this call and KillTimer do nothing.
    if (HWND window = GetHwnd()) ::SetTimer(window, static_cast<UINT_PTR>(timerId), static_cast<UINT>(periodMs), nullptr);
}

void WinSetup::KillTimer(int32_t timerId) {
    if (HWND window = GetHwnd()) ::KillTimer(window, static_cast<UINT_PTR>(timerId));
}
