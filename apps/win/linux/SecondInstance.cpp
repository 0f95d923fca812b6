#include "apps/win/linux/SecondInstance.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "apps/win/WinApplication.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/Scenario.h"
#include "host/win/foregroundrights.h"
#include "host/win/kernel.h"
#include "host/win/oleacc.apartment.h"
#include "host/win/sync.h"
#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "host/win/wide.h"
#include "host/win/windows.h"

extern char** environ;

namespace setupapp {

namespace {

// The scenario's sections that describe the computer itself; the routers, the internet and the
// network are the first instance's to serve.
// How long a second instance may take to find the first and end.
constexpr std::chrono::seconds kSecondMostTime{60};

// StartSecondInstance copies only those of these keys that the scenario has into the child's
// machine file.
const char* const kSecondMachineKeys[] = {"os",      "user",    "locale",      "computer",  "process", "timeZone",
                                          "drives",  "folders", "environment", "libraries", "failures"};

// The names of the named mutexes some thread of the machine holds now.
std::vector<std::string> SecondHeldMutexNames() {
    // The domain's lock is held while walking the names. Entries whose object is gone or is not a
    // mutex are skipped, and only a nonzero owner counts as held.
    std::vector<std::string> names;
    auto domain = hostwin::Domain();
    std::lock_guard lock(domain->mutex);
    for (const auto& [name, weak] : domain->names)
        if (auto object = std::dynamic_pointer_cast<hostwin::MutexObject>(weak.lock()); object && object->owner != 0)
            names.push_back(hostwin::ToUtf8(name));
    return names;
}

// The stand-in of the first instance in the second's computer: holds the first's mutexes and owns
// a listener window of the first's class; what reaches that window is written to `out`.
struct SecondFirstStandIn {
    // RunSecondInstance sets this to stdout, which the parent reads through its pipe.
    FILE* out = nullptr;
    std::vector<std::string> mutexes;
    DWORD threadId = 0;
    HWND window = nullptr;
    uint32_t processId = 0;
    std::mutex mutex;
    std::condition_variable ready;
    bool isReady = false;
};

LRESULT SecondListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* standIn = reinterpret_cast<SecondFirstStandIn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_CREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
        return 0;
    }
    if (standIn && message == WinApplication::GetShowYourselfMessage()) {
        std::fprintf(standIn->out, "show\n");
        // The line is flushed at once, so the parent, polling its pipe, sees it while WinMain
        // still runs.
        std::fflush(standIn->out);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void SecondRunStandIn(SecondFirstStandIn* standIn, std::shared_ptr<sim::Machine> machine) {
    sim::ScopedMachine current(machine);
    sim::ProcessScope scope(standIn->processId);
    std::vector<HANDLE> held;
    for (const std::string& name : standIn->mutexes)
        held.push_back(CreateMutexW(nullptr, TRUE, hostwin::FromUtf8(name).c_str()));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &SecondListenerProc;
    windowClass.lpszClassName = WinApplication::kListenerClass;
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, WinApplication::kListenerClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, standIn);
    {
        std::lock_guard lock(standIn->mutex);
        standIn->threadId = GetCurrentThreadId();
        standIn->window = window;
        // Readiness is set only after the mutexes and the window exist, so WinMain never runs
        // before they do.
        standIn->isReady = true;
    }
    standIn->ready.notify_all();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    if (window) DestroyWindow(window);
    for (HANDLE handle : held)
        if (handle) {
            ReleaseMutex(handle);
            CloseHandle(handle);
        }
}

}  // namespace

int RunSecondInstance(int argc, char** argv) {
    // --second-instance MACHINE.json MUTEX_NAMES_FILE -- SWITCHES
    if (argc < 4) return 2;
    std::ifstream machineFile(argv[2]), mutexFile(argv[3]);
    std::stringstream machineText;
    machineText << machineFile.rdbuf();
    std::string switches;
    // The words after the "--" at index 4 are joined with single spaces into the command line.
    for (int i = 5; i < argc; ++i) switches += (switches.empty() ? "" : " ") + std::string(argv[i]);

    auto machine = std::make_shared<sim::Machine>();
    sim::ScopedMachine current(machine);
    try {
        sim::ApplyScenario(*machine, nlohmann::json::parse(machineText.str()));
    } catch (const std::exception& error) {
        // The parent matches no "error" line, so it reports the exit as "?".
        std::fprintf(stdout, "error %s\n", error.what());
        return 2;
    }
    SecondFirstStandIn standIn;
    standIn.out = stdout;
    for (std::string name; std::getline(mutexFile, name);)
        if (!name.empty()) standIn.mutexes.push_back(name);
    standIn.processId = machine->State<sim::Processes>().Start(machine->ExecutablePath());
    std::thread first(SecondRunStandIn, &standIn, machine);
    {
        std::unique_lock lock(standIn.mutex);
        standIn.ready.wait(lock, [&] { return standIn.isReady; });
    }
    std::u16string commandLine = hostwin::FromUtf8(switches);
    const int exitCode = WinMain(nullptr, nullptr, commandLine.data(), 1);
    for (DWORD allowed : hostwin::ForegroundAllowances())
        if (allowed == standIn.processId) std::fprintf(stdout, "allow\n");
    std::fprintf(stdout, "exit %d\n", exitCode);
    std::fflush(stdout);
    PostThreadMessageW(standIn.threadId, WM_QUIT, 0, 0);
    first.join();
    machine->State<sim::Processes>().End(standIn.processId, 0);
    return exitCode;
}

