// Switching an adapter on and off through the system's network-connections manager.
#include "host/win/com.h"
#include "host/win/netcon.h"
#include "sxi/core/Guid.h"
#include "sxi/core/net/Adapter.h"
#include "sxi/win/net/AdapterDevices.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi::Networking {

namespace {

// Connects or disconnects the connection of the adapter with this GUID, if the manager has one.
void SwitchConnection(const GUID& adapter, bool enable) {
    INetConnectionManager* manager = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ConnectionManager, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_NO_CODE_DOWNLOAD,
                                IID_INetConnectionManager, reinterpret_cast<void**>(&manager))))
        return;
    IEnumNetConnection* connections = nullptr;
    if (SUCCEEDED(manager->EnumConnections(NCME_DEFAULT, &connections)) && connections) {
        bool matched = false;
        INetConnection* connection = nullptr;
        ULONG fetched = 0;
        while (!matched && connections->Next(1, &connection, &fetched) == S_OK && fetched == 1) {
            NETCON_PROPERTIES* properties = nullptr;
            if (SUCCEEDED(connection->GetProperties(&properties)) && properties) {
                if (IsEqualGUID(properties->guidId, adapter)) {
                    matched = true;
                    // The outcome is read from the device's state afterwards.
                    (void)(enable ? connection->Connect() : connection->Disconnect());
                }
                CoTaskMemFree(properties->pszwName);
                CoTaskMemFree(properties->pszwDeviceName);
                CoTaskMemFree(properties);
            }
            connection->Release();
        }
        connections->Release();
    }
    manager->Release();
}

}  // namespace

bool Adapter::SetEnabled(bool enable) {
    if (IsEmpty()) return false;
    GUID adapter = ToGUID(Guid::Parse(Id()));
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SwitchConnection(adapter, enable);
    // Balanced only after an initialisation of our own (S_FALSE included).
    if (SUCCEEDED(init)) CoUninitialize();
    return _GetIsAdapterEnabled(Id()) == enable;
}

}  // namespace Sxi::Networking
