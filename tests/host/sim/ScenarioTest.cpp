/*
 * Tests scenario loading. A scenario is a JSON object whose top-level keys name sections, and the
 * loader registered for each section sets up the machine's OS, user, locale, clock, disk,
 * environment, libraries, processes and failure points. ApplyScenarioText works on an existing
 * machine. LoadScenarioFile builds a new machine from a file and resolves root and host files
 * against that file's folder. Mistakes come as ScenarioError, with the section as a prefix and,
 * for files, the file's path.
 */
#include "host/sim/Scenario.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/sim/Processes.h"

namespace {

namespace fs = std::filesystem;

// A section of a later area, registered the way such areas register theirs.
struct Gadgets {
    std::vector<std::string> names;
};
// Appends each entry of the section's array in order. The ScenarioContext is not used.
void LoadGadgets(sim::Machine& machine, const nlohmann::json& section, const sim::ScenarioContext&) {
    for (auto& name : section) machine.State<Gadgets>().names.push_back(name.get<std::string>());
}
// This object is built at namespace scope before any test runs. It registers testGadgets with its
// loader and the kDevices order, which lets the scenario in the next test use that key.
sim::ScenarioSection gadgetsSection("testGadgets", &LoadGadgets, sim::SectionOrder::kDevices);

TEST(SimScenario, SectionsDescribeTheMachine) {
    sim::ScopedMachine machine;
    sim::ApplyScenarioText(*machine, R"({
        "_comment": "ignored",
        "os": {"version": "5.2.3790", "servicePack": 2, "productType": "server", "64bit": true},
        "user": {"name": "eve", "fullName": "Eve Example", "administrator": false},
        "locale": {"user": 1031, "uiLanguages": [1031, 1033]},
        "computer": {"name": "EVE-PC", "serialNumber": ""},
        "process": {"32bit": true, "executablePath": "D:\\Tools\\Setup.exe"},
        "timeZone": "EST5EDT,M3.2.0,M11.1.0",
        "clock": {"mode": "manual", "utc": "2012-05-01T10:30:15.042Z"},
        "drives": {"D": "d-drive"},
        "folders": {"desktop": "D:\\Desk"},
        "environment": {"CORVANE_MODE": "test", "TEMP": null},
        "files": {
            "D:\\Tools\\readme.txt": "hello",
            "D:\\Tools\\hidden.bin": {"base64": "AAEC/w==", "attributes": ["hidden", "readOnly"]},
            "D:\\Tools\\Setup.exe": {"version": "1.2.3.4"},
            "D:\\Empty": {"folder": true}
        },
        "libraries": {"missing": ["WlanApi.dll"], "missingExports": {"kernel32.dll": ["IsWow64Process"]}},
        "processes": [{"executablePath": "C:\\Tools\\a.exe"}, {"executablePath": "C:\\Tools\\b.exe", "exitCode": 3}],
        "failures": [{"point": "CreateFileW", "error": 5, "times": 1}],
        "testGadgets": ["alpha", "beta"]
    })");
    // The version text 5.2.3790 splits into major 5 and build 3790.
    EXPECT_EQ(machine->os.major, 5u);
    EXPECT_EQ(machine->os.build, 3790u);
    EXPECT_EQ(machine->os.servicePackMajor, 2u);
    // The service pack number also produces its display text.
    EXPECT_EQ(machine->os.servicePackText, "Service Pack 2");
    // productType server is stored as 3.
    EXPECT_EQ(machine->os.productType, 3u);
    EXPECT_EQ(machine->user.name, "eve");
    EXPECT_FALSE(machine->user.isAdministrator);
    EXPECT_EQ(machine->locale.uiLanguages, (std::vector<uint32_t>{1031, 1033}));
    EXPECT_EQ(machine->computer.serialNumber, "");
    EXPECT_EQ(machine->ExecutablePath(), "D:\\Tools\\Setup.exe");
    // The current directory is the folder of executablePath.
    EXPECT_EQ(machine->CurrentDirectory(), "D:\\Tools");
    // EST5EDT lies five hours behind UTC, so the bias is 5 × 60 = 300 minutes.
    EXPECT_EQ(machine->timeZone.bias, 300);
    // The clock counts 100-nanosecond units, so the .042 seconds of the scenario appear as the
    // final 420000.
    EXPECT_EQ(machine->clock().UtcFileTime(), 129803418150420000ULL);
    EXPECT_EQ(machine->Folder("desktop"), "D:\\Desk");
    // Variable names match without regard to case, and a null value removes TEMP.
    EXPECT_EQ(machine->Getenv("corvane_mode"), "test");
    EXPECT_FALSE(machine->Getenv("TEMP"));
    // Disk paths also match without regard to case.
    EXPECT_EQ(machine->disk().ReadFile("D:\\Tools\\README.TXT"), "hello");
    EXPECT_EQ(machine->disk().ReadFile("D:\\Tools\\hidden.bin"), std::string("\0\1\2\xff", 4));
    // hidden and readOnly combine as the Windows attribute bits 0x2 and 0x1.
    EXPECT_EQ(machine->disk().Meta(machine->disk().Resolve("D:\\Tools\\hidden.bin").host).attributes, 0x3u);
    // A file given only a version gets generated content that starts with the executable MZ
    // signature.
    EXPECT_EQ(machine->disk().ReadFile("D:\\Tools\\Setup.exe")->substr(0, 2), "MZ");
    EXPECT_TRUE(fs::is_directory(machine->disk().Resolve("D:\\Empty").host));
    // Library and export names match without regard to case. missingExports removes only the named
    // export, so the other exports of kernel32.dll remain.
    EXPECT_FALSE(machine->libraries.HasLibrary("wlanapi.dll"));
    EXPECT_FALSE(machine->libraries.HasExport("KERNEL32.DLL", "IsWow64Process"));
    EXPECT_TRUE(machine->libraries.HasExport("kernel32.dll", "GetTickCount"));
    auto running = machine->State<sim::Processes>().Running();
    EXPECT_EQ(running.back().path, "C:\\Tools\\a.exe") << "b.exe has ended";
    // times 1 makes the failure point give error 5 once, and then nothing.
    EXPECT_EQ(machine->failures().Take("CreateFileW"), 5u);
    EXPECT_FALSE(machine->failures().Take("CreateFileW"));
    EXPECT_EQ(machine->State<Gadgets>().names, (std::vector<std::string>{"alpha", "beta"}));
}

