// The files the Windows program reads beside Setup.exe, as the build lays them out, against what
// the program asks of them. The ids come from the product: the "IDS_" literals of its sources (the
// Mac program's too, whose menus read the same tables) and the names of its result codes, the
// element calls of every headless setup-run scenario, the engine's page-name table. The pictures of
// every screen are the ctest shipped-resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/win/WinSetupThread.h"
#include "host/sim/Machine.h"
#include "host/win/wide.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/steps/InputRules.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/ResourceParser.h"
#include "sui/win/core/SableDialog.h"
#include "sui/win/core/StringTables.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/Button.h"
#include "sui/win/elements/DropDown.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/GridPanels.h"
#include "sui/win/elements/ListBox.h"
#include "sui/win/elements/SuiElements.h"
#include "sui/win/elements/ToggleButtons.h"
#include "tools/setup-run/lib/ScenarioRun.h"
#include "tools/setup-run/lib/SetupScenario.h"

namespace {

namespace fs = std::filesystem;

// The tree the build lays out; files are read from the host disk here, and only ScreenSession
// copies them into a simulated machine.
const fs::path kTree = SHIPPED_RESOURCE_TREE;
// Each language's screens and table sit under lcid/<code>, the shared pictures under images, and
// Setup.src directly in this folder.
const fs::path kResources = kTree / "Setup.app" / "Contents" / "Resources";
const fs::path kDocuments = kTree / "Documentation";

// Reads the whole file as bytes; a missing or unreadable file gives an empty string, which the
// tests treat as the file being absent.
std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each entry name under lcid is taken as a language code; sorting makes the order fixed, so the
// comparison with {"1031", "1033"} does not depend on directory order.
std::vector<std::string> Languages() {
    std::vector<std::string> languages;
    for (const auto& entry : fs::directory_iterator(kResources / "lcid")) languages.push_back(entry.path().filename().string());
    std::sort(languages.begin(), languages.end());
    return languages;
}

// Every "IDS_..." literal of the program's sources, and "IDS_" with each result code's name (the
// setup's own, and the system's a failed start of the run leaves).
std::set<std::string> ProgramTextIds() {
    // A set, so an id used in many sources counts once; the test's size floor counts distinct ids.
    std::set<std::string> ids;
    const std::regex literal("\"(IDS_[A-Za-z0-9_]+)\"");
    // A folder missing from the checkout is skipped, not failed, so only the sources that are
    // present add ids.
    for (const char* folder : {"setup", "apps/win", "apps/mac"}) {
        const fs::path root = fs::path(SXI_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            // Only regular .cpp and .h files are scanned, the whole tree below each folder.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            const std::string text = ReadHostFile(entry.path());
            // Group 1 is the id without its quotes, so a literal "IDS_NEXT" adds IDS_NEXT.
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) ids.insert((*it)[1]);
        }
    }
    // Asks for the name of each of the 256 codes above three fixed bases and keeps only names that
    // begin with S_E_, so a code without such a name adds nothing; S_E_WAN_CABLE_UNPLUGGED becomes
    // IDS_S_E_WAN_CABLE_UNPLUGGED.
    for (uint32_t range : {0x82BF0100u, 0x82BF0200u, 0x82BF0300u}) {
        for (uint32_t offset = 0; offset < 0x100; ++offset) {
            const std::string name = hostwin::ToUtf8(ErrorCodeName(static_cast<int32_t>(range + offset)).Units());
            if (name.rfind("S_E_", 0) == 0) ids.insert("IDS_" + name);
        }
    }
    // The system's codes a run that could not start shows on its error page.
    for (const HRESULT code : kSetupThreadStartFailures) ids.insert("IDS_" + hostwin::ToUtf8(ErrorCodeName(code).Units()));
    return ids;
}

