#pragma once
// Sxi::Networking::Adapter: one network adapter of the computer, the root of the adapter classes
// (IpNetworkAdapter, WiredIpAdapter, WirelessIpAdapter). Declared once for both platforms; each
// platform implements discovery, names and switching (on Windows over device setup, the
// configuration manager, IP Helper and the connections manager; on the Mac over the network
// services of the system's network preferences).
//
// Every class of the tree is a value of two words: its table of virtual operations and a handle to
// one shared, reference-counted AdapterData record. Copies, and views of the same adapter as
// another class of the tree, share the record (views do not check the type). The empty adapter
// holds no record: empty id, type 0, no name, not enabled, and every operation a no-op answering
// false or an empty value. An adapter made from an empty id is the empty adapter, whatever type.
//
// Adapter ids on Windows are the device's network-configuration instance GUID, 38 characters,
// upper case, with braces; on the Mac the network service's id.
#include <cstdint>
#include <memory>

#include "sxi/core/Array.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"

namespace Sxi::Networking {

// The adapter kind mask. 0 is an adapter the setup cannot use (unknown, virtual or unconfigured).
using AdapterType = uint32_t;
constexpr AdapterType kAdapterIp = 0x1;          // carries IPv4 (an IpNetworkAdapter)
constexpr AdapterType kAdapterBluetooth = 0x2;
constexpr AdapterType kAdapterIeee1394 = 0x4;
constexpr AdapterType kAdapterPppoe = 0x8;
constexpr AdapterType kAdapterWired = 0x40;
constexpr AdapterType kAdapterWireless = 0x80;
constexpr AdapterType kAdapterWiredIp = 0x41;
constexpr AdapterType kAdapterWirelessIp = 0x81;
constexpr AdapterType kAdapterUnknown = 0x80000000;  // not yet known: the classifier and Create only
constexpr AdapterType kAllAdapters = 0x7fffffff;

// "Unknown" for 0; otherwise the texts of the set bits, in bit order, run together:
// "IpNetworkAdapter|", "Bluetooth|", "Ieee1394|", "PPPoE|", "Wired|", "Wireless".
String AdapterTypeToString(AdapterType type);

// The wireless back end of an adapter (the Wi-Fi model), and what only one platform keeps beside
// it: each half defines AdapterPlatformData (the Windows WLAN client handle, the Mac's loaded
// CoreWLAN framework).
class WifiProxy;
struct AdapterPlatformData;

// The record that all copies and views of one adapter share. Only the two back-end slots change
// after construction: the wireless adapter makes them on first use and may replace them; the
// record deletes them with itself (the back end first, as it may use the platform's part), each
// through the deleter it was given.
struct AdapterData {
    AdapterData(const String& id, AdapterType type) : id(id), type(type) {}
    AdapterData(const AdapterData&) = delete;
    AdapterData& operator=(const AdapterData&) = delete;
    ~AdapterData() {
        wifiProxy.reset();
        platform.reset();
    }

    const String id;
    const AdapterType type;
    std::unique_ptr<WifiProxy, void (*)(WifiProxy*)> wifiProxy{nullptr, nullptr};
    std::unique_ptr<AdapterPlatformData, void (*)(AdapterPlatformData*)> platform{nullptr, nullptr};
};

class Adapter {
public:
    // The empty adapter.
    Adapter() = default;
    // The empty adapter for an empty id; otherwise a new record.
    Adapter(AdapterType type, const String& id);
    Adapter(const Adapter&) = default;
    Adapter& operator=(const Adapter&) = default;
    virtual ~Adapter() = default;

    bool IsEmpty() const { return data_.IsNull(); }
    String Id() const { return IsEmpty() ? String() : data_->id; }
    AdapterType Type() const { return IsEmpty() ? 0 : data_->type; }
    // The display name: the interface's description, else the device description; empty when
    // neither can be read.
    String Name() const;
    // The device is present and not disabled.
    bool IsEnabled() const;
    // Switches the adapter's connection on or off; true when the device is in the requested state
    // afterwards.
    bool SetEnabled(bool enable);

    // The adapter of the class that the type calls for (see the implementation), viewed as an
    // Adapter: 0x80000000 gives the empty adapter, a type without 0x1 a plain adapter, 0x81 a
    // wireless, 0x41 a wired and any other IP type an IP adapter (their fixed types).
    static Adapter Create(const String& id, AdapterType type);
    // Create of the id with the type the system's classification finds.
    static Adapter FromId(const String& id);
    // The present adapters whose type has every bit of the mask (and is not 0); the masks 0 and
    // 0x7fffffff give every classified adapter, type 0 included. In the system's order.
    static Array<Adapter> EnumerateAdapters(AdapterType mask);

#if SXI_PLATFORM_MAC
    // The BSD name of a network service's interface ("en1", as the arp tool takes it); empty when
    // the service or its interface is missing.
    static String GetBsdName(const String& serviceId);
    // The first service, in service order, whose interface has exactly that BSD name; empty when
    // none has.
    static String IdFromBsdName(const String& bsdName);
#endif

    // Whether two adapters share one record.
    bool SharesWith(const Adapter& other) const { return data_.SharesWith(other.data_); }

protected:
    AdapterData* Data() const { return data_.Get(); }

private:
    RefCounted<AdapterData> data_;
};

}  // namespace Sxi::Networking