TEST(SimScenario, MistakesAreReportedWithTheirSection) {
    sim::ScopedMachine machine;
    // The lambda returns the error text, or "no error" when the scenario is accepted.
    auto message = [&](const char* text) -> std::string {
        try {
            sim::ApplyScenarioText(*machine, text);
        } catch (const sim::ScenarioError& error) {
            return error.what();
        }
        return "no error";
    };
    // An unknown top-level key has no section prefix. Errors found inside a section are prefixed
    // with that section's name.
    EXPECT_EQ(message(R"({"gadgets": []})"), "unknown scenario section 'gadgets'");
    EXPECT_EQ(message(R"({"os": {"kind": "beos"}})"), "section 'os': unknown os kind 'beos'");
    EXPECT_EQ(message(R"({"timeZone": "Mars/Olympus"})").rfind("section 'timeZone': ", 0), 0u);
    EXPECT_EQ(message(R"({"user": {"administrator": "yes"}})").rfind("section 'user': ", 0), 0u);
    EXPECT_EQ(message(R"({"clock": {"utc": "May 1st"}})").rfind("section 'clock': ", 0), 0u);
    EXPECT_EQ(message(R"({"files": {"relative.txt": "x"}})").rfind("section 'files': ", 0), 0u);
    EXPECT_EQ(message("{not json"), "the scenario is not valid JSON");
    EXPECT_EQ(message("[]"), "a scenario is a JSON object");
}

