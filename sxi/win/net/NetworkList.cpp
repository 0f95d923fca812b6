// Sxi::Networking::Network on Windows, over the Network List Manager (Vista and later), and the
// HomeGroup location lists that Windows 7 keeps in the registry.
#include "host/win/netlist.h"
#include "host/win/registry.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/Network.h"
#include "sxi/win/system/Registry.h"
#include "sxi/core/System.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi::Networking {

namespace {

// Both compare the system kind with >=, so any later system passes them too.
bool IsVista() { return System::OsKind() >= System::kOsWindowsVista; }
bool IsWindows7() { return System::OsKind() >= System::kOsWindows7; }

// Runs `use` with a new manager, COM initialised in the multithreaded apartment for the call (a
// thread in another apartment keeps it and goes on); `fallback` before Vista or without a manager.
template <class T, class Use>
T WithManager(T fallback, Use use) {
    // Before Vista there is no Network List Manager, so no COM call is made at all.
    if (!IsVista()) return fallback;
    // The call goes on even when this fails, for example on a thread already in another apartment;
    // CoCreateInstance then works in that apartment.
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    T result = fallback;
    INetworkListManager* manager = nullptr;
    // The manager lives only for the call to use, so use must not keep the pointer.
    if (SUCCEEDED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
                                   reinterpret_cast<void**>(&manager))) &&
        manager) {
        result = use(manager);
        manager->Release();
    }
    // S_FALSE, given when the thread was already initialised the same way, also counts as success
    // and also needs its CoUninitialize. A failed init must not be balanced.
    if (SUCCEEDED(init)) CoUninitialize();
    return result;
}

// The same with the network of this id, fetched anew.
template <class T, class Use>
T WithNetwork(const Guid& id, T fallback, Use use) {
    // A null id never reaches COM.
    if (id.IsNull()) return fallback;
    return WithManager(fallback, [&](INetworkListManager* manager) {
        INetwork* network = nullptr;
        // An id the manager does not know gives the fallback, and that is how Exists answers
        // false.
        if (FAILED(manager->GetNetwork(ToGUID(id), &network)) || !network) return fallback;
        T result = use(network);
        network->Release();
        return result;
    });
}

// Takes ownership of the BSTR and frees it. A null BSTR gives an empty String, and SysFreeString
// ignores null.
String TakeText(BSTR text) {
    String result = text ? String(text) : String();
    SysFreeString(text);
    return result;
}

// Calls a setter of a text with the text as a BSTR.
bool SetText(const Guid& id, const String& text, HRESULT (INetwork::*set)(BSTR)) {
    return WithNetwork(id, false, [&](INetwork* network) {
        // Builds a BSTR of exactly Length units from the text, so no terminator is relied on. It
        // is freed whatever the setter returns.
        BSTR value = SysAllocStringLen(text.Units(), static_cast<UINT>(text.Length()));
        HRESULT result = (network->*set)(value);
        SysFreeString(value);
        return SUCCEEDED(result);
    });
}

// The Network List Manager's category of ours: 1 domain, 2 public, 3 and 4 private; -1 for others.
int ManagerCategory(NetworkCategory category) {
    switch (category) {
        case NetworkCategoryDomain: return NLM_NETWORK_CATEGORY_DOMAIN_AUTHENTICATED;
        case NetworkCategoryPublic: return NLM_NETWORK_CATEGORY_PUBLIC;
        case NetworkCategoryHome:
        case NetworkCategoryWork: return NLM_NETWORK_CATEGORY_PRIVATE;
        default: return -1;
    }
}

// Windows 7 keeps two lists under this key, Home and Work. Each list holds one value per network,
// named by the network's id and holding its name.
const char* const kHomeGroupLocations = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\HomeGroup\\NetworkLocations";

// In a 32-bit process on 64-bit Windows this adds KEY_WOW64_64KEY, so HKLM is read in its 64-bit
// view and not the redirected one.
REGSAM InView(REGSAM access) { return access | (System::IsWow64() ? KEY_WOW64_64KEY : 0); }

}  // namespace

bool Network::Exists() const {
    return WithNetwork(id_, false, [](INetwork*) { return true; });
}

String Network::GetName() const {
    return WithNetwork(id_, String(), [](INetwork* network) {
        BSTR name = nullptr;
        return SUCCEEDED(network->GetName(&name)) ? TakeText(name) : String();
    });
}

String Network::GetDescription() const {
    return WithNetwork(id_, String(), [](INetwork* network) {
        BSTR text = nullptr;
        return SUCCEEDED(network->GetDescription(&text)) ? TakeText(text) : String();
    });
}

