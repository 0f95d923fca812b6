// The Mac half of Sxi::Guid: new identifiers from CFUUID.
#include "sxi/core/Guid.h"
#include "sxi/mac/system/Conversions.h"

namespace Sxi {

namespace MacOsX {

Guid GuidFromCFUUID(CFUUIDRef uuid) {
    if (!uuid) return Guid();
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    return Guid::FromBytes(&bytes, 16);
}

}  // namespace MacOsX

Guid Guid::Create() {
    MacOsX::CFHolder uuid = MacOsX::CFHolder::Adopt(CFUUIDCreate(kCFAllocatorDefault));
    return MacOsX::GuidFromCFUUID(uuid.As<CFUUIDRef>());
}

}  // namespace Sxi
