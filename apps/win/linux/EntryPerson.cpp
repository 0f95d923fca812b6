#include "apps/win/linux/EntryPerson.h"

#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "apps/win/Popup.h"
#include "apps/win/WinSetup.h"
#include "apps/win/linux/EntryPageEvents.h"
#include "apps/win/linux/PersonSelect.h"
#include "apps/win/linux/PersonWatch.h"
#include "apps/win/linux/PopupEvents.h"
#include "apps/win/linux/Present.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/messagebox.h"
#include "host/win/oleacc.apartment.h"
#include "host/win/oleacc.h"
#include "host/win/user.input.h"
#include "host/win/wide.h"
#include "host/win/windows.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/Setup.h"
#include "sui/win/elements/Button.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace setupapp {

namespace {

constexpr const WCHAR* kWizardTitle = u"Corvane Connect Setup";

std::string PersonUtf8(const Sxi::String& text) {
    return hostwin::ToUtf8(std::u16string_view(text.Units(), static_cast<size_t>(text.Length())));
}

// Whether the wizard still shows `page` and waits for the person there: a page that works on its
// own (the setup thread runs, "Working") moves on by itself, and a click aimed at it would land on
// whatever page follows. Asked on the UI thread, where the wizard lives.
bool PageAwaitsPerson(DWORD uiThread, int32_t page) {
    HWND hwnd = FindWindowW(nullptr, kWizardTitle);
    if (!hwnd) return false;
    bool awaits = false;
    hostwin::RunOnWindowThread(uiThread, hwnd, [&]() -> HRESULT {
        WinSetup* wizard = PageEvents().wizard;
        awaits = wizard && wizard->SableWizard::GetCurrentPageIndex() == page &&
                 !wizard->GetExpressionPropertyBoolean(u"Working", false);
        return S_OK;
    });
    return awaits;
}

// The shown name of the wizard's Next button (its Id "NextButton"), whatever it reads on this page
// and in this language ("Next", "Close", "Weiter"...); empty when it is hidden or cannot be pressed.
// Asked on the UI thread, where the wizard lives.
std::u16string NextButtonName(DWORD uiThread) {
    HWND hwnd = FindWindowW(nullptr, kWizardTitle);
    if (!hwnd) return {};
    std::u16string name;
    hostwin::RunOnWindowThread(uiThread, hwnd, [&]() -> HRESULT {
        WinSetup* wizard = PageEvents().wizard;
        Button* next = wizard ? wizard->FindElementAs<Button>(u"NextButton") : nullptr;
        if (next && next->CanInteract()) {
            SuiString shown;
            next->GetAccessibleName(shown);
            name = shown.c_str();
        }
        return S_OK;
    });
    return name;
}

// Whether the wizard still shows the pop-up of that markup file (it may have gone by itself).
bool PopupAwaitsPerson(DWORD uiThread, const std::string& file) {
    HWND hwnd = FindWindowW(nullptr, kWizardTitle);
    if (!hwnd) return false;
    bool awaits = false;
    hostwin::RunOnWindowThread(uiThread, hwnd, [&]() -> HRESULT {
        WinSetup* wizard = PageEvents().wizard;
        Popup* popup = wizard ? wizard->GetShownPopup() : nullptr;
        awaits = popup && hostwin::ToUtf8(std::u16string_view(popup->GetMarkupFile())) == file;
        return S_OK;
    });
    return awaits;
}

// The message box that is open now, as the machine recorded it.
std::optional<hostwin::MessageBoxRecord> OpenMessageBox() {
    const std::vector<hostwin::MessageBoxRecord> boxes = hostwin::MessageBoxes();
    for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
        if (box->box && box->answer == 0) return *box;
    return std::nullopt;
}

class EntryPersonRun {
public:
    EntryPersonRun(sim::Machine& machine, DWORD uiThread, const UserPlanPages& plan, PictureFolder& pictures,
                   bool throughX, PersonWatch& watch, EntryPersonReport& report)
        : machine_(machine), uiThread_(uiThread), plan_(plan), pictures_(pictures), watch_(watch), report_(report),
          user_(machine, uiThread, std::chrono::seconds(20)), glance_(machine, uiThread, std::chrono::milliseconds(300)) {
        std::string error;
        if (throughX) hands_ = XHands(user_, error);
        if (throughX && !hands_) report_.problems.push_back("--present: the person cannot act through X: " + error);
        if (!hands_) hands_ = StreamHands(machine, user_);
    }