std::string StartSecondInstance(const nlohmann::json& machineSections, const std::string& switches) {
    sim::Machine& machine = sim::Machine::Current();
    HWND listener = FindWindowW(WinApplication::kListenerClass, nullptr);
    // Without a listener window there is no first instance, and nothing is started.
    if (!listener) return "event instance: no first instance";
    DWORD firstProcess = 0;
    GetWindowThreadProcessId(listener, &firstProcess);
    // The person had put the wizard away; being woken brings it back.
    HWND wizard = FindWindowW(nullptr, u"Corvane Connect Setup");
    const DWORD uiThread = wizard ? GetWindowThreadProcessId(wizard, nullptr) : 0;
    if (wizard)
        hostwin::RunOnWindowThread(uiThread, wizard, [&]() -> HRESULT {
            ShowWindow(wizard, SW_MINIMIZE);
            return S_OK;
        });

    nlohmann::json sections = nlohmann::json::object();
    for (const char* key : kSecondMachineKeys)
        if (machineSections.contains(key)) sections[key] = machineSections[key];
    // The folder is named by this process's id and removed once the child has ended.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("setup-second-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "machine.json") << sections.dump();
    {
        std::ofstream names(folder / "mutexes.txt");
        for (const std::string& name : SecondHeldMutexNames()) names << name << "\n";
    }

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "event instance: no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and its copy of the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // The child is this same executable, found through /proc/self/exe.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words = {self, "--second-instance", (folder / "machine.json").string(),
                                      (folder / "mutexes.txt").string(), "--"};
    std::istringstream split(switches);
    // The switches are split on whitespace, and the child joins them back with single spaces.
    for (std::string word; split >> word;) words.push_back(word);
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once, so reads see end of file when the child's stdout
    // closes.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return "event instance: could not start";
    }

    // The second process as this computer knows it, for as long as it runs.
    auto& processes = machine.State<sim::Processes>();
    const uint32_t second = processes.Start(machine.ExecutablePath());
    std::string exitText = "?";
    bool allowed = false, woken = false;
    // A second instance that does not end (it took the program's place, say) is ended from here.
    const auto deadline = std::chrono::steady_clock::now() + kSecondMostTime;
    std::string pending;
    bool timedOut = false;
    // Complete lines in `pending` are returned first, and more is read only when no newline is
    // buffered. Each poll waits only the time left to the shared deadline; with 20 s left it waits
    // at most 20000 ms. A poll timeout or a passed deadline sets timedOut, while end of file or a
    // read error returns false without it.
    auto nextLine = [&](std::string& text) {
        for (;;) {
            if (const size_t end = pending.find('\n'); end != std::string::npos) {
                text = pending.substr(0, end + 1);
                pending.erase(0, end + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                timedOut = true;
                return false;
            }
            char bytes[512];
            const ssize_t got = read(pipeEnds[0], bytes, sizeof bytes);
            if (got <= 0) return false;
            pending.append(bytes, static_cast<size_t>(got));
        }
    };
    for (std::string text; nextLine(text);) {
        if (text == "allow\n") {
            allowed = true;
        } else if (text == "show\n") {
            woken = true;
            // What the second asked of the first: the right to the foreground, then the wake-up.
            sim::ProcessScope scope(second);
            AllowSetForegroundWindow(firstProcess);
            PostMessageW(listener, WinApplication::GetShowYourselfMessage(), 0, 0);
        } else if (text.rfind("exit ", 0) == 0) {
            // "exit 0\n" gives "0": the five-character prefix and the newline are cut.
            exitText = text.substr(5, text.size() - 6);
        }
    }
    close(pipeEnds[0]);
    // Only a child that outran the deadline is killed; waitpid reaps it in either case.
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that did not exit normally, such as a killed one, is recorded with exit code 1.
    processes.End(second, WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 1u);
    std::filesystem::remove_all(folder);

    bool raised = false;
    // Up to 100 checks 20 ms apart, about 2 s in all, are made on the wizard's thread for it to be
    // restored and in the foreground.
    for (int i = 0; wizard && i < 100 && !raised; ++i) {
        hostwin::RunOnWindowThread(uiThread, wizard, [&]() -> HRESULT {
            raised = !IsIconic(wizard) && GetForegroundWindow() == wizard;
            return S_OK;
        });
        if (!raised) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A timeout outweighs whatever lines did arrive.
    if (timedOut) return "event instance: did not end within " + std::to_string(kSecondMostTime.count()) + " s";
    return "event instance: exit " + exitText + (allowed ? ", the first allowed the foreground" : "") +
           (woken ? ", the first woken" : "") + (raised ? ", the first raised" : ", the first not raised");
}

}  // namespace setupapp