// The framework with one language's folder (its screens, table and the pictures) as the folder
// its resources come from, on a machine of its own.
class ScreenSession {
public:
    // The resource folder on the simulated machine is named after the language: "1033" gives
    // C:\Shipped\1033.
    explicit ScreenSession(const std::string& lcid) : folder_("C:\\Shipped\\" + lcid) {
        machine_->clock().UseManual();
        // Records whether startup and element registration both succeeded; the constructor goes on
        // either way, and only the tests that check Started() fail on it.
        started_ = SuiInitialize(false) && RegisterSuiElements();
        SuiSetAllowFileResources(true);
        // The language's files and the shared pictures are copied flat into the same folder,
        // language files first, then the pictures.
        for (const fs::path& source : {kResources / "lcid" / lcid, kResources / "images"})
            for (const auto& entry : fs::directory_iterator(source))
                machine_->disk().WriteFile(folder_ + "\\" + entry.path().filename().string(), ReadHostFile(entry.path()));
        // Setup.src lies beside the lcid folders rather than in one, so it is copied on its own.
        machine_->disk().WriteFile(folder_ + "\\Setup.src", ReadHostFile(kResources / "Setup.src"));
        const std::u16string folder = hostwin::FromUtf8(folder_);
        // The folder is set before the table and the theme, since both are named below by bare
        // file names.
        SuiSetResourceFolder(folder.c_str());
        SuiSetStringTableFile(u"Strings.sus");
        SuiString error;
        // A failed theme load leaves themed_ false and its message in themeError_; nothing else
        // stops, so only tests that check Themed() fail on it.
        themed_ = LoadResourcesFile(u"Setup.src", &error);
        themeError_ = hostwin::ToUtf8(error.c_str());
    }
    // Parsed screens are destroyed before SuiUninitialize, so no element outlives the framework
    // that made it.
    ~ScreenSession() {
        screens_.clear();
        SuiUninitialize();
    }

    bool Started() const { return started_; }
    bool Themed() const { return themed_; }
    const std::string& ThemeError() const { return themeError_; }

    // The screen's root element (kept until the session ends), or null with the reader's message.
    Element* Parse(const char16_t* name, std::string& error) {
        ElementParser parser;
        Element* root = parser.ParseResource(name, nullptr);
        // The error text is taken even when a root comes back; the caller gets both.
        if (parser.HasError()) error = hostwin::ToUtf8(parser.GetErrorText());
        // Keeping the root in screens_ keeps the returned pointer valid until the session ends.
        if (root) screens_.emplace_back(root);
        return root;
    }

    // Looks the id up in the table set in the constructor; the tests treat an empty result as a
    // missing text.
    std::string Lookup(const std::string& id) {
        SuiString text;
        const std::u16string key = hostwin::FromUtf8(id);
        SuiLoadLocalizedString(text, key.c_str(), 0);
        return hostwin::ToUtf8(text.c_str());
    }

private:
    sim::ScopedMachine machine_;
    std::string folder_;
    bool started_ = false;
    bool themed_ = false;
    std::string themeError_;
    std::vector<std::unique_ptr<Element>> screens_;
};

// A null root gives null, so a screen that failed to parse makes every lookup on it fail instead
// of crashing.
Element* Find(Element* root, const std::string& id) {
    const std::u16string wide = hostwin::FromUtf8(id);
    return root ? root->FindElementWithId(wide.c_str()) : nullptr;
}

// Compares the name with each expression property the element has; values are not looked at.
bool DeclaresProperty(Element* element, const std::string& name) {
    const std::u16string wide = hostwin::FromUtf8(name);
    for (int i = 0; i < element->GetExpressionPropertyCount(); ++i)
        if (StringsEqual(element->GetExpressionPropertyNameAt(i), wide.c_str())) return true;
    return false;
}

// What a call needs of its element, by the host operation's name.
enum class Needs { Element, Edit, CheckBox, RadioButton, ListBox, DropDown, Button, Container, RowGrid };

// Indexed by the enum's order, so the names must follow the members of Needs one to one: RowGrid,
// the ninth, gives "a RowGridPanel".
const char* NeedsName(Needs needs) {
    static const char* const names[] = {"an element", "an Edit", "a CheckBox", "a RadioButton", "a ListBox",
                                        "a DropDown", "a Button", "a Container", "a RowGridPanel"};
    return names[static_cast<int>(needs)];
}

// Null fails every need, Element included; otherwise As decides whether the element has the class
// the need names.
bool HasClass(Element* element, Needs needs) {
    switch (needs) {
    case Needs::Element: return element != nullptr;
    case Needs::Edit: return element && element->As<Edit>();
    case Needs::CheckBox: return element && element->As<CheckBox>();
    case Needs::RadioButton: return element && element->As<RadioButton>();
    case Needs::ListBox: return element && element->As<ListBox>();
    case Needs::DropDown: return element && element->As<DropDown>();
    case Needs::Button: return element && element->As<Button>();
    case Needs::Container: return element && element->As<Container>();
    case Needs::RowGrid: return element && element->As<RowGridPanel>();
    }
    return false;
}