bool Network::SetName(const String& name) {
    if (IsNull() || !IsVista()) return false;
    // The name goes to the manager first. If that fails, nothing else is touched.
    if (!SetText(id_, name, &INetwork::SetName)) {
        Trace(0, "Failed to SetName on INetwork %1", id_.ToString());
        return false;
    }
    if (IsWindows7()) {
        // A Home or Work network's HomeGroup entry is rewritten so it carries the new name. A
        // failure there is only traced, and the result stays true.
        NetworkCategory category = GetCategory();
        if ((category == NetworkCategoryHome || category == NetworkCategoryWork) && !UpdateHomeGroup(*this, name, category))
            Trace(0, "Failed to UpdateHomeGroup during SetName on INetwork %1", id_.ToString());
    }
    return true;
}

bool Network::SetDescription(const String& text) {
    if (IsNull() || !IsVista()) return false;
    if (SetText(id_, text, &INetwork::SetDescription)) return true;
    Trace(0, "Failed to SetDescription on INetwork %1", id_.ToString());
    return false;
}

NetworkCategory Network::GetCategory() const {
    NetworkCategory category = WithNetwork(id_, NetworkCategoryUnknown, [](INetwork* network) {
        NLM_NETWORK_CATEGORY value = NLM_NETWORK_CATEGORY_PUBLIC;
        if (FAILED(network->GetCategory(&value))) return NetworkCategoryUnknown;
        switch (value) {
            case NLM_NETWORK_CATEGORY_PUBLIC: return NetworkCategoryPublic;
            // The manager has only one private category, so it becomes Work here and is promoted
            // to Home below.
            case NLM_NETWORK_CATEGORY_PRIVATE: return NetworkCategoryWork;
            case NLM_NETWORK_CATEGORY_DOMAIN_AUTHENTICATED: return NetworkCategoryDomain;
            default: return NetworkCategoryUnknown;
        }
    });
    // A private network is the home network when the HomeGroup says so (before Windows 7: when it
    // shows the house).
    if (category == NetworkCategoryWork && (IsWindows7() ? IsInHomeGroupHome(*this) : GetIcon() == kNetworkIconHouse))
        category = NetworkCategoryHome;
    return category;
}

bool Network::SetCategory(NetworkCategory category) {
    // Unknown maps to -1 and is refused before any COM call.
    const int wanted = ManagerCategory(category);
    if (wanted < 0 || IsNull() || !IsVista()) return false;
    bool set = WithNetwork(id_, false, [&](INetwork* network) {
        if (FAILED(network->SetCategory(static_cast<NLM_NETWORK_CATEGORY>(wanted)))) return false;
        NLM_NETWORK_CATEGORY now = NLM_NETWORK_CATEGORY_PUBLIC;
        // The category is read back to check it. A read-back that fails counts as set, and only a
        // different value counts as failure.
        return FAILED(network->GetCategory(&now)) || now == wanted;
    });
    if (!set) {
        Trace(0, "Failed to SetCategory on INetwork %1", id_.ToString());
        return false;
    }
    // The icon follows the category: Home gives the house, Work the office, and Domain or Public
    // no icon. A failed SetIcon is only traced.
    const int icon = category == NetworkCategoryHome   ? kNetworkIconHouse
                     : category == NetworkCategoryWork ? kNetworkIconOffice
                                                       : kNetworkIconNone;
    if (!SetIcon(icon)) Trace(1, "Failed to SetIcon during SetCategory on INetwork %1", id_.ToString());
    // GetName reads the name anew. For Domain or Public, UpdateHomeGroup removes the network from
    // both lists.
    if (IsWindows7() && !UpdateHomeGroup(*this, GetName(), category))
        Trace(0, "Failed to UpdateHomeGroup during SetCategory on INetwork %1", id_.ToString());
    return true;
}

int Network::GetNetworkClass() const {
    return WithNetwork(id_, kNetworkClassUnknown, [](INetwork* network) {
        IPropertyBag* properties = nullptr;
        // The class is read through the network's IPropertyBag as NA_NetworkClass. Only a VT_UINT
        // of 1 to 3 is accepted; anything else gives kNetworkClassUnknown.
        if (FAILED(network->QueryInterface(IID_IPropertyBag, reinterpret_cast<void**>(&properties))) || !properties)
            return kNetworkClassUnknown;
        VARIANT value;
        VariantInit(&value);
        int result = kNetworkClassUnknown;
        if (SUCCEEDED(properties->Read(u"NA_NetworkClass", &value, nullptr)) && value.vt == VT_UINT &&
            value.uintVal >= 1 && value.uintVal <= 3)
            result = static_cast<int>(value.uintVal);
        // This frees whatever Read put in the VARIANT, even a value of the wrong type.
        VariantClear(&value);
        properties->Release();
        return result;
    });
}

