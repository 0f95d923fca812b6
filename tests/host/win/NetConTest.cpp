/*
 * Drives the connection manager's COM objects against the shared network scenario. List creates
 * the manager and enumerates its connections one at a time. It copies each name and status, frees
 * every property block, and can keep an extra reference to the wired adapter's connection. The
 * tests compare the listed statuses with the adapters' states, check that Disconnect and Connect
 * turn the simulated device off and on again, and arm single-call failures on each method.
 */
#include "host/win/netcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/netcommon.h"
#include "tests/host/win/NetScenario.h"

namespace {

class WinNetCon : public testsupport::NetMachine {
protected:
    // COM is set up for each fixture. The NetMachine base constructor has already applied the
    // scenario when this body runs.
    WinNetCon() { CoInitialize(nullptr); }
    ~WinNetCon() override { CoUninitialize(); }

    // The connections the manager lists, as (name, status).
    std::vector<std::pair<std::u16string, NETCON_STATUS>> List(INetConnection** wired = nullptr) {
        std::vector<std::pair<std::u16string, NETCON_STATUS>> result;
        INetConnectionManager* manager = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ConnectionManager, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_NO_CODE_DOWNLOAD,
                                   IID_INetConnectionManager, reinterpret_cast<void**>(&manager)),
                  S_OK);
        IEnumNetConnection* connections = nullptr;
        EXPECT_EQ(manager->EnumConnections(NCME_DEFAULT, &connections), S_OK);
        INetConnection* connection = nullptr;
        ULONG fetched = 0;
        // The loop asks for one item at a time and stops on the first answer other than S_OK, or
        // on a fetch other than one.
        while (connections->Next(1, &connection, &fetched) == S_OK && fetched == 1) {
            NETCON_PROPERTIES* properties = nullptr;
            EXPECT_EQ(connection->GetProperties(&properties), S_OK);
            // The name is copied into the result before the property strings are freed below.
            result.emplace_back(properties->pszwName, properties->Status);
            if (wired && IsEqualGUID(properties->guidId, *hostwin::GuidFromText(testsupport::kWiredId))) {
                *wired = connection;
                connection->AddRef();
            }
            // The caller owns both strings and the block; each is freed with CoTaskMemFree.
            CoTaskMemFree(properties->pszwName);
            CoTaskMemFree(properties->pszwDeviceName);
            CoTaskMemFree(properties);
            connection->Release();
        }
        EXPECT_EQ(fetched, 0u) << "the end: S_FALSE and nothing fetched";
        connections->Release();
        manager->Release();
        return result;
    }
};

TEST_F(WinNetCon, ListsTheConnectionsOfPresentVisibleAdapters) {
    auto connections = List();
    ASSERT_EQ(connections.size(), 3u) << "not the hidden miniport, not the absent device";
    // The order follows the scenario's adapter order: the wired adapter, then Wi-Fi, then
    // Bluetooth.
    EXPECT_EQ(connections[0], std::make_pair(std::u16string(u"Local Area Connection"), NCS_CONNECTED));
    EXPECT_EQ(connections[1].second, NCS_DISCONNECTED) << "the disabled Wi-Fi card";
    EXPECT_EQ(connections[2].second, NCS_MEDIA_DISCONNECTED) << "no cable";
}

TEST_F(WinNetCon, DisconnectDisablesTheDeviceAndConnectEnablesIt) {
    INetConnection* wired = nullptr;
    List(&wired);
    ASSERT_NE(wired, nullptr);
    EXPECT_EQ(wired->Disconnect(), S_OK);
    auto adapter = network().FindById(testsupport::kWiredId);
    EXPECT_EQ(adapter->problem, sim::kProblemDisabled);
    EXPECT_EQ(adapter->address, 0u) << "link and address gone";
    EXPECT_EQ(List()[0].second, NCS_DISCONNECTED);
    EXPECT_EQ(wired->Connect(), S_OK);
    // Connect brings back a lease: the first address of the lan1 DHCP pool.
    EXPECT_EQ(sim::Ipv4Text(network().FindById(testsupport::kWiredId)->address), "127.1.9.100");
    // Armed for one call with E_ACCESSDENIED, Disconnect returns that code and leaves the device
    // enabled.
    machine->failures().Fail("INetConnection::Disconnect", static_cast<uint32_t>(E_ACCESSDENIED), 1);
    EXPECT_EQ(wired->Disconnect(), E_ACCESSDENIED);
    EXPECT_TRUE(network().FindById(testsupport::kWiredId)->Enabled());
    wired->Release();
}

}  // namespace

namespace {

TEST_F(WinNetCon, EveryMethodAnswersAnArmedFailure) {
    INetConnection* wired = nullptr;
    List(&wired);
    ASSERT_NE(wired, nullptr);
    NETCON_PROPERTIES* properties = nullptr;
    machine->failures().Fail("INetConnection::GetProperties", static_cast<uint32_t>(E_FAIL), 1);
    EXPECT_EQ(wired->GetProperties(&properties), E_FAIL);
    machine->failures().Fail("INetConnection::Connect", static_cast<uint32_t>(E_FAIL), 1);
    EXPECT_EQ(wired->Connect(), E_FAIL);
    wired->Release();
    // Armed before the enumerator exists; the failure lands on the first Next call made through
    // it.
    machine->failures().Fail("IEnumNetConnection::Next", static_cast<uint32_t>(E_FAIL), 1);
    INetConnectionManager* manager = nullptr;
    CoCreateInstance(CLSID_ConnectionManager, nullptr, CLSCTX_LOCAL_SERVER, IID_INetConnectionManager,
                     reinterpret_cast<void**>(&manager));
    IEnumNetConnection* connections = nullptr;
    ASSERT_EQ(manager->EnumConnections(NCME_DEFAULT, &connections), S_OK);
    INetConnection* connection = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(1, &connection, &fetched), E_FAIL);
    connections->Release();
    manager->Release();
}

}  // namespace
