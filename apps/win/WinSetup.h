#pragma once
// The wizard window of the Windows program: a markup wizard (SableWizard) that is at the same time
// the engine's Setup. As a window it shows the frame and its pages, hosts the pop-ups, receives
// the setup thread's notifications and turns the framework's element events into the engine's
// entry points; as a Setup it answers the engine's operations over its own element tree.
// Everything here runs on the UI thread.
#include <cstdint>

#include "setup/engine/ProgressAnimator.h"
#include "setup/engine/Setup.h"
#include "sui/win/core/SableDialog.h"

class Popup;
class PopupBackdrop;
class WinSetupThread;

class WinSetup : public SableWizard, public Setup, public ProgressElement {
public:
    // Where the window remembers its place (a registry value path).
    static constexpr const WCHAR* kPositionKey =
        u"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Corvane Connect Setup\\\\WindowPosition";
    // How long shutting down waits for a running setup thread to end, in milliseconds.
    static constexpr uint32_t kThreadStopWaitMs = 30000;

    WinSetup();
    ~WinSetup() override;

    // --- Element and window hooks ---
    void OnDescendantFocused(Element* element) override;
    bool OnButtonClicked(Element* source) override;
    // A key that reaches the window while a pop-up is up belongs to the pop-up (Escape ends it).
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    bool OnCheckBoxChanged(Element* source) override;
    bool OnEditChange(Element* source) override;
    bool OnListBoxItemActivated(Element* source) override;
    bool OnDropDownSelectionChanged(Element* source) override;
    void OnWindowShown() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    bool OnClosing(int result) override;
    void OnTimer(UINT_PTR timerId) override;
    int OnPageShown() override;
    void Next() override;
    void Back() override;

    // --- SuiPlatformInterface ---
    using SableWizard::SetFocus;
    void SetFocus(const Sxi::String& elementId) override;
    void SetElementDisabled(const Sxi::String& elementId, bool disabled) override;
    bool IsElementVisible(const Sxi::String& elementId) override;
    void SetElementVisible(const Sxi::String& elementId, bool visible) override;
    void SetElementProperty(const Sxi::String& elementId, const Sxi::String& property, bool value) override;
    Sxi::String GetElementText(const Sxi::String& elementId) override;
    void SetElementText(const Sxi::String& elementId, const Sxi::String& text) override;
    bool IsCheckBoxChecked(const Sxi::String& elementId) override;
    void SetCheckBoxChecked(const Sxi::String& elementId, bool checked) override;
    bool IsRadioButtonChecked(const Sxi::String& elementId) override;
    void SetRadioButtonChecked(const Sxi::String& elementId, bool checked) override;

    // --- Setup (and the progress animator's element) ---
    void LoadScreens() override;
    void SetBooleanProperty(const Sxi::String& name, bool value) override;
    void SetNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    bool GetBooleanProperty(const Sxi::String& name) override;
    int32_t GetCurrentPageIndex() override;
    void ShowPage(int32_t pageIndex) override;
    void CloseWizard() override;
    void StartSetupThread() override;
    void FillLocaleList() override;
    Sxi::Locale GetSelectedLcid() override;
    void FillAvailableHotspots(const Sxi::Array<Sxi::String>& names) override;
    int32_t GetSelectedHotspotIndex() override;
    bool ShowCancelPrompt() override;
    bool ShowBackPrompt() override;
    bool ShowEula() override;
    void ShowCustomerSupport() override;
    void ShowErrorDetails(int32_t errorCode) override;
    void DismissPopup() override;
    bool IsEditElement(const Sxi::String& elementId) override;
    void Initialize() override;
    void StartTimer(int32_t timerId, int32_t periodMs) override;
    void KillTimer(int32_t timerId) override;

    // --- Pop-up hosting ---
    // The content holder inside "PopupContainer" (made when the container is empty); null when the
    // container is missing or holds something else.
    Element* GetPopupContainer();
    bool ShowPopup(Popup* popup);
    void HidePopup();
    Popup* GetShownPopup() const { return shownPopup_; }
    // The window exists and is not closing.
    bool IsOpen() const;

    // --- Shutdown ---
    // With a setup thread still running: cancels it, answers its pending notification and waits,
    // pumping messages, for it to end (at most kThreadStopWaitMs on the machine's clock). True
    // when no thread runs any more; false (logged) when it did not end, and then the caller must
    // leave the wizard in place rather than pull its state from under the thread.
    bool StopSetupThread();
    // How long StopSetupThread waits (kThreadStopWaitMs unless changed).
    void SetThreadStopWait(uint32_t milliseconds) { threadStopWaitMs_ = milliseconds; }
    bool IsLocaleListFilled() const { return localeListFilled_; }

    // A tool's view of the run (the program's Linux entry prints and pictures each page): called on
    // the UI thread after every page change with the window and the page's index. Null: none.
    using PageObserver = void (*)(WinSetup& window, int32_t pageIndex);
    static void SetPageObserver(PageObserver observer);
    // Tells the observer of a page shown again while it is the current one (a page asked for a
    // second time, as the key page after a wrong key): the wizard itself does not show it anew.
    void ObservePageShownAgain(int32_t pageIndex);
    // The same for pop-ups: called on the UI thread once a pop-up is up in the window, with its
    // markup file ("SetupCancelPrompt.sui"). Null: none.
    using PopupObserver = void (*)(WinSetup& window, const WCHAR* markupFile);
    static void SetPopupObserver(PopupObserver observer);

private:
    // Acts on a language chosen in "LocaleList": relaunch in that language and shut down.
    void ApplyLanguageChoice();
    // A language chosen in "LocaleList" waits until the open list closes on it or the focus leaves
    // the list; while the open list is watched, a timer asks whether it has closed.
    static constexpr UINT_PTR kLanguageListTimerId = 2;
    static constexpr int32_t kLanguageListWatchMs = 50;
    bool languageChoicePending_ = false;
    bool languageListWatched_ = false;
    // Puts the page, pictured and dimmed with the pop-up layer's colour, under the pop-up layer
    // (which paints no colour of its own meanwhile); Hide takes it away again.
    void ShowPopupBackdrop(Element* layer);
    void HidePopupBackdrop(Element* layer);
    Popup* shownPopup_ = nullptr;
    PopupBackdrop* backdrop_ = nullptr;  // owned: in the tree only while a pop-up is up
    Color popupLayerColor_{};
    // The window's Escape action while no pop-up is up (Escape belongs to a shown pop-up).
    int32_t savedEscapeAction_ = 2;
    bool localeListFilled_ = false;
    Sxi::String lastFocusedId_;
    WinSetupThread* winThread_ = nullptr;
    uint32_t threadStopWaitMs_ = kThreadStopWaitMs;
    bool stopping_ = false;  // StopSetupThread runs: notifications are answered, not shown
    bool started_ = false;
};
