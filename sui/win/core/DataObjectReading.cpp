// Taking a text or a file list out of any data object, also a foreign one: every read stays
// inside the block the object handed over.
#include <cstring>

#include "sui/win/core/DataObjects.h"
#include "sui/win/core/SuiStringSources.h"

namespace {

// An lindex of -1 asks for all of the data; only global memory is accepted.
FORMATETC GlobalContent(UINT format) {
    return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

IDataObject* AsDataObject(IUnknown* object) {
    void* data = nullptr;
    // Only S_OK counts; on success the caller holds one reference and releases it.
    if (!object || object->QueryInterface(IID_IDataObject, &data) != S_OK) return nullptr;
    return static_cast<IDataObject*>(data);
}

// Bytes are read one at a time, low byte first, so a field at any offset is read without an
// aligned load: 01 00 00 00 gives 1.
uint32_t LittleEndian32(const unsigned char* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Two bytes low first make one UTF-16 unit: 41 00 gives 0x0041.
WCHAR UnitAt(const unsigned char* at) { return static_cast<WCHAR>(at[0] | at[1] << 8); }

// A global block a data object handed over, locked for reading; unlocked and released at the end.
class ReceivedBlock {
public:
    // False (ERROR_FILE_NOT_FOUND) when the object has no such data in global memory.
    bool Get(IUnknown* object, UINT format) {
        IDataObject* data = AsDataObject(object);
        if (!data) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        FORMATETC wanted = GlobalContent(format);
        const HRESULT answer = data->GetData(&wanted, &medium_);
        data->Release();
        if (answer != S_OK) {
            // received_ stays false, so the destructor releases nothing the object did not hand
            // over.
            medium_ = STGMEDIUM{};
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        // Set before the type check: a medium of another type was still handed over and is
        // released at the end.
        received_ = true;
        if (medium_.tymed != TYMED_HGLOBAL) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        bytes_ = static_cast<const unsigned char*>(GlobalLock(medium_.hGlobal));
        if (!bytes_) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        // The size can exceed what the object wrote, so the readers stop at a terminator inside it
        // or at its end.
        size_ = GlobalSize(medium_.hGlobal);
        return true;
    }
    // Unlocking and releasing keep the error the reading ended with.
    ~ReceivedBlock() {
        const DWORD error = GetLastError();
        if (bytes_) GlobalUnlock(medium_.hGlobal);
        if (received_) ReleaseStgMedium(&medium_);
        SetLastError(error);
    }
    const unsigned char* Bytes() const { return bytes_; }
    SIZE_T Size() const { return size_; }

private:
    STGMEDIUM medium_{};
    bool received_ = false;
    const unsigned char* bytes_ = nullptr;
    SIZE_T size_ = 0;
};

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

}  // namespace

bool GetTextFromDataObject(IUnknown* dataObject, UINT format, SuiString& out) {
    out.Empty();
    if (!dataObject) return Fail(ERROR_INVALID_PARAMETER);
    ReceivedBlock block;
    if (!block.Get(dataObject, format)) return false;
    const unsigned char* bytes = block.Bytes();
    // CF_TEXT runs to the first zero byte, or to the block's end without one, and is converted
    // from ANSI.
    if (format == CF_TEXT) {
        const void* end = std::memchr(bytes, 0, block.Size());
        const SIZE_T count = end ? static_cast<SIZE_T>(static_cast<const unsigned char*>(end) - bytes) : block.Size();
        // The count is bounded before it is narrowed to int.
        if (count > static_cast<SIZE_T>(SuiString::kMaxCharacters)) return Fail(ERROR_OUTOFMEMORY);
        return AssignAnsi(out, reinterpret_cast<const char*>(bytes), static_cast<int>(count));
    }
    // Other formats are read as UTF-16: an odd trailing byte is dropped, and counting stops at the
    // first zero unit or the block's end.
    const SIZE_T units = block.Size() / sizeof(WCHAR);
    SIZE_T count = 0;
    while (count < units && UnitAt(bytes + count * sizeof(WCHAR)) != 0) ++count;
    if (count > static_cast<SIZE_T>(SuiString::kMaxCharacters)) return Fail(ERROR_OUTOFMEMORY);
    // An empty text succeeds with out already emptied.
    if (count == 0) return true;
    SuiString::BufferWriter writer(out, static_cast<int>(count));
    if (!writer.ok()) return Fail(ERROR_OUTOFMEMORY);
    std::memcpy(writer.Buffer(), bytes, count * sizeof(WCHAR));
    writer.SetLength(static_cast<int>(count));
    return true;
}

bool AssignFromDataObject(SuiString& out, IUnknown* dataObject, UINT format) {
    return GetTextFromDataObject(dataObject, format, out);
}

bool GetFileListFromDataObject(IUnknown* dataObject, StringList& list) {
    list.Clear();
    if (!dataObject) return Fail(ERROR_INVALID_PARAMETER);
    ReceivedBlock block;
    if (!block.Get(dataObject, CF_HDROP)) return false;
    constexpr SIZE_T kHeader = sizeof(DROPFILES);
    const unsigned char* bytes = block.Bytes();
    const SIZE_T size = block.Size();
    // Only wide names are read; an ANSI block counts as no file list.
    if (size <= kHeader || LittleEndian32(bytes + 16) == 0) return Fail(ERROR_FILE_NOT_FOUND);
    // pFiles, at offset 0, says where the names start; it must lie past the header and inside the
    // block.
    const SIZE_T offset = LittleEndian32(bytes + 0);
    if (offset < kHeader || offset >= size) return Fail(ERROR_INVALID_DATA);
    const SIZE_T units = (size - offset) / sizeof(WCHAR);
    const unsigned char* names = bytes + offset;
    SIZE_T at = 0;
    // Each name ends with a zero unit and an empty name ends the list: units a,0,b,c,0,0 give "a"
    // then "bc".
    while (at < units) {
        SIZE_T end = at;
        while (end < units && UnitAt(names + end * sizeof(WCHAR)) != 0) ++end;
        if (end == at) break;  // the empty name ends the list
        if (end == units) {
            // A name cut off by the block's end could name another file: the block is refused.
            list.Clear();
            return Fail(ERROR_INVALID_DATA);
        }
        const SIZE_T length = end - at;
        if (length > static_cast<SIZE_T>(SuiString::kMaxCharacters)) {
            list.Clear();
            return Fail(ERROR_OUTOFMEMORY);
        }
        SuiString name;
        SuiString::BufferWriter writer(name, static_cast<int>(length));
        if (!writer.ok()) {
            list.Clear();
            return Fail(ERROR_OUTOFMEMORY);
        }
        std::memcpy(writer.Buffer(), names + at * sizeof(WCHAR), length * sizeof(WCHAR));
        writer.SetLength(static_cast<int>(length));
        if (!list.Append(name.c_str(), name.GetLength())) return Fail(ERROR_OUTOFMEMORY);
        at = end + 1;
    }
    // A list whose last terminator meets the block's end, without the empty name, is accepted as
    // read.
    return true;
}

bool DataObjectHasFormat(IUnknown* dataObject, UINT format) {
    // Only QueryGetData is asked, so no data is fetched; S_OK alone counts as having the format.
    IDataObject* data = AsDataObject(dataObject);
    if (!data) return false;
    FORMATETC wanted = GlobalContent(format);
    const bool has = data->QueryGetData(&wanted) == S_OK;
    data->Release();
    return has;
}
