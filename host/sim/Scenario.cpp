/*
 * Turns a scenario, a JSON object whose top-level members are sections, into settings on a
 * Machine. Each section name maps to a loader and an order number in a table guarded by its own
 * mutex; the machine's own sections are added by a static initializer here, and other files add
 * theirs through RegisterScenarioSection. ApplyScenario looks up every section first, so an
 * unknown name fails before anything changes, then runs the loaders sorted by order and then by
 * name, prefixing any error with the section name. LoadScenarioFile reads and parses a file, makes
 * the machine (in a given folder when "root" is set), applies the scenario and prefixes errors
 * with the file path.
 */
#include "host/sim/Scenario.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "host/input/InputFile.h"
#include "host/sim/Base64.h"
#include "host/sim/PeImage.h"
#include "host/sim/Processes.h"

namespace sim {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One table entry: the function that applies a section and the number that places it among the
// others (lower runs first).
struct SectionEntry {
    SectionLoader loader;
    int order = SectionOrder::kSystem;
};

// A function-local static, built on first use, so sections can be registered from other files'
// static initializers whatever order those run in. It guards only the section table, not the
// machine.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Keyed by section name; registering a name again replaces its loader and order.
std::map<std::string, SectionEntry>& Sections() {
    static std::map<std::string, SectionEntry> sections;
    return sections;
}

[[noreturn]] void FailScenario(const std::string& what) { throw ScenarioError(what); }

// Used by loaders that need an object, so a section of the wrong JSON type fails with a readable
// message instead of a lookup error.
void ScenarioRequireObject(const json& value, const char* what) {
    if (!value.is_object()) FailScenario(std::string(what) + " must be an object");
}

// Assigns only when the member is present, so an absent member keeps the machine's current value.
// A member of the wrong type throws a json exception, which ApplyScenario reports under the
// section name.
template <class T>
void Read(const json& object, const char* key, T& target) {
    if (auto it = object.find(key); it != object.end()) target = it->get<T>();
}

// "6.1.7601" -> numbers; missing parts stay as they are.
std::vector<uint32_t> DottedNumbers(const std::string& text) {
    // Each part must be one or more decimal digits, so "6..1" and "6.x" fail; "6.1.7601" gives 6,
    // 1, 7601 and empty text gives no numbers.
    std::vector<uint32_t> numbers;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, '.')) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            FailScenario("'" + text + "' is not a dotted version");
        numbers.push_back(static_cast<uint32_t>(std::stoul(part)));
    }
    return numbers;
}

// Accepts the platform's number directly or one of three names: workstation 1, domain controller
// 2, server 3.
uint32_t ProductType(const json& value) {
    if (value.is_number_unsigned()) return value.get<uint32_t>();
    std::string text = value.get<std::string>();
    if (text == "workstation") return 1;
    if (text == "domainController") return 2;
    if (text == "server") return 3;
    FailScenario("unknown product type '" + text + "'");
}

// Members are applied in a fixed order so later ones refine earlier ones: version resets the
// service pack, then servicePack sets it and its default text, then servicePackText replaces that
// text. For example version "6.1.7601" with servicePack 1 gives 6.1 build 7601, service pack 1.0,
// text "Service Pack 1".
void LoadOs(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "os");
    OsIdentity& os = machine.os;
    if (auto kind = section.find("kind"); kind != section.end()) {
        std::string text = kind->get<std::string>();
        if (text == "windows")
            os.kind = OsKind::Windows;
        else if (text == "mac")
            os.kind = OsKind::Mac;
        else
            FailScenario("unknown os kind '" + text + "'");
    }
    if (auto version = section.find("version"); version != section.end()) {
        auto numbers = DottedNumbers(version->get<std::string>());
        // Exactly two or three numbers: "6" and "6.1.7601.1" both fail, "6.1" gives build 0.
        if (numbers.size() < 2 || numbers.size() > 3) FailScenario("os version needs major.minor[.build]");
        os.major = numbers[0];
        os.minor = numbers[1];
        os.build = numbers.size() > 2 ? numbers[2] : 0;
        // A new release starts without a service pack unless one is given.
        os.servicePackMajor = os.servicePackMinor = 0;
        os.servicePackText.clear();
    }
    if (auto sp = section.find("servicePack"); sp != section.end()) {
        // A bare number such as 2 is turned into text so both forms go through DottedNumbers;
        // "2.1" gives major 2, minor 1.
        auto numbers = DottedNumbers(sp->is_number() ? std::to_string(sp->get<uint32_t>()) : sp->get<std::string>());
        os.servicePackMajor = numbers.empty() ? 0 : numbers[0];
        os.servicePackMinor = numbers.size() > 1 ? numbers[1] : 0;
        // A major of zero means no service pack, so the text stays empty.
        os.servicePackText = os.servicePackMajor ? "Service Pack " + std::to_string(os.servicePackMajor) : "";
    }
    Read(section, "servicePackText", os.servicePackText);
    if (auto type = section.find("productType"); type != section.end()) os.productType = ProductType(*type);
    Read(section, "64bit", os.is64Bit);
}

