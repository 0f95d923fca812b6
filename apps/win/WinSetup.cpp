#include "apps/win/WinSetup.h"

#include <atomic>
#include <new>

#include "apps/win/Popup.h"
#include "apps/win/PopupBackdrop.h"
#include "apps/win/WinSetupThread.h"
#include "host/win/time.h"
#include "host/win/user.focus.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/SetupLog.h"
#include "setup/win/WinLaunchSetup.h"
#include "sui/win/core/BackgroundThread.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/DropDown.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/ToggleButtons.h"

namespace {

std::atomic<WinSetup::PageObserver> winSetupPageObserver{nullptr};
std::atomic<WinSetup::PopupObserver> winSetupPopupObserver{nullptr};

Sxi::String WinSetupIdOf(Element* element) {
    return element ? Sxi::String(element->GetId()) : Sxi::String();
}

}  // namespace

WinSetup::WinSetup() : SableWizard(nullptr, nullptr) { SetInitialPositionRegKey(kPositionKey); }

WinSetup::~WinSetup() {
    lastFocusedId_ = Sxi::String();
    // In the tree only while a pop-up is up; otherwise it is this window's alone.
    if (backdrop_ && !backdrop_->GetParent()) delete backdrop_;
}

bool WinSetup::IsOpen() const { return const_cast<WinSetup*>(this)->GetHwnd() != nullptr && GetRunMode() != 0; }

// ---- Events -------------------------------------------------------------------------------------

void WinSetup::OnDescendantFocused(Element* element) {
    const Sxi::String id = WinSetupIdOf(element);
    if (id == lastFocusedId_) return;
    const Sxi::String previous = lastFocusedId_;
    lastFocusedId_ = id;
    // A language chosen with the list closed takes effect when the focus leaves the list.
    if (languageChoicePending_ && previous == Sxi::String("LocaleList")) ApplyLanguageChoice();
    if (!previous.IsEmpty()) HandleSetupFocusChanged(previous, false);
    if (!id.IsEmpty()) HandleSetupFocusChanged(id, true);
}

bool WinSetup::OnButtonClicked(Element* source) {
    HandleSetupButtonClicked(WinSetupIdOf(source));
    return false;
}

bool WinSetup::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    if (shownPopup_ && (!source || !shownPopup_->IsAncestorOrSelfOf(source)))
        return shownPopup_->OnKeyDown(key, modifiers, source);
    return SableWizard::OnKeyDown(key, modifiers, source);
}

bool WinSetup::OnCheckBoxChanged(Element* source) {
    CheckBox* box = source ? source->As<CheckBox>() : nullptr;
    HandleSetupCheckBoxChecked(WinSetupIdOf(source), box && box->GetChecked());
    return false;
}

bool WinSetup::OnEditChange(Element* source) {
    Edit* edit = source ? source->As<Edit>() : nullptr;
    if (!edit) return true;
    SuiString text;
    edit->GetText(text);
    return HandleSetupTextChanged(WinSetupIdOf(source), Sxi::String(text.c_str(), text.GetLength()));
}

bool WinSetup::OnListBoxItemActivated(Element* source) {
    if (source && source->HasId(u"AvailableHotspots")) HandleSetupNext();
    return true;
}

bool WinSetup::OnDropDownSelectionChanged(Element* source) {
    if (!source || !source->HasId(u"LocaleList") || !localeListFilled_) return false;
    DropDown* list = source->As<DropDown>();
    // Every change is only a step on the way (an arrow key or the wheel, in the open list or the
    // closed one) until the user decides: the open list closes on it (Enter, a click on a row) or
    // the focus leaves the list. A change in the open list is watched until the list closes.
    languageChoicePending_ = true;
    if (list && list->IsListOpen() && !languageListWatched_) {
        languageListWatched_ = true;
        StartTimer(kLanguageListTimerId, kLanguageListWatchMs);
    }
    return false;
}

