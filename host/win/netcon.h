#pragma once
// The network-connections manager of the Windows stand-in (the connections folder's COM class),
// over the simulated machine's adapters: one LAN connection per present, visible adapter, disabled
// ones included.
//
// Kept from the platform: the class is created in a local server; Next hands out one reference per
// connection and answers S_FALSE when fewer remain than asked; GetProperties answers a record and
// texts the caller frees with CoTaskMemFree; Disconnect of a LAN connection disables the device
// (problem 22: the link and the address go), Connect enables it again; the status is
// NCS_DISCONNECTED for a disabled device, NCS_MEDIA_DISCONNECTED without a cable, else NCS_CONNECTED.
// Not kept: dial-up connections, renaming, deleting, the user-interface objects.
// Failure switches: "INetConnectionManager::EnumConnections", "IEnumNetConnection::Next",
// "INetConnection::GetProperties", "INetConnection::Connect", "INetConnection::Disconnect".
#include "host/win/com.h"

extern const CLSID CLSID_ConnectionManager;
extern const IID IID_INetConnectionManager;
extern const IID IID_IEnumNetConnection;
extern const IID IID_INetConnection;

constexpr DWORD CLSCTX_NO_CODE_DOWNLOAD = 0x400;

enum NETCONMGR_ENUM_FLAGS { NCME_DEFAULT = 0x0, NCME_HIDDEN = 0x1 };

enum NETCON_STATUS {
    NCS_DISCONNECTED = 0,
    NCS_CONNECTING = 1,
    NCS_CONNECTED = 2,
    NCS_DISCONNECTING = 3,
    NCS_HARDWARE_NOT_PRESENT = 4,
    NCS_HARDWARE_DISABLED = 5,
    NCS_HARDWARE_MALFUNCTION = 6,
    NCS_MEDIA_DISCONNECTED = 7,
};

enum NETCON_MEDIATYPE { NCM_NONE = 0, NCM_DIRECT = 1, NCM_ISDN = 2, NCM_LAN = 3, NCM_PHONE = 4 };

struct NETCON_PROPERTIES {
    GUID guidId;
    LPWSTR pszwName;
    LPWSTR pszwDeviceName;
    NETCON_STATUS Status;
    NETCON_MEDIATYPE MediaType;
    DWORD dwCharacter;
    CLSID clsidThisObject;
    CLSID clsidUiObject;
};

struct INetConnection : IUnknown {
    virtual HRESULT Connect() = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT GetProperties(NETCON_PROPERTIES** properties) = 0;
};

struct IEnumNetConnection : IUnknown {
    virtual HRESULT Next(ULONG count, INetConnection** connections, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumNetConnection** clone) = 0;
};

struct INetConnectionManager : IUnknown {
    virtual HRESULT EnumConnections(NETCONMGR_ENUM_FLAGS flags, IEnumNetConnection** connections) = 0;
};

namespace hostwin {
HRESULT CreateConnectionManager(REFIID riid, void** object);
}  // namespace hostwin
