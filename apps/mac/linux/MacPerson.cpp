/*
 * Plays a person at the simulated Mac's setup program, driven from its run loop. Begin registers a
 * page observer, which records each shown page in State, and schedules Tick every 0.05 s of
 * machine time on a private target. Each tick first answers a new sheet, then pictures the current
 * page once it has been shown long enough, then answers the page from the plan, by default, or by
 * running the screen gallery. Troubles go to Problem, which gives up and asks the program to shut
 * down, and the outcome collects in the MacPersonReport. End must run before State is freed, as
 * the destructor does.
 */
#include "apps/mac/linux/MacPerson.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <regex>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "apps/mac/Darwin/Source/Application/ShowAllGallery.h"
#include "apps/mac/Darwin/Source/MacResources.h"
#include "apps/mac/Darwin/Source/MacSetupThread.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/mac/ScreenCoordinates.h"
#include "host/mac/WindowServer.h"
#include "host/mac/world.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "setup/engine/Setup.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "tools/scripted-user/MacScriptedUser.h"
#include "tools/setup-run/lib/PictureManifest.h"
#if __has_include("apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h")
#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
// Defined only when the sheet header exists; without it a sheet is found as the wizard window's
// attached sheet, with no element tree.
#define SETUP_MAC_PERSON_SHEETS 1
#endif

