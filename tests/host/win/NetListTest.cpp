/*
 * Exercises the network list manager's COM objects on the shared network scenario, with the clock
 * standing still. Manager creates the manager, Connection fetches the machine's single connection,
 * and Take turns a returned BSTR into a string and frees it. The tests follow a network from
 * "being identified" to identified as the clock advances, and read and change its name,
 * description and category. They also check that the class is absent on older versions and that
 * armed failures reach each method. Every interface obtained is released by the test that got it.
 */
#include "host/win/netlist.h"

#include <gtest/gtest.h>

#include <string>

#include "host/win/netcommon.h"
#include "tests/host/win/NetScenario.h"

namespace {

class WinNetList : public testsupport::NetMachine {
protected:
    // The multithreaded apartment is entered for each fixture and left in the destructor.
    WinNetList() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~WinNetList() override { CoUninitialize(); }

    // Returns a new manager reference that the caller must Release.
    INetworkListManager* Manager() {
        INetworkListManager* manager = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                   reinterpret_cast<void**>(&manager)),
                  S_OK);
        return manager;
    }
    // The one connection of the machine (the wired adapter's).
    INetworkConnection* Connection(INetworkListManager* manager) {
        IEnumNetworkConnections* connections = nullptr;
        EXPECT_EQ(manager->GetNetworkConnections(&connections), S_OK);
        INetworkConnection* list[2] = {};
        ULONG fetched = 0;
        // Asking for two and getting S_FALSE with one fetched proves exactly one connection
        // exists; the caller owns the returned reference.
        EXPECT_EQ(connections->Next(2, list, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 1u) << "only the adapter with a cable and an address";
        connections->Release();
        return list[0];
    }
    // Takes ownership of the BSTR: it copies the text, treating null as empty, then frees it, so
    // callers must not free it again.
    static std::u16string Take(BSTR text) {
        std::u16string result = text ? text : u"";
        SysFreeString(text);
        return result;
    }
};