void LoadUser(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "user");
    Read(section, "name", machine.user.name);
    Read(section, "fullName", machine.user.fullName);
    Read(section, "administrator", machine.user.isAdministrator);
    Read(section, "elevated", machine.user.isElevated);
}

void LoadLocale(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "locale");
    Read(section, "user", machine.locale.userLcid);
    Read(section, "system", machine.locale.systemLcid);
    Read(section, "uiLanguages", machine.locale.uiLanguages);
}

void LoadComputer(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "computer");
    Read(section, "name", machine.computer.name);
    Read(section, "manufacturer", machine.computer.manufacturer);
    Read(section, "model", machine.computer.model);
    Read(section, "systemType", machine.computer.systemType);
    Read(section, "serialNumber", machine.computer.serialNumber);
}

// The executable path goes to the Processes state, not to machine.process.
void LoadProcess(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "process");
    Read(section, "32bit", machine.process.is32Bit);
    if (auto path = section.find("executablePath"); path != section.end())
        machine.State<Processes>().SetOwnPath(path->get<std::string>());
    Read(section, "currentDirectory", machine.process.currentDirectory);
}

// Starts from a default ZoneMoment, so any part left out keeps its default.
ZoneMoment Moment(const json& value) {
    ScenarioRequireObject(value, "a time-zone date");
    ZoneMoment m;
    Read(value, "year", m.year);
    Read(value, "month", m.month);
    Read(value, "dayOfWeek", m.dayOfWeek);
    Read(value, "day", m.day);
    Read(value, "hour", m.hour);
    Read(value, "minute", m.minute);
    Read(value, "second", m.second);
    return m;
}

// A bare string is a POSIX rule and replaces the whole zone. An object starts from a default
// record, or from its "posix" rule when given, not from the machine's current zone, and the named
// members then override single fields.
void LoadTimeZone(Machine& machine, const json& section, const ScenarioContext&) {
    auto posix = [](const std::string& rule) {
        auto zone = TimeZoneRecord::FromPosix(rule);
        if (!zone) FailScenario("'" + rule + "' is not a POSIX time-zone rule with Mm.w.d transitions");
        return *zone;
    };
    if (section.is_string()) {
        machine.timeZone = posix(section.get<std::string>());
        return;
    }
    ScenarioRequireObject(section, "timeZone");
    TimeZoneRecord zone;
    if (auto rule = section.find("posix"); rule != section.end()) zone = posix(rule->get<std::string>());
    Read(section, "bias", zone.bias);
    Read(section, "standardName", zone.standardName);
    Read(section, "standardBias", zone.standardBias);
    Read(section, "daylightName", zone.daylightName);
    Read(section, "daylightBias", zone.daylightBias);
    if (auto date = section.find("standardDate"); date != section.end()) zone.standardDate = Moment(*date);
    if (auto date = section.find("daylightDate"); date != section.end()) zone.daylightDate = Moment(*date);
    machine.timeZone = zone;
}

// The mode is chosen first (default "real", factor 10 for "faster", advanceOnSleep false for
// "manual"); a "utc" start time, when given, is set after it.
void LoadClock(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "clock");
    Clock& clock = machine.clock();
    std::string mode = section.value("mode", std::string("real"));
    if (mode == "real")
        clock.UseRealTime();
    else if (mode == "faster")
        clock.RunFaster(section.value("factor", 10.0));
    else if (mode == "manual")
        clock.UseManual(section.value("advanceOnSleep", false));
    else
        FailScenario("unknown clock mode '" + mode + "'");
    if (auto utc = section.find("utc"); utc != section.end()) {
        auto ticks = ParseUtcText(utc->get<std::string>());
        if (!ticks) FailScenario("clock utc '" + utc->get<std::string>() + "' is not YYYY-MM-DDThh:mm[:ss[.fff]]Z");
        clock.SetUtcFileTime(*ticks);
    }
}

