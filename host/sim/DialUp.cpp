/*
 * Keeps the machine's dial-up entries in one list under a mutex, each item pairing an entry with
 * its connection handle and an optional tick at which its hang-up completes. Connections,
 * Connection and HangUp first expire the items whose tick has passed, so the machine's clock ends
 * connections without any thread of its own. LoadDialUp turns the scenario's dialUp section into
 * Add calls, and Record and Calls keep the asked calls in order.
 */
#include "host/sim/DialUp.h"

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Utf16.h"

namespace sim {

DialUp::DialUp(Machine& machine) : machine_(machine) {}

std::string DialUp::SystemPhonebook() const {
    return machine_.Folder("commonAppData") + "\\Microsoft\\Network\\Connections\\Pbk\\rasphone.pbk";
}

uint32_t DialUp::Add(DialUpEntry entry) {
    // Filled in before the lock, so FindEntry later compares against the full path.
    if (entry.phonebook.empty()) entry.phonebook = SystemPhonebook();
    std::lock_guard lock(mutex_);
    Item item;
    // Handles count up from 0x5A0 and are never reused; an entry added as not connected gets 0,
    // which no lookup matches.
    item.handle = entry.connected ? nextHandle_++ : 0;
    item.entry = std::move(entry);
    items_.push_back(std::move(item));
    return items_.back().handle;
}

// Clearing goneAtMs makes a second pass skip the item; the entry stays for FindEntry, with
// connected set false.
void DialUp::ExpireLocked() {
    const uint64_t now = machine_.clock().TickCountMs();
    for (Item& item : items_) {
        if (item.goneAtMs && *item.goneAtMs <= now) {
            item.handle = 0;
            item.goneAtMs.reset();
            item.entry.connected = false;
        }
    }
}

std::vector<DialUpConnection> DialUp::Connections() {
    std::lock_guard lock(mutex_);
    ExpireLocked();
    std::vector<DialUpConnection> connections;
    for (const Item& item : items_)
        if (item.handle != 0) connections.push_back({item.handle, item.entry, item.goneAtMs.has_value()});
    return connections;
}

std::optional<DialUpConnection> DialUp::Connection(uint32_t handle) {
    std::lock_guard lock(mutex_);
    ExpireLocked();
    for (const Item& item : items_)
        if (handle != 0 && item.handle == handle) return DialUpConnection{item.handle, item.entry, item.goneAtMs.has_value()};
    return std::nullopt;
}

std::optional<DialUpEntry> DialUp::FindEntry(const std::string& phonebook, const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const Item& item : items_) {
        // No expiry here: the first entry in the order added whose name matches is answered,
        // whether connected, hanging up or gone; an empty phone book matches any.
        if (!EqualsNoCase(item.entry.name, name)) continue;
        if (!phonebook.empty() && !EqualsNoCase(item.entry.phonebook, phonebook)) continue;
        return item.entry;
    }
    return std::nullopt;
}

bool DialUp::HangUp(uint32_t handle) {
    std::lock_guard lock(mutex_);
    ExpireLocked();
    for (Item& item : items_) {
        if (handle == 0 || item.handle != handle) continue;
        // A second hang-up keeps the first deadline and still answers true.
        if (!item.goneAtMs) item.goneAtMs = machine_.clock().TickCountMs() + item.entry.hangUpMs;
        ExpireLocked();  // a hang-up time of 0 ends the connection at once
        return true;
    }
    return false;
}

void DialUp::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> DialUp::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

namespace {

using nlohmann::json;

// Scenario errors read as "field: what", e.g. "dialUp[0].entry: is missing".
[[noreturn]] void Fail(const std::string& field, const std::string& what) {
    throw ScenarioError(field + ": " + what);
}

// A text of 1 to `limit` UTF-16 units: the service's records hold no more.
std::string Text(const json& value, const std::string& field, size_t limit) {
    // The limit counts UTF-16 units, so a character outside the basic plane counts twice: "Home
    // DSL" is 8.
    if (!value.is_string() || value.get<std::string>().empty()) Fail(field, "must be a text that is not empty");
    if (Utf8ToUtf16(value.get<std::string>()).size() > limit)
        Fail(field, "is longer than " + std::to_string(limit) + " characters");
    return value.get<std::string>();
}

uint32_t EntryType(const json& value, const std::string& field) {
    static const char* const kNames[] = {"phone", "vpn", "direct", "internet", "broadband"};
    // Only a non-negative integer passes; 3.0 or -1 falls through to the names, which map by
    // position: "vpn" gives 2.
    if (value.is_number_unsigned() && value.get<uint64_t>() >= 1 && value.get<uint64_t>() <= 5)
        return value.get<uint32_t>();
    if (value.is_string())
        for (uint32_t i = 0; i < 5; ++i)
            if (value.get<std::string>() == kNames[i]) return i + 1;
    Fail(field, "must be phone, vpn, direct, internet, broadband or 1 to 5");
}

void LoadDialUp(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_array()) Fail("dialUp", "must be a list of entries");
    DialUp& dialUp = machine.State<DialUp>();
    for (size_t i = 0; i < section.size(); ++i) {
        const std::string field = "dialUp[" + std::to_string(i) + "]";
        const json& spec = section[i];
        if (!spec.is_object()) Fail(field, "must be an object");
        DialUpEntry entry;
        for (auto& [key, value] : spec.items()) {
            // Keys starting with '_' are skipped, so a scenario can carry notes in an entry.
            if (key.empty() || key[0] == '_') continue;
            const std::string keyField = field + "." + key;
            if (key == "entry") {
                entry.name = Text(value, keyField, 256);
            } else if (key == "deviceType") {
                entry.deviceType = Text(value, keyField, 16);
            } else if (key == "entryType") {
                entry.type = EntryType(value, keyField);
            } else if (key == "deviceName") {
                entry.deviceName = Text(value, keyField, 128);
            } else if (key == "phonebook") {
                entry.phonebook = Text(value, keyField, 259);
            } else if (key == "connected") {
                if (!value.is_boolean()) Fail(keyField, "must be true or false");
                entry.connected = value.get<bool>();
            } else if (key == "hangUpMs") {
                if (!value.is_number_unsigned()) Fail(keyField, "must be a whole number of milliseconds");
                entry.hangUpMs = value.get<uint64_t>();
            } else {
                Fail(keyField, "is not a known field");
            }
        }
        // Checked after all keys are read, so the keys' order does not matter; entries with the
        // same name are all kept.
        if (entry.name.empty()) Fail(field + ".entry", "is missing");
        if (entry.deviceType.empty()) Fail(field + ".deviceType", "is missing");
        dialUp.Add(std::move(entry));
    }
}

// Registers LoadDialUp for the "dialUp" section, ordered among the device sections.
ScenarioSection dialUpSection("dialUp", &LoadDialUp, SectionOrder::kDevices);

}  // namespace

}  // namespace sim
