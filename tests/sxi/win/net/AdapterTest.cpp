/*
 * Checks how network adapters on a simulated Windows machine are classified, listed by type, named
 * and switched on or off. The NetLibrary fixture supplies the devices behind kWiredId and
 * kWirelessId and a Bluetooth device, and Add puts further devices into the simulated network with
 * sequential GUID ids. _GetAdapterType builds a type from a device's medium, interface type,
 * hardware id, problem code and MediaSubType, EnumerateAdapters filters devices by such a type
 * mask, and SetEnabled goes through the COM connection manager. Failures are armed through
 * machine->failures(), and trace lines are read back through TraceCapture.
 */
#include "sxi/core/net/Adapter.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/sim/Registry.h"
#include "host/win/com.h"
#include "sxi/win/net/AdapterDevices.h"
#include "sxi/core/net/WiredIpAdapter.h"
#include "tests/sxi/win/net/NetFixture.h"
#include "tests/sxi/win/system/TraceCapture.h"

namespace {

using Sxi::String;
using namespace Sxi::Networking;
using testsupport::Utf8;

// An adapter with an empty id has no name and is not enabled, and SetEnabled fails in both
// directions.
TEST(SxiAdapterValues, TheEmptyAdapterDoesNothing) {
    Adapter none(0x41, String());
    EXPECT_TRUE(none.Name().IsEmpty());
    EXPECT_FALSE(none.IsEnabled());
    EXPECT_FALSE(none.SetEnabled(true));
    EXPECT_FALSE(none.SetEnabled(false));
}

// The fixture's network already holds the wired, wireless and Bluetooth devices that the tests
// below rely on.
class SxiAdapter : public testsupport::NetLibrary {
protected:
    // Adds a device of the given kind with the given medium, interface type, hardware id and
    // problem; answers its id.
    std::string Add(std::optional<uint32_t> medium, uint32_t interfaceType, const char* hardwareId, uint32_t problem = 0,
                    std::optional<uint32_t> mediaSubType = std::nullopt) {
        sim::SimAdapter adapter;
        char id[40];
        // The counter fills the last 12 hex digits of the id. The first Add gives
        // {00000000-0000-4000-8000-000000000001} with index 101, and the second gives ...0002 with
        // index 102.
        std::snprintf(id, sizeof id, "{00000000-0000-4000-8000-%012X}", ++added_);
        adapter.id = id;
        adapter.index = 100 + added_;
        adapter.medium = medium;
        adapter.interfaceType = interfaceType;
        adapter.hardwareId = hardwareId;
        adapter.problem = problem;
        adapter.mediaSubType = mediaSubType;
        network().AddAdapter(adapter);
        return id;
    }

private:
    // Counts the devices this fixture has added, which keeps each id and index distinct.
    unsigned added_ = 0;
};

TEST_F(SxiAdapter, TheClassifierTellsTheKindsApart) {
    // Each row is one device: type is what _GetAdapterType must answer, and why names the rule
    // that decides. A 1394 or Bluetooth medium, interface type or hardware id is final, and
    // hardware ids match in any case. A hardware id of a virtual, miniport or root-enumerated
    // device gives 0 even against the medium. A known medium beats the interface type, and rows
    // with problem 22 fall back on MediaSubType.
    const struct {
        std::optional<uint32_t> medium;
        uint32_t interfaceType;
        const char* hardwareId;
        uint32_t problem;
        std::optional<uint32_t> mediaSubType;
        AdapterType type;
        const char* why;
    } kCases[] = {
        {14, 6, "pci\\ven_10ec&dev_8168", 0, {}, 0x41, "802.3"},
        {9, 71, "pci\\ven_168c&dev_002b", 0, {}, 0x81, "native 802.11"},
        {1, 6, "pci\\ven_168c&dev_002b", 0, {}, 0x81, "wireless LAN medium, whatever the interface"},
        {0, 6, "pci\\ven_10ec&dev_8168", 0, {}, 0x41, "unspecified medium: the interface decides"},
        {0, 24, "pci\\ven_10ec&dev_8168", 0, {}, 0, "unspecified medium, unknown interface"},
        {std::nullopt, 71, "pci\\ven_168c&dev_002b", 0, {}, 0x81, "no medium: the interface type"},
        {7, 6, "pci\\ven_104c&dev_8023", 0, {}, 0x4, "IEEE 1394 medium is final"},
        {10, 6, "pci\\ven_8087&dev_07da", 0, {}, 0x2, "Bluetooth medium is final"},
        {std::nullopt, 144, "pci\\ven_104c&dev_8023", 0, {}, 0x4, "IEEE 1394 interface is final"},
        {std::nullopt, 6, "v1394\\nic1394", 0, {}, 0x4, "a 1394 hardware id overrules the interface"},
        {std::nullopt, 24, "V1394\\NIC1394", 0, {}, 0x4, "a 1394 hardware id, in any case"},
        {std::nullopt, 24, "bth\\ms_bthpan", 0, {}, 0x2, "a Bluetooth hardware id"},
        {14, 6, "sun_vboxnetadp", 0, {}, 0, "VirtualBox host-only"},
        {9, 71, "{5d624f94-8850-40c3-a3fa-a4fd2080baf3}\\vwifimp", 0, {}, 0, "virtual Wi-Fi"},
        {14, 6, "ms_pppoeminiport", 0, {}, 0, "a system miniport"},
        {14, 6, "root\\netvsc", 0, {}, 0, "root-enumerated, though NDIS said 802.3"},
        {std::nullopt, 24, "pci\\ven_168c&dev_002b", 22, 2, 0x81, "disabled, MediaSubType 2"},
        {std::nullopt, 24, "pci\\ven_168c&dev_002b", 22, 1, 0x41, "disabled, another MediaSubType"},
        {std::nullopt, 24, "pci\\ven_168c&dev_002b", 22, {}, 0x41, "disabled, no MediaSubType"},
        {std::nullopt, 24, "pci\\ven_10ec&dev_8168", 1, {}, 0, "not configured"},
    };
    for (auto& c : kCases) {
        // Each row gets a new device, so no row sees another row's state.
        std::string id = Add(c.medium, c.interfaceType, c.hardwareId, c.problem, c.mediaSubType);
        EXPECT_EQ(_GetAdapterType(id.c_str()), c.type) << c.why;
    }
    // Nothing known at all (no medium, no interface row, no hardware id): not classified.
    std::string unknown = Add(std::nullopt, 24, "pci\\ven_10ec&dev_8168");
    // Deleting MatchingDeviceId from the device's driver key removes its hardware id, and the
    // failing GetIfEntry removes its interface row.
    machine->State<sim::Registry>().DeleteValue(
        sim::Registry::Root::LocalMachine,
        "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" +
            network().FindById(unknown)->driverKey,
        "MatchingDeviceId");
    machine->failures().Fail("GetIfEntry", ERROR_INVALID_DATA);
    // With nothing to go on, the type is 0x80000000 rather than 0, and FromId gives an empty
    // adapter for such a device.
    EXPECT_EQ(_GetAdapterType(unknown.c_str()), 0x80000000u);
    EXPECT_TRUE(Adapter::FromId(unknown.c_str()).IsEmpty());
    machine->failures().Clear("GetIfEntry");

    // At level 3 the classifier traces the step that decided, with the hardware id it used, and
    // ends with the final type spelled as flag names.
    testsupport::TraceCapture traces;
    _GetAdapterType(testsupport::kWiredId);
    EXPECT_EQ(traces.lines.back(), "3 _GetAdapterType(\"" + std::string(testsupport::kWiredId) +
                                       "\") final type == IpNetworkAdapter|Wired|");
    EXPECT_NE(std::find(traces.lines.begin(), traces.lines.end(),
                        "3 _GetAdapterType(\"" + std::string(testsupport::kWiredId) +
                            "\").DeviceId == \"pci\\ven_10ec&dev_8168\" (IpNetworkAdapter|Wired|)"),
              traces.lines.end());
}

TEST_F(SxiAdapter, EnumerationByMask) {
    // These two devices take the ids ending in 1 and 2, and both classify as 0.
    Add(14, 6, "sun_vboxnetadp");  // type 0
    Add(std::nullopt, 24, "pci\\ven_10ec&dev_8168");  // classified 0
    auto ids = [](const Sxi::Array<Adapter>& list) {
        std::vector<std::string> result;
        for (const Adapter& adapter : list) {
            // Each id is a braced GUID: 36 characters plus the two braces.
            EXPECT_EQ(adapter.Id().Length(), 38);
            result.push_back(Utf8(adapter.Id()));
        }
        return result;
    };
    const std::string wired = testsupport::kWiredId, wireless = testsupport::kWirelessId;
    const std::string bluetooth = "{1B2C3D4E-5F60-4718-293A-4B5C6D7E8F05}";
    const std::string virtualBox = "{00000000-0000-4000-8000-000000000001}", zero = "{00000000-0000-4000-8000-000000000002}";
    const struct {
        AdapterType mask;
        std::vector<std::string> ids;
    } kMasks[] = {
        {0, {wired, wireless, bluetooth, virtualBox, zero}},
        {0x7fffffff, {wired, wireless, bluetooth, virtualBox, zero}},
        {0x1, {wired, wireless}},
        {0x41, {wired}},
        {0x81, {wireless}},
        {0x2, {bluetooth}},
    };
    // A mask of 0 lists every device, just like the full mask. Devices come in the fixture's order
    // and then in the order added. Mask 0x1 takes both wired and wireless devices.
    for (auto& c : kMasks) EXPECT_EQ(ids(Adapter::EnumerateAdapters(c.mask)), c.ids) << c.mask;
    EXPECT_EQ(WiredIpAdapter::EnumerateWiredAdapters().Count(), 1u);
    // These counts match the 0x41 list (one device) and the 0x1 list (two devices).
    EXPECT_EQ(IpNetworkAdapter::EnumerateIpAdapters().Count(), 2u);

    // A device stored with a lower-case id comes out in the system's spelling.
    sim::SimAdapter lower;
    // The id is stored in lower case. Enumeration returns it upper-cased at the end of the 0x41
    // list, since medium 14 classes the device with the wired one.
    lower.id = "{abcdef01-0000-4000-8000-000000000003}";
    lower.index = 77;
    lower.medium = 14;
    lower.hardwareId = "pci\\ven_8086&dev_100e";
    network().AddAdapter(lower);
    EXPECT_EQ(ids(Adapter::EnumerateAdapters(0x41)).back(), "{ABCDEF01-0000-4000-8000-000000000003}");

    testsupport::TraceCapture traces;
    // One status query fails, so of the two 0x41 devices only one is listed, and a level-0 trace
    // names the failed call.
    machine->failures().Fail("CM_Get_DevNode_Status", CR_FAILURE, 1);
    EXPECT_EQ(Adapter::EnumerateAdapters(0x41).Count(), 1u) << "the device whose status failed is skipped";
    EXPECT_EQ(traces.lines.front(), "0 Sxi::Adapter::EnumerateAdapters - CM_Get_DevNode_Status failed");
}

TEST_F(SxiAdapter, NamesAndTheEnabledState) {
    Adapter wired = Adapter::FromId(testsupport::kWiredId);
    // The wired adapter's name, checked against the device description used for the wireless one
    // below.
    EXPECT_EQ(Utf8(wired.Name()), "Realtek PCIe GBE Family Controller");
    Adapter wireless = Adapter::FromId(testsupport::kWirelessId);
    EXPECT_EQ(Utf8(wireless.Name()), "Atheros AR9285 Wireless Network Adapter") << "the device description";
    EXPECT_TRUE(wired.IsEnabled());
    // The fixture leaves the wireless device disabled.
    EXPECT_FALSE(wireless.IsEnabled());
    // The wired id in lower case does not match the stored id, so it reads as not enabled.
    EXPECT_FALSE(Adapter(0x41, "{8a1c5b52-93d7-4e1a-9c0b-6f2d7e3a1b01}").IsEnabled()) << "ids match exactly";
    // An id that belongs to no device gives an empty adapter.
    EXPECT_TRUE(Adapter::FromId("{0F0E0D0C-0B0A-4908-8706-050403020107}").IsEmpty()) << "absent";

    EXPECT_TRUE(wireless.SetEnabled(true));
    EXPECT_TRUE(wireless.IsEnabled());
    EXPECT_TRUE(wired.SetEnabled(false));
    // Disabling sets the disabled problem code on the simulated device. Afterwards every COM
    // initialization has been undone.
    EXPECT_EQ(network().FindById(testsupport::kWiredId)->problem, sim::kProblemDisabled);
    EXPECT_EQ(hostwin::ComInitCount(), 0) << "COM balanced";

    machine->failures().Fail("INetConnectionManager::EnumConnections", static_cast<uint32_t>(E_FAIL));
    // With connection enumeration failing, disabling an adapter that is already off still answers
    // true, but enabling fails.
    EXPECT_TRUE(wired.SetEnabled(false)) << "already off: true though no connection was found";
    EXPECT_FALSE(wired.SetEnabled(true));
    machine->failures().ClearAll();
    // ClearAll drops every armed failure first. With the connection manager not creatable,
    // enabling fails and COM stays balanced.
    machine->failures().Fail("CoCreateInstance", static_cast<uint32_t>(REGDB_E_CLASSNOTREG));
    EXPECT_FALSE(wired.SetEnabled(true));
    EXPECT_EQ(hostwin::ComInitCount(), 0);
}

}  // namespace
