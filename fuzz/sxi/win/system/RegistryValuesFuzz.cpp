// Registry values are outside input: any program with the rights may have written them. The first
// byte picks the value type, the rest are the stored bytes; every typed reader and the time-zone
// reader must answer without reading past the data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "sxi/core/DateTime.h"
#include "sxi/win/system/Registry.h"
#include "sxi/win/system/TimeZoneRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<sim::Machine> machine = [] {
        auto made = std::make_shared<sim::Machine>();
        sim::Machine::SetCurrent(made);
        made->clock().UseManual();
        return made;
    }();
    if (size == 0) return 0;
    using Root = sim::Registry::Root;
    auto& store = machine->State<sim::Registry>();
    const uint32_t type = data[0] % 12;
    std::vector<uint8_t> bytes(data + 1, data + size);
    store.SetRaw(Root::CurrentUser, "Software\\Fuzz", "v", type, bytes);
    const Sxi::String key("Software\\Fuzz");
    Sxi::Registry::ReadString(HKEY_CURRENT_USER, key, "v");
    Sxi::Registry::ReadDword(HKEY_CURRENT_USER, key, "v", 0);
    Sxi::Registry::ReadBinary(HKEY_CURRENT_USER, key, "v");
    Sxi::Registry::ReadMultiString(HKEY_CURRENT_USER, key, "v");

    store.SetBinary(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\Fuzz", "TZI", bytes);
    Sxi::TimeZone zone = Sxi::TimeZoneRegistry::FromRegistry("Fuzz");
    if (!zone.IsNull()) {
        Sxi::DateTime when = Sxi::DateTime::FromParts(Sxi::DateTimeParts(2012, 3, 25, 1, 30));
        zone.OffsetAt(when);
        zone.Name(true);
        when.ConvertZone(Sxi::TimeZone::Utc(), zone);
    }
    return 0;
}
