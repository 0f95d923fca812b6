#pragma once
// Scenario files: a JSON object that describes a machine and its surroundings, so a person can
// run the programs against a chosen situation and a test can start from a named one.
//
// Each top-level key is a section with a loader of its own. Sections are registered by name
// (ScenarioSection below), so a new area of the world (the registry, adapters, Wi-Fi networks,
// routers) adds its section in its own file without touching this loader. Keys starting with
// '_' or '$' are comments; any other unknown key is an error, so a misspelt section is noticed.
//
// The sections of the machine itself (host/sim/Scenario.cpp):
//   "os":          {"kind": "windows"|"mac", "version": "6.1.7601", "servicePack": "1.0",
//                   "servicePackText": "Service Pack 1", "productType": 1 | "workstation"|
//                   "domainController"|"server", "64bit": true}
//   "user":        {"name", "fullName", "administrator", "elevated"}
//   "locale":      {"user": 1033, "system": 1033, "uiLanguages": [1033, 1031]}
//   "computer":    {"name", "manufacturer", "model", "systemType", "serialNumber"}
//   "process":     {"32bit", "executablePath", "currentDirectory"}   (the program itself)
//   "timeZone":    "CET-1CEST,M3.5.0,M10.5.0/3" (a POSIX rule), or {"posix": ..., "standardName",
//                  "daylightName"}, or the record itself: {"bias", "standardName", "standardBias",
//                  "standardDate": {"month", "dayOfWeek", "day", "hour", "minute"}, "daylightName",
//                  "daylightBias", "daylightDate": {...}}
//   "clock":       {"mode": "real"|"faster"|"manual", "factor": 10, "advanceOnSleep": true,
//                   "utc": "2012-05-01T10:30:00Z"}
//   "drives":      {"D": "relative/or/absolute/host/folder"}
//   "folders":     {"desktop": "D:\\Desk"}   (known folders, see Machine::Folder)
//   "environment": {"NAME": "value" | null}
//   "files":       {"C:\\path\\file.txt": "text" | {"text" | "base64" | "hostFile", "attributes":
//                   ["readOnly", "hidden", "system"], "version": "1.2.3.4", "folder": true}}
//   "libraries":   {"missing": ["wlanapi.dll"], "missingExports": {"kernel32.dll": ["IsWow64Process"]},
//                   "missingComClasses": ["{4590F811-1D3A-11D0-891F-00AA004B2E24}"]}
//   "processes":   [{"executablePath": "C:\\Tools\\tool.exe", "denyAccess": true, "exitCode": 3}]
//                  (started in order; with an exit code the process has ended)
//   "failures":    {"CreateFileW": 5} or [{"point", "error", "times", "skip", "optional"}]
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "host/sim/Machine.h"

namespace sim {

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScenarioContext {
    std::filesystem::path baseFolder;  // relative host paths in the scenario are taken from here
};

using SectionLoader = std::function<void(Machine&, const nlohmann::json& section, const ScenarioContext&)>;

// Order in which sections apply: identity first, then the disk, then devices, then failures.
namespace SectionOrder {
constexpr int kIdentity = 10;
constexpr int kDisk = 20;
constexpr int kSystem = 30;     // registry and other system stores
constexpr int kDevices = 40;    // adapters, Wi-Fi, routers
constexpr int kFailures = 90;
}  // namespace SectionOrder

// Registers (or replaces) the loader of a top-level section.
void RegisterScenarioSection(std::string name, SectionLoader loader, int order = SectionOrder::kSystem);

// A file-scope object that registers a section at start-up:
//   static sim::ScenarioSection registrySection("registry", &LoadRegistry, sim::SectionOrder::kSystem);
// (host_sim is linked whole, so such an object is never dropped by the linker.)
struct ScenarioSection {
    ScenarioSection(std::string name, SectionLoader loader, int order = SectionOrder::kSystem) {
        RegisterScenarioSection(std::move(name), std::move(loader), order);
    }
};

// Applies a scenario to a machine; ScenarioError names the section and what is wrong.
void ApplyScenario(Machine& machine, const nlohmann::json& scenario, const ScenarioContext& context = {});
// Parses JSON text (ScenarioError on a syntax error) and applies it.
void ApplyScenarioText(Machine& machine, std::string_view text, const ScenarioContext& context = {});

// Helpers of section loaders. The bytes of Base64 text (line breaks, blanks and padding skipped;
// ScenarioError for any other character), and the bytes of a host file named in a scenario
// (relative to its folder; ScenarioError when it cannot be read).
std::string DecodeBase64(std::string_view text);
std::string ReadScenarioHostFile(const std::string& path, const ScenarioContext& context);

// A new machine from a scenario file. Its root folder is the scenario's "root" (relative to the
// file's folder; kept) or, without one, a new temporary folder removed with the machine. A file
// that cannot be read (missing, a folder, empty...) or is not a scenario is a ScenarioError naming
// the file and the reason; nothing else is thrown for what the file holds.
std::shared_ptr<Machine> LoadScenarioFile(const std::filesystem::path& file);
// The file of a named scenario shipped with the simulator (host/sim/scenarios/<name>.json).
std::filesystem::path NamedScenarioFile(std::string_view name);

}  // namespace sim
