// Setup on Linux: the Windows program on a simulated computer.
//
//   Setup --scenario FILE [--present] [--user PLAN] [--pages DIR] [-- SWITCHES]
//
// builds the computer of a setup-run scenario (machine, adapters, air, routers, internet), puts the
// shipped resources beside the simulated Setup.exe and runs WinMain with the switches. With --user
// a scripted person acts on each page and pop-up from the plan (apps/win/linux/UserPlan.h); with
// --pages each page, pop-up and message box shown is printed and pictured into DIR; with --present
// the windows show on the X display (apps/win/linux/Present.h). At the end it prints the routers'
// states and the desktop's (apps/win/linux/DesktopReport.h) and checks the scenario's "expect":
// exit 1 on a difference, 2 for a bad scenario, plan or command line, otherwise the program's own
// exit code.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/win/Popup.h"
#include "apps/win/WinApplication.h"
#include "apps/win/WinSetup.h"
#include "apps/win/linux/PersonSelect.h"
#include "apps/win/linux/PersonWatch.h"
#include "apps/win/linux/SecondInstance.h"
#include "apps/win/linux/Surroundings.h"
#include "apps/win/linux/DesktopReport.h"
#include "apps/win/linux/FreePorts.h"
#include "apps/win/linux/PopupEvents.h"
#include "apps/win/linux/Present.h"
#include "apps/win/linux/UserPlan.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "host/win/oleacc.apartment.h"
#include "host/win/messagebox.h"
#include "host/win/oleacc.h"
#include "host/win/sync.h"
#include "host/win/user.input.h"
#include "host/win/windows.h"
#include "host/win/user.screen.h"
#include "host/win/wide.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/Setup.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/scripted-user/ScriptedUser.h"
#include "tools/setup-run/lib/SetupScenario.h"

#include <nlohmann/json.hpp>

namespace {

constexpr const char* kUsage =
    "usage: Setup --scenario FILE [--present] [--user PLAN] [--pages DIR] [-- SWITCHES]\n"
    "Runs the Windows program on the scenario's simulated computer. --user: a plan of what the person\n"
    "does on each page (by accessible names); --pages: print each page shown and write its picture\n"
    "into DIR; --present: show the windows on the X display (DISPLAY), where a person clicks through\n"
    "the wizard in real time (with --user the plan acts there through X input). Exit: the\n"
    "program's code; 1 when the routers, pages or desktop differ from the scenario's \"expect\";\n"
    "2 for a bad scenario, plan or command line.\n";

struct EntryOptions {
    std::string scenario;
    std::string user;
    std::string pages;
    std::string switches;
    bool present = false;
};

// A page (its index) or a pop-up (its markup file, the page then -1) as it was shown.
struct EntryShown {
    int32_t page = -1;
    std::string popup;
};

// The pages and pop-ups as they are shown, handed from the UI thread to the person and the report.
struct PageEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<EntryShown> pending;
    std::vector<int32_t> shown;
    std::vector<std::string> popupsShown;
    WinSetup* wizard = nullptr;  // read on the UI thread only
    bool ended = false;
};
PageEvents pageEvents;

// Every wait of the person is bounded: far longer than any step takes on a loaded machine, far
// shorter than the test's timeout.
setupapp::PersonWatch personWatch(std::chrono::seconds(120));

// How much faster than a person's the machine's time runs while a plan acts.
constexpr double kEntryClockPace = 20;

void EntryObservePage(WinSetup& wizard, int32_t page) {
    std::lock_guard lock(pageEvents.mutex);
    pageEvents.wizard = &wizard;
    pageEvents.pending.push_back(EntryShown{page, {}});
    pageEvents.shown.push_back(page);
    pageEvents.changed.notify_all();
    setupapp::EntrySurroundings::PageShown(page);
}

void EntryObservePopup(WinSetup& wizard, const WCHAR* markupFile) {
    const std::string file = hostwin::ToUtf8(std::u16string_view(markupFile));
    std::lock_guard lock(pageEvents.mutex);
    pageEvents.wizard = &wizard;
    pageEvents.pending.push_back(EntryShown{-1, file});
    pageEvents.popupsShown.push_back(file);
    pageEvents.changed.notify_all();
}