void WinSetup::ApplyLanguageChoice() {
    languageChoicePending_ = false;
    if (languageListWatched_) {
        languageListWatched_ = false;
        KillTimer(kLanguageListTimerId);
    }
    DropDown* list = FindDropDown(u"LocaleList");
    DropDownItem* item = list ? list->GetSelectedItem() : nullptr;
    const int32_t lcid = item ? item->GetExpressionPropertyNumber(u"LCID", 0) : 0;
    if (lcid == 0 || static_cast<uint32_t>(lcid & 0xFFFF) == SuiGetUiLanguage()) return;
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app) return;
    app->ReleaseInstanceMutex();
    LaunchSetupExecutable(Sxi::String(), app->IsUpdate(), Sxi::Locale::FromLcid(static_cast<uint32_t>(lcid)));
    app->Shutdown();
}

void WinSetup::OnWindowShown() {
    if (started_) return;
    started_ = true;
    OnPageShown();
    Start();
}

LRESULT WinSetup::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (message == GetSetupNotificationMessage()) {
        handled = true;
        const int32_t code = static_cast<int32_t>(wParam & 0xFFFF);
        void* data = reinterpret_cast<void*>(lParam);
        // Only the notification this window's setup thread is waiting for is acted on: the message
        // is registered by name, so any program could post it with any address.
        if (winThread_ && GetSetupThread() && winThread_->IsAwaiting(code, data)) {
            // While stopping, the run is unwinding: nothing more is shown or asked.
            if (stopping_)
                winThread_->CompleteNotification();
            else
                HandleNotification(code, data);
        } else if (GetSetupThread() || code != 0) {
            SetupLog(LogWarning, "Ignoring a setup notification (%1) that no setup thread is waiting for.", code);
        }
        return 0;
    }
    return SableWizard::HandleMessage(message, wParam, lParam, handled);
}

bool WinSetup::OnClosing(int) { return HandleSetupClose(); }

void WinSetup::OnTimer(UINT_PTR timerId) {
    if (timerId == 1 && GetExpressionPropertyBoolean(u"Working", false)) Progress().Tick();
    if (timerId == kLanguageListTimerId && languageListWatched_) {
        DropDown* list = FindDropDown(u"LocaleList");
        if (list && list->IsListOpen()) return;
        // The list closed on what it shows (a choice committed, or closed where the arrows left it).
        if (languageChoicePending_) {
            ApplyLanguageChoice();
        } else {
            languageListWatched_ = false;
            KillTimer(kLanguageListTimerId);
        }
    }
}

int WinSetup::OnPageShown() {
    UpdateCurrentPage();
    if (PageObserver observer = winSetupPageObserver.load()) observer(*this, SableWizard::GetCurrentPageIndex());
    return kSuiOk;
}

void WinSetup::SetPageObserver(PageObserver observer) { winSetupPageObserver.store(observer); }

void WinSetup::ObservePageShownAgain(int32_t pageIndex) {
    if (PageObserver observer = winSetupPageObserver.load()) observer(*this, pageIndex);
}

void WinSetup::SetPopupObserver(PopupObserver observer) { winSetupPopupObserver.store(observer); }

void WinSetup::Next() { HandleSetupNext(); }
void WinSetup::Back() { HandleSetupBack(); }

// ---- Pop-up hosting -------------------------------------------------------------------------------

Element* WinSetup::GetPopupContainer() {
    Container* container = FindElementAs<Container>(u"PopupContainer");
    if (!container) return nullptr;
    Element* child = container->GetContent();
    if (child) return child->As<PopupContentHolder>();
    auto* holder = new (std::nothrow) PopupContentHolder;
    if (!holder) return nullptr;
    if (container->AddChild(holder) != kSuiOk) {
        delete holder;
        return nullptr;
    }
    return holder;
}