namespace setupmac {

namespace {

// The person looks this often (machine time), in every run-loop mode.
constexpr double kPersonTickSeconds = 0.05;
// A page is pictured once it has been shown this long (its layout and first paint are done).
constexpr uint64_t kPersonPictureAfterMs = 300;
// A page that still waits for the person this long after their answer gets the next answer.
constexpr uint64_t kPersonAnswerAgainMs = 5000;
// How many answers a page may take before AnswerPage counts it as stuck and gives up.
constexpr int kPersonMostVisits = 6;
// Nothing happening for this long (real time) while the person has nothing to do is a hang. It is
// counted from the program's last move or from the end of the person's last act or picture: the
// person's own time (typing into three fields, each key drawn and on a loaded machine checked
// against a whole drawing) is not the program's.
constexpr std::chrono::seconds kPersonHangAfter{180};
// The sheets the program shows, by file.
const char* const kPersonSheetFiles[] = {"SetupCancelPrompt.sui", "SetupBackPrompt.sui", "ViewEula.sui", "ErrorDetails.sui",
                                         "CustomerSupport.sui"};
// Keys: Command, A, Backspace (virtual-key numbers).
constexpr int kPersonKeyCommand = 0x5B, kPersonKeyA = 0x41, kPersonKeyBackspace = 0x08;

std::string PersonUtf8(const Sxi::String& text) {
    // No terminator is added, so the string holds just the text's bytes.
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}
std::u16string PersonWide(const std::string& text) {
    const Sxi::String wide = Sxi::String::FromUtf8(text.c_str());
    return std::u16string(wide.Units(), static_cast<size_t>(wide.Length()));
}
// Machine time from the simulated clock, not real time; page timing and waits go by it.
uint64_t PersonNowMs() { return hostmac::CurrentMachine().clock().TickCountMs(); }

std::string PersonDecodeXml(std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // "&amp;" is replaced last, so "&amp;lt;" ends as "&lt;" rather than "<".
    for (const auto& [entity, plain] : kEntities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), plain);
    return text;
}

// What tells one sheet from another on the screen: the texts of its file's text elements, or, for
// a file without any, the Ids of its elements.
std::vector<std::string> PersonSheetMarks(const std::string& markup, bool& byId) {
    // The first pattern takes the Text attribute of elements whose tag starts with Text, the
    // second takes every Id attribute; the backreference makes a value end at the quote it began
    // with.
    static const std::regex kText(R"re(<Text[.\w]*\s[^>]*?\bText=(["'])(.*?)\1)re");
    static const std::regex kId(R"re(\bId=(["'])(.*?)\1)re");
    std::vector<std::string> marks;
    for (const std::regex* pattern : {&kText, &kId}) {
        for (auto it = std::sregex_iterator(markup.begin(), markup.end(), *pattern); it != std::sregex_iterator(); ++it) {
            // A bound value ("~Name") or a resource ("@...") shows something else.
            const std::string mark = PersonDecodeXml((*it)[2].str());
            if (!mark.empty() && mark[0] != '~' && mark[0] != '@') marks.push_back(mark);
        }
        // byId tells which pattern gave the marks; when neither pattern gives any, byId is left
        // true with an empty list. Example: '<Text Text="Quit?"/>' gives ["Quit?"] with byId
        // false.
        byId = pattern == &kId;
        if (!marks.empty()) break;
    }
    return marks;
}

// The key of the person's performs.
class PersonTarget : public NSObject {
public:
    // Used only as the target that performSelectorAfterDelay and
    // cancelPreviousPerformRequestsWithTarget key on.
    PersonTarget() = default;
};

struct PersonSheet {
    NSWindow* window = nullptr;
    SUIElement* root = nullptr;
};

PersonSheet PersonRunningSheet(CorvaneConnectWizard* wizard) {
    PersonSheet sheet;
#ifdef SETUP_MAC_PERSON_SHEETS
    // A running sheet gives both its window and its element tree.
    if (CorvaneConnectSheet* running = CorvaneConnectSheet::runningSheet()) {
        sheet.window = running->window();
        sheet.root = running->rootElement();
        return sheet;
    }
#endif
    // Otherwise only the attached sheet's window is known and root stays null, so SheetName
    // returns "sheet" and AnswerSheet only pictures the sheet.
    if (NSWindow* window = wizard ? wizard->window() : nullptr) sheet.window = window->attachedSheet();
    return sheet;
}

}  // namespace

// All of the person's state; the page observer and the scheduled ticks hold raw pointers to it,
// which End clears or cancels.
struct MacPerson::State {
    MacUserPlan plan;
    std::string pagesDir;
    MacPersonReport& report;
    bool looksOnly = false;
    std::string galleryFolder;  // the gallery instead of a plan
    int galleryMode = 0;
    bool galleryDone = false;

    bool watching = false;
    NSObject* target = nullptr;  // the key of the person's performs
    // The answers taken so far for each page or sheet name, as counted by NextAnswer.
    std::map<std::string, int> visits;
    int pictures = 0;
    setuprun::PictureList pagesList;  // the manifest of the pictures of pages and sheets
    MacSetup* app = nullptr;     // the start whose log was noted
    std::vector<MacSetupThread*> setupThreads;  // of the start that runs

    struct Visit {
        int32_t page = -1;
        uint64_t shownAt = 0;
        bool pictured = false;
        bool answered = false;
        uint64_t answeredAt = 0;
    } visit;
    // The sheet window answered last, so each sheet is answered once while it stays up.
    NSWindow* sheetSeen = nullptr;
    // Guards against a tick that runs inside an act or a picture, whose input turns the run loop.
    bool pageActing = false;
    bool sheetActing = false;
    bool gaveUp = false;
    // Ticks counted after giving up; 2000 of them at one per 0.05 s come to about 100 s of machine
    // time before the forced exit.
    int ticksSinceGivingUp = 0;
    // Real time of the last change by the program or by the person, used for the hang check.
    std::chrono::steady_clock::time_point lastChange = std::chrono::steady_clock::now();

    State(MacUserPlan p, std::string dir, MacPersonReport& r) : plan(std::move(p)), pagesDir(std::move(dir)), report(r) {
        // Without a pages folder no manifest is opened and no pictures are written.
        if (!pagesDir.empty()) pagesList = setuprun::PictureList(pagesDir, kMacPictureManifest);
    }

    void Schedule() {
        // Scheduled in the common modes, so ticks go on inside modal loops and sheets.
        performSelectorAfterDelay(target, [this] { Tick(); }, kPersonTickSeconds, {NSRunLoopCommonModes});
    }

    void PageShown(MacSetup& setup, int32_t page) {
        const std::string name = PersonUtf8(Setup::GetPageName(page));
        // A page shown twice in a row is listed once.
        if (report.pages.empty() || report.pages.back() != name) report.pages.push_back(name);
        if (page == SetupPage::Error) {
            report.errorPage = true;
            report.errorCode = setup.LastErrorCode();
        }
        // Read only when the binding exists, so a run without it keeps the report's value.
        if (setup.BindingValue(Sxi::String("InternetConnected")))
            report.internetConnected = setup.GetBooleanProperty(Sxi::String("InternetConnected"));
        // A new visit starts unpictured and unanswered at the current machine time.
        visit = Visit{page, PersonNowMs(), false, false, 0};
        lastChange = std::chrono::steady_clock::now();
    }

    std::string NextPicture(const std::string& name) {
        char file[96];
        // One counter numbers pages and sheets alike: if the third picture is of page "Eula", it
        // is named "03-Eula.png". snprintf cuts off a name that would overflow the 96-byte buffer.
        std::snprintf(file, sizeof file, "%02d-%s.png", ++pictures, name.c_str());
        return (std::filesystem::path(pagesDir) / file).string();
    }

    // Writes the picture NextPicture named through `write` and lists it in the manifest.
    bool WritePagePicture(const std::string& path, const std::function<bool(const std::string&)>& write) {
        std::string error;
        // Listed under its file name alone; an empty result from Write counts as failure.
        return !pagesList.Write(std::filesystem::path(path).filename().string(), write, error).empty();
    }

    void Tick() {
        if (!watching) return;
        // The next tick is scheduled first, so an early return below still keeps the person
        // watching.
        Schedule();
        MacSetup* running = MacSetup::Running();
        if (!running) return;
        // A new MacSetup, as after a relaunch, adds its log path to the report once.
        if (running != app) {
            app = running;
            report.logPaths.push_back(PersonUtf8(running->Log().Path()));
        }
        // Threads are gathered once each, for StopProgramThreads.
        if (auto* thread = dynamic_cast<MacSetupThread*>(running->GetSetupThread()))
            if (std::find(setupThreads.begin(), setupThreads.end(), thread) == setupThreads.end()) setupThreads.push_back(thread);
        CorvaneConnectWizard* wizard = running->Wizard();
        if (!wizard || !wizard->rootElement()) return;
        if (gaveUp && ++ticksSinceGivingUp > 2000) {
            // The program would not end: it ends here, as a person's Force Quit would end it.
            watching = false;
            throw hostmac::ProcessExit{2};
        }
        const PersonSheet sheet = PersonRunningSheet(wizard);
        if (sheet.window) {
            // sheetActing stops a nested tick from answering the same sheet again while this one
            // is being answered.
            if (!sheetActing && sheet.window != sheetSeen) {
                sheetSeen = sheet.window;
                sheetActing = true;
                // Resets the flag when the scope ends, also when an act throws.
                struct Done {
                    bool& flag;
                    ~Done() { flag = false; }
                } done{sheetActing};
                AnswerSheet(*running, sheet);
                PersonDone();
            }
            // While a sheet is up, the page underneath is neither pictured nor answered.
            return;
        }
        // Cleared so that a later sheet is answered even if its window has the same address.
        sheetSeen = nullptr;
        // A tick inside another's picture or act (their input turns the run loop) only answers sheets.
        if (pageActing || sheetActing || visit.page < 0) return;
        pageActing = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{pageActing};
        const uint64_t now = PersonNowMs();
        if (!visit.pictured) {
            // Example: for a page shown at 1000 ms, a tick at 1250 waits, and the tick at 1300 or
            // later pictures it.
            if (now - visit.shownAt < kPersonPictureAfterMs) return;
            visit.pictured = true;
            PicturePage(*wizard);
            PersonDone();
            return;
        }
        // A look-only run or a busy program is only watched for a hang, and not even that once the
        // person has given up.
        if (looksOnly || !AwaitsPerson(*running)) {
            if (!looksOnly && !gaveUp && std::chrono::steady_clock::now() - lastChange > kPersonHangAfter) {
                Problem("the program did not move on for " + std::to_string(kPersonHangAfter.count()) + " seconds");
            }
            return;
        }
        // An answer that did not move the page on is repeated only after 5000 ms.
        if (visit.answered && now - visit.answeredAt < kPersonAnswerAgainMs) return;
        if (gaveUp) return;
        if (!galleryFolder.empty()) {
            // The gallery runs once, from the licence page, in place of any answers.
            if (visit.page == SetupPage::Eula && !galleryDone) {
                RunGallery();
                PersonDone();
            }
            return;
        }
        visit.answered = true;
        const int32_t answering = visit.page;
        AnswerPage(*running, *wizard);
        PersonDone();
        // answeredAt is kept only when the page stayed; a new page has a fresh visit from
        // PageShown.
        if (visit.page == answering) visit.answeredAt = PersonNowMs();
    }

    // The person has done their part: the program's turn begins.
    void PersonDone() { lastChange = std::chrono::steady_clock::now(); }

    void RunGallery() {
        // Set first, so that a tick during the gallery's own run loop does not start it again.
        galleryDone = true;
        ShowAllGalleryRun run;
        std::string error;
        // Each picture is listed in the folder's manifest as soon as it is written.
        setuprun::PictureList written(galleryFolder, kMacPictureManifest);
        auto writer = [&written](NSWindow* wizard, NSWindow* sheet, const std::string& path) {
            // A pop-up's state: the screen, where the sheet lies over the wizard.
            auto write = [&](const std::string& to) { return sheet ? hostmac::WriteScreenPng(to) : hostmac::WriteWindowPng(wizard, to); };
            std::string fault;
            return !written.Write(std::filesystem::path(path).filename().string(), write, fault).empty();
        };
        const bool ran = RunScreenGallery(galleryFolder, galleryMode, writer, run, error);
        report.galleryStates = run.states;
        report.galleryPictures = run.written;
        // Each finding becomes one line of galleryFindings, prefixed by its kind.
        for (const std::string& clipped : run.clipped) report.galleryFindings.push_back("clipped: " + clipped);
        for (const std::string& text : run.textsThatDoNotFit) report.galleryFindings.push_back("text does not fit: " + text);
        for (const std::string& value : run.undefinedValues) report.galleryFindings.push_back("undefined value: " + value);
        if (!ran) report.galleryError = error;
        for (const std::string& failed : run.failed) report.problems.push_back("gallery: could not write " + failed);
        // Shutdown is requested for the next pass of the run loop, after the gallery has returned.
        performSelectorAfterDelay(target, [] {
            if (MacSetup* running = MacSetup::Running()) running->Shutdown();
        }, 0, {NSRunLoopCommonModes});
    }

    bool AwaitsPerson(MacSetup& running) {
        // The person acts only while this visit's page is current and the program is not working.
        return running.GetCurrentPageIndex() == visit.page && !running.GetBooleanProperty(Sxi::String("Working"));
    }

    void PicturePage(CorvaneConnectWizard& wizard) {
        if (pagesDir.empty()) return;
        const Visit pictured = visit;
        // Settling can run the loop and change the page, which is why the visit is copied first.
        scripted::MacScriptedUser(wizard.rootElement()).Settle();
        // A page that went meanwhile is not pictured; the one shown now is, in its turn.
        if (visit.page != pictured.page || visit.shownAt != pictured.shownAt) return;
        const std::string name = PersonUtf8(Setup::GetPageName(visit.page));
        const std::string path = NextPicture(name);
        std::cout << "page " << visit.page << " " << name << " -> " << path << std::endl;
        NSWindow* window = wizard.window();
        // A missing window or a failed write is recorded as a problem, and the run goes on.
        if (!window || !WritePagePicture(path, [window](const std::string& to) { return hostmac::WriteWindowPng(window, to); }))
            report.problems.push_back(name + ": the wizard window could not be pictured into " + path);
    }

    // The sheet's file: the first whose texts the sheet shows.
    std::string SheetName(MacSetup& running, const PersonSheet& sheet) {
        if (!sheet.root) return "sheet";
        std::vector<std::string> candidates;
        // The plan's sheet keys are tried before the built-in sheet files.
        for (const auto& [key, answers] : plan)
            if (IsSheetKey(key)) candidates.push_back(key);
        for (const char* file : kPersonSheetFiles) candidates.push_back(file);
        scripted::MacScriptedUser user(sheet.root);
        sim::MacDisk& disk = hostmac::CurrentMachine().State<sim::MacDisk>();
        for (const std::string& file : candidates) {
            const Sxi::String path =
                macsetup::FindResourceFile(running.GetResourcesPath(), running.GetLocale(), Sxi::String::FromUtf8(file.c_str()), Sxi::String());
            if (path.IsEmpty()) continue;
            const std::optional<std::string> markup = disk.ReadFile(PersonUtf8(path));
            if (!markup) continue;
            bool byId = false;
            const std::vector<std::string> marks = PersonSheetMarks(*markup, byId);
            if (marks.empty()) continue;
            bool all = true;
            // Every mark must be found in the sheet, by Id or by shown text, as the file gave
            // them.
            for (const std::string& mark : marks)
                all = all && (byId ? sheet.root->findElementWithId(PersonWide(mark).c_str()) != nullptr
                                   : user.Find(PersonWide(mark)) != nullptr);
            if (all) return file;
        }
        // When no file matches, the sheet is reported, and answered, under the name "sheet".
        return "sheet";
    }

    void AnswerSheet(MacSetup& running, const PersonSheet& sheet) {
        lastChange = std::chrono::steady_clock::now();
        if (sheet.root) scripted::MacScriptedUser(sheet.root).Settle();
        const std::string name = SheetName(running, sheet);
        report.sheets.push_back(name);
        if (!pagesDir.empty()) {
            // When IsSheetKey accepts the name, its last four characters are left out of the
            // picture's name.
            const std::string path = NextPicture(name.substr(0, name.size() - (IsSheetKey(name) ? 4 : 0)));
            std::cout << "sheet " << name << " -> " << path << std::endl;
            if (!WritePagePicture(path, [&sheet](const std::string& to) { return hostmac::WriteWindowPng(sheet.window, to); }))
                report.problems.push_back(name + ": could not be pictured into " + path);
        }
        if (looksOnly || !sheet.root) return;
        scripted::MacScriptedUser user(sheet.root);
        if (gaveUp) {
            // Giving up: the sheet's confirming button (the cancel prompt's "Ok" ends the program).
            if (!user.Click(u"Ok")) user.Click(u"Cancel");
            return;
        }
        // The plan's next answer for this sheet; with none left, the person cancels.
        const std::vector<MacUserAct>* acts = NextAnswer(name);
        if (!acts) {
            Note(name, "click Cancel");
            if (!user.Click(u"Cancel")) Problem(name + ": click 'Cancel': " + user.LastError());
            return;
        }
        Perform(name, user, *acts, nullptr);
    }

    void AnswerPage(MacSetup& running, CorvaneConnectWizard& wizard) {
        lastChange = std::chrono::steady_clock::now();
        const std::string name = PersonUtf8(Setup::GetPageName(visit.page));
        // The count of live objects at each answer feeds ObjectsKeptPerVisit.
        report.objectsAtAnswers.emplace_back(name, hostmac::LiveObjects());
        scripted::MacScriptedUser user(wizard.rootElement());
        // Checked before NextAnswer, whose count includes default answers too, so the seventh
        // answer to a page becomes a problem instead.
        if (visits[name] >= kPersonMostVisits) {
            Problem(name + ": still waiting after " + std::to_string(kPersonMostVisits) + " answers");
            return;
        }
        const std::vector<MacUserAct>* acts = NextAnswer(name);
        if (acts) {
            Perform(name, user, *acts, &wizard);
            return;
        }
        (void)running;
        // Left alone: the licence accepted, then Next when it can be pressed.
        if (visit.page == SetupPage::Eula && !user.Checked(u"AcceptedEula")) {
            Note(name, "tick AcceptedEula");
            user.Click(u"AcceptedEula");
        }
        SUIBaseElement* next = user.Find(u"NextButton");
        // A hidden or disabled Next is left alone; the page is tried again after
        // kPersonAnswerAgainMs.
        if (next && next->isVisible() && !next->isDisabled()) {
            Note(name, "click NextButton");
            user.Click(u"NextButton");
        }
    }

    const std::vector<MacUserAct>* NextAnswer(const std::string& key) {
        // Counted even when the plan has nothing. Example: a plan with two answers for "Eula"
        // gives the first, then the second, then null.
        const int visitIndex = visits[key]++;
        auto found = plan.find(key);
        if (found == plan.end() || visitIndex >= static_cast<int>(found->second.size())) return nullptr;
        return &found->second[static_cast<size_t>(visitIndex)];
    }

    void Note(const std::string& where, const std::string& act) { report.acts.push_back(where + ": " + act); }

    void Perform(const std::string& where, scripted::MacScriptedUser& user, const std::vector<MacUserAct>& acts,
                 CorvaneConnectWizard* wizard) {
        for (const MacUserAct& act : acts) {
            // End can come while an act turns the run loop; the remaining acts are then dropped.
            if (!watching) return;
            Note(where, act.verb + (act.element.empty() ? "" : " " + act.element));
            bool done = true;
            const std::u16string element = PersonWide(act.element);
            sim::InputStream& input = hostmac::CurrentMachine().State<sim::InputStream>();
            if (act.verb == "wait") {
                // act.text is the wait in milliseconds of machine time; the default mode turns in
                // 0.01 s slices until that time has passed.
                const uint64_t until = PersonNowMs() + std::stoull(act.text);
                while (PersonNowMs() < until) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0.01);
            } else if (act.verb == "click") {
                done = user.Click(element);
            } else if (act.verb == "tick") {
                // Clicks only a box that is not yet ticked; a missing element fails.
                done = user.Find(element) && (user.Checked(element) || user.Click(element));
            } else if (act.verb == "select") {
                done = user.Choose(element, PersonWide(act.text));
            } else if (act.verb == "selectrow") {
                // A row of a list by its place (a scenario's own plan names rows so).
                SUIBaseElement* list = user.Find(element);
                const size_t row = std::stoul(act.text);
                // act.text is the row's index; a missing list, or an index past its children,
                // fails.
                done = list && row < list->children().size() &&
                       user.Choose(element, list->children()[row]->text());
            } else if (act.verb == "type") {
                done = ClickField(user, element);
                if (done) {
                    // A person clears what the field proposes (Command-A, Delete) and types their own.
                    input.KeyDown(kPersonKeyCommand);
                    input.Key(kPersonKeyA);
                    input.KeyUp(kPersonKeyCommand);
                    input.Key(kPersonKeyBackspace);
                    user.Settle();
                    input.Type(PersonWide(act.text));
                    user.Settle();
                }
            } else if (act.verb == "close") {
                // Closing needs the wizard, so on a sheet this act fails.
                done = wizard && ClickCloseButton(*wizard, user);
            }
            if (!done) {
                // The first failed act is a problem and ends the answer; the rest of its acts are
                // skipped.
                Problem(where + ": " + act.verb + " '" + act.element + "': " + (user.LastError().empty() ? "not done" : user.LastError()));
                return;
            }
        }
    }

    // A person clicks into a field where its text begins (a field may be narrower than its place
    // on the page, whose middle is then empty).
    bool ClickField(scripted::MacScriptedUser& user, const std::u16string& name) {
        if (!user.MoveTo(name)) return false;
        SUIBaseElement* field = user.Find(name);
        const sim::DisplayRect rect = user.ScreenRect(field);
        // Example: a field 200 wide is clicked 6 to the right of its left edge, and one 8 wide at
        // 4; the click is always at mid-height.
        const int32_t x = rect.left + std::min<int32_t>(6, (rect.right - rect.left) / 2), y = (rect.top + rect.bottom) / 2;
        hostmac::CurrentMachine().State<sim::InputStream>().Click(x, y, sim::MouseButton::Left, 501);
        user.Settle();
        return true;
    }

    // The wizard window's close button, in its title bar (the left-most of its buttons).
    bool ClickCloseButton(CorvaneConnectWizard& wizard, scripted::MacScriptedUser& user) {
        NSWindow* window = wizard.window();
        if (!window) return false;
        const NSRect frame = window->frame();
        // 14 points in from the left edge and half the title bar down from the top; screen y grows
        // upwards, so the top is origin.y plus the height.
        const NSPoint button{frame.origin.x + 14, frame.origin.y + frame.size.height - NSWindow::kTitleBarHeight / 2};
        const sim::DisplaySettings display = hostmac::CurrentMachine().State<sim::Display>().Settings();
        const sim::CursorPoint point = hostmac::DisplayPointFromScreen(display, button);
        hostmac::CurrentMachine().State<sim::InputStream>().Click(point.x, point.y, sim::MouseButton::Left, 501);
        user.Settle();
        return true;
    }

    // The plan cannot go on, and the program would wait for the person for ever: the person quits.
    void Problem(const std::string& problem) {
        report.problems.push_back(problem);
        // Only the first problem gives up and requests Shutdown; later ones are only recorded.
        if (gaveUp) return;
        gaveUp = true;
        performSelectorAfterDelay(target, [] {
            if (MacSetup* running = MacSetup::Running()) running->Shutdown();
        }, 0, {NSRunLoopCommonModes});
    }
};

std::string ObjectsKeptPerVisit(const MacPersonReport& report) {
    struct Visits {
        long first = 0, last = 0;
        int count = 0;
    };
    std::vector<std::string> order;
    std::map<std::string, Visits> pages;
    // Pages keep the order of their first answer; a page answered only once is left out below.
    for (const auto& [page, objects] : report.objectsAtAnswers) {
        Visits& visits = pages[page];
        if (visits.count++ == 0) {
            visits.first = objects;
            order.push_back(page);
        }
        visits.last = objects;
    }
    std::string kept;
    for (const std::string& page : order) {
        const Visits& visits = pages[page];
        if (visits.count < 2) continue;
        // The average growth per repeat visit, truncated toward zero: counts of 100, 110 and 125
        // give (125-100)/2 = 12, shown as "+12".
        const long perVisit = (visits.last - visits.first) / (visits.count - 1);
        // A negative average gets its sign from to_string, so no '+' is added.
        kept += (kept.empty() ? "" : ", ") + page + " " + (perVisit >= 0 ? "+" : "") + std::to_string(perVisit);
    }
    return kept;
}

// State keeps a reference to report_, which stays alive until after the destructor has deleted
// State.
MacPerson::MacPerson(MacUserPlan plan, std::string pagesDir) : state_(new State(std::move(plan), std::move(pagesDir), report_)) {}

MacPerson::~MacPerson() {
    // End runs first, so no tick or page observer reaches State once it is deleted.
    End();
    delete state_;
}

void MacPerson::Begin() {
    state_->watching = true;
    // Look-only applies only when there is no plan.
    state_->looksOnly = state_->plan.empty() && looksOnly_;
    state_->galleryFolder = galleryFolder_;
    state_->galleryMode = galleryMode_;
    // The target is made once and kept across Begin calls until End releases it.
    if (!state_->target) state_->target = new PersonTarget();
    MacSetup::SetPageObserver([state = state_](MacSetup& setup, int32_t page) { state->PageShown(setup, page); });
    state_->Schedule();
}

bool MacPerson::StopProgramThreads() {
    for (MacSetupThread* thread : state_->setupThreads) thread->Abort();
    // Threads get 20 seconds of real time to finish after Abort, polled every 5 ms; with no
    // threads the wait ends at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool finished = false;
    while (!(finished = std::all_of(state_->setupThreads.begin(), state_->setupThreads.end(),
                                    [](MacSetupThread* thread) { return thread->IsFinished(); })) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The list is cleared either way; the result tells whether all threads finished in time.
    state_->setupThreads.clear();
    return finished;
}

void MacPerson::End() {
    state_->watching = false;
    // Cleared first, so no page reaches State after End.
    MacSetup::SetPageObserver(nullptr);
    if (state_->target) {
        // Cancels the pending tick and any queued Shutdown keyed on the target.
        cancelPreviousPerformRequestsWithTarget(state_->target);
        state_->target->release();
        state_->target = nullptr;
    }
}

}  // namespace setupmac
