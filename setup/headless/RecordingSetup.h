#pragma once
// The recording wizard host: a wizard window without a window, for headless runs and the tests.
// It implements every operation of Setup and of the progress animator's element, keeps the elements' state (texts,
// check boxes, visibility, disabled elements, element properties, the keyboard focus and the
// "AvailableHotspots" list), records every element call, property change, page change, popup and
// notification, and runs the UI thread's loop: notifications from the setup thread go to
// Setup::HandleNotification, and a scripted user acts on the pages as they appear.
//
// As the wizard window does, moving the focus tells the engine: the element that had it loses it,
// then the new one gets it (HandleSetupFocusChanged, which raises text-changed for an edit field).
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "setup/engine/ProgressAnimator.h"
#include "setup/engine/Setup.h"
#include "setup/headless/HeadlessSetupThread.h"
#include "sxi/core/String.h"

namespace headless {

// UTF-8 of a String.
std::string Utf8(const Sxi::String& text);

class RecordingSetup : public Setup, public ProgressElement {
public:
    RecordingSetup();
    ~RecordingSetup() override;

    // --- SuiPlatformInterface ----------------------------------------------------------------------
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

    // --- Setup -------------------------------------------------------------------------------------
    void LoadScreens() override { Record("LoadScreens"); }
    void SetBooleanProperty(const Sxi::String& name, bool value) override;
    void SetNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    bool GetBooleanProperty(const Sxi::String& name) override;
    int32_t GetCurrentPageIndex() override { return currentPage_; }
    void ShowPage(int32_t pageIndex) override;
    void CloseWizard() override;
    void StartSetupThread() override;
    void FillLocaleList() override { Record("FillLocaleList"); }
    Sxi::Locale GetSelectedLcid() override { return Sxi::Locale(1033); }
    // The list is filled with its first row selected.
    void FillAvailableHotspots(const Sxi::Array<Sxi::String>& names) override;
    int32_t GetSelectedHotspotIndex() override { return selectedHotspot_; }
    bool ShowCancelPrompt() override;
    bool ShowBackPrompt() override;
    bool ShowEula() override { return Record("ShowEula"), true; }
    void ShowCustomerSupport() override { Record("ShowCustomerSupport"); }
    void ShowErrorDetails(int32_t errorCode) override;
    void DismissPopup() override { Record("DismissPopup"); }
    bool IsEditElement(const Sxi::String& elementId) override;
    // As the Windows host: the progress animator is attached (timer 1, 100 ms) before the rest.
    void Initialize() override;

    // --- ProgressElement ---------------------------------------------------------------------------
    void StartTimer(int32_t timerId, int32_t periodMs) override;
    void KillTimer(int32_t timerId) override;
    // A tick of a window timer, as the Windows wizard window handles it: timer 1 is one step of the
    // progress animator, only while the wizard's "Working" property is true.
    void OnTimer(int32_t timerId);

    // --- The scripted user and the UI loop ---------------------------------------------------------

    // What the user does each time a page has been shown (after the page's update), run from the
    // UI loop as a user would act on it.
    void OnPage(int32_t page, std::function<void()> action) { pageActions_[page] = std::move(action); }
    // What the user does after a notification was handed to the engine (its code).
    void OnNotification(int32_t code, std::function<void()> action) { notificationActions_[code] = std::move(action); }
    // What the user does after any page was shown (its index) and after any notification was
    // handed to the engine (its code); called after the page's or the notification's own action.
    void OnAnyPage(std::function<void(int32_t page)> action) { anyPageAction_ = std::move(action); }
    void OnAnyNotification(std::function<void(int32_t code)> action) { anyNotificationAction_ = std::move(action); }
    // Queues an action for the loop.
    void Later(std::function<void()> action) { pending_.push_back(std::move(action)); }
    // The UI loop: runs the user's actions and hands the setup thread's notifications to the engine
    // until the application quits, the wizard window closed or the setup thread ended (and nothing
    // is left to do). False when nothing happened for `idle` of real time (a hang).
    bool RunUntilDone(std::chrono::milliseconds idle = std::chrono::seconds(20));
    // Ends the setup thread (aborting a wait for an answer) and waits for it.
    virtual void StopThreads();

    // The user's own acts, as the window would deliver them. Typing needs an enabled field: the user
    // clicks into it (it gets the focus) and its text changes; false when the field is disabled.
    bool UserTypes(const std::string& elementId, const std::string& text);
    // The user clicks into an element (a button, a list): it gets the focus unless disabled.
    bool UserFocuses(const std::string& elementId);
    // A button press that the window delivers only while the button is enabled; false otherwise.
    bool UserClicksNext();
    bool UserClicksBack();
    // Selects a row of "AvailableHotspots" (-1, or a row the list does not have: no selection).
    void UserSelectsHotspot(int32_t row);

