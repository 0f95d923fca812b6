#pragma once
// Readers of typed fields for the scenario sections of the machine's surroundings (network, air,
// routers): each names the field it reads in the ScenarioError it raises.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/sim/Network.h"
#include "host/sim/PropertyList.h"

namespace sim::fields {

[[noreturn]] void Fail(const std::string& field, const std::string& what);
std::string Text(const nlohmann::json& value, const std::string& field);
uint32_t Number(const nlohmann::json& value, const std::string& field);
bool Flag(const nlohmann::json& value, const std::string& field);
Ipv4 Address(const nlohmann::json& value, const std::string& field);
// An address of a simulated host: loopback 127.1.0.0 and above only.
Ipv4 HostAddress(const nlohmann::json& value, const std::string& field);
std::vector<Ipv4> HostAddresses(const nlohmann::json& value, const std::string& field);
Ipv4 Mask(const nlohmann::json& value, const std::string& field);
Mac MacAddress(const nlohmann::json& value, const std::string& field);
// "{XXXXXXXX-...}" in upper case, from the GUID with or without braces.
std::string CanonicalGuidText(const std::string& text, const std::string& field);
// An object whose keys (other than comments, "_...") are all among `keys`.
void RequireKeys(const nlohmann::json& object, const std::string& field, std::initializer_list<const char*> keys);
// A signal (0..100), or {"default": N, "{ADAPTER-ID}": N} with levels per adapter (upper-case ids).
void Signal(const nlohmann::json& value, const std::string& field, int* signal, std::map<std::string, int>* byAdapter);
// 8 to 63 printable ASCII characters.
bool IsPassphrase(const std::string& key);
// "field[i]".
std::string Item(const std::string& field, size_t index);
// A property-list value written as JSON: strings, booleans, numbers, arrays, objects (no null).
PlistValue PropertyList(const nlohmann::json& value, const std::string& field);

}  // namespace sim::fields