// One element the wizard's screen must offer: its id, what the calls need, and the properties
// the engine sets on it.
struct ElementUse {
    // Starts as plain Element and is raised only by a call that needs a class, so an id touched
    // only by element-level calls only has to exist.
    Needs needs = Needs::Element;
    std::set<std::string> properties;
    // The first scenario file and operation that touched the id, shown in failure messages so the
    // need can be traced.
    std::string firstCall;
};

// The element calls of every headless scenario, by element id.
std::map<std::string, ElementUse> ScenarioElementUses(int& runs) {
    // Operations not in this table are ignored; element-level ones only register the id, the
    // others also demand a class.
    static const std::map<std::string, Needs> kOperations = {
        {"SetFocus", Needs::Element},          {"SetElementDisabled", Needs::Element},
        {"SetElementVisible", Needs::Element}, {"IsElementVisible", Needs::Element},
        {"SetElementProperty", Needs::Element}, {"IsEditElement", Needs::Element},
        {"GetElementText", Needs::Edit},       {"SetElementText", Needs::Edit},
        {"IsCheckBoxChecked", Needs::CheckBox}, {"SetCheckBoxChecked", Needs::CheckBox},
        {"IsRadioButtonChecked", Needs::RadioButton}, {"SetRadioButtonChecked", Needs::RadioButton}};
    std::map<std::string, ElementUse> uses;
    const fs::path scenarios = fs::path(SXI_SOURCE_DIR) / "tools" / "setup-run" / "scenarios";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(scenarios))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Sorted so that firstCall names the same file on every run.
    std::sort(files.begin(), files.end());
    // Captures the operation, its first argument (the element id) and an optional second one:
    // "SetElementProperty(Ssid,Hint)" gives SetElementProperty, Ssid and Hint.
    const std::regex call("^([A-Za-z]+)\\(([^,)]*)(?:,([^,)]*))?");
    for (const fs::path& file : files) {
        // Each scenario is actually run to collect its element calls; runs counts them for the
        // test's floor of more than ten.
        const setuprun::RunReport report = setuprun::RunScenario(setuprun::LoadScenario(file));
        ++runs;
        for (const std::string& text : report.elementCalls) {
            std::smatch match;
            if (!std::regex_search(text, match, call)) continue;
            auto operation = kOperations.find(match[1]);
            // Unknown operations and calls with an empty id add no entry.
            if (operation == kOperations.end() || match[2].str().empty()) continue;
            ElementUse& use = uses[match[2]];
            if (use.firstCall.empty()) use.firstCall = file.filename().string() + ": " + match[1].str();
            // A later element-level call never lowers a class set earlier; of two class-needing
            // operations on one id, the last one processed wins.
            if (operation->second != Needs::Element) use.needs = operation->second;
            // The second argument is the property's name, checked later with DeclaresProperty.
            if (match[1] == "SetElementProperty") use.properties.insert(match[3]);
        }
    }
    // Filled by the wizard itself, whether or not a scenario shows them.
    uses["LocaleList"].needs = Needs::DropDown;
    uses["AvailableHotspots"].needs = Needs::ListBox;
    return uses;
}

TEST(ShippedResources, EveryLanguageAnswersEveryTextTheProgramAsksFor) {
    const std::set<std::string> ids = ProgramTextIds();
    // The button texts, the success titles and the result codes at least.
    ASSERT_GT(ids.size(), 60u);
    // One id from each route: a button text, a title, a result code's name, and a menu text from
    // apps/mac.
    for (const char* known : {"IDS_NEXT", "IDS_SUCCESS_SSID_TITLE", "IDS_S_E_WAN_CABLE_UNPLUGGED", "IDS_MACMENU_QUITAPP"})
        EXPECT_EQ(ids.count(known), 1u) << known;
    const std::vector<std::string> languages = Languages();
    // Exactly these two languages; a new folder under lcid fails here before any lookup.
    ASSERT_EQ(languages, (std::vector<std::string>{"1031", "1033"}));
    std::map<std::string, std::string> english;
    for (const std::string& lcid : languages) {
        // A fresh session per language, so each lookup reads only that language's table.
        ScreenSession session(lcid);
        ASSERT_TRUE(session.Started());
        for (const std::string& id : ids) {
            const std::string text = session.Lookup(id);
            EXPECT_FALSE(text.empty()) << lcid << ": " << id;
            // Keeps the English texts for the comparison with German below.
            if (lcid == "1033") english[id] = text;
        }
    }
    // Each language's table holds that language's text, not the English one.
    ScreenSession german("1031");
    int translated = 0;
    // Each differing text adds 1, so an id whose German text reads the same as the English one
    // keeps the count below the id count and fails the test.
    for (const std::string& id : ids) translated += german.Lookup(id) != english[id];
    EXPECT_EQ(translated, static_cast<int>(ids.size()));
}

