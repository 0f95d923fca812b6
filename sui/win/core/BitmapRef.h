#pragma once
// A holder of one bitmap of the framework's image service: a bitmap named by a resource
// identifier (decoded on first use by the image service) or one made from image data. Holders are
// not copied; each lets go of its bitmap when it is pointed elsewhere or destroyed.
//
// Until the image service exists this holds what a bitmap will be made from: the identifier text,
// or a copy of the data.
#include <cstdint>

#include "host/win/types.h"
#include "sui/core/SuiString.h"

class BitmapRef {
public:
    BitmapRef() = default;
    BitmapRef(const BitmapRef&) = delete;
    BitmapRef& operator=(const BitmapRef&) = delete;
    ~BitmapRef() { Release(); }

    // Lets go of the current bitmap and holds the one the identifier names; false (holding
    // nothing) when it cannot be kept.
    bool Load(const WCHAR* identifier);
    // Lets go of the current bitmap and holds one made from `length` bytes of image data.
    bool LoadFromMemory(const void* bytes, int length);
    void Release();

    bool IsEmpty() const { return !named_ && !data_; }
    // The identifier text; "" for a bitmap from data or none.
    const WCHAR* GetName() const { return name_.c_str(); }
    // The image data a bitmap from data was made from (null and 0 otherwise).
    const uint8_t* GetData() const { return data_; }
    int GetDataSize() const { return dataSize_; }

private:
    SuiString name_;
    bool named_ = false;
    uint8_t* data_ = nullptr;
    int dataSize_ = 0;
};