TEST(SimScenario, FilesLoadIntoAMachineOfTheirOwn) {
    sim::ScopedMachine scratch;
    // The scratch machine only supplies a folder on the host for the scenario files.
    fs::path folder = scratch->root() / "scenario";
    fs::create_directories(folder);
    std::ofstream(folder / "payload.bin") << "payload";
    std::ofstream(folder / "machine.json") << R"({
        // comments are allowed in scenario files
        "root": "machine-root",
        "user": {"name": "kim"},
        "files": {"C:\\data\\copy.bin": {"hostFile": "payload.bin"}}
    })";
    // The loaded machine is a new one, separate from scratch.
    auto machine = sim::LoadScenarioFile(folder / "machine.json");
    // A relative root is taken from the scenario file's folder.
    EXPECT_EQ(machine->root(), folder / "machine-root");
    EXPECT_EQ(machine->user.name, "kim");
    // hostFile is also resolved against the scenario file's folder.
    EXPECT_EQ(machine->disk().ReadFile("C:\\data\\copy.bin"), "payload");
    machine.reset();
    EXPECT_TRUE(fs::exists(folder / "machine-root")) << "a scenario's own root folder is kept";
    EXPECT_THROW(sim::LoadScenarioFile(folder / "missing.json"), sim::ScenarioError);
}

// A scenario file a person names may be anything: each one that cannot be used is a ScenarioError
// that names the file and why (a folder once threw the stream's own exception past every tool).
TEST(SimScenario, AFileThatIsNoScenarioIsNamedWithWhy) {
    sim::ScopedMachine scratch;
    const fs::path folder = scratch->root() / "scenarios";
    fs::create_directories(folder / "a-folder.json");
    std::ofstream(folder / "empty.json") << "";
    std::ofstream(folder / "broken.json") << "{\"os\": ";
    std::ofstream(folder / "list.json") << "[]";
    std::ofstream(folder / "root-number.json") << R"({"root": 5})";
    std::ofstream(folder / "root-file.json") << R"({"root": "broken.json"})";
    std::ofstream(folder / "bad-section.json") << R"({"user": {"administrator": "yes"}})";
    std::ofstream(folder / "missing-host-file.json") << R"({"files": {"C:\\x.bin": {"hostFile": "gone.bin"}}})";
    std::ofstream(folder / "folder-host-file.json") << R"({"files": {"C:\\x.bin": {"hostFile": "a-folder.json"}}})";
    // Expected messages join the folder and the file name with a forward slash.
    const std::string at = folder.string() + "/";
    const struct {
        const char* file;
        std::string message;  // its start
    } cases[] = {
        {"a-folder.json", "cannot read " + at + "a-folder.json: a folder, not a file"},
        {"missing.json", "cannot read " + at + "missing.json: No such file or directory"},
        {"empty.json", "cannot read " + at + "empty.json: the file is empty"},
        {"broken.json", at + "broken.json is not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 8"},
        {"list.json", at + "list.json: a scenario is a JSON object"},
        {"root-number.json", at + "root-number.json: 'root' is the folder of the machine's files, a path"},
        {"root-file.json", at + "root-file.json: cannot make the machine's folder " + at + "broken.json: "},
        {"bad-section.json", at + "bad-section.json: section 'user': "},
        {"missing-host-file.json", at + "missing-host-file.json: section 'files': cannot read " + at + "gone.bin: No such file"},
        {"folder-host-file.json",
         at + "folder-host-file.json: section 'files': cannot read " + at + "a-folder.json: a folder, not a file"},
    };
    // Only the start of each message is compared, so system text that may follow is not pinned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            sim::LoadScenarioFile(folder / c.file);
            ADD_FAILURE() << "loaded";
        } catch (const sim::ScenarioError& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message) << error.what();
        }
    }
}

TEST(SimScenario, NamedScenariosLoad) {
    // Named scenarios are resolved to files by NamedScenarioFile and then load like any other
    // scenario file.
    auto seven = sim::LoadScenarioFile(sim::NamedScenarioFile("windows7"));
    EXPECT_EQ(seven->os.minor, 1u);
    EXPECT_EQ(seven->user.name, "anna");
    EXPECT_EQ(seven->timeZone.standardName, "W. Europe Standard Time");
    auto xp = sim::LoadScenarioFile(sim::NamedScenarioFile("windowsxp"));
    EXPECT_EQ(xp->os.major, 5u);
    EXPECT_EQ(xp->os.servicePackText, "Service Pack 3");
    EXPECT_FALSE(xp->libraries.HasLibrary("wlanapi.dll"));
    EXPECT_EQ(xp->Folder("desktop"), "C:\\Documents and Settings\\bob\\Desktop");
}

}  // namespace
