#pragma once
// The walk over the computer's network devices that adapter discovery, classification, names and
// the enabled state share (Windows only): the present devices of the "Net" setup classes that the
// device manager shows and that have a network-configuration id, in the system's order.
#include <functional>

#include "host/win/setupapi.h"
#include "sxi/core/String.h"
#include "sxi/core/net/Adapter.h"

namespace Sxi {

// Called for each device with its id (the GUID upper case with braces); true stops the walk and
// leaves the device's set open for the visitor, who must destroy it.
using NetDeviceVisitor = std::function<bool(HDEVINFO set, const SP_DEVINFO_DATA& device, const String& id)>;
// True when a visitor stopped the walk. `caller` names the operation in the trace of a failed
// node-status read.
bool WalkNetDevices(const char* caller, const NetDeviceVisitor& visit);

// The device whose id text is exactly this one (upper case, braces): its open set, which the caller
// destroys, its device record and its setup class.
bool _GetAdapterContext(const String& id, HDEVINFO* set, SP_DEVINFO_DATA* device, GUID* classGuid);

// A value of the device's driver key read into a zero-filled buffer of `bufferBytes` bytes; false
// when the key or the value cannot be read.
bool ReadDriverValue(HDEVINFO set, SP_DEVINFO_DATA& device, const char16_t* name, size_t bufferBytes, String& value);

// Destroys a device set when the object goes.
class DeviceSetHolder {
public:
    explicit DeviceSetHolder(HDEVINFO set) : set_(set) {}
    ~DeviceSetHolder() {
        if (set_ != INVALID_HANDLE_VALUE && set_) SetupDiDestroyDeviceInfoList(set_);
    }
    DeviceSetHolder(const DeviceSetHolder&) = delete;
    DeviceSetHolder& operator=(const DeviceSetHolder&) = delete;

private:
    HDEVINFO set_;
};

}  // namespace Sxi

namespace Sxi::Networking {
// The kind of the device with this id (the classifier); 0x80000000 when nothing is known of it.
AdapterType _GetAdapterType(const String& id);
// The device of this id exists and is not disabled.
bool _GetIsAdapterEnabled(const String& id);
}  // namespace Sxi::Networking