// A null folder unmaps the letter. A relative host folder is taken from the scenario file's
// folder, or from the machine's root when the scenario was not read from a file and has no base
// folder.
void LoadDrives(Machine& machine, const json& section, const ScenarioContext& context) {
    ScenarioRequireObject(section, "drives");
    for (auto& [letter, folder] : section.items()) {
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
            FailScenario("drive '" + letter + "' is not a letter");
        if (folder.is_null()) {
            machine.disk().UnmapDrive(letter[0]);
            continue;
        }
        fs::path host = folder.get<std::string>();
        if (host.is_relative()) host = context.baseFolder.empty() ? machine.root() / host : context.baseFolder / host;
        machine.disk().MapDrive(letter[0], host);
    }
}

void LoadFolders(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "folders");
    for (auto& [name, path] : section.items()) machine.SetFolder(name, path.get<std::string>());
}

void LoadEnvironment(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "environment");
    for (auto& [name, value] : section.items())
        machine.Setenv(name, value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>()));
}

// Every path must resolve on a mapped drive, which is why drives load at an order before this
// section. A string is the file's text. An object is a folder when "folder" is true, otherwise a
// file filled from the first of text, base64, hostFile or a four-number version (an executable
// image with that version resource); with none of these the file is written empty.
void LoadFiles(Machine& machine, const json& section, const ScenarioContext& context) {
    ScenarioRequireObject(section, "files");
    Disk& disk = machine.disk();
    for (auto& [path, spec] : section.items()) {
        if (!disk.Resolve(path)) FailScenario("'" + path + "' is not a full path on a mapped drive");
        if (spec.is_string()) {
            disk.WriteFile(path, spec.get<std::string>());
            continue;
        }
        ScenarioRequireObject(spec, "a file");
        fs::path host;
        if (spec.value("folder", false)) {
            host = disk.CreateFolder(path);
        } else {
            std::string bytes;
            if (auto text = spec.find("text"); text != spec.end()) {
                bytes = text->get<std::string>();
            } else if (auto base64 = spec.find("base64"); base64 != spec.end()) {
                bytes = DecodeBase64(base64->get<std::string>());
            } else if (auto hostFile = spec.find("hostFile"); hostFile != spec.end()) {
                bytes = ReadScenarioHostFile(hostFile->get<std::string>(), context);
            } else if (auto version = spec.find("version"); version != spec.end()) {
                auto numbers = DottedNumbers(version->get<std::string>());
                if (numbers.size() != 4) FailScenario("a file version has four numbers");
                FileVersionNumbers v{static_cast<uint16_t>(numbers[0]), static_cast<uint16_t>(numbers[1]),
                                     static_cast<uint16_t>(numbers[2]), static_cast<uint16_t>(numbers[3])};
                bytes = MakeExecutableImage(MakeVersionResource(v));
            }
            host = disk.WriteFile(path, bytes);
        }
        // Attribute names map to the platform's attribute bits: ["hidden", "readOnly"] gives 0x3
        // and "archive" adds 0x20. Folders take them too, since both branches set `host`.
        if (auto attributes = spec.find("attributes"); attributes != spec.end()) {
            uint32_t bits = 0;
            for (auto& name : *attributes) {
                std::string text = name.get<std::string>();
                if (text == "readOnly")
                    bits |= 0x1;
                else if (text == "hidden")
                    bits |= 0x2;
                else if (text == "system")
                    bits |= 0x4;
                else if (text == "archive")
                    bits |= 0x20;
                else
                    FailScenario("unknown file attribute '" + text + "'");
            }
            disk.SetAttributes(host, bits);
        }
    }
}

// "missing" removes whole libraries, "missingExports" maps a library to export names to remove,
// and "missingComClasses" stores class ids upper-cased.
void LoadLibraries(Machine& machine, const json& section, const ScenarioContext&) {
    ScenarioRequireObject(section, "libraries");
    if (auto missing = section.find("missing"); missing != section.end())
        for (auto& name : *missing) machine.libraries.RemoveLibrary(name.get<std::string>());
    if (auto exports = section.find("missingExports"); exports != section.end()) {
        ScenarioRequireObject(*exports, "missingExports");
        for (auto& [library, names] : exports->items())
            for (auto& name : names) machine.libraries.RemoveExport(library, name.get<std::string>());
    }
    if (auto classes = section.find("missingComClasses"); classes != section.end())
        for (auto& clsid : *classes) machine.libraries.missingComClasses.insert(AsciiUpper(clsid.get<std::string>()));
}

