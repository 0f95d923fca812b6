/*
 * Implements OLE data objects that hand their data to a receiver as a new global memory block. The
 * shared base answers the COM calls: GetData first runs QueryGetData's checks, then asks the
 * subclass's Render for a block in the requested format. The receiver owns that block.
 * TextDataObject renders its string either as ANSI bytes or as UTF-16 units. FileListDataObject
 * renders a DROPFILES header followed by its wide path names. Both Create functions return an
 * object holding one reference, and they release it again if filling it fails.
 */
#include "sui/win/core/DataObjects.h"

#include <cstring>
#include <new>

#include "host/win/codepages.h"
#include "host/win/memory.h"

namespace {

// Writes the value low byte first, so 20 becomes the bytes 20, 0, 0, 0; the block is built byte by
// byte rather than through a struct.
void PutLittleEndian32(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

// ---- Shared behaviour -------------------------------------------------------------------------

HRESULT DataObjectBase::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IDataObject) && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

// The object deletes itself when the count drops to zero; the value returned is the count left
// after the decrement.
ULONG DataObjectBase::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT DataObjectBase::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    // Only whole-content requests are served; any other index gets DV_E_LINDEX.
    if (format->lindex != -1) return DV_E_LINDEX;
    // tymed is a bit mask, so a request that also names other media is still accepted as long as
    // HGLOBAL is among them.
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (!Offers(format->cfFormat)) return DV_E_FORMATETC;
    return S_OK;
}

HRESULT DataObjectBase::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    // Any non-S_OK answer from the checks is passed back unchanged, so GetData and QueryGetData
    // fail with the same codes.
    if (HRESULT test = QueryGetData(format); test != S_OK) return test;
    HGLOBAL block = Render(format->cfFormat);
    // Render returns null only when allocation or conversion fails, and that is reported as
    // STG_E_MEDIUMFULL.
    if (!block) return STG_E_MEDIUMFULL;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // The receiver owns the block: ReleaseStgMedium frees it.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT DataObjectBase::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }

HRESULT DataObjectBase::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) {
    if (!in || !out) return E_INVALIDARG;
    *out = *in;
    // The copy drops any target device, so the caller sees the same format with no device.
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT DataObjectBase::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT DataObjectBase::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
HRESULT DataObjectBase::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT DataObjectBase::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT DataObjectBase::EnumDAdvise(IEnumSTATDATA** advises) {
    if (advises) *advises = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---- Text -------------------------------------------------------------------------------------

TextDataObject* TextDataObject::Create(const WCHAR* text, UINT format) {
    auto* object = new (std::nothrow) TextDataObject(format);
    if (!object) return nullptr;
    // Null text becomes an empty text; if the copy fails, Release takes the count from 1 to 0 and
    // deletes the half-built object.
    if (!object->text_.Assign(text ? text : u"")) {
        object->Release();
        return nullptr;
    }
    return object;
}

bool TextDataObject::Offers(UINT format) const {
    // If the object was made with either standard text format, it offers both: made with CF_TEXT,
    // a CF_UNICODETEXT request is accepted. Made with any other format, it accepts that format
    // alone.
    const bool standard = format_ == CF_TEXT || format_ == CF_UNICODETEXT;
    if (standard) return format == CF_TEXT || format == CF_UNICODETEXT;
    return format == format_;
}

HGLOBAL TextDataObject::Render(UINT format) const {
    // The count includes the terminator, so both conversions and the copy below also write the
    // trailing zero; for "ab", units is 3.
    const int units = text_.GetLength() + 1;
    if (format == CF_TEXT) {
        // The first call only measures the output; for "ab" in a single-byte code page it returns
        // 3 bytes.
        int bytes = WideCharToMultiByte(CP_ACP, 0, text_.c_str(), units, nullptr, 0, nullptr, nullptr);
        if (bytes <= 0) return nullptr;
        HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
        if (!block) return nullptr;
        // The second call fills the block; if it fails, the block is freed so nothing leaks to the
        // caller.
        if (WideCharToMultiByte(CP_ACP, 0, text_.c_str(), units, static_cast<char*>(block), bytes, nullptr, nullptr) <= 0) {
            GlobalFree(block);
            return nullptr;
        }
        return block;
    }
    // Every format other than CF_TEXT gets the raw UTF-16 units; "ab" takes 3 units, so 6 bytes.
    const SIZE_T size = static_cast<SIZE_T>(units) * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (block) std::memcpy(block, text_.c_str(), size);
    return block;
}

IUnknown* NewTextDataObject(const WCHAR* text, UINT format) {
    return static_cast<IDataObject*>(TextDataObject::Create(text, format));
}

// ---- File names -------------------------------------------------------------------------------

FileListDataObject* FileListDataObject::Create(const WCHAR* const* paths, int count) {
    auto* object = new (std::nothrow) FileListDataObject;
    if (!object) return nullptr;
    // A null array adds no paths, and null or empty entries are skipped, so an object with no
    // paths is still valid.
    for (int i = 0; paths && i < count; ++i) {
        if (!paths[i] || !paths[i][0]) continue;
        if (!object->paths_.Append(paths[i])) {
            object->Release();
            return nullptr;
        }
    }
    return object;
}

HGLOBAL FileListDataObject::Render(UINT) const {
    constexpr SIZE_T kHeader = sizeof(DROPFILES);
    // The header plus one extra zero unit that ends the list; each name below adds its own
    // terminator. For the single name "C:\a", the size is 20 + 2 + 10 = 32 bytes.
    SIZE_T size = kHeader + sizeof(WCHAR);
    for (int i = 0; i < paths_.GetCount(); ++i)
        size += (static_cast<SIZE_T>(paths_.GetAt(i)->GetLength()) + 1) * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    if (!block) return nullptr;
    auto* bytes = static_cast<unsigned char*>(block);
    // pFiles: the names start right after the header.
    PutLittleEndian32(bytes + 0, static_cast<uint32_t>(kHeader));  // pFiles
    // fWide sits at byte 16, after pFiles (4 bytes), pt (8) and fNC (4); setting it to 1 marks the
    // names as UTF-16.
    PutLittleEndian32(bytes + 16, 1);                               // fWide; pt and fNC stay 0
    SIZE_T at = kHeader;
    for (int i = 0; i < paths_.GetCount(); ++i) {
        const SuiString& path = *paths_.GetAt(i);
        const SIZE_T length = (static_cast<SIZE_T>(path.GetLength()) + 1) * sizeof(WCHAR);
        // Each name is copied with its own terminator, so the names sit back to back, each ending
        // in a zero unit.
        std::memcpy(bytes + at, path.c_str(), length);
        at += length;
    }
    return block;  // the final terminator is the zeroed last unit
}

IDataObject* CreateFileListDataObject(const WCHAR* const* paths, int count) {
    return FileListDataObject::Create(paths, count);
}