TEST(ShippedResources, TheWizardHasEveryPageOfTheEngineInItsOrder) {
    for (const std::string& lcid : Languages()) {
        ScreenSession session(lcid);
        // Checked first, since the screens parsed below rely on the theme loaded from Setup.src.
        ASSERT_TRUE(session.Themed()) << lcid << ": " << session.ThemeError();
        std::string error;
        Element* root = session.Parse(u"Setup.sui", error);
        ASSERT_TRUE(root) << lcid << ": " << error;
        SableWizard* wizard = root->As<SableWizard>();
        ASSERT_TRUE(wizard) << lcid;
        // The count must equal SetupPage::Count and page i must carry the engine's name for page
        // i, so a reordered page fails even when every page exists.
        ASSERT_EQ(wizard->GetPageCount(), SetupPage::Count) << lcid;
        for (int32_t page = 0; page < SetupPage::Count; ++page) {
            const std::u16string name(Setup::GetPageName(page).Units());
            EXPECT_TRUE(wizard->GetPage(page)->HasId(name.c_str())) << lcid << ": page " << page << " is not "
                                                                   << hostwin::ToUtf8(name);
        }
        // The navigation buttons must be Buttons by class, not merely present.
        for (const char* button : {"BackButton", "NextButton", "CancelButton"})
            EXPECT_TRUE(HasClass(Find(root, button), Needs::Button)) << lcid << ": " << button;
        // The window is found by its title, the product's name, in every language.
        SuiString title;
        // The Title property must exist and must be the same text in every language.
        EXPECT_TRUE(root->GetProperty(u"Title", title)) << lcid;
        EXPECT_EQ(hostwin::ToUtf8(title.c_str()), "Corvane Connect Setup") << lcid;
    }
}

TEST(ShippedResources, EveryElementTheScenariosTouchHasTheClassTheCallNeeds) {
    int runs = 0;
    const std::map<std::string, ElementUse> uses = ScenarioElementUses(runs);
    // Floors that catch the scenario folder or call format changing so that almost nothing is
    // checked.
    ASSERT_GT(runs, 10);
    ASSERT_GT(uses.size(), 20u);
    for (const std::string& lcid : Languages()) {
        ScreenSession session(lcid);
        std::string error;
        Element* root = session.Parse(u"Setup.sui", error);
        ASSERT_TRUE(root) << lcid << ": " << error;
        for (const auto& [id, use] : uses) {
            Element* element = Find(root, id);
            // A missing element fails here with the need and the first call that asked for it; its
            // properties are then skipped.
            EXPECT_TRUE(HasClass(element, use.needs))
                << lcid << ": " << id << " must be " << NeedsName(use.needs) << " (" << use.firstCall << ")";
            if (!element) continue;
            // Every property some scenario set with SetElementProperty must be declared on the
            // element in the markup.
            for (const std::string& property : use.properties)
                EXPECT_TRUE(DeclaresProperty(element, property)) << lcid << ": " << id << " declares no " << property;
        }
    }
}

// Every element id the program reacts to a click on (the literal ids its handlers compare with)
// is a clickable element of the wizard or of a pop-up, in every language.
TEST(ShippedResources, EveryElementTheProgramReactsToIsClickable) {
    std::set<std::string> ids;
    // Matches elementId == Sxi::String("X") or !=, with any spacing around the operator, and keeps
    // X.
    const std::regex compared("elementId\\s*[!=]=\\s*Sxi::String\\(\"([A-Za-z0-9_]+)\"\\)");
    // Only the top level of each folder and only .cpp files, unlike the recursive scan for text
    // ids.
    for (const char* folder : {"setup/engine", "setup/steps"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(SXI_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".cpp") continue;
            const std::string text = ReadHostFile(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), compared), end; it != end; ++it) ids.insert((*it)[1]);
        }
    }
    // Known ids that show the pattern still matches how the handlers compare.
    for (const char* known : {"ViewEula", "ShowErrorDetails", "LaunchDisableWireless", "WanCableDetails"})
        EXPECT_EQ(ids.count(known), 1u) << known;
    for (const std::string& lcid : Languages()) {
        ScreenSession session(lcid);
        std::vector<Element*> roots;
        // All three files must parse; an id may live in any of them.
        for (const char16_t* file : {u"Setup.sui", u"CustomerSupport.sui", u"ErrorDetails.sui"}) {
            std::string error;
            roots.push_back(session.Parse(file, error));
            ASSERT_TRUE(roots.back()) << lcid << ": " << error;
        }
        for (const std::string& id : ids) {
            bool clickable = false;
            for (Element* root : roots) {
                Element* element = Find(root, id);
                // Clickable means a ButtonBase; an element with the id that is not one does not
                // count, but a ButtonBase with that id in another file does.
                clickable = clickable || (element && element->As<ButtonBase>());
            }
            EXPECT_TRUE(clickable) << lcid << ": nothing clickable is called " << id;
        }
    }
}

