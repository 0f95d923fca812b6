// Setup on Linux: the Windows program on a simulated computer.
//
//   Setup --scenario FILE [--user PLAN] [--pages DIR] [-- SWITCHES]
//
// builds the computer of a setup-run scenario (machine, adapters, air, routers, internet), puts the
// shipped resources beside the simulated Setup.exe and runs WinMain with the switches. With --user
// a scripted person acts on each page from the plan (apps/win/linux/UserPlan.h); with --pages each
// page shown is printed and pictured into DIR. At the end it prints the routers' states and checks
// the scenario's expected router states and pages: exit 1 on a difference, 2 for a bad scenario,
// plan or command line, otherwise the program's own exit code.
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

#include "apps/win/WinApplication.h"
#include "apps/win/WinSetup.h"
#include "apps/win/linux/Surroundings.h"
#include "apps/win/linux/UserPlan.h"
#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "host/win/oleacc.apartment.h"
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
    "usage: Setup --scenario FILE [--user PLAN] [--pages DIR] [-- SWITCHES]\n"
    "Runs the Windows program on the scenario's simulated computer. --user: a plan of what the person\n"
    "does on each page (by accessible names); --pages: print each page shown and write its picture\n"
    "into DIR. Exit: the program's code; 1 when the routers or pages differ from the scenario's\n"
    "\"expect\"; 2 for a bad scenario, plan or command line.\n";

struct EntryOptions {
    std::string scenario;
    std::string user;
    std::string pages;
    std::string switches;
};

// The pages as they are shown, handed from the UI thread to the person and the report.
struct PageEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int32_t> pending;
    std::vector<int32_t> shown;
    WinSetup* wizard = nullptr;  // read on the UI thread only
    bool ended = false;
};
PageEvents pageEvents;

