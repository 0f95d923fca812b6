/*
 * Implements the network-list COM classes over the simulated network. NetlistManager looks up
 * networks and the adapters that belong to one. Network wraps a network id, also answers
 * IPropertyBag for the network class, and hands out enumerators of NetlistConnection objects.
 * NetlistConnection wraps an adapter id. The objects keep only ids and query CurrentNetwork on
 * every call, so they reflect changes made after they were created. The class can be created only
 * when the simulated system is Vista or later.
 */
#include "host/win/netlist.h"

#include <cstring>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/netcommon.h"
#include "host/win/wide.h"

const CLSID CLSID_NetworkListManager = {0xDCB00C01, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_INetworkListManager = {0xDCB00000, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_INetwork = {0xDCB00002, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_INetworkConnection = {0xDCB00005, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_IEnumNetworkConnections = {0xDCB00006, 0x570F, 0x4A9B, {0x8D, 0x69, 0x19, 0x9F, 0xDB, 0xA5, 0x72, 0x3B}};
const IID IID_IPropertyBag = {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

namespace hostwin {
namespace {

// The BSTR comes from SysAllocString, and the caller frees it with SysFreeString.
HRESULT PutText(const std::string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(FromUtf8(text).c_str());
    return S_OK;
}

// Declared here because Network uses it before NetlistConnection is defined.
IEnumNetworkConnections* ConnectionsOf(const std::vector<sim::SimAdapter>& adapters);

class Network : public INetwork, public IPropertyBag, public ComObjectBase {
public:
    explicit Network(std::string id) : id_(std::move(id)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        // The object has two interface bases at different addresses, so the IPropertyBag pointer
        // needs this cast. A null `object` falls through to QueryOwnInterface, which answers
        // E_POINTER.
        if (object && IsEqualIID(riid, IID_IPropertyBag)) {
            AddRef();
            *object = static_cast<IPropertyBag*>(this);
            return S_OK;
        }
        return QueryOwnInterface<INetwork>(this, riid, IID_INetwork, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    // A network that no longer exists reads as the default record, so its texts come back empty
    // and the call succeeds.
    HRESULT GetName(BSTR* name) override { return PutText(Record().name, name); }
    HRESULT SetName(BSTR name) override { return Change("INetwork::SetName", name, &sim::Network::SetNetworkName); }
    HRESULT GetDescription(BSTR* text) override { return PutText(Record().description, text); }
    HRESULT SetDescription(BSTR text) override {
        return Change("INetwork::SetDescription", text, &sim::Network::SetNetworkDescription);
    }
    HRESULT GetNetworkId(GUID* id) override {
        if (!id) return E_POINTER;
        *id = GuidFromText(id_).value_or(GUID{});
        return S_OK;
    }
    // Lists the adapters currently on this network, each wrapped in a new connection.
    HRESULT GetNetworkConnections(IEnumNetworkConnections** connections) override {
        if (!connections) return E_POINTER;
        *connections = ConnectionsOf(CurrentNetwork().AdaptersOf(id_));
        return S_OK;
    }
    HRESULT get_IsConnected(VARIANT_BOOL* connected) override {
        if (!connected) return E_POINTER;
        *connected = CurrentNetwork().AdaptersOf(id_).empty() ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT GetCategory(NLM_NETWORK_CATEGORY* category) override {
        if (!category) return E_POINTER;
        if (auto code = InjectedCode("INetwork::GetCategory")) return HresultOf(*code);
        *category = static_cast<NLM_NETWORK_CATEGORY>(Record().category);
        return S_OK;
    }
    HRESULT SetCategory(NLM_NETWORK_CATEGORY category) override {
        if (auto code = InjectedCode("INetwork::SetCategory")) return HresultOf(*code);
        // Domain is refused with access denied before the range check; any value other than public
        // or private is an invalid argument.
        if (category == NLM_NETWORK_CATEGORY_DOMAIN_AUTHENTICATED) return E_ACCESSDENIED;
        if (category != NLM_NETWORK_CATEGORY_PUBLIC && category != NLM_NETWORK_CATEGORY_PRIVATE) return E_INVALIDARG;
        return CurrentNetwork().SetNetworkCategory(id_, category) ? S_OK : E_FAIL;
    }

    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        if (!name || !value) return E_POINTER;
        if (auto code = InjectedCode("IPropertyBag::Read")) return HresultOf(*code);
        // The only property answered is NA_NetworkClass, compared exactly.
        if (ToUtf8(name) != "NA_NetworkClass") return E_INVALIDARG;
        VariantInit(value);
        value->vt = VT_UINT;
        value->uintVal = CurrentNetwork().NetworkClass(id_);
        return S_OK;
    }
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

private:
    // Copies the network's record, or returns a default one if the id is no longer known.
    sim::SimNetwork Record() const { return CurrentNetwork().FindNetwork(id_).value_or(sim::SimNetwork{}); }

    // A null text is refused before the injected failure is checked. The setter is called through
    // a member pointer, and a false result from it becomes E_FAIL.
    HRESULT Change(const char* point, BSTR text, bool (sim::Network::*set)(std::string_view, std::string)) {
        if (!text) return E_POINTER;
        if (auto code = InjectedCode(point)) return HresultOf(*code);
        return (CurrentNetwork().*set)(id_, ToUtf8(text)) ? S_OK : E_FAIL;
    }

    std::string id_;
};

class NetlistConnection : public INetworkConnection, public ComObjectBase {
public:
    explicit NetlistConnection(std::string adapterId) : adapterId_(std::move(adapterId)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<INetworkConnection>(this, riid, IID_INetworkConnection, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT GetNetwork(INetwork** network) override {
        if (!network) return E_POINTER;
        *network = nullptr;
        auto found = CurrentNetwork().NetworkOf(adapterId_);
        // An adapter not on any network fails with the out pointer left null.
        if (!found) return E_FAIL;
        *network = new Network(found->id);
        return S_OK;
    }
    HRESULT get_IsConnected(VARIANT_BOOL* connected) override {
        if (!connected) return E_POINTER;
        *connected = CurrentNetwork().NetworkOf(adapterId_) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GetConnectivity(NLM_CONNECTIVITY* connectivity) override {
        if (!connectivity) return E_POINTER;
        sim::Network& network = CurrentNetwork();
        auto found = network.NetworkOf(adapterId_);
        *connectivity = !found ? NLM_CONNECTIVITY_DISCONNECTED
                        : network.NetworkClass(found->id) == sim::kNetworkIdentified ? NLM_CONNECTIVITY_IPV4_LOCALNETWORK
                                                                                     : NLM_CONNECTIVITY_IPV4_SUBNET;
        return S_OK;
    }
    // The connection id is the adapter id.
    HRESULT GetConnectionId(GUID* id) override { return GetAdapterId(id); }
    HRESULT GetAdapterId(GUID* id) override {
        if (!id) return E_POINTER;
        *id = GuidFromText(adapterId_).value_or(GUID{});
        return S_OK;
    }

private:
    std::string adapterId_;
};

// Makes one connection per adapter, and the enumerator takes over each creation reference.
IEnumNetworkConnections* ConnectionsOf(const std::vector<sim::SimAdapter>& adapters) {
    std::vector<INetworkConnection*> items;
    for (auto& adapter : adapters) items.push_back(new NetlistConnection(adapter.id));
    return new ComEnumerator<IEnumNetworkConnections, INetworkConnection>(IID_IEnumNetworkConnections, std::move(items),
                                                                          "IEnumNetworkConnections::Next");
}

class NetlistManager : public INetworkListManager, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<INetworkListManager>(this, riid, IID_INetworkListManager, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT GetNetwork(GUID networkId, INetwork** network) override {
        if (!network) return E_POINTER;
        *network = nullptr;
        if (auto code = InjectedCode("INetworkListManager::GetNetwork")) return HresultOf(*code);
        // An unknown network id is an invalid argument, not a failure.
        auto found = CurrentNetwork().FindNetwork(GuidText(networkId));
        if (!found) return E_INVALIDARG;
        *network = new Network(found->id);
        return S_OK;
    }
    HRESULT GetNetworkConnections(IEnumNetworkConnections** connections) override {
        if (!connections) return E_POINTER;
        sim::Network& network = CurrentNetwork();
        std::vector<sim::SimAdapter> connected;
        // Keeps only the adapters that are on some network.
        for (auto& adapter : network.Adapters())
            if (network.NetworkOf(adapter.id)) connected.push_back(adapter);
        *connections = ConnectionsOf(connected);
        return S_OK;
    }
    HRESULT GetNetworkConnection(GUID adapterId, INetworkConnection** connection) override {
        if (!connection) return E_POINTER;
        *connection = nullptr;
        auto adapter = CurrentNetwork().FindById(GuidText(adapterId));
        // Both an unknown adapter and one that is on no network are invalid arguments.
        if (!adapter || !CurrentNetwork().NetworkOf(adapter->id)) return E_INVALIDARG;
        *connection = new NetlistConnection(adapter->id);
        return S_OK;
    }
};

}  // namespace

HRESULT CreateNetworkListManager(REFIID riid, void** object) {
    // Before Vista the class is reported as not registered, and no object is made.
    if (!sim::Machine::Current().os.IsVistaOrLater()) return REGDB_E_CLASSNOTREG;
    return MakeComObject<NetlistManager>(riid, object);
}

}  // namespace hostwin