// The elements the frame and the pop-ups are used by, file by file.
TEST(ShippedResources, TheFrameAndThePopUpsHaveTheElementsTheyAreUsedBy) {
    struct Expected {
        const char16_t* file;
        const char* id;
        Needs needs;
    };
    // A file is parsed once, at its first row, and reused by its later rows.
    const Expected expected[] = {
        {u"SableDialogFrame.sui", "MainLayer", Needs::Element},
        {u"SableDialogFrame.sui", "PopupLayer", Needs::Element},
        {u"SableDialogFrame.sui", "PopupContainer", Needs::Container},
        {u"SableDialogFrame.sui", "DialogContent", Needs::Element},
        {u"SableDialogFrame.sui", "DialogButtons", Needs::Element},
        {u"SableDialogFrame.sui", "DialogTitle", Needs::Element},
        {u"SableDialogFrame.sui", "DialogIcon", Needs::Element},
        {u"SableDialogFrame.sui", "DialogCobrandIcon", Needs::Element},
        {u"SableDialogFrame.sui", "DialogCobrandLink", Needs::Element},
        {u"SetupCancelPrompt.sui", "Ok", Needs::Button},
        {u"SetupCancelPrompt.sui", "Cancel", Needs::Button},
        {u"SetupBackPrompt.sui", "Ok", Needs::Button},
        {u"SetupBackPrompt.sui", "Cancel", Needs::Button},
        {u"ViewEula.sui", "Ok", Needs::Button},
        {u"ViewEula.sui", "Cancel", Needs::Button},
        {u"CustomerSupport.sui", "VisitSupportSite", Needs::Button},
        {u"CustomerSupport.sui", "Cancel", Needs::Button},
        {u"ErrorDetails.sui", "DetailsGrid", Needs::RowGrid},
        {u"ErrorDetails.sui", "CopyDetails", Needs::Button},
        {u"ErrorDetails.sui", "Cancel", Needs::Button},
    };
    for (const std::string& lcid : Languages()) {
        ScreenSession session(lcid);
        std::map<std::u16string, Element*> roots;
        for (const Expected& row : expected) {
            if (!roots.count(row.file)) {
                std::string error;
                roots[row.file] = session.Parse(row.file, error);
                // EXPECT, not ASSERT, so the other files' rows are still checked; a null root then
                // fails each row of its file through Find.
                EXPECT_TRUE(roots[row.file]) << lcid << ": " << hostwin::ToUtf8(row.file) << ": " << error;
            }
            EXPECT_TRUE(HasClass(Find(roots[row.file], row.id), row.needs))
                << lcid << ": " << hostwin::ToUtf8(row.file) << " has no " << row.id << " that is " << NeedsName(row.needs);
        }
        // The pop-ups are shown in the container, inside the layer that is collapsed until then.
        Element* frame = roots[u"SableDialogFrame.sui"];
        Element* layer = Find(frame, "PopupLayer");
        Element* container = Find(frame, "PopupContainer");
        // ASSERT, because GetCollapsed and GetParent below would dereference null.
        ASSERT_TRUE(layer && container) << lcid;
        EXPECT_TRUE(layer->GetCollapsed()) << lcid;
        // The container must be a direct child of the layer, not just somewhere inside it.
        EXPECT_EQ(container->GetParent(), layer) << lcid;
        // The details that are copied are the grid's rows.
        Element* grid = Find(roots[u"ErrorDetails.sui"], "DetailsGrid");
        // Also null when ErrorDetails.sui failed to parse, since Find returns null for a null
        // root.
        ASSERT_TRUE(grid);
        int rows = 0;
        // Only direct children that are Rows count; other children are skipped.
        for (int i = 0; i < grid->GetChildCount(); ++i) rows += grid->GetChild(i)->As<Row>() != nullptr;
        EXPECT_GE(rows, 5) << lcid;
    }
}