    void Run() {
        bool idle = false;
        EntryPageEvents& events = PageEvents();
        while (!stopped_) {
            std::shared_ptr<EntryShown> next;
            {
                if (!idle) watch_.Waiting("the next page or pop-up, or the program's end");
                idle = true;
                std::unique_lock lock(events.mutex);
                events.changed.wait_for(lock, std::chrono::milliseconds(100),
                                        [&] { return events.ended || !events.pending.empty(); });
                if (events.pending.empty()) {
                    if (events.ended) return;
                    lock.unlock();
                    // A message box nobody's act opened (or one left open) waits for the person too.
                    NoteMessageBoxes();
                    if (!plan_.empty() && OpenMessageBox()) {
                        idle = false;
                        watch_.Waiting("a message box to take Enter");
                        hands_->Press(VK_RETURN);
                        Settle();
                    }
                    continue;
                }
                next = events.pending.front();
                events.pending.pop_front();
            }
            idle = false;
            if (next->page >= 0) HandlePage(*next);
            else HandlePopup(*next);
        }
    }

private:
    bool Ended() {
        std::lock_guard lock(PageEvents().mutex);
        return PageEvents().ended;
    }

    // Until the page waits for the person (true) or a later page has been shown (false).
    bool AwaitTurn(int32_t page) {
        watch_.Waiting("page " + PersonUtf8(Setup::GetPageName(page)) + " to wait for the person (not Working)");
        for (;;) {
            {
                std::lock_guard lock(PageEvents().mutex);
                if (!PageEvents().pending.empty() || PageEvents().ended) return false;
            }
            if (PageAwaitsPerson(uiThread_, page)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Writes the picture of what was shown once the UI thread has taken it; a picture that cannot
    // be had ends the run (false), naming what it was of.
    bool Picture(EntryShown& shown, const std::string& kind, const std::string& name) {
        if (!shown.pictureDue) return true;
        watch_.Waiting(kind + " " + name + " to be painted and pictured");
        std::optional<WindowPicture> picture;
        {
            EntryPageEvents& events = PageEvents();
            std::unique_lock lock(events.mutex);
            events.changed.wait(lock, [&] { return shown.picture.has_value() || events.ended; });
            picture = std::move(shown.picture);
        }
        std::string error = "the program ended before it was painted";
        const std::string path = picture ? pictures_.Write(kind, name, *picture, error) : std::string();
        const std::string what = kind == "page" ? "page " + std::to_string(shown.page) + " " + name : kind + " " + name;
        if (!path.empty()) {
            std::cout << what << " -> " << path << std::endl;
            return true;
        }
        if (picture && picture->replaced) {
            // Nobody saw it: no picture is owed, and none is missing.
            std::cout << what << ": never on screen: " << error << std::endl;
            return true;
        }
        report_.pictures.push_back(what + ": " + error);
        std::cout << what << ": no picture: " << error << std::endl;
        stopped_ = true;
        EndEntryProgram(uiThread_);
        return false;
    }

    void HandlePage(EntryShown& shown) {
        const int32_t page = shown.page;
        const std::string name = PersonUtf8(Setup::GetPageName(page));
        if (!Picture(shown, "page", name)) return;
        // A page shown as the program ends (the cancelled run's last) may go with its window.
        auto window = glance_.FindWindow(kWizardTitle);
        if (!window) return;
        if (!AwaitTurn(page)) return;
        const std::vector<UserAct>* acts = NextAnswer(name);
        if (!acts) {
            // A page the plan leaves alone gets the wizard's Next button, found by its Id and
            // pressed by the name it shows, whatever it reads on that page and in the run's
            // language; one that is hidden or unavailable is not pressed.
            if (plan_.empty()) return;
            const std::u16string next = NextButtonName(uiThread_);
            if (next.empty()) return;
            watch_.Waiting("page " + name + ": its Next button '" + hostwin::ToUtf8(std::u16string_view(next)) + "'");
            if (auto button = glance_.Find(*window, next, ROLE_SYSTEM_PUSHBUTTON); button && ClickElement(*button))
                DealWithPopups();
            return;
        }
        Act(name, *window, *acts);
    }

    void HandlePopup(EntryShown& shown) {
        const std::string& file = shown.popup;
        if (!Picture(shown, "popup", file.substr(0, file.rfind(".sui")))) return;
        if (!PopupAwaitsPerson(uiThread_, file)) return;
        auto window = user_.FindWindow(kWizardTitle);
        if (!window) return;
        const std::vector<UserAct>* acts = NextAnswer(file);
        if (!acts) {
            if (!plan_.empty()) {
                watch_.Waiting("pop-up " + file + " to take Escape");
                hands_->Press(VK_ESCAPE);
                Settle();
            }
            return;
        }
        Act(file, *window, *acts);
    }

    // The plan's answer for this visit of a page or pop-up; null when it has none (left).
    const std::vector<UserAct>* NextAnswer(const std::string& key) {
        auto found = plan_.find(key);
        const size_t visit = visits_[key]++;
        if (found == plan_.end() || visit >= found->second.size()) return nullptr;
        return &found->second[visit];
    }

    // Until the machine has taken the person's last input. Input a loaded machine did not take
    // within the hands' own time is still on its way, and the next act must not overtake it: a
    // click meant for the page would land on the pop-up the last one opens, or the other way round.
    // The person's watch bounds the wait; a program that has ended takes nothing more.
    void Settle() {
        while (!hands_->Settle()) {
            if (Ended()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool ClickElement(const scripted::Accessible& element) {
        std::optional<POINT> at = user_.ClickPoint(element);
        if (!at) return false;
        hands_->Click(*at);
        Settle();
        return true;
    }

    void Act(const std::string& where, const scripted::Accessible& window, const std::vector<UserAct>& acts) {
        for (const UserAct& act : acts) {
            if (stopped_) return;
            watch_.Waiting(where + ": " + act.verb + " '" + act.element + "'");
            if (act.verb == "wait") {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoull(act.text)));
                continue;
            }
            std::string failure;
            if (act.verb == "select") {
                SelectInDropDown(user_, window, act.element, act.text, failure);
            } else if (act.verb == "answer") {
                failure = Answer(act.element);
            } else {
                // A field is found as editable text: its label bears the same name. While a pop-up
                // is up, the page under it is unavailable: the pop-up's element of the name is taken.
                auto element = FindAvailable(glance_, window, hostwin::FromUtf8(act.element),
                                             act.verb == "type" ? ROLE_SYSTEM_TEXT : 0, std::chrono::seconds(20));
                std::optional<POINT> at;
                if (element && act.verb != "type") at = user_.ClickPoint(*element);
                if (!element) failure = glance_.LastError();
                else if (act.verb == "type" && !user_.Focus(*element)) failure = user_.LastError();
                else if (act.verb != "type" && !at) failure = user_.LastError();
                else if (act.verb == "type") {
                    // A person clears what the field proposes and types their own.
                    hands_->Press(VK_END);
                    hands_->Press(VK_BACK, 64);
                    hands_->Type(hostwin::FromUtf8(act.text));
                } else if (act.verb == "doubleclick") {
                    // The two presses make a double click by the machine's clock, which runs
                    // faster than the person's: a loaded machine could take them too far apart
                    // by its time, and the person would wait for what never comes. The clock
                    // keeps the person's pace while they press.
                    machine_.clock().RunFaster(1);
                    hands_->DoubleClick(*at);
                    Settle();
                    machine_.clock().RunFaster(kEntryClockPace);
                } else {
                    hands_->Click(*at);
                }
                if (failure.empty()) Settle();
            }
            if (!failure.empty()) {
                report_.problems.push_back(where + ": " + act.verb + " '" + act.element + "': " + failure);
                // The plan cannot go on, and the program would wait for the person for ever.
                stopped_ = true;
                EndEntryProgram(uiThread_);
                return;
            }
            DealWithPopups();
        }
    }

    // Returns once the UI thread has handled what the person's last act set off: a call handed to
    // it twice, each queued behind whatever the thread had been given until then (a button's
    // click may post the message that acts on it while the first call waits).
    void UiBarrier() {
        watch_.Waiting("the UI thread to handle the last act");
        // The window thread reads posted and sent messages before input, so a round trip alone may
        // come back before the last click is even dispatched. A move to where the pointer already is
        // queues behind that click: once it is taken, the click has been handled, or has opened the
        // pop-up whose own loop took the move.
        sim::InputStream& input = machine_.State<sim::InputStream>();
        const sim::CursorPoint at = input.Cursor();
        input.MoveTo(at.x, at.y);
        // Bounded: a move nothing takes (no window under the pointer) must not stop the person.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!input.Idle() && std::chrono::steady_clock::now() < deadline) {
            if (Ended()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int round = 0; round < 2; ++round)
            if (HWND hwnd = FindWindowW(nullptr, kWizardTitle))
                hostwin::RunOnWindowThread(uiThread_, hwnd, []() -> HRESULT { return S_OK; });
    }

    // What opened in answer to the last act: message boxes are pictured (the plan's next act
    // answers them), pop-ups are dealt with as their own plan says.
    void DealWithPopups() {
        UiBarrier();
        NoteMessageBoxes();
        for (;;) {
            std::shared_ptr<EntryShown> popup;
            {
                std::lock_guard lock(PageEvents().mutex);
                std::deque<std::shared_ptr<EntryShown>>& pending = PageEvents().pending;
                if (pending.empty() || pending.front()->page >= 0) return;
                popup = pending.front();
                pending.pop_front();
            }
            HandlePopup(*popup);
            if (stopped_) return;
        }
    }

    // Prints and pictures the message boxes opened since the last look.
    void NoteMessageBoxes() {
        const std::vector<hostwin::MessageBoxRecord> boxes = hostwin::MessageBoxes();
        for (; boxesSeen_ < boxes.size(); ++boxesSeen_) {
            const hostwin::MessageBoxRecord& box = boxes[boxesSeen_];
            if (!pictures_.Enabled()) continue;
            // A box answered before the person looked (by the program itself) has no window left.
            if (!box.box) {
                std::cout << "messagebox " << box.caption << std::endl;
                continue;
            }
            watch_.Waiting("message box " + box.caption + " to be painted and pictured");
            std::string error;
            const std::string path = pictures_.Write("messagebox", box.caption, PictureMessageBox(box.box), error);
            if (!path.empty()) {
                std::cout << "messagebox " << box.caption << " -> " << path << std::endl;
                continue;
            }
            report_.pictures.push_back("messagebox " + box.caption + ": " + error);
            std::cout << "messagebox " << box.caption << ": no picture: " << error << std::endl;
            stopped_ = true;
            EndEntryProgram(uiThread_);
            return;
        }
    }

    // Presses a button of the open message box; the reason when it cannot.
    std::string Answer(const std::string& label) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::optional<hostwin::MessageBoxRecord> box;
        while (!(box = OpenMessageBox()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!box) return "no message box is open";
        NoteMessageBoxes();
        const std::optional<int> tabs = MessageBoxTabsTo(box->type, label);
        if (!tabs) {
            std::string buttons;
            for (const std::string& button : box->buttons) buttons += (buttons.empty() ? "" : ", ") + button;
            return "the message box '" + box->caption + "' has no button '" + label + "'; it has: " + buttons;
        }
        hands_->Press(VK_TAB, *tabs);
        hands_->Press(VK_RETURN);
        Settle();
        return {};
    }

    sim::Machine& machine_;
    DWORD uiThread_;
    const UserPlanPages& plan_;
    PictureFolder& pictures_;
    PersonWatch& watch_;
    EntryPersonReport& report_;
    scripted::ScriptedUser user_;
    // Looks for what may not be there (which of the Next button's texts the page shows).
    scripted::ScriptedUser glance_;
    std::unique_ptr<PersonHands> hands_;
    std::map<std::string, size_t> visits_;
    size_t boxesSeen_ = 0;
    bool stopped_ = false;
};

}  // namespace

void EndEntryProgram(DWORD uiThread) {
    if (HWND hwnd = FindWindowW(nullptr, kWizardTitle))
        hostwin::RunOnWindowThread(uiThread, hwnd, []() -> HRESULT {
            if (ApplicationBase* app = ApplicationBase::Instance()) app->Shutdown();
            return S_OK;
        });
}

void RunEntryPerson(sim::Machine& machine, DWORD uiThread, const UserPlanPages& plan, PictureFolder& pictures,
                    bool throughX, PersonWatch& watch, EntryPersonReport& report) {
    sim::ScopedMachine current(std::shared_ptr<sim::Machine>(&machine, [](sim::Machine*) {}));
    EntryPersonRun(machine, uiThread, plan, pictures, throughX, watch, report).Run();
}

}  // namespace setupapp
