// Readers of typed scenario fields (host/sim/ScenarioFields.h).
#include "host/sim/ScenarioFields.h"

#include <algorithm>
#include <cctype>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace sim::fields {

using nlohmann::json;

void Fail(const std::string& field, const std::string& what) { throw ScenarioError(field + ": " + what); }

std::string Text(const json& value, const std::string& field) {
    if (!value.is_string()) Fail(field, "must be a string");
    return value.get<std::string>();
}

uint32_t Number(const json& value, const std::string& field) {
    // Negative integers and floats fail the unsigned test, and 4294967296 fails the range test, so
    // only 0 to 4294967295 pass.
    if (!value.is_number_unsigned() || value.get<uint64_t>() > 0xFFFFFFFFu) Fail(field, "must be a whole number");
    return value.get<uint32_t>();
}

bool Flag(const json& value, const std::string& field) {
    if (!value.is_boolean()) Fail(field, "must be true or false");
    return value.get<bool>();
}

Ipv4 Address(const json& value, const std::string& field) {
    auto address = ParseIpv4(Text(value, field));
    // Text has already proved the value is a string, so reading it again here for the message
    // cannot throw.
    if (!address) Fail(field, "'" + value.get<std::string>() + "' is not an IPv4 address");
    return *address;
}

// An address of a simulated host: loopback 127.1.0.0 and above only.
Ipv4 HostAddress(const json& value, const std::string& field) {
    Ipv4 address = Address(value, field);
    if (!IsSimulatedHostAddress(address))
        Fail(field, Ipv4Text(address) + " is not a loopback address of 127.1.0.0/16 or above");
    return address;
}

Ipv4 Mask(const json& value, const std::string& field) {
    Ipv4 mask = Address(value, field);
    if (!IsValidMask(mask)) Fail(field, Ipv4Text(mask) + " is not a subnet mask");
    return mask;
}

Mac MacAddress(const json& value, const std::string& field) {
    auto mac = ParseMac(Text(value, field));
    if (!mac) Fail(field, "'" + value.get<std::string>() + "' is not a hardware address");
    return *mac;
}

std::vector<Ipv4> HostAddresses(const json& value, const std::string& field) {
    if (!value.is_array()) Fail(field, "must be a list of addresses");
    std::vector<Ipv4> addresses;
    // Each element's errors name its own index, such as "dns[2]", and the first bad element stops
    // the whole list.
    for (size_t i = 0; i < value.size(); ++i) addresses.push_back(HostAddress(value[i], field + "[" + std::to_string(i) + "]"));
    return addresses;
}

void RequireKeys(const json& object, const std::string& field, std::initializer_list<const char*> keys) {
    if (!object.is_object()) Fail(field, "must be an object");
    for (auto& item : object.items()) {
        const std::string& key = item.key();
        // Empty keys and keys starting with '_' are skipped as comments; a key starting with '$'
        // is still checked against `keys`.
        if (key.empty() || key[0] == '_') continue;
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
            Fail(field + "." + key, "is not a known field");
    }
}

std::string CanonicalGuidText(const std::string& text, const std::string& field) {
    // Braces are stripped only when both are present on a 38-character text; a text with one brace
    // keeps it and then fails the length or character checks.
    std::string body = text.size() == 38 && text.front() == '{' && text.back() == '}' ? text.substr(1, 36) : text;
    bool ok = body.size() == 36;
    // Dashes must sit at 8, 13, 18 and 23 and every other place must be a hex digit, so
    // "4590f811-1d3a-11d0-891f-00aa004b2e24" passes and becomes
    // "{4590F811-1D3A-11D0-891F-00AA004B2E24}".
    for (size_t i = 0; ok && i < body.size(); ++i)
        ok = (i == 8 || i == 13 || i == 18 || i == 23) ? body[i] == '-' : std::isxdigit(static_cast<unsigned char>(body[i])) != 0;
    if (!ok) Fail(field, "'" + text + "' is not a GUID");
    return "{" + AsciiUpper(body) + "}";
}

void Signal(const json& value, const std::string& field, int* signal, std::map<std::string, int>* byAdapter) {
    auto level = [&](const json& number, const std::string& where) {
        uint32_t quality = Number(number, where);
        if (quality > 100) Fail(where, "a signal is 0 to 100");
        return static_cast<int>(quality);
    };
    // A bare number sets only the shared level and leaves the per-adapter map untouched.
    if (!value.is_object()) {
        *signal = level(value, field);
        return;
    }
    // "default" sets the shared level; every other key must be a GUID and is stored under its
    // canonical upper-case form, so two spellings of one adapter id write the same map entry and
    // the later one wins.
    for (auto& [adapter, number] : value.items()) {
        if (adapter == "default")
            *signal = level(number, field + ".default");
        else
            (*byAdapter)[CanonicalGuidText(adapter, field)] = level(number, field + "." + adapter);
    }
}

bool IsPassphrase(const std::string& key) {
    // The length is counted in bytes, and any byte outside space to tilde, such as a tab or a
    // UTF-8 byte, rejects the key.
    return key.size() >= 8 && key.size() <= 63 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string Item(const std::string& field, size_t index) { return field + "[" + std::to_string(index) + "]"; }

PlistValue PropertyList(const json& value, const std::string& field) {
    switch (value.type()) {
    case json::value_t::string: return PlistValue::String(value.get<std::string>());
    case json::value_t::boolean: return PlistValue::Boolean(value.get<bool>());
    case json::value_t::number_integer:
    // Both integer kinds become a signed 64-bit integer.
    case json::value_t::number_unsigned: return PlistValue::Integer(value.get<int64_t>());
    case json::value_t::number_float: return PlistValue::Real(value.get<double>());
    case json::value_t::array: {
        std::vector<PlistValue> items;
        for (size_t i = 0; i < value.size(); ++i) items.push_back(PropertyList(value[i], Item(field, i)));
        return PlistValue::Array(std::move(items));
    }
    case json::value_t::object: {
        std::vector<PlistEntry> entries;
        // Entries keep the order in which the JSON object yields its keys, and nested errors name
        // the path, such as "info.items[1].name".
        for (auto& [key, item] : value.items()) entries.push_back(PlistEntry{key, PropertyList(item, field + "." + key)});
        return PlistValue::Dictionary(std::move(entries));
    }
    // Only null reaches here, since every other JSON type has its own case above.
    default: Fail(field, "a property list holds no null");
    }
}

}  // namespace sim::fields
