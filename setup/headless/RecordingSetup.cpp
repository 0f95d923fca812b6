/*
 * Stands in for the wizard window as a Setup that records. Each element, page, prompt and timer
 * call becomes a text entry, and element state (texts, checks, radios, visibility, disabled,
 * focus) is kept in maps that later reads answer from. The user-act methods make the window's
 * checks first, such as disabled elements and enabled Next or Back, and then call the engine's
 * handlers. RunUntilDone is the UI loop: it runs queued actions, then hands over the setup
 * thread's notifications. It ends when the window closes, shutdown starts or the thread finishes,
 * and returns false only when waiting timed out while the setup thread still ran.
 */
#include "setup/headless/RecordingSetup.h"

#include "setup/engine/ApplicationBase.h"
#include "sxi/core/ByteArray.h"

namespace headless {

std::string Utf8(const Sxi::String& text) {
    // NoTerminator leaves out the trailing zero, so the std::string's length equals the UTF-8 byte
    // count.
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

namespace {
std::string Flag(bool value) { return value ? "true" : "false"; }
}  // namespace

RecordingSetup::RecordingSetup() = default;

RecordingSetup::~RecordingSetup() {
    // Setup's own destructor would release the thread; do it while the threads still exist.
    ReleaseSetupThread();
    // Each thread is aborted before it is joined, so one blocked waiting for an answer returns
    // E_ABORT and the join can finish.
    StopThreads();
}

void RecordingSetup::Record(std::string call) { calls_.push_back(std::move(call)); }

void RecordingSetup::Query(const char* operation, const Sxi::String& elementId) {
    // Reads go to a list of their own, so Called never matches a query such as IsCheckBoxChecked.
    queries_.push_back(std::string(operation) + "(" + Utf8(elementId) + ")");
}

bool RecordingSetup::Called(const std::string& call) const {
    // Exact match only: Called("CloseWizard") or Called("SetFocus(ssid)").
    for (const std::string& made : calls_)
        if (made == call) return true;
    return false;
}

// Only the records are cleared; element state, properties and focus stay as they were.
void RecordingSetup::ClearRecords() {
    calls_.clear();
    queries_.clear();
    pagesShown_.clear();
    received_.clear();
    propertyWrites_.clear();
}

// --- Elements --------------------------------------------------------------------------------------

void RecordingSetup::SetFocus(const Sxi::String& elementId) {
    Record("SetFocus(" + Utf8(elementId) + ")");
    const std::string previous = focused_;
    // Focusing the element that already has focus is recorded but fires no focus events.
    if (previous == Utf8(elementId)) return;
    focused_ = Utf8(elementId);
    // The old element loses focus before the new one gains it; the first focus sends only the
    // gain.
    if (!previous.empty()) HandleSetupFocusChanged(Sxi::String::FromUtf8(previous.c_str()), false);
    HandleSetupFocusChanged(elementId, true);
}

void RecordingSetup::SetElementDisabled(const Sxi::String& elementId, bool disabled) {
    Record("SetElementDisabled(" + Utf8(elementId) + "," + Flag(disabled) + ")");
    if (disabled)
        disabled_.insert(Utf8(elementId));
    else
        disabled_.erase(Utf8(elementId));
}

bool RecordingSetup::IsElementVisible(const Sxi::String& elementId) {
    Query("IsElementVisible", elementId);
    // Elements never hidden count as visible.
    return !hidden_.count(Utf8(elementId));
}

void RecordingSetup::SetElementVisible(const Sxi::String& elementId, bool visible) {
    Record("SetElementVisible(" + Utf8(elementId) + "," + Flag(visible) + ")");
    if (visible)
        hidden_.erase(Utf8(elementId));
    else
        hidden_.insert(Utf8(elementId));
}

void RecordingSetup::SetElementProperty(const Sxi::String& elementId, const Sxi::String& property, bool value) {
    Record("SetElementProperty(" + Utf8(elementId) + "," + Utf8(property) + "," + Flag(value) + ")");
    // Stored under "element.property"; ElementProperty reads false for a pair never set.
    elementProperties_[Utf8(elementId) + "." + Utf8(property)] = value;
}

bool RecordingSetup::ElementProperty(const std::string& elementId, const std::string& property) const {
    auto found = elementProperties_.find(elementId + "." + property);
    return found != elementProperties_.end() && found->second;
}

Sxi::String RecordingSetup::GetElementText(const Sxi::String& elementId) {
    Record("GetElementText(" + Utf8(elementId) + ")");
    auto found = texts_.find(Utf8(elementId));
    return found == texts_.end() ? Sxi::String() : Sxi::String::FromUtf8(found->second.c_str());
}

void RecordingSetup::SetElementText(const Sxi::String& elementId, const Sxi::String& text) {
    Record("SetElementText(" + Utf8(elementId) + "," + Utf8(text) + ")");
    texts_[Utf8(elementId)] = Utf8(text);
}

bool RecordingSetup::IsCheckBoxChecked(const Sxi::String& elementId) {
    Query("IsCheckBoxChecked", elementId);
    // A checkbox never set reads false.
    return checked_[Utf8(elementId)];
}

void RecordingSetup::SetCheckBoxChecked(const Sxi::String& elementId, bool checked) {
    Record("SetCheckBoxChecked(" + Utf8(elementId) + "," + Flag(checked) + ")");
    checked_[Utf8(elementId)] = checked;
}

bool RecordingSetup::IsRadioButtonChecked(const Sxi::String& elementId) {
    Query("IsRadioButtonChecked", elementId);
    return radios_[Utf8(elementId)];
}

void RecordingSetup::SetRadioButtonChecked(const Sxi::String& elementId, bool checked) {
    Record("SetRadioButtonChecked(" + Utf8(elementId) + "," + Flag(checked) + ")");
    radios_[Utf8(elementId)] = checked;
}

bool RecordingSetup::IsEditElement(const Sxi::String& elementId) {
    Query("IsEditElement", elementId);
    return edits_.count(Utf8(elementId)) != 0;
}

// Seeds an edit element and its text without recording a call, as the page's own content would be.
void RecordingSetup::AddEdit(const std::string& elementId, const std::string& text) {
    edits_.insert(elementId);
    texts_[elementId] = text;
}

std::string RecordingSetup::Text(const std::string& elementId) const {
    auto found = texts_.find(elementId);
    return found == texts_.end() ? std::string() : found->second;
}

bool RecordingSetup::IsChecked(const std::string& elementId) const {
    auto found = checked_.find(elementId);
    return found != checked_.end() && found->second;
}

// --- The user's acts -------------------------------------------------------------------------------

bool RecordingSetup::UserTypes(const std::string& elementId, const std::string& text) {
    // Typing first focuses the field, so a disabled field refuses the text and the engine sees the
    // focus change before the text change.
    if (!UserFocuses(elementId)) return false;
    texts_[elementId] = text;
    HandleSetupTextChanged(Sxi::String::FromUtf8(elementId.c_str()), Sxi::String::FromUtf8(text.c_str()));
    return true;
}

bool RecordingSetup::UserFocuses(const std::string& elementId) {
    if (IsDisabled(elementId)) return false;
    SetFocus(Sxi::String::FromUtf8(elementId.c_str()));
    return true;
}

bool RecordingSetup::UserClicksNext() {
    // Clicking works only when the engine wrote NextButtonEnabled as "true"; a property never
    // written counts as disabled.
    if (!BoolProperty("NextButtonEnabled")) return false;
    HandleSetupNext();
    return true;
}

bool RecordingSetup::UserClicksBack() {
    if (!BoolProperty("BackButtonEnabled")) return false;
    HandleSetupBack();
    return true;
}

void RecordingSetup::UserSelectsHotspot(int32_t row) {
    // A row outside the list clears the selection to -1; with 3 rows, row 3 gives -1.
    selectedHotspot_ = row >= 0 && row < static_cast<int32_t>(hotspotRows_.size()) ? row : -1;
}

// --- Wizard properties -----------------------------------------------------------------------------

void RecordingSetup::Write(const Sxi::String& name, std::string value) {
    // Each write is appended in order and also replaces the stored value:
    // SetNumberProperty("Page", 2) records "Page=2".
    propertyWrites_.push_back(Utf8(name) + "=" + value);
    properties_[Utf8(name)] = std::move(value);
}

void RecordingSetup::SetBooleanProperty(const Sxi::String& name, bool value) { Write(name, Flag(value)); }

void RecordingSetup::SetNumberProperty(const Sxi::String& name, int32_t value) { Write(name, std::to_string(value)); }

void RecordingSetup::SetStringProperty(const Sxi::String& name, const Sxi::String& value) { Write(name, Utf8(value)); }

bool RecordingSetup::GetBooleanProperty(const Sxi::String& name) { return BoolProperty(Utf8(name)); }

bool RecordingSetup::BoolProperty(const std::string& name) const {
    auto found = properties_.find(name);
    return found != properties_.end() && found->second == "true";
}

int32_t RecordingSetup::NumberProperty(const std::string& name) const {
    auto found = properties_.find(name);
    // Gives -1 when the property was never written.
    return found == properties_.end() ? -1 : std::stoi(found->second);
}

std::string RecordingSetup::StringProperty(const std::string& name) const {
    auto found = properties_.find(name);
    return found == properties_.end() ? std::string() : found->second;
}

bool RecordingSetup::HasProperty(const std::string& name) const { return properties_.count(name) != 0; }

// --- Window ----------------------------------------------------------------------------------------

void RecordingSetup::Initialize() {
    Progress().Attach(this, 1, 100);
    Setup::Initialize();
}

void RecordingSetup::ShowPage(int32_t pageIndex) {
    Record("ShowPage(" + std::to_string(pageIndex) + ")");
    // The transition is logged from the old page, before currentPage_ changes.
    LogPageTransition(currentPage_, pageIndex);
    currentPage_ = pageIndex;
    pagesShown_.push_back(pageIndex);
    UpdateCurrentPage();
    auto action = pageActions_.find(pageIndex);
    // Page actions are queued rather than run here, so they run from RunUntilDone after ShowPage
    // returns; the page's own action goes before the any-page action.
    if (action != pageActions_.end()) Later(action->second);
    if (anyPageAction_) Later([this, pageIndex] { anyPageAction_(pageIndex); });
}

void RecordingSetup::CloseWizard() {
    Record("CloseWizard");
    // The window asks the engine first and closes only when it accepts.
    if (HandleSetupClose()) windowClosed_ = true;
}

void RecordingSetup::StartSetupThread() {
    Record("StartSetupThread");
    // Each start adds a new thread object, and earlier ones stay in threads_ so StopThreads can
    // still abort and join them.
    threads_.push_back(std::make_unique<HeadlessSetupThread>(queue_));
    SetSetupThread(threads_.back().get());
    // The thread is set before it starts, so the engine holds it before DoSetup runs.
    threads_.back()->Start(threadBegin, threadEnd);
}

void RecordingSetup::FillAvailableHotspots(const Sxi::Array<Sxi::String>& names) {
    Record("FillAvailableHotspots(" + std::to_string(names.Count()) + ")");
    hotspotRows_.clear();
    for (const Sxi::String& name : names) hotspotRows_.push_back(Utf8(name));
    // The first row is selected whenever there is one.
    selectedHotspot_ = hotspotRows_.empty() ? -1 : 0;
}

bool RecordingSetup::ShowCancelPrompt() {
    // Without PromptOnCancel, the cancel is accepted with no prompt and no record.
    if (!PromptOnCancel) return true;
    ++cancelPrompts;
    Record("ShowCancelPrompt");
    return cancelPromptAnswer;
}

bool RecordingSetup::ShowBackPrompt() {
    ++backPrompts;
    Record("ShowBackPrompt");
    return backPromptAnswer;
}

void RecordingSetup::ShowErrorDetails(int32_t errorCode) {
    // The code is written as 8 hex digits, so E_ABORT gives "ShowErrorDetails(80004004)".
    Record("ShowErrorDetails(" + Utf8(Sxi::String::Hex(static_cast<uint32_t>(errorCode), 8)) + ")");
}

void RecordingSetup::StartTimer(int32_t timerId, int32_t periodMs) {
    Record("StartTimer(" + std::to_string(timerId) + "," + std::to_string(periodMs) + ")");
    // Only a flag is set; no timer fires by itself, and OnTimer must be called.
    timerRunning_ = true;
}

void RecordingSetup::KillTimer(int32_t timerId) {
    Record("KillTimer(" + std::to_string(timerId) + ")");
    timerRunning_ = false;
}

void RecordingSetup::OnTimer(int32_t timerId) {
    // Timer 1 ticks the progress only while the Working property is "true".
    if (timerId == 1 && BoolProperty("Working")) Progress().Tick();
}

// --- The UI loop -----------------------------------------------------------------------------------

bool RecordingSetup::RunUntilDone(std::chrono::milliseconds idle) {
    for (;;) {
        ApplicationBase* app = ApplicationBase::Instance();
        // Checked before any other work on each turn, so actions queued after the close never run.
        if (windowClosed_ || (app && app->IsShutdownStarted())) return true;
        if (!pending_.empty()) {
            // The action is taken off the queue before it runs, so it may queue more actions.
            std::function<void()> action = std::move(pending_.front());
            pending_.pop_front();
            action();
            continue;
        }
        // With no queued action and no setup thread, nothing else can arrive.
        if (!HasSetupThread()) return true;  // nothing can happen any more
        Notification notification;
        const bool finished = SetupThreadFinished();
        // A finished thread is polled with no wait, which drains its remaining notifications at
        // once.
        if (NextNotification(notification, finished ? std::chrono::milliseconds(0) : idle)) {
            received_.push_back(notification.code);
            // The engine handles the notification before any test action queued for it.
            HandleNotification(notification.code, notification.data);
            auto action = notificationActions_.find(notification.code);
            if (action != notificationActions_.end()) Later(action->second);
            if (anyNotificationAction_) Later([this, code = notification.code] { anyNotificationAction_(code); });
            continue;
        }
        if (SetupThreadFinished()) return true;
        // The idle time passed with the setup thread still running.
        return false;
    }
}

bool RecordingSetup::NextNotification(Notification& out, std::chrono::milliseconds timeout) {
    return queue_.Next(out, timeout);
}

void RecordingSetup::StopThreads() {
    for (auto& thread : threads_) {
        thread->Abort();
        thread->Join();
    }
}

}  // namespace headless