// Each process is started in array order, then optionally denied to other callers and, when
// exitCode is given, ended with that code.
void LoadProcesses(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_array()) FailScenario("processes must be an array");
    Processes& table = machine.State<Processes>();
    for (auto& item : section) {
        ScenarioRequireObject(item, "a process");
        uint32_t id = table.Start(item.at("executablePath").get<std::string>());
        if (item.value("denyAccess", false)) table.DenyAccess(id, true);
        if (auto exitCode = item.find("exitCode"); exitCode != item.end()) table.End(id, exitCode->get<uint32_t>());
    }
}

// The object form maps a failure point to an error with the defaults; the array form also sets how
// many times it fails (default Failures::kAlways), how many calls pass first (default 0) and
// whether it is optional.
void LoadFailures(Machine& machine, const json& section, const ScenarioContext&) {
    if (section.is_object()) {
        for (auto& [point, error] : section.items()) machine.failures().Fail(point, error.get<uint32_t>());
        return;
    }
    if (!section.is_array()) FailScenario("failures must be an object or an array");
    for (auto& item : section) {
        ScenarioRequireObject(item, "a failure");
        const std::string point = item.at("point").get<std::string>();
        machine.failures().Fail(point, item.at("error").get<uint32_t>(), item.value("times", Failures::kAlways),
                                item.value("skip", 0));
        if (item.value("optional", false)) machine.failures().MarkOptional(point);
    }
}

// The machine's own sections, registered before any scenario is read.
const bool kCoreSectionsRegistered = [] {
    // Identity sections come first; drives, folders and environment use kDisk - 1 so they run
    // before files, which need mapped drives to resolve paths.
    RegisterScenarioSection("os", LoadOs, SectionOrder::kIdentity);
    RegisterScenarioSection("user", LoadUser, SectionOrder::kIdentity);
    RegisterScenarioSection("locale", LoadLocale, SectionOrder::kIdentity);
    RegisterScenarioSection("computer", LoadComputer, SectionOrder::kIdentity);
    RegisterScenarioSection("process", LoadProcess, SectionOrder::kIdentity);
    RegisterScenarioSection("timeZone", LoadTimeZone, SectionOrder::kIdentity);
    RegisterScenarioSection("clock", LoadClock, SectionOrder::kIdentity);
    RegisterScenarioSection("libraries", LoadLibraries, SectionOrder::kIdentity);
    RegisterScenarioSection("drives", LoadDrives, SectionOrder::kDisk - 1);
    RegisterScenarioSection("folders", LoadFolders, SectionOrder::kDisk - 1);
    RegisterScenarioSection("environment", LoadEnvironment, SectionOrder::kDisk - 1);
    RegisterScenarioSection("files", LoadFiles, SectionOrder::kDisk);
    RegisterScenarioSection("processes", LoadProcesses, SectionOrder::kSystem);
    RegisterScenarioSection("failures", LoadFailures, SectionOrder::kFailures);
    return true;
}();

// Top-level members starting with '_' or '$' are comments and are skipped, as they are inside the
// registry section.
bool IsComment(const std::string& key) { return !key.empty() && (key[0] == '_' || key[0] == '$'); }

// Keys of the file itself rather than of the machine.
bool IsFileKey(const std::string& key) { return key == "root" || key == "description" || key == "name"; }

}  // namespace

// Turns a decoding failure into a ScenarioError, so loaders report bad base64 like any other
// scenario mistake.
std::string DecodeBase64(std::string_view text) {
    auto bytes = TryDecodeBase64(text);
    if (!bytes) throw ScenarioError("invalid base64 text");
    return *bytes;
}

// A relative path is taken from the scenario file's folder. Empty host files are allowed, since a
// scenario may want an empty file.
std::string ReadScenarioHostFile(const std::string& path, const ScenarioContext& context) {
    fs::path source = path;
    if (source.is_relative()) source = context.baseFolder / source;
    std::string bytes, why;
    if (!hostinput::ReadInputFile(source.string(), bytes, why, hostinput::EmptyFile::kAllowed))
        throw ScenarioError(hostinput::CannotRead(source.string(), why));
    return bytes;
}


// Safe to call from static initializers in other files because the table and its mutex are both
// built on first use.
void RegisterScenarioSection(std::string name, SectionLoader loader, int order) {
    std::lock_guard lock(RegistryMutex());
    Sections()[std::move(name)] = SectionEntry{std::move(loader), order};
}