std::string EntryUtf8(const Sxi::String& text) { return hostwin::ToUtf8(std::u16string_view(text.Units(), static_cast<size_t>(text.Length()))); }

std::string EntryReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The scenario file: setup-run's sections, plus what only the program's run checks, taken out
// first: "expect": {"routerState": {"ID": ["TEXT", ...]}}, texts the router's final state must hold
// (as `ssid "Fernweh"`, what the person typed).
using EntryRouterTexts = setuprun::ExpectedRouterTexts;

setuprun::Scenario EntryLoadScenario(const std::string& path, EntryRouterTexts& routerTexts,
                                     setupapp::DesktopExpect& desktop) {
    nlohmann::json document = setuprun::ReadScenarioDocument(path);
    routerTexts = setuprun::TakeExpectedRouterTexts(document);
    try {
        desktop = setupapp::TakeDesktopExpect(document);
    } catch (const std::runtime_error& error) {
        throw setuprun::BadScenario(error.what());
    }
    const std::filesystem::path file(path);
    return setuprun::ParseScenario(document.dump(), file.stem().string(), file.parent_path());
}

// The shipped tree beside the simulated program: Setup.app\Contents\Resources (theme, pictures, one
// folder per language) and Documentation.
void EntryPutResources(sim::Machine& machine, const std::string& model) {
    const std::filesystem::path shipped = SETUP_SHIPPED_TREE;
    std::string exe = machine.ExecutablePath();
    const std::string beside = exe.substr(0, exe.find_last_of('\\'));
    const std::string folder = beside + "\\Setup.app\\Contents\\Resources";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = std::filesystem::relative(entry.path(), shipped).string();
        for (char& c : relative)
            if (c == '/') c = '\\';
        machine.disk().WriteFile(beside + "\\" + relative, EntryReadFile(entry.path().string()));
    }
    machine.disk().WriteFile(folder + "\\model.txt", model);
}

// Whether the wizard still shows `page` and waits for the person there: a page that works on its
// own (the setup thread runs, "Working") moves on by itself, and a click aimed at it would land on
// whatever page follows. Asked on the UI thread, where the wizard lives.
bool EntryPageAwaitsPerson(DWORD uiThread, int32_t page) {
    HWND hwnd = FindWindowW(nullptr, u"Corvane Connect Setup");
    if (!hwnd) return false;
    bool awaits = false;
    hostwin::RunOnWindowThread(uiThread, hwnd, [&]() -> HRESULT {
        WinSetup* wizard = pageEvents.wizard;
        awaits = wizard && wizard->SableWizard::GetCurrentPageIndex() == page &&
                 !wizard->GetExpressionPropertyBoolean(u"Working", false);
        return S_OK;
    });
    return awaits;
}

// Ends the program as a log-off would have it end, from the UI thread.
void EntryEndProgram(DWORD uiThread) {
    if (HWND hwnd = FindWindowW(nullptr, u"Corvane Connect Setup"))
        hostwin::RunOnWindowThread(uiThread, hwnd, []() -> HRESULT {
            if (ApplicationBase* app = ApplicationBase::Instance()) app->Shutdown();
            return S_OK;
        });
}

