/*
 * Implements the connections-manager COM class. EnumConnections makes one Connection per present,
 * non-hidden adapter and wraps them in a ComEnumerator. Each Connection keeps only an adapter id
 * and looks the adapter up in the current network on every call, so its properties follow later
 * changes, and GetProperties fails once the adapter is gone. CreateConnectionManager is the class
 * factory.
 */
#include "host/win/netcon.h"

#include <cstring>

#include "host/win/inject.h"
#include "host/win/netcommon.h"
#include "host/win/wide.h"

const CLSID CLSID_ConnectionManager = {0xBA126AD1, 0x2166, 0x11D1, {0xB1, 0xD0, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
const IID IID_INetConnectionManager = {0xC08956A2, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
const IID IID_IEnumNetConnection = {0xC08956A0, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
const IID IID_INetConnection = {0xC08956A1, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};

namespace hostwin {
namespace {

// Returns a terminated UTF-16 copy in CoTaskMemAlloc memory, which the caller frees with
// CoTaskMemFree.
LPWSTR TaskText(const std::string& text) {
    std::u16string wide = FromUtf8(text);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return copy;
}

class Connection : public INetConnection, public ComObjectBase {
public:
    explicit Connection(std::string adapterId) : adapterId_(std::move(adapterId)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<INetConnection>(this, riid, IID_INetConnection, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT Connect() override { return Switch("INetConnection::Connect", true); }
    HRESULT Disconnect() override { return Switch("INetConnection::Disconnect", false); }

    HRESULT GetProperties(NETCON_PROPERTIES** properties) override {
        if (!properties) return E_POINTER;
        // The injected failure is checked before the adapter lookup, so it fires even for a
        // vanished adapter.
        if (auto code = InjectedCode("INetConnection::GetProperties")) return HresultOf(*code);
        auto adapter = CurrentNetwork().FindById(adapterId_);
        // The adapter may have left the network since the enumeration.
        if (!adapter) return E_FAIL;
        auto* record = static_cast<NETCON_PROPERTIES*>(CoTaskMemAlloc(sizeof(NETCON_PROPERTIES)));
        // Zeroing leaves dwCharacter and both class ids at zero.
        std::memset(record, 0, sizeof *record);
        // An adapter id that is not GUID text gives a zeroed GUID rather than a failure.
        record->guidId = GuidFromText(adapter->id).value_or(GUID{});
        record->pszwName = TaskText(adapter->connection);
        record->pszwDeviceName = TaskText(adapter->description);
        // A disabled adapter reports disconnected before its link is looked at.
        record->Status = !adapter->Enabled() ? NCS_DISCONNECTED
                         : adapter->LinkUp() ? NCS_CONNECTED
                                             : NCS_MEDIA_DISCONNECTED;
        record->MediaType = NCM_LAN;
        *properties = record;
        return S_OK;
    }

private:
    // The injected code comes first. SetEnabled returning false, for example for an unknown id,
    // becomes E_FAIL.
    HRESULT Switch(const char* point, bool enable) {
        if (auto code = InjectedCode(point)) return HresultOf(*code);
        return CurrentNetwork().SetEnabled(adapterId_, enable) ? S_OK : E_FAIL;
    }

    std::string adapterId_;
};

class Manager : public INetConnectionManager, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<INetConnectionManager>(this, riid, IID_INetConnectionManager, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    // The flags are ignored: hidden adapters are skipped even when NCME_HIDDEN is passed.
    HRESULT EnumConnections(NETCONMGR_ENUM_FLAGS, IEnumNetConnection** connections) override {
        if (!connections) return E_POINTER;
        *connections = nullptr;
        if (auto code = InjectedCode("INetConnectionManager::EnumConnections")) return HresultOf(*code);
        std::vector<INetConnection*> items;
        // Each new Connection's first reference goes to the enumerator, whose destructor releases
        // it.
        for (auto& adapter : CurrentNetwork().Adapters())
            if (adapter.present && !adapter.hidden) items.push_back(new Connection(adapter.id));
        *connections = new ComEnumerator<IEnumNetConnection, INetConnection>(IID_IEnumNetConnection, std::move(items),
                                                                             "IEnumNetConnection::Next");
        return S_OK;
    }
};

}  // namespace

// Creates the object, answers the interface asked for, and drops the creation reference.
HRESULT CreateConnectionManager(REFIID riid, void** object) { return MakeComObject<Manager>(riid, object); }

}  // namespace hostwin