void EntryObservePage(WinSetup& wizard, int32_t page) {
    std::lock_guard lock(pageEvents.mutex);
    pageEvents.wizard = &wizard;
    pageEvents.pending.push_back(page);
    pageEvents.shown.push_back(page);
    pageEvents.changed.notify_all();
    setupapp::EntrySurroundings::PageShown(page);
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
using EntryRouterTexts = std::map<std::string, std::vector<std::string>>;

setuprun::Scenario EntryLoadScenario(const std::string& path, EntryRouterTexts& routerTexts) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(EntryReadFile(path));
    } catch (const nlohmann::json::parse_error& error) {
        throw setuprun::BadScenario(std::string("not JSON: ") + error.what());
    }
    if (document.is_object() && document.contains("expect") && document["expect"].is_object()) {
        nlohmann::json& expect = document["expect"];
        if (auto state = expect.find("routerState"); state != expect.end()) {
            if (!state->is_object()) throw setuprun::BadScenario("expect.routerState: is {\"ID\": [\"TEXT\", ...]}");
            for (const auto& [id, texts] : state->items()) {
                if (!texts.is_array()) throw setuprun::BadScenario("expect.routerState." + id + ": is a list of texts");
                for (const auto& text : texts) {
                    if (!text.is_string()) throw setuprun::BadScenario("expect.routerState." + id + ": is a list of texts");
                    routerTexts[id].push_back(text.get<std::string>());
                }
            }
            expect.erase(state);
        }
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
    for (;;) {
        {
            std::lock_guard lock(pageEvents.mutex);
            if (!pageEvents.pending.empty() || pageEvents.ended) return false;
        }
        if (EntryPageAwaitsPerson(uiThread, page)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The person: waits for each page, pictures it, and acts out the plan's next answer for it once
// the page waits for them.
void EntryPerson(sim::Machine& machine, DWORD uiThread, const setupapp::UserPlanPages& plan, const std::string& pagesDir,
                 std::vector<std::string>& problems) {
    sim::ScopedMachine current(std::shared_ptr<sim::Machine>(&machine, [](sim::Machine*) {}));
    scripted::ScriptedUser user(machine, uiThread, std::chrono::seconds(20));
    // Looks for what may not be there (which of the Next button's texts the page shows).
    scripted::ScriptedUser glance(machine, uiThread, std::chrono::milliseconds(300));
    std::map<std::string, size_t> visits;
    int pictures = 0;
    for (;;) {
        int32_t page = -1;
        {
            std::unique_lock lock(pageEvents.mutex);
            pageEvents.changed.wait(lock, [] { return pageEvents.ended || !pageEvents.pending.empty(); });
            if (pageEvents.pending.empty()) return;
            page = pageEvents.pending.front();
            pageEvents.pending.pop_front();
        }
        const std::string name = EntryUtf8(Setup::GetPageName(page));
        // The page has been made visible; its first layout and paint follow from the UI thread's loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        user.WaitIdle();
        if (!pagesDir.empty()) {
            char file[64];
            std::snprintf(file, sizeof file, "%02d-%s.png", ++pictures, name.c_str());
            const std::string path = (std::filesystem::path(pagesDir) / file).string();
            std::cout << "page " << page << " " << name << " -> " << path << std::endl;
            if (HWND hwnd = FindWindowW(nullptr, u"Corvane Connect Setup")) hostwin::WriteWindowPng(hwnd, path);
        }
        auto window = user.FindWindow(u"Corvane Connect Setup");
        if (!window) {
            problems.push_back(name + ": the wizard window is not there");
            continue;
        }
        if (!EntryAwaitTurn(uiThread, page)) continue;
        auto found = plan.find(name);
        const size_t visit = visits[name]++;
        if (found == plan.end() || visit >= found->second.size()) {
            // A page the plan leaves alone gets the wizard's Next button, whatever it reads on that
            // page; an unavailable one is not pressed.
            if (!plan.empty())
                for (const char16_t* next : {u"Next", u"Continue", u"Open Corvane Skyport", u"Close"})
                    if (auto button = glance.Find(*window, next, 0); button && user.Click(*button)) break;
            continue;
        }
        for (const setupapp::UserAct& act : found->second[visit]) {
            if (act.verb == "wait") {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoull(act.text)));
                continue;
            }
            // A field is found as editable text: its label bears the same name.
            auto element = user.Find(*window, hostwin::FromUtf8(act.element), act.verb == "type" ? ROLE_SYSTEM_TEXT : 0);
            bool done = element && (act.verb == "type" ? user.Focus(*element) : user.Click(*element));
            if (done && act.verb == "type") {
                // A person clears what the field proposes and types their own.
                user.Press(VK_END);
                for (int i = 0; i < 64; ++i) user.Press(VK_BACK);
                user.Type(hostwin::FromUtf8(act.text));
            }
            if (!done) {
                problems.push_back(name + ": " + act.verb + " '" + act.element + "': " + user.LastError());
                // The plan cannot go on, and the program would wait for the person for ever.
                EntryEndProgram(uiThread);
                return;
            }
            user.WaitIdle();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    EntryOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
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
    setupapp::UserPlanPages plan;
    try {
        scenario = EntryLoadScenario(options.scenario, routerTexts);
        if (!options.user.empty()) plan = setupapp::ParseUserPlan(EntryReadFile(options.user));
    } catch (const std::exception& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return 2;
    }
    if (!options.pages.empty()) std::filesystem::create_directories(options.pages);

    sim::ScopedMachine machine;
    try {
        sim::ApplyScenario(*machine, scenario.machine, sim::ScenarioContext{scenario.folder});
    } catch (const sim::ScenarioError& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return 2;
    }
    // Time runs faster than a person's, so that reboots and joins pass quickly.
    machine->clock().RunFaster(20);
    routersim::RouterWorld& world = machine->State<routersim::RouterWorld>();
    if (routersim::InternetServer* internet = world.Internet())
        machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                                  "Software\\Corvane\\Corvane Connect Setup Debug", "RedirDomainOverride",
                                                  internet->Host());
    EntryPutResources(*machine, scenario.model);
    // The update service, the instances the program starts of itself, the program's events.
    std::optional<setupapp::EntrySurroundings> surroundings;
    try {
        surroundings.emplace(*machine, scenario, SETUP_SHIPPED_TREE);
    } catch (const std::exception& error) {
        std::cerr << "Setup: " << error.what() << "\n";
        return 2;
    }

    WinSetup::SetPageObserver(&EntryObservePage);
    std::vector<std::string> problems;
    std::thread person(EntryPerson, std::ref(*machine), GetCurrentThreadId(), std::cref(plan), options.pages, std::ref(problems));
    // WinMain's command line holds the switches only, as the system hands it over.
    std::u16string commandLine = hostwin::FromUtf8(options.switches.empty() ? options.switches : options.switches.substr(1));
    const int exitCode = surroundings->Run(commandLine);
    {
        std::lock_guard lock(pageEvents.mutex);
        pageEvents.ended = true;
        pageEvents.changed.notify_all();
    }
    person.join();
    WinSetup::SetPageObserver(nullptr);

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
    // The plan could not be acted out (an element it names is not there, or cannot take the act).
    for (const std::string& problem : problems) {
        std::cout << "user: " << problem << "\n";
        result = 2;
    }
    surroundings->Report(std::cout);
    return result;
}