namespace {
// Calls visit for each connection of the enumerator that has any connectivity.
template <class Visit>
void ForEachConnected(IEnumNetworkConnections* connections, Visit visit) {
    INetworkConnection* connection = nullptr;
    ULONG fetched = 0;
    // Connections are fetched one at a time. Next gives S_FALSE at the end, which stops the loop
    // just as a failure does.
    while (connections->Next(1, &connection, &fetched) == S_OK && fetched == 1) {
        NLM_CONNECTIVITY connectivity = NLM_CONNECTIVITY_DISCONNECTED;
        bool stop = false;
        if (SUCCEEDED(connection->GetConnectivity(&connectivity)) && connectivity != NLM_CONNECTIVITY_DISCONNECTED)
            stop = visit(connection);
        // Each connection is released right after visit, so visit must not keep it. A visit
        // returning true stops the walk.
        connection->Release();
        if (stop) break;
    }
    // The enumerator is released here, so callers hand it over and must not release it again.
    connections->Release();
}
}  // namespace

Array<String> Network::GetConnectedAdapterIds() const {
    return WithNetwork(id_, Array<String>(), [](INetwork* network) {
        Array<String> ids;
        IEnumNetworkConnections* connections = nullptr;
        if (FAILED(network->GetNetworkConnections(&connections)) || !connections) return ids;
        ForEachConnected(connections, [&](INetworkConnection* connection) {
            GUID adapter{};
            // A connection whose adapter id cannot be read is skipped silently.
            if (SUCCEEDED(connection->GetAdapterId(&adapter))) ids.Append(GuidFromGUID(adapter).ToString());
            return false;
        });
        return ids;
    });
}

bool Network::IsConnected() const {
    return WithNetwork(id_, false, [](INetwork* network) {
        VARIANT_BOOL connected = VARIANT_FALSE;
        return SUCCEEDED(network->get_IsConnected(&connected)) && connected != VARIANT_FALSE;
    });
}

Network IpNetworkAdapter::FindNetwork() const {
    if (IsEmpty()) return {};
    // The adapter's Id must parse as a GUID. Otherwise no manager is created and a null Network is
    // returned.
    Guid own = Guid::Parse(Id());
    if (own.IsNull()) return {};
    return WithManager(Network(), [&](INetworkListManager* manager) {
        Network found;
        IEnumNetworkConnections* connections = nullptr;
        if (FAILED(manager->GetNetworkConnections(&connections)) || !connections) return found;
        ForEachConnected(connections, [&](INetworkConnection* connection) {
            GUID adapter{};
            // Returning false goes on to the next connection, so only the adapter's own connection
            // ends the walk.
            if (FAILED(connection->GetAdapterId(&adapter)) || GuidFromGUID(adapter) != own) return false;
            INetwork* network = nullptr;
            GUID id{};
            if (SUCCEEDED(connection->GetNetwork(&network)) && network) {
                if (SUCCEEDED(network->GetNetworkId(&id))) found = Network(GuidFromGUID(id));
                network->Release();
            }
            // The walk stops at the first matching connection even when its network id could not
            // be read. In that case found stays a null Network.
            return true;
        });
        return found;
    });
}

bool Network::UpdateHomeGroup(const Network& network, const String& name, NetworkCategory category) {
    if (category == NetworkCategoryUnknown || network.IsNull()) return false;
    const REGSAM access = InView(Registry::kRegistryKeyAccess);
    // Both lists are opened with write access; if either cannot be opened, nothing is changed.
    Registry::KeyHandle home = Registry::Open(HKEY_LOCAL_MACHINE, String(kHomeGroupLocations) + String("\\Home"), access, true);
    Registry::KeyHandle work = Registry::Open(HKEY_LOCAL_MACHINE, String(kHomeGroupLocations) + String("\\Work"), access, true);
    if (home.IsNull() || work.IsNull()) return false;
    const String value = network.Id().ToString(1);
    // The network is removed from every list other than its own. Deleting only when the value
    // exists means a missing value is not a failure. For Home, the entry is deleted from Work if
    // present, and then Home is written.
    if (category != NetworkCategoryHome && Registry::ValueExists(home, value) && !Registry::DeleteValue(home, value))
        return false;
    if (category != NetworkCategoryWork && Registry::ValueExists(work, value) && !Registry::DeleteValue(work, value))
        return false;
    // Domain and Public end here, with the network in neither list.
    if (category != NetworkCategoryHome && category != NetworkCategoryWork) return true;
    const Registry::KeyHandle& list = category == NetworkCategoryHome ? home : work;
    // The write's own result is not checked; the read-back comparison decides success.
    Registry::WriteString(list, value, name);
    return Registry::ReadString(list, value) == name;
}

bool Network::IsInHomeGroupHome(const Network& network) {
    Registry::KeyHandle home =
        Registry::Open(HKEY_LOCAL_MACHINE, String(kHomeGroupLocations) + String("\\Home"), InView(KEY_READ), false);
    // The key is opened read-only, and only the value's presence is tested, not its content.
    return !network.IsNull() && Registry::ValueExists(home, network.Id().ToString(1));
}

}  // namespace Sxi::Networking