    // Run on each setup thread before and after its run, as the platform's thread binding does.
    std::function<void()> threadBegin;
    std::function<void()> threadEnd;

    // The user's answers to the prompts.
    bool cancelPromptAnswer = true;
    bool backPromptAnswer = true;

    // --- What was recorded -------------------------------------------------------------------------

    // Every element and window call in order ("SetFocus(NextButton)", "ShowPage(30)", ...).
    const std::vector<std::string>& Calls() const { return calls_; }
    // The element queries that answer without changing anything ("IsCheckBoxChecked(Id)",
    // "IsRadioButtonChecked(Id)", "IsEditElement(Id)", "IsElementVisible(Id)"), in order; kept apart
    // from Calls() so that they do not interleave with what the engine did.
    const std::vector<std::string>& Queries() const { return queries_; }
    bool Called(const std::string& call) const;
    const std::vector<int32_t>& PagesShown() const { return pagesShown_; }
    // Codes handed to Setup::HandleNotification, in order.
    const std::vector<int32_t>& NotificationsReceived() const { return received_; }
    bool BoolProperty(const std::string& name) const;
    int32_t NumberProperty(const std::string& name) const;
    std::string StringProperty(const std::string& name) const;
    bool HasProperty(const std::string& name) const;
    // Every property write in order ("NextButtonEnabled=true").
    const std::vector<std::string>& PropertyWrites() const { return propertyWrites_; }
    void ClearRecords();
    bool WindowClosed() const { return windowClosed_; }
    bool TimerRunning() const { return timerRunning_; }
    // Marks an element as an edit field with a text.
    void AddEdit(const std::string& elementId, const std::string& text);
    std::string Text(const std::string& elementId) const;
    bool IsDisabled(const std::string& elementId) const { return disabled_.count(elementId) != 0; }
    bool IsVisible(const std::string& elementId) const { return hidden_.count(elementId) == 0; }
    // An element's boolean property (false when never set).
    bool ElementProperty(const std::string& elementId, const std::string& property) const;
    const std::string& FocusedElement() const { return focused_; }
    bool IsChecked(const std::string& elementId) const;
    // The rows of "AvailableHotspots".
    std::vector<std::string> HotspotRows() const { return hotspotRows_; }

    // The setup threads started (normally one).
    const std::vector<std::unique_ptr<HeadlessSetupThread>>& Threads() const { return threads_; }
    HeadlessSetupThread* Thread() const { return threads_.empty() ? nullptr : threads_.back().get(); }
    NotificationQueue& Queue() { return queue_; }

    int cancelPrompts = 0;
    int backPrompts = 0;

protected:
    // The setup thread as the UI loop sees it; a host with another thread binding (the Mac's)
    // replaces these three together with StartSetupThread and StopThreads. The next notification
    // handed to the UI thread (false when none came within the real time given), whether a setup
    // thread was started, whether it has ended.
    virtual bool NextNotification(Notification& out, std::chrono::milliseconds timeout);
    virtual bool HasSetupThread() const { return Thread() != nullptr; }
    virtual bool SetupThreadFinished() const { return Thread() && Thread()->IsFinished(); }

private:
    void Record(std::string call);
    void Query(const char* operation, const Sxi::String& elementId);
    void Write(const Sxi::String& name, std::string value);

    std::vector<std::string> calls_;
    std::vector<std::string> queries_;
    std::vector<int32_t> pagesShown_;
    std::vector<int32_t> received_;
    std::vector<std::string> propertyWrites_;
    std::map<std::string, std::string> properties_;
    std::map<std::string, std::string> texts_;
    std::set<std::string> edits_;
    std::map<std::string, bool> checked_;
    std::map<std::string, bool> radios_;
    std::set<std::string> hidden_;
    std::set<std::string> disabled_;
    std::map<std::string, bool> elementProperties_;  // by "element.property"
    std::string focused_;
    std::vector<std::string> hotspotRows_;
    int32_t selectedHotspot_ = -1;
    int32_t currentPage_ = -1;
    bool windowClosed_ = false;
    bool timerRunning_ = false;

    std::map<int32_t, std::function<void()>> pageActions_;
    std::map<int32_t, std::function<void()>> notificationActions_;
    std::function<void(int32_t)> anyPageAction_;
    std::function<void(int32_t)> anyNotificationAction_;
    std::deque<std::function<void()>> pending_;

    NotificationQueue queue_;
    std::vector<std::unique_ptr<HeadlessSetupThread>> threads_;
};

}  // namespace headless
