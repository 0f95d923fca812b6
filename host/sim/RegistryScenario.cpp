// The "registry" section of scenario files: keys by full path (root name first), each with its
// values. A string is REG_SZ, a whole number REG_DWORD, an array of strings REG_MULTI_SZ, null
// removes the value (or, in place of a key's object, the key with everything under it); other
// types are objects with one typed member:
//   "registry": {
//     "HKLM\\Software\\Corvane\\Corvane Connect Setup": {
//       "Language": "1031", "MetricsEnabled": 1, "Languages": ["1031", "1033"],
//       "Blob": {"binary": "01 02 FF"}, "Path": {"expandSz": "%TEMP%\\x"}, "Big": {"qword": 5},
//       "Odd": {"type": 1, "hex": "610062"}, "": "the default value", "Old": null,
//       "(access)": "denyWrite"
//     },
//     "HKCU\\Software\\Empty": {},
//     "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC": null
//   }
// RegistryScenarioRoot names: HKEY_LOCAL_MACHINE (HKLM), HKEY_CURRENT_USER (HKCU), HKEY_CLASSES_ROOT (HKCR),
// HKEY_USERS (HKU), HKEY_CURRENT_CONFIG (HKCC). "(access)" is "denyRead", "denyWrite" or "allow".
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "host/sim/Utf16.h"

namespace sim {

namespace {

using nlohmann::json;
using RegistryScenarioRoot = Registry::Root;

// Every failure here is a ScenarioError prefixed "registry: ", which ApplyScenario then prefixes
// again with the section name.
[[noreturn]] void RegistryScenarioFail(const std::string& what) { throw ScenarioError("registry: " + what); }

// Compares after ASCII upper-casing, so "hklm" and "Hkey_Local_Machine" both give LocalMachine;
// any other name is nullopt and LoadRegistry rejects the key.
std::optional<RegistryScenarioRoot> RootOf(const std::string& name) {
    std::string upper;
    for (char c : name) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    if (upper == "HKEY_LOCAL_MACHINE" || upper == "HKLM") return RegistryScenarioRoot::LocalMachine;
    if (upper == "HKEY_CURRENT_USER" || upper == "HKCU") return RegistryScenarioRoot::CurrentUser;
    if (upper == "HKEY_CLASSES_ROOT" || upper == "HKCR") return RegistryScenarioRoot::ClassesRoot;
    if (upper == "HKEY_USERS" || upper == "HKU") return RegistryScenarioRoot::Users;
    if (upper == "HKEY_CURRENT_CONFIG" || upper == "HKCC") return RegistryScenarioRoot::CurrentConfig;
    return std::nullopt;
}

// Reads pairs of hex digits into bytes, skipping spaces, commas and colons anywhere, even between
// the two digits of one byte: "01 02 FF" gives 01 02 FF and "A:B" gives AB. Any other character,
// or a lone digit at the end, fails with `where` (key path and value name) in the message; empty
// text gives no bytes.
std::vector<uint8_t> Hex(const std::string& text, const std::string& where) {
    std::vector<uint8_t> bytes;
    int pending = -1;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == ':') continue;
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) RegistryScenarioFail(where + ": '" + text + "' is not hexadecimal");
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(pending * 16 + digit));
            pending = -1;
        }
    }
    if (pending >= 0) RegistryScenarioFail(where + ": '" + text + "' has an odd number of digits");
    return bytes;
}