// Every help topic a link opens is a topic of the language's help document: the support pop-up
// opens "X" for LaunchHotspotFAQ_X, a page's link opens "_X".
TEST(ShippedResources, EveryHelpTopicALinkOpensIsInTheHelpDocument) {
    // Captures X from an Id attribute quoted with either single or double quotes.
    const std::regex link("Id=['\"]LaunchHotspotFAQ_([A-Za-z0-9]+)['\"]");
    for (const std::string& lcid : Languages()) {
        const std::string help = ReadHostFile(kDocuments / "Help" / lcid / "FAQ.html");
        ASSERT_FALSE(help.empty()) << lcid;
        int topics = 0;
        // The topic is prefix plus X: LaunchHotspotFAQ_Pairing opens "Pairing" from
        // CustomerSupport.sui and "_Pairing" from Setup.sui.
        for (const auto& [file, prefix] : {std::pair<const char*, std::string>{"CustomerSupport.sui", ""},
                                           std::pair<const char*, std::string>{"Setup.sui", "_"}}) {
            const std::string screen = ReadHostFile(kResources / "lcid" / lcid / file);
            for (std::sregex_iterator it(screen.begin(), screen.end(), link), end; it != end; ++it, ++topics) {
                // Searched as the literal text id="..." with double quotes, so an anchor written
                // with single quotes is not found.
                const std::string anchor = "id=\"" + prefix + (*it)[1].str() + "\"";
                EXPECT_NE(help.find(anchor), std::string::npos) << lcid << ": " << file << " opens " << anchor;
            }
        }
        // Counts links over both files; at least four catches the link pattern no longer matching.
        EXPECT_GE(topics, 4) << lcid;
    }
}

// The documents beside the program, and the word lists the network proposals are drawn from: every
// name two words make is a valid network name, every guest key a valid Wi-Fi key.
TEST(ShippedResources, EveryLanguageHasItsDocumentsAndWordLists) {
    EXPECT_FALSE(ReadHostFile(kResources / "model.txt").empty());
    EXPECT_FALSE(ReadHostFile(kDocuments / "Legal" / "license.notice.html").empty());
    // Requires the UTF-8 mark, drops it, splits on newlines, strips a trailing CR and skips empty
    // lines; fewer than 60 words fails.
    auto words = [](const fs::path& path) {
        std::string text = ReadHostFile(path);
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << path << " starts with the UTF-8 mark";
        std::vector<std::string> list;
        // A file shorter than three bytes reads as empty instead of making substr throw.
        std::istringstream in(text.size() >= 3 ? text.substr(3) : "");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) list.push_back(line);
        }
        EXPECT_GE(list.size(), 60u) << path;
        return list;
    };
    for (const std::string& lcid : Languages()) {
        EXPECT_FALSE(ReadHostFile(kDocuments / "Legal" / "Eula" / lcid / "eula.html").empty()) << lcid;
        const std::string pdf = ReadHostFile(kDocuments / "Help" / lcid / "Disable3rdPartyWireless.pdf");
        // Only the PDF's header and end marker are checked, not its content.
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << lcid;
        EXPECT_NE(pdf.find("%%EOF"), std::string::npos) << lcid;
        const fs::path language = kResources / "lcid" / lcid;
        // The license screen's file is checked only by its RTF start.
        EXPECT_EQ(ReadHostFile(language / "Eula.rtf.sui").rfind("{\\rtf1", 0), 0u) << lcid;
        struct Pair {
            const char* first;
            const char* second;
            bool (*valid)(const Sxi::String&);
        };
        // Each pair's lists are checked with the engine's own rule for that kind of value: network
        // names with IsValidSsid, guest keys with IsValidWirelessPassword.
        for (const Pair& pair : {Pair{"ssid.first.words.dict", "ssid.second.words.dict", &IsValidSsid},
                                 Pair{"guest.password.first.words.dict", "guest.password.second.words.dict",
                                      &IsValidWirelessPassword}}) {
            const std::vector<std::string> first = words(language / pair.first), second = words(language / pair.second);
            int invalid = 0;
            // Every first word is joined directly to every second word with no separator, so 60
            // and 60 words give 3600 candidates, each invalid one adding 1.
            for (const std::string& a : first)
                for (const std::string& b : second) invalid += !pair.valid(Sxi::String::FromUtf8((a + b).c_str()));
            EXPECT_EQ(invalid, 0) << lcid << ": " << pair.first;
        }
    }
}

}  // namespace