// The plan is built under the table lock and the loaders run after it is released. Every name is
// checked before any loader runs, so an unknown section leaves the machine untouched. Ties in
// order sort by name: "clock" runs before "os" though both are identity sections.
void ApplyScenario(Machine& machine, const json& scenario, const ScenarioContext& context) {
    (void)kCoreSectionsRegistered;
    if (!scenario.is_object()) throw ScenarioError("a scenario is a JSON object");
    std::vector<std::tuple<int, std::string, SectionLoader>> plan;
    {
        std::lock_guard lock(RegistryMutex());
        for (auto& [key, value] : scenario.items()) {
            if (IsComment(key) || IsFileKey(key)) continue;
            auto it = Sections().find(key);
            if (it == Sections().end()) throw ScenarioError("unknown scenario section '" + key + "'");
            plan.emplace_back(it->second.order, key, it->second.loader);
        }
    }
    std::sort(plan.begin(), plan.end(),
              [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a)) <
                                                        std::tie(std::get<0>(b), std::get<1>(b)); });
    for (auto& [order, key, loader] : plan) {
        // Each error is rethrown as a ScenarioError prefixed with the section, for example
        // "section 'registry': registry: ...". ScenarioError is caught first so its message is
        // prefixed only once.
        try {
            loader(machine, scenario.at(key), context);
        } catch (const ScenarioError& error) {
            throw ScenarioError("section '" + key + "': " + error.what());
        } catch (const json::exception& error) {
            throw ScenarioError("section '" + key + "': " + error.what());
        } catch (const std::exception& error) {
            throw ScenarioError("section '" + key + "': " + error.what());
        }
    }
}

// Parsed without exceptions and with comments allowed; a failed parse yields a discarded value,
// which becomes a ScenarioError.
void ApplyScenarioText(Machine& machine, std::string_view text, const ScenarioContext& context) {
    json scenario = json::parse(text.begin(), text.end(), nullptr, false, /*ignore_comments=*/true);
    if (scenario.is_discarded()) throw ScenarioError("the scenario is not valid JSON");
    ApplyScenario(machine, scenario, context);
}

// The file's folder becomes the base for relative paths in every section. When "root" is given,
// that folder (relative to the file) is created when missing and must end up a folder; otherwise
// the Machine is made with its default root. Errors from applying are prefixed with the file path.
std::shared_ptr<Machine> LoadScenarioFile(const fs::path& file) {
    std::string text, why;
    if (!hostinput::ReadInputFile(file.string(), text, why))
        throw ScenarioError(hostinput::CannotRead(file.string(), why));
    json scenario;
    try {
        scenario = json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const json::exception& error) {  // the parser's reason names the line and column
        throw ScenarioError(file.string() + " is not valid JSON: " + error.what());
    }
    if (!scenario.is_object()) throw ScenarioError(file.string() + ": a scenario is a JSON object");
    ScenarioContext context{file.parent_path()};
    std::shared_ptr<Machine> machine;
    if (auto root = scenario.find("root"); root != scenario.end()) {
        if (!root->is_string())
            throw ScenarioError(file.string() + ": 'root' is the folder of the machine's files, a path");
        fs::path folder = root->get<std::string>();
        if (folder.is_relative()) folder = context.baseFolder / folder;
        std::error_code made;
        fs::create_directories(folder, made);
        if (made || !fs::is_directory(folder))
            throw ScenarioError(file.string() + ": cannot make the machine's folder " + folder.string() + ": " +
                                (made ? made.message() : "not a folder"));
        machine = std::make_shared<Machine>(folder);
    } else {
        machine = std::make_shared<Machine>();
    }
    try {
        ApplyScenario(*machine, scenario, context);
    } catch (const ScenarioError& error) {
        throw ScenarioError(file.string() + ": " + error.what());
    }
    return machine;
}

// A scenario name gives "<name>.json". When the SXI_SOURCE_DIR environment variable is set and the
// file exists under its host/sim/scenarios folder, that copy is used; otherwise the path is under
// SIM_SCENARIO_DIR, whether or not the file exists.
fs::path NamedScenarioFile(std::string_view name) {
    std::string file = std::string(name) + ".json";
    if (const char* source = std::getenv("SXI_SOURCE_DIR")) {
        fs::path candidate = fs::path(source) / "host/sim/scenarios" / file;
        if (fs::exists(candidate)) return candidate;
    }
    return fs::path(SIM_SCENARIO_DIR) / file;
}

}  // namespace sim