// Appends the low `bytes` bytes of `value`, least significant first: 5 with 8 bytes gives 05 then
// seven zeros, the layout a REG_QWORD holds.
void AppendLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The stored type follows the JSON form, tested in this order: null deletes, a string is REG_SZ, a
// whole number that fits 32 bits is REG_DWORD, an array is REG_MULTI_SZ, and an object is read by
// the first member found among dword, qword, sz, expandSz, multiSz, binary and type. Negative,
// fractional or larger numbers fall through to the object test and fail as "not a value".
void LoadValue(Registry& registry, RegistryScenarioRoot root, const std::string& path, const std::string& name, const json& value) {
    const std::string where = path + "\\" + name;
    if (value.is_null()) {
        // The result is ignored, so removing a value or key that is absent passes.
        registry.DeleteValue(root, path, name);
        return;
    }
    if (value.is_string()) return registry.SetString(root, path, name, value.get<std::string>());
    if (value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFu)
        return registry.SetDword(root, path, name, value.get<uint32_t>());
    if (value.is_array()) {
        std::vector<std::string> strings;
        for (auto& item : value) {
            if (!item.is_string()) RegistryScenarioFail(where + ": a multi-string list holds strings only");
            strings.push_back(item.get<std::string>());
        }
        return registry.SetMultiString(root, path, name, strings);
    }
    if (!value.is_object() || value.empty()) RegistryScenarioFail(where + ": not a value");
    if (auto it = value.find("dword"); it != value.end()) return registry.SetDword(root, path, name, it->get<uint32_t>());
    if (auto it = value.find("qword"); it != value.end()) {
        std::vector<uint8_t> data;
        AppendLe(data, it->get<uint64_t>(), 8);
        return registry.SetRaw(root, path, name, Registry::kQword, std::move(data));
    }
    if (auto it = value.find("sz"); it != value.end()) return registry.SetString(root, path, name, it->get<std::string>());
    if (auto it = value.find("expandSz"); it != value.end()) {
        // Writing REG_SZ first yields the stored string bytes with their terminator; the same
        // value is then rewritten with those bytes under kExpandString and keeps the place it got
        // from the first write.
        registry.SetString(root, path, name, it->get<std::string>());
        auto stored = registry.GetValue(root, path, name);
        return registry.SetRaw(root, path, name, Registry::kExpandString, stored->data);
    }
    // The member goes back through LoadValue, so an array here is stored as REG_MULTI_SZ just as a
    // bare array is.
    if (auto it = value.find("multiSz"); it != value.end()) return LoadValue(registry, root, path, name, *it);
    if (auto it = value.find("binary"); it != value.end())
        return registry.SetBinary(root, path, name, Hex(it->get<std::string>(), where));
    // Any type number with raw bytes, kept exactly: {"type": 1, "hex": "610062"} stores three
    // bytes with no terminator added, and a missing "hex" stores the type with no data.
    if (auto type = value.find("type"); type != value.end()) {
        auto hex = value.find("hex");
        return registry.SetRaw(root, path, name, type->get<uint32_t>(),
                               hex == value.end() ? std::vector<uint8_t>() : Hex(hex->get<std::string>(), where));
    }
    RegistryScenarioFail(where + ": unknown value form " + value.dump());
}

// Each section member is one key path; members starting with '_' or '$' are comments. The text
// before the first backslash names the root, and the rest is checked with SplitPath so a doubled
// or leading backslash fails before that key is touched.
void LoadRegistry(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_object()) RegistryScenarioFail("the section must be an object of keys");
    Registry& registry = machine.State<Registry>();
    for (auto& [fullPath, values] : section.items()) {
        if (fullPath.empty() || fullPath[0] == '_' || fullPath[0] == '$') continue;
        size_t slash = fullPath.find('\\');
        auto root = RootOf(fullPath.substr(0, slash));
        if (!root) RegistryScenarioFail("'" + fullPath + "' does not start with a root key");
        // With no backslash, as in "HKCU", the path is empty and the values go on the root key
        // itself.
        std::string path = slash == std::string::npos ? std::string() : fullPath.substr(slash + 1);
        if (!Registry::SplitPath(Utf8ToUtf16(path))) RegistryScenarioFail("'" + fullPath + "' is not a key path");
        // Null in place of the value object removes the key with everything under it.
        if (values.is_null()) {
            registry.DeleteTree(*root, path);
            continue;
        }
        if (!values.is_object()) RegistryScenarioFail("'" + fullPath + "' must be an object of values or null");
        // The key is made before its values so an empty object still leaves the key present.
        registry.CreateKey(*root, path);
        for (auto& [name, value] : values.items()) {
            // "(access)" is not a value: denyRead denies reading only, denyWrite denies writing
            // only, and allow passes false for both, clearing an earlier denial.
            if (name == "(access)") {
                std::string access = value.get<std::string>();
                if (access != "denyRead" && access != "denyWrite" && access != "allow")
                    RegistryScenarioFail(fullPath + ": access is denyRead, denyWrite or allow");
                registry.DenyAccess(*root, path, access == "denyRead", access == "denyWrite");
                continue;
            }
            LoadValue(registry, *root, path, name, value);
        }
    }
}

// Built at static initialisation with the section name, LoadRegistry and SectionOrder::kSystem;
// ApplyScenario runs sections by that order, then by name.
ScenarioSection registrySection("registry", &LoadRegistry, SectionOrder::kSystem);

}  // namespace

}  // namespace sim