TEST_F(WinNetList, AConnectionsNetworkIsIdentifiedAfterAWhile) {
    INetworkListManager* manager = Manager();
    INetworkConnection* connection = Connection(manager);
    GUID adapter{};
    ASSERT_EQ(connection->GetAdapterId(&adapter), S_OK);
    EXPECT_TRUE(IsEqualGUID(adapter, *hostwin::GuidFromText(testsupport::kWiredId)));
    NLM_CONNECTIVITY connectivity{};
    ASSERT_EQ(connection->GetConnectivity(&connectivity), S_OK);
    EXPECT_EQ(connectivity, NLM_CONNECTIVITY_IPV4_SUBNET) << "still being identified";

    INetwork* network = nullptr;
    ASSERT_EQ(connection->GetNetwork(&network), S_OK);
    IPropertyBag* properties = nullptr;
    ASSERT_EQ(network->QueryInterface(IID_IPropertyBag, reinterpret_cast<void**>(&properties)), S_OK);
    VARIANT value;
    ASSERT_EQ(properties->Read(u"NA_NetworkClass", &value, nullptr), S_OK);
    EXPECT_EQ(value.vt, VT_UINT);
    EXPECT_EQ(value.uintVal, 1u);
    // The clock is manual, so the scenario's identifyMs of 3000 must be advanced by hand before
    // the class moves from 1 to 2.
    machine->clock().Advance(3000);
    ASSERT_EQ(properties->Read(u"NA_NetworkClass", &value, nullptr), S_OK);
    EXPECT_EQ(value.uintVal, 2u) << "identified by its gateway";
    ASSERT_EQ(connection->GetConnectivity(&connectivity), S_OK);
    EXPECT_EQ(connectivity, NLM_CONNECTIVITY_IPV4_LOCALNETWORK);
    EXPECT_EQ(properties->Read(u"NA_Other", &value, nullptr), E_INVALIDARG);
    properties->Release();

    VARIANT_BOOL connected = VARIANT_FALSE;
    EXPECT_EQ(network->get_IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
    GUID id{};
    // The network id round-trips through the manager, which hands back another reference to
    // release.
    ASSERT_EQ(network->GetNetworkId(&id), S_OK);
    INetwork* again = nullptr;
    ASSERT_EQ(manager->GetNetwork(id, &again), S_OK);
    again->Release();
    EXPECT_EQ(manager->GetNetwork(GUID{}, &again), E_INVALIDARG);

    // Disabled, the adapter leaves the network: the network is known, but not connected.
    this->network().SetEnabled(testsupport::kWiredId, false);
    EXPECT_EQ(connection->GetConnectivity(&connectivity), S_OK);
    EXPECT_EQ(connectivity, NLM_CONNECTIVITY_DISCONNECTED);
    EXPECT_EQ(network->get_IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_FALSE);
    network->Release();
    connection->Release();
    manager->Release();
}

TEST_F(WinNetList, NamesDescriptionsAndCategories) {
    INetworkListManager* manager = Manager();
    INetworkConnection* connection = Connection(manager);
    INetwork* network = nullptr;
    ASSERT_EQ(connection->GetNetwork(&network), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(network->GetName(&name), S_OK);
    EXPECT_EQ(Take(name), u"Network");
    // A name with quotes and a backslash must come back unchanged.
    BSTR renamed = SysAllocString(u"Corvane \"Home\"\\");
    EXPECT_EQ(network->SetName(renamed), S_OK);
    ASSERT_EQ(network->GetName(&name), S_OK);
    EXPECT_EQ(Take(name), u"Corvane \"Home\"\\");
    // Armed for one call, SetName returns the injected HRESULT.
    machine->failures().Fail("INetwork::SetName", static_cast<uint32_t>(E_ACCESSDENIED), 1);
    EXPECT_EQ(network->SetName(renamed), E_ACCESSDENIED);
    // renamed is freed only after both SetName calls that use it.
    SysFreeString(renamed);
    BSTR text = SysAllocString(u"the LAN");
    EXPECT_EQ(network->SetDescription(text), S_OK);
    SysFreeString(text);
    ASSERT_EQ(network->GetDescription(&text), S_OK);
    EXPECT_EQ(Take(text), u"the LAN");

    NLM_NETWORK_CATEGORY category{};
    ASSERT_EQ(network->GetCategory(&category), S_OK);
    // A new network starts as public. Private is accepted, domain authenticated is refused with
    // E_ACCESSDENIED, and a value outside the enumeration gives E_INVALIDARG.
    EXPECT_EQ(category, NLM_NETWORK_CATEGORY_PUBLIC);
    EXPECT_EQ(network->SetCategory(NLM_NETWORK_CATEGORY_PRIVATE), S_OK);
    ASSERT_EQ(network->GetCategory(&category), S_OK);
    EXPECT_EQ(category, NLM_NETWORK_CATEGORY_PRIVATE);
    EXPECT_EQ(network->SetCategory(NLM_NETWORK_CATEGORY_DOMAIN_AUTHENTICATED), E_ACCESSDENIED);
    EXPECT_EQ(network->SetCategory(static_cast<NLM_NETWORK_CATEGORY>(7)), E_INVALIDARG);
    network->Release();
    connection->Release();
    manager->Release();
}

TEST_F(WinNetList, TheClassIsNotRegisteredBeforeVista) {
    // Version 5.1 puts the machine before Vista, where the class has no registration.
    machine->os.major = 5;
    machine->os.minor = 1;
    // A non-null starting value shows that the failed call writes null to the out pointer.
    void* manager = reinterpret_cast<void*>(0xdeadbeef);
    EXPECT_EQ(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager, &manager),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(manager, nullptr);
}

}  // namespace

namespace {

TEST_F(WinNetList, EveryMethodAnswersAnArmedFailure) {
    INetworkListManager* manager = Manager();
    INetworkConnection* connection = Connection(manager);
    INetwork* network = nullptr;
    ASSERT_EQ(connection->GetNetwork(&network), S_OK);
    GUID id{};
    network->GetNetworkId(&id);
    const HRESULT kFail = E_FAIL;
    NLM_NETWORK_CATEGORY category{};
    // Each point is armed for one call just before the method it targets, so earlier calls in the
    // test are unaffected.
    machine->failures().Fail("INetwork::GetCategory", static_cast<uint32_t>(kFail), 1);
    EXPECT_EQ(network->GetCategory(&category), kFail);
    machine->failures().Fail("INetwork::SetCategory", static_cast<uint32_t>(kFail), 1);
    EXPECT_EQ(network->SetCategory(NLM_NETWORK_CATEGORY_PRIVATE), kFail);
    IPropertyBag* properties = nullptr;
    network->QueryInterface(IID_IPropertyBag, reinterpret_cast<void**>(&properties));
    VARIANT value;
    machine->failures().Fail("IPropertyBag::Read", static_cast<uint32_t>(kFail), 1);
    EXPECT_EQ(properties->Read(u"NA_NetworkClass", &value, nullptr), kFail);
    properties->Release();
    INetwork* again = nullptr;
    machine->failures().Fail("INetworkListManager::GetNetwork", static_cast<uint32_t>(kFail), 1);
    EXPECT_EQ(manager->GetNetwork(id, &again), kFail);
    IEnumNetworkConnections* connections = nullptr;
    // The network's own connection enumerator is created without a failure; only its Next is made
    // to fail.
    ASSERT_EQ(network->GetNetworkConnections(&connections), S_OK);
    INetworkConnection* next = nullptr;
    ULONG fetched = 0;
    machine->failures().Fail("IEnumNetworkConnections::Next", static_cast<uint32_t>(kFail), 1);
    EXPECT_EQ(connections->Next(1, &next, &fetched), kFail);
    connections->Release();
    network->Release();
    connection->Release();
    manager->Release();
}

}  // namespace
