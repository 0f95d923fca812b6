// The value side of the adapter classes, shared by both platforms: construction, the type text
// and Create.
#include "sxi/core/net/Adapter.h"

namespace Sxi::Networking {

// Appends the text of each set bit in table order, so 0x41 gives "IpNetworkAdapter|Wired|" with
// its trailing bar. Bits outside the table, such as 0x80000000, add nothing, so that type alone
// gives an empty string rather than "Unknown".
String AdapterTypeToString(AdapterType type) {
    if (type == 0) return String("Unknown");
    static const struct {
        AdapterType bit;
        const char* text;
    } kTexts[] = {{kAdapterIp, "IpNetworkAdapter|"}, {kAdapterBluetooth, "Bluetooth|"}, {kAdapterIeee1394, "Ieee1394|"},
                  {kAdapterPppoe, "PPPoE|"},         {kAdapterWired, "Wired|"},         {kAdapterWireless, "Wireless"}};
    String text;
    for (auto& entry : kTexts)
        if (type & entry.bit) text += String(entry.text);
    return text;
}

// An empty id leaves data_ null, so the adapter is empty whatever type was passed.
Adapter::Adapter(AdapterType type, const String& id) {
    if (!id.IsEmpty()) data_.MakeNew(id, type);
}

Adapter Adapter::Create(const String& id, AdapterType type) {
    // A type without 0x1 is kept as given, except that exactly 0x80000000 gives the empty adapter.
    // An IP type is reduced to a fixed one: 0x83 holds every bit of 0x81 and becomes 0x81,
    // dropping 0x2, and is checked before the wired mask.
    if (!(type & kAdapterIp)) return type == kAdapterUnknown ? Adapter() : Adapter(type, id);
    if ((type & kAdapterWirelessIp) == kAdapterWirelessIp) return Adapter(kAdapterWirelessIp, id);
    if ((type & kAdapterWiredIp) == kAdapterWiredIp) return Adapter(kAdapterWiredIp, id);
    return Adapter(kAdapterIp, id);
}

}  // namespace Sxi::Networking