bool WinSetup::ShowPopup(Popup* popup) {
    if (!popup || shownPopup_) return false;
    Element* main = FindMainLayer();
    Element* layer = FindPopupLayer();
    Element* holder = GetPopupContainer();
    if (!main || !layer || !holder) return false;
    if (holder->GetChildCount() != 0) return false;
    if (holder->AddChild(popup) != kSuiOk) return false;
    shownPopup_ = popup;
    savedEscapeAction_ = GetEscapeKeyAction();
    SetEscapeKeyAction(0);
    // The page's fields are windows of their own and stay above anything drawn over them, so they
    // would cover the pop-up: the page area is hidden while the pop-up is up, and a picture of it,
    // taken first, shows dimmed in its place.
    ShowPopupBackdrop(layer);
    main->SetDisabled(true);
    SetVisibleById(u"DialogContent", false);
    layer->SetCollapsed(false);
    SetIsPopupShowing(true);
    // The pop-up's first focus, or the window (a pop-up just shown may not take the focus before
    // its first layout); keys then reach the pop-up through the window.
    Element* initial = popup->FindInitialFocusElement();
    if (!initial || !initial->CanInteract()) initial = this;
    initial->SetFocus();
    if (PopupObserver observer = winSetupPopupObserver.load()) observer(*this, popup->GetMarkupFile());
    return true;
}

void WinSetup::HidePopup() {
    if (!shownPopup_) return;
    Element* main = FindMainLayer();
    Element* layer = FindPopupLayer();
    Element* holder = GetPopupContainer();
    if (!main || !layer || !holder) return;
    if (!holder->RemoveChild(0)) return;
    layer->SetCollapsed(true);
    HidePopupBackdrop(layer);
    SetVisibleById(u"DialogContent", true);
    main->SetDisabled(false);
    SetEscapeKeyAction(savedEscapeAction_);
    SetIsPopupShowing(false);
    shownPopup_ = nullptr;
    Element* initial = FindInitialFocusElement();
    if (!initial || !initial->CanInteract()) initial = this;
    initial->SetFocus();
}

void WinSetup::ShowPopupBackdrop(Element* layer) {
    // How far the page fades toward the layer's colour.
    constexpr int kTintWeight = 160;
    auto* stack = layer->GetParent() ? layer->GetParent()->As<MultiChildPanel>() : nullptr;
    Panel* layerPanel = layer->As<Panel>();
    if (!stack || !layerPanel) return;
    if (!backdrop_) backdrop_ = new (std::nothrow) PopupBackdrop;
    if (!backdrop_) return;
    if (IsLayoutPending()) UpdateLayout();
    if (!backdrop_->Capture(GetHwnd(), ToColorRef(layerPanel->GetBackgroundColor()), kTintWeight)) return;
    if (stack->InsertChild(backdrop_, stack->IndexOfChild(layer)) != kSuiOk) return;
    popupLayerColor_ = layerPanel->GetBackgroundColor();
    layerPanel->SetBackgroundColor(Color{});
}

void WinSetup::HidePopupBackdrop(Element* layer) {
    if (!backdrop_ || !backdrop_->GetParent()) return;
    Element* stack = backdrop_->GetParent();
    stack->RemoveChild(stack->IndexOfChild(backdrop_));
    if (Panel* layerPanel = layer->As<Panel>()) layerPanel->SetBackgroundColor(popupLayerColor_);
}

// ---- Shutdown -------------------------------------------------------------------------------------

bool WinSetup::StopSetupThread() {
    if (!winThread_ || !GetSetupThread()) return true;
    if (winThread_->IsRunning()) {
        stopping_ = true;
        struct StoppingScope {
            bool& flag;
            ~StoppingScope() { flag = false; }
        } scope{stopping_};
        winThread_->Cancel();
        // The thread may be waiting for an answer: the cancel makes the answer moot, so give it.
        CompleteNotification();
        winThread_->CompleteNotification();
        const ULONGLONG begin = GetTickCount64();
        while (winThread_->IsRunning() && GetTickCount64() - begin < threadStopWaitMs_) PumpMessagesFor(50);
        if (winThread_->IsRunning()) {
            SetupLog(LogError, "The setup thread did not end within %1 ms; leaving the wizard in place.",
                     static_cast<int32_t>(threadStopWaitMs_));
            return false;
        }
    }
    ReleaseSetupThread();
    winThread_ = nullptr;
    return true;
}
