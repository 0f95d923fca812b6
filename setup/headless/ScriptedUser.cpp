/*
 * Drives the wizard from a UserPlan. The constructor registers Consider as the host's any-page and
 * any-notification action, so after every page shown and every notification handed to the engine
 * the user checks whether the current page waits for them. Answer picks the page's next listed
 * answer by how many times that page was already answered, and Do carries each act out through the
 * host's user-act methods, noting one line per act in acts_. An answer stops at its first Next,
 * Back or Cancel, and both the per-page cap and a missing answer become Cancel.
 */
#include "setup/headless/ScriptedUser.h"

#include "setup/engine/Setup.h"
#include "setup/headless/RecordingSetup.h"

namespace headless {

// Both hooks capture this, so this user must stay alive for as long as the host's loop can call
// them.
ScriptedUser::ScriptedUser(RecordingSetup& host, UserPlan plan) : host_(host), plan_(std::move(plan)) {
    host_.OnAnyPage([this](int32_t) { Consider(); });
    host_.OnAnyNotification([this](int32_t) { Consider(); });
}

int ScriptedUser::Answered(int32_t page) const {
    auto found = answered_.find(page);
    return found == answered_.end() ? 0 : found->second;
}

// Any nonzero pending notification code counts as the setup thread waiting, whatever the page;
// otherwise only the licence page and the three closing pages wait.
bool ScriptedUser::WaitsForUser(int32_t page) const {
    if (host_.PendingNotificationCode() != 0) return true;
    return page == SetupPage::Eula || page == SetupPage::Error || page == SetupPage::UnsupportedOperatingSystem ||
           page == SetupPage::AdministratorRequired;
}

void ScriptedUser::Consider() {
    if (host_.WindowClosed()) return;
    const int32_t page = host_.GetCurrentPageIndex();
    // A closed window, or no page shown yet (index -1), leaves nothing to answer.
    if (page < 0 || !WaitsForUser(page)) return;
    // One answer per request: a page shown by a notification is seen twice at the same moment.
    const size_t pages = host_.PagesShown().size();
    const size_t notifications = host_.NotificationsReceived().size();
    // Example: a notification shows a page, and the page hook and the notification hook both call
    // in with counts (4, 2); the first call answers and stores them, and the second finds them
    // equal and returns.
    if (pages == lastPages_ && notifications == lastNotifications_) return;
    lastPages_ = pages;
    lastNotifications_ = notifications;
    Answer(page);
}

void ScriptedUser::Answer(int32_t page) {
    // operator[] starts an unseen page at 0, so the first answer has count 1; with
    // kMostAnswersPerPage at 5, the sixth call cancels without looking at the plan.
    const int count = ++answered_[page];
    if (count > kMostAnswersPerPage) {
        Note(page, "answered " + std::to_string(kMostAnswersPerPage) + " times already");
        return Do(page, UserAct{UserAct::Cancel});
    }
    auto listed = plan_.answers.find(page);
    UserAnswer answer;
    if (listed != plan_.answers.end()) {
        // Answers are used in order: count 1 takes index 0, and a page listed with two answers
        // cancels on its third wait.
        if (static_cast<size_t>(count) > listed->second.size()) {
            Note(page, "no answer left");
            return Do(page, UserAct{UserAct::Cancel});
        }
        answer = listed->second[static_cast<size_t>(count - 1)];
    } else if (page == SetupPage::Eula) {
        answer.push_back(UserAct{UserAct::Tick, "AcceptedEula"});
    }
    for (const UserAct& act : answer) {
        Do(page, act);
        // Acts after the first closing act are skipped; an answer without a closing act falls
        // through to the Next below.
        if (act.kind == UserAct::Next || act.kind == UserAct::Back || act.kind == UserAct::Cancel) return;
    }
    Do(page, UserAct{UserAct::Next});
}

void ScriptedUser::Do(int32_t page, const UserAct& act) {
    // Only the Tick and Untick cases use the converted id.
    const Sxi::String element = Sxi::String::FromUtf8(act.element.c_str());
    switch (act.kind) {
    case UserAct::Type:
        Note(page, "type " + act.element);
        // Only the element's name is noted, never the typed text.
        if (!host_.UserTypes(act.element, act.text)) Note(page, act.element + " is disabled");
        return;
    case UserAct::Tick:
    case UserAct::Untick: {
        const bool tick = act.kind == UserAct::Tick;
        Note(page, (tick ? "tick " : "untick ") + act.element);
        // The box changes only when the focus could move to it; then the state is set before the
        // engine hears of it through HandleSetupCheckBoxChecked.
        if (!host_.UserFocuses(act.element)) {
            Note(page, act.element + " is disabled");
            return;
        }
        host_.SetCheckBoxChecked(element, tick);
        host_.HandleSetupCheckBoxChecked(element, tick);
        return;
    }
    case UserAct::Select:
        Note(page, "select row " + std::to_string(act.row));
        host_.UserSelectsHotspot(act.row);
        return;
    case UserAct::Next:
        // The focus moves to the Next button before the click; the click itself fails when the
        // button is disabled.
        host_.UserFocuses("NextButton");
        if (host_.UserClicksNext()) return Note(page, "next");
        // The closing pages that offer only Cancel (as Close) are closed with it.
        if (page == SetupPage::Error || page == SetupPage::UnsupportedOperatingSystem ||
            page == SetupPage::AdministratorRequired)
            Note(page, "close");
        else
            Note(page, "Next is not offered: cancel");
        // Whichever note was made, the page ends through HandleSetupClose.
        host_.HandleSetupClose();
        return;
    case UserAct::Back:
        Note(page, "back");
        // A successful Back has already been noted; a failed one is noted a second time as the
        // cancel it turns into.
        if (host_.UserClicksBack()) return;
        Note(page, "Back is not offered: cancel");
        host_.HandleSetupClose();
        return;
    case UserAct::Cancel:
        Note(page, "cancel");
        host_.HandleSetupClose();
        return;
    }
}

// Each line is the page's name from Setup::GetPageName in UTF-8, a colon, then the act.
void ScriptedUser::Note(int32_t page, const std::string& what) {
    acts_.push_back(Utf8(Setup::GetPageName(page)) + ": " + what);
}

}  // namespace headless
