#pragma once
// The Network List Manager of the Windows stand-in (Windows Vista and later), over the networks of
// the simulated machine (host/sim/Network.h): the networks identified behind the adapters, their
// connections, names, descriptions and categories, and the property bag with the network class.
//
// Kept from the platform: the class is not registered before Vista (REGDB_E_CLASSNOTREG); a
// connection exists for every adapter with a cable and an address, its connectivity is
// NLM_CONNECTIVITY_IPV4_LOCALNETWORK on an identified network and NLM_CONNECTIVITY_IPV4_SUBNET
// while the network is being identified or when it stays unidentified; GetNetwork of an unknown
// id fails; texts are BSTRs the caller frees; a network's property bag answers "NA_NetworkClass"
// as VT_UINT (1 identifying, 2 identified, 3 unidentified); the category of a network cannot be
// set to domain-authenticated (E_ACCESSDENIED).
// Not kept: the IDispatch layer, events, internet connectivity, domain types, creation times.
// Failure switches: "INetworkListManager::GetNetwork", "IEnumNetworkConnections::Next",
// "INetwork::SetName", "INetwork::SetDescription", "INetwork::GetCategory",
// "INetwork::SetCategory", "IPropertyBag::Read".
#include "host/win/com.h"
#include "host/win/variant.h"

extern const CLSID CLSID_NetworkListManager;
extern const IID IID_INetworkListManager;
extern const IID IID_INetwork;
extern const IID IID_INetworkConnection;
extern const IID IID_IEnumNetworkConnections;
extern const IID IID_IPropertyBag;

enum NLM_NETWORK_CATEGORY : int {
    NLM_NETWORK_CATEGORY_PUBLIC = 0,
    NLM_NETWORK_CATEGORY_PRIVATE = 1,
    NLM_NETWORK_CATEGORY_DOMAIN_AUTHENTICATED = 2,
};

enum NLM_CONNECTIVITY {
    NLM_CONNECTIVITY_DISCONNECTED = 0,
    NLM_CONNECTIVITY_IPV4_NOTRAFFIC = 0x1,
    NLM_CONNECTIVITY_IPV6_NOTRAFFIC = 0x2,
    NLM_CONNECTIVITY_IPV4_SUBNET = 0x10,
    NLM_CONNECTIVITY_IPV4_LOCALNETWORK = 0x20,
    NLM_CONNECTIVITY_IPV4_INTERNET = 0x40,
};

struct IErrorLog;

struct IPropertyBag : IUnknown {
    virtual HRESULT Read(LPCOLESTR propertyName, VARIANT* value, IErrorLog* errorLog) = 0;
    virtual HRESULT Write(LPCOLESTR propertyName, VARIANT* value) = 0;
};

struct INetwork;
struct IEnumNetworkConnections;

struct INetworkConnection : IUnknown {
    virtual HRESULT GetNetwork(INetwork** network) = 0;
    virtual HRESULT get_IsConnected(VARIANT_BOOL* connected) = 0;
    virtual HRESULT GetConnectivity(NLM_CONNECTIVITY* connectivity) = 0;
    virtual HRESULT GetConnectionId(GUID* connectionId) = 0;
    virtual HRESULT GetAdapterId(GUID* adapterId) = 0;
};

struct IEnumNetworkConnections : IUnknown {
    virtual HRESULT Next(ULONG count, INetworkConnection** connections, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumNetworkConnections** clone) = 0;
};

struct INetwork : IUnknown {
    virtual HRESULT GetName(BSTR* name) = 0;
    virtual HRESULT SetName(BSTR name) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT SetDescription(BSTR description) = 0;
    virtual HRESULT GetNetworkId(GUID* networkId) = 0;
    virtual HRESULT GetNetworkConnections(IEnumNetworkConnections** connections) = 0;
    virtual HRESULT get_IsConnected(VARIANT_BOOL* connected) = 0;
    virtual HRESULT GetCategory(NLM_NETWORK_CATEGORY* category) = 0;
    virtual HRESULT SetCategory(NLM_NETWORK_CATEGORY category) = 0;
};

struct INetworkListManager : IUnknown {
    virtual HRESULT GetNetwork(GUID networkId, INetwork** network) = 0;
    virtual HRESULT GetNetworkConnections(IEnumNetworkConnections** connections) = 0;
    virtual HRESULT GetNetworkConnection(GUID adapterId, INetworkConnection** connection) = 0;
};

namespace hostwin {
HRESULT CreateNetworkListManager(REFIID riid, void** object);
}  // namespace hostwin