// Until the page waits for the person (true) or a later page has been shown (false).
bool EntryAwaitTurn(DWORD uiThread, int32_t page) {
    personWatch.Waiting("page " + EntryUtf8(Setup::GetPageName(page)) + " to wait for the person (not Working)");
    for (;;) {
        {
            std::lock_guard lock(pageEvents.mutex);
            if (!pageEvents.pending.empty() || pageEvents.ended) return false;
        }
        if (EntryPageAwaitsPerson(uiThread, page)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Whether the wizard still shows the pop-up of that markup file (it may have gone by itself).
bool EntryPopupAwaitsPerson(DWORD uiThread, const std::string& file) {
    HWND hwnd = FindWindowW(nullptr, u"Corvane Connect Setup");
    if (!hwnd) return false;
    bool awaits = false;
    hostwin::RunOnWindowThread(uiThread, hwnd, [&]() -> HRESULT {
        WinSetup* wizard = pageEvents.wizard;
        Popup* popup = wizard ? wizard->GetShownPopup() : nullptr;
        awaits = popup && hostwin::ToUtf8(std::u16string_view(popup->GetMarkupFile())) == file;
        return S_OK;
    });
    return awaits;
}

// Returns once the UI thread has handled what the person's last act set off: a call handed to it
// twice, each queued behind whatever the thread had been given until then (a button's click may
// post the message that acts on it while the first call waits).
void EntryUiBarrier(sim::Machine& machine, DWORD uiThread) {
    personWatch.Waiting("the UI thread to handle the last act");
    // The window thread reads posted and sent messages before input, so a round trip alone may
    // come back before the last click is even dispatched. A move to where the pointer already is
    // queues behind that click: once it is taken, the click has been handled, or has opened the
    // pop-up whose own loop took the move.
    sim::InputStream& input = machine.State<sim::InputStream>();
    const sim::CursorPoint at = input.Cursor();
    input.MoveTo(at.x, at.y);
    // Bounded: a move nothing takes (no window under the pointer) must not stop the person.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!input.Idle() && std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(pageEvents.mutex);
            if (pageEvents.ended) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int round = 0; round < 2; ++round)
        if (HWND hwnd = FindWindowW(nullptr, u"Corvane Connect Setup"))
            hostwin::RunOnWindowThread(uiThread, hwnd, []() -> HRESULT { return S_OK; });
}

// The message box that is open now, as the machine recorded it.
std::optional<hostwin::MessageBoxRecord> EntryOpenMessageBox() {
    const std::vector<hostwin::MessageBoxRecord> boxes = hostwin::MessageBoxes();
    for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
        if (box->box && box->answer == 0) return *box;
    return std::nullopt;
}

// The person: waits for each page and pop-up, pictures it, and acts out the plan's next answer for
// it once it waits for them. A pop-up or message box that opens while the person acts is dealt
// with there and then, before the rest of the answer; what the plan leaves alone gets the
// wizard's Next on a page, Escape (nothing confirmed) in a pop-up and the default button in a
// message box.
class EntryPersonRun {
public:
    EntryPersonRun(sim::Machine& machine, DWORD uiThread, const setupapp::UserPlanPages& plan, const std::string& pagesDir,
                   bool throughX, std::vector<std::string>& problems)
        : machine_(machine), uiThread_(uiThread), plan_(plan), pagesDir_(pagesDir), problems_(problems),
          user_(machine, uiThread, std::chrono::seconds(20)), glance_(machine, uiThread, std::chrono::milliseconds(300)) {
        std::string error;
        if (throughX) hands_ = setupapp::XHands(user_, error);
        if (throughX && !hands_) problems_.push_back("--present: the person cannot act through X: " + error);
        if (!hands_) hands_ = setupapp::StreamHands(machine, user_);
    }

    void Run() {
        bool idle = false;
        while (!stopped_) {
            EntryShown next;
            {
                if (!idle) personWatch.Waiting("the next page or pop-up, or the program's end");
                idle = true;
                std::unique_lock lock(pageEvents.mutex);
                pageEvents.changed.wait_for(lock, std::chrono::milliseconds(100),
                                            [] { return pageEvents.ended || !pageEvents.pending.empty(); });
                if (pageEvents.pending.empty()) {
                    if (pageEvents.ended) return;
                    lock.unlock();
                    // A message box nobody's act opened (or one left open) waits for the person too.
                    NoteMessageBoxes();
                    if (!plan_.empty() && EntryOpenMessageBox()) {
                        idle = false;
                        personWatch.Waiting("a message box to take Enter");
                        hands_->Press(VK_RETURN);
                        Settle();
                    }
                    continue;
                }
                next = pageEvents.pending.front();
                pageEvents.pending.pop_front();
            }
            idle = false;
            if (next.page >= 0) HandlePage(next.page);
            else HandlePopup(next.popup);
        }
    }

private:
    std::string Picture(const std::string& kind, const std::string& name, HWND window) {
        if (pagesDir_.empty()) return {};
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++pictures_);
        const std::string file = number + (kind.empty() ? "" : kind + "-") + setupapp::PictureNamePart(name) + ".png";
        const std::string path = (std::filesystem::path(pagesDir_) / file).string();
        if (window) hostwin::WriteWindowPng(window, path);
        return path;
    }

    void HandlePage(int32_t page) {
        const std::string name = EntryUtf8(Setup::GetPageName(page));
        personWatch.Waiting("page " + name + " to be laid out and painted");
        // The page has been made visible; its first layout and paint follow from the UI thread's loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        user_.WaitIdle();
        if (!pagesDir_.empty())
            std::cout << "page " << page << " " << name << " -> "
                      << Picture("", name, FindWindowW(nullptr, u"Corvane Connect Setup")) << std::endl;
        // A page shown as the program ends (the cancelled run's last) may go with its window.
        auto window = glance_.FindWindow(u"Corvane Connect Setup");
        if (!window) return;
        if (!EntryAwaitTurn(uiThread_, page)) return;
        const std::vector<setupapp::UserAct>* acts = NextAnswer(name);
        if (!acts) {
            // A page the plan leaves alone gets the wizard's Next button, whatever it reads on that
            // page; an unavailable one is not pressed.
            if (!plan_.empty())
                for (const char16_t* next : {u"Next", u"Continue", u"Open Corvane Skyport", u"Close"}) {
                    personWatch.Waiting("page " + name + ": its button '" + hostwin::ToUtf8(std::u16string_view(next)) + "'");
                    if (auto button = glance_.Find(*window, next, 0); button && ClickElement(*button)) {
                        DealWithPopups();
                        break;
                    }
                }
            return;
        }
        Act(name, *window, *acts);
    }

    void HandlePopup(const std::string& file) {
        personWatch.Waiting("pop-up " + file + " to be laid out and painted");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        user_.WaitIdle();
        const std::string stem = file.substr(0, file.rfind(".sui"));
        if (!pagesDir_.empty())
            std::cout << "popup " << file << " -> " << Picture("popup", stem, FindWindowW(nullptr, u"Corvane Connect Setup"))
                      << std::endl;
        if (!EntryPopupAwaitsPerson(uiThread_, file)) return;
        auto window = user_.FindWindow(u"Corvane Connect Setup");
        if (!window) return;
        const std::vector<setupapp::UserAct>* acts = NextAnswer(file);
        if (!acts) {
            if (!plan_.empty()) {
                personWatch.Waiting("pop-up " + file + " to take Escape");
                hands_->Press(VK_ESCAPE);
                Settle();
            }
            return;
        }
        Act(file, *window, *acts);
    }

    // The plan's answer for this visit of a page or pop-up; null when it has none (left).
    const std::vector<setupapp::UserAct>* NextAnswer(const std::string& key) {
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
            {
                std::lock_guard lock(pageEvents.mutex);
                if (pageEvents.ended) return;
            }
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

    void Act(const std::string& where, const scripted::Accessible& window, const std::vector<setupapp::UserAct>& acts) {
        for (const setupapp::UserAct& act : acts) {
            if (stopped_) return;
            personWatch.Waiting(where + ": " + act.verb + " '" + act.element + "'");
            if (act.verb == "wait") {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoull(act.text)));
                continue;
            }
            std::string failure;
            if (act.verb == "select") {
                setupapp::SelectInDropDown(user_, window, act.element, act.text, failure);
            } else if (act.verb == "answer") {
                failure = Answer(act.element);
            } else {
                // A field is found as editable text: its label bears the same name. While a pop-up
                // is up, the page under it is unavailable: the pop-up's element of the name is taken.
                auto element = setupapp::FindAvailable(glance_, window, hostwin::FromUtf8(act.element),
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
                problems_.push_back(where + ": " + act.verb + " '" + act.element + "': " + failure);
                // The plan cannot go on, and the program would wait for the person for ever.
                stopped_ = true;
                EntryEndProgram(uiThread_);
                return;
            }
            DealWithPopups();
        }
    }

    // What opened in answer to the last act: message boxes are pictured (the plan's next act
    // answers them), pop-ups are dealt with as their own plan says.
    void DealWithPopups() {
        EntryUiBarrier(machine_, uiThread_);
        NoteMessageBoxes();
        for (;;) {
            std::string popup;
            {
                std::lock_guard lock(pageEvents.mutex);
                if (pageEvents.pending.empty() || pageEvents.pending.front().page >= 0) return;
                popup = pageEvents.pending.front().popup;
                pageEvents.pending.pop_front();
            }
            HandlePopup(popup);
            if (stopped_) return;
        }
    }

    // Prints and pictures the message boxes opened since the last look.
    void NoteMessageBoxes() {
        const std::vector<hostwin::MessageBoxRecord> boxes = hostwin::MessageBoxes();
        for (; boxesSeen_ < boxes.size(); ++boxesSeen_) {
            const hostwin::MessageBoxRecord& box = boxes[boxesSeen_];
            if (pagesDir_.empty()) continue;
            if (box.box) {
                // The box paints itself from its own loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                user_.WaitIdle();
            }
            const std::string path = box.box ? Picture("messagebox", box.caption, box.box) : std::string();
            std::cout << "messagebox " << box.caption << (path.empty() ? "" : " -> " + path) << std::endl;
        }
    }

    // Presses a button of the open message box; the reason when it cannot.
    std::string Answer(const std::string& label) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::optional<hostwin::MessageBoxRecord> box;
        while (!(box = EntryOpenMessageBox()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!box) return "no message box is open";
        NoteMessageBoxes();
        const std::optional<int> tabs = setupapp::MessageBoxTabsTo(box->type, label);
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
    const setupapp::UserPlanPages& plan_;
    std::string pagesDir_;
    std::vector<std::string>& problems_;
    scripted::ScriptedUser user_;
    // Looks for what may not be there (which of the Next button's texts the page shows).
    scripted::ScriptedUser glance_;
    std::unique_ptr<setupapp::PersonHands> hands_;
    std::map<std::string, size_t> visits_;
    size_t boxesSeen_ = 0;
    int pictures_ = 0;
    bool stopped_ = false;
};

void EntryPerson(sim::Machine& machine, DWORD uiThread, const setupapp::UserPlanPages& plan, const std::string& pagesDir,
                 bool throughX, std::vector<std::string>& problems) {
    sim::ScopedMachine current(std::shared_ptr<sim::Machine>(&machine, [](sim::Machine*) {}));
    EntryPersonRun(machine, uiThread, plan, pagesDir, throughX, problems).Run();
}

// A plan names only pages of the wizard and its pop-ups, and answers message boxes with buttons
// they can have: anything else is a plan that cannot be acted out (BadPlan).
void EntryCheckPlan(const setupapp::UserPlanPages& plan) {
    for (const auto& [key, answers] : plan) {
        if (Setup::FindPageIndex(Sxi::String(key.c_str())) < 0 && !setupapp::IsWizardPopupFile(key))
            throw setupapp::BadPlan("'" + key + "' is neither a page of the wizard nor one of its pop-ups");
        for (const auto& acts : answers)
            for (const setupapp::UserAct& act : acts)
                if (act.verb == "answer" && hostwin::MessageBoxButtonAnswer(act.element) == 0)
                    throw setupapp::BadPlan(key + ": 'answer' names no button of a message box: '" + act.element + "'");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--second-instance") return setupapp::RunSecondInstance(argc, argv);
    EntryOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--present") {
            options.present = true;
            continue;
        }
        if (arg == "--") {
            for (++i; i < argc; ++i) options.switches += std::string(" ") + argv[i];
            break;
        }
        if ((arg == "--scenario" || arg == "--user" || arg == "--pages") && i + 1 < argc) {
            (arg == "--scenario" ? options.scenario : arg == "--user" ? options.user : options.pages) = argv[++i];
            continue;
        }
        std::cerr << "Setup: unknown argument '" << arg << "'\n" << kUsage;
        return 2;
    }
    if (options.scenario.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    setuprun::Scenario scenario;
    EntryRouterTexts routerTexts;
    setupapp::DesktopExpect desktopExpect;
    setupapp::UserPlanPages plan;
    try {
        scenario = EntryLoadScenario(options.scenario, routerTexts, desktopExpect);
        if (!options.user.empty()) plan = setupapp::ParseUserPlan(EntryReadFile(options.user));
        EntryCheckPlan(plan);
    } catch (const std::exception& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return 2;
    }
    if (!options.pages.empty()) std::filesystem::create_directories(options.pages);

    // Without the privilege to serve the usual web ports (outside a network namespace of its own),
    // the world serves its addresses on free ports and the program is told where (FreePorts.h).
    const bool freePorts = !setupapp::EntryWebPortsInReach(setupapp::EntryProbeAddress(scenario.machine));
    if (freePorts) {
        routersim::RouterWorld::OverrideScenarioPort(0);
        std::cerr << "Setup: ports 80 and 443 are out of reach: the routers, the internet and the update service "
                     "listen on free ports\n";
    }
    sim::ScopedMachine machine;
    try {
        sim::ApplyScenario(*machine, scenario.machine, sim::ScenarioContext{scenario.folder});
    } catch (const sim::ScenarioError& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return 2;
    }
    if (freePorts) setupapp::EntryRedirectWorldPorts(*machine);
    // Time runs faster than a person's, so that reboots and joins pass quickly; for a person at
    // the display it runs as theirs does.
    if (options.present && options.user.empty()) machine->clock().UseRealTime();
    else machine->clock().RunFaster(kEntryClockPace);
    routersim::RouterWorld& world = machine->State<routersim::RouterWorld>();
    if (routersim::InternetServer* internet = world.Internet())
        machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                                  "Software\\Corvane\\Corvane Connect Setup Debug", "RedirDomainOverride",
                                                  freePorts ? internet->Address() : internet->Host());
    EntryPutResources(*machine, scenario.model);
    // The update service, the instances the program starts of itself, the program's events.
    std::optional<setupapp::EntrySurroundings> surroundings;
    try {
        surroundings.emplace(*machine, scenario, SETUP_SHIPPED_TREE, freePorts);
    } catch (const std::exception& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return 2;
    }

    WinSetup::SetPageObserver(&EntryObservePage);
    WinSetup::SetPopupObserver(&EntryObservePopup);
    std::vector<std::string> problems;
    std::shared_ptr<void> presenter;
    if (options.present) {
        std::string error;
        presenter = setupapp::StartPresenting(*machine, error);
        if (!presenter) std::cerr << "Setup: --present: " << error << "; running headless\n";
    }
    std::optional<setupapp::PersonWatcher> watcher(std::in_place, personWatch);
    std::thread person(EntryPerson, std::ref(*machine), GetCurrentThreadId(), std::cref(plan), options.pages,
                       options.present && presenter != nullptr, std::ref(problems));
    // WinMain's command line holds the switches only, as the system hands it over.
    std::u16string commandLine = hostwin::FromUtf8(options.switches.empty() ? options.switches : options.switches.substr(1));
    const int exitCode = surroundings->Run(commandLine);
    {
        std::lock_guard lock(pageEvents.mutex);
        pageEvents.ended = true;
        pageEvents.changed.notify_all();
    }
    person.join();
    watcher.reset();
    WinSetup::SetPageObserver(nullptr);
    WinSetup::SetPopupObserver(nullptr);
    presenter.reset();

    std::vector<std::string> pages;
    for (int32_t page : pageEvents.shown) {
        const std::string name = EntryUtf8(Setup::GetPageName(page));
        if (pages.empty() || pages.back() != name) pages.push_back(name);
    }
    std::cout << "pages:";
    for (const std::string& page : pages) std::cout << " " << page;
    std::cout << "\nexit code: " << exitCode << "\n";
    int result = exitCode;
    for (const std::string& id : world.Ids()) {
        const bool factory = world.FindRouter(id)->ChangesFromFactory().empty();
        const std::string state = world.FindServer(id)->StateText();
        std::cout << "router " << id << ": " << (factory ? "factory" : "configured") << " " << state << "\n";
        for (const std::string& text : routerTexts[id])
            if (state.find(text) == std::string::npos) {
                std::cout << "expected router " << id << " to hold: " << text << "\n";
                result = 1;
            }
        auto expected = scenario.expect.routers.find(id);
        if (expected != scenario.expect.routers.end() && expected->second != (factory ? "factory" : "configured")) {
            std::cout << "expected router " << id << ": " << expected->second << "\n";
            result = 1;
        }
    }
    if (scenario.expect.pages && *scenario.expect.pages != pages) {
        std::cout << "expected pages differ\n";
        result = 1;
    }
    for (const std::string& difference : setupapp::ReportDesktop(desktopExpect, pageEvents.popupsShown)) {
        std::cout << "expected " << difference << "\n";
        result = 1;
    }
    // The plan could not be acted out (an element it names is not there, or cannot take the act).
    for (const std::string& problem : problems) {
        std::cout << "user: " << problem << "\n";
        result = 2;
    }
    surroundings->Report(std::cout);
    return result;
}
