#include "sui/win/core/BitmapRef.h"

#include <cstdlib>
#include <cstring>

bool BitmapRef::Load(const WCHAR* identifier) {
    Release();
    if (!name_.Assign(identifier ? identifier : u"")) return false;
    named_ = true;
    return true;
}

bool BitmapRef::LoadFromMemory(const void* bytes, int length) {
    Release();
    if (!bytes || length <= 0) return false;
    data_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (!data_) {
        SetLastError(ERROR_OUTOFMEMORY);
        return false;
    }
    std::memcpy(data_, bytes, static_cast<size_t>(length));
    dataSize_ = length;
    return true;
}

void BitmapRef::Release() {
    name_.Free();
    named_ = false;
    std::free(data_);
    data_ = nullptr;
    dataSize_ = 0;
}
