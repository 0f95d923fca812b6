// Arbitrary bytes as the CF_HDROP block of a data object from elsewhere, read with
// GetFileListFromDataObject: nothing is read outside the block, a block it accepts gives names
// without terminators inside them, and the same block read as text stays inside it too.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/win/core/DataObjects.h"

namespace {

using fuzzsupport::Check;

// Hands out a copy of one block in global memory of exactly its size.
class BlockData : public IDataObject {
public:
    BlockData(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IDataObject) && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *object = static_cast<IDataObject*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetData(FORMATETC*, STGMEDIUM* medium) override {
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, size_);
        if (!block) return STG_E_MEDIUMFULL;
        if (size_) std::memcpy(block, bytes_, size_);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return S_OK; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    const uint8_t* bytes_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    if (size > (1 << 16)) return 0;
    BlockData object(data, size);
    StringList names;
    if (GetFileListFromDataObject(&object, names)) {
        size_t total = 0;
        for (int i = 0; i < names.GetCount(); ++i) {
            const SuiString& name = *names.GetAt(i);
            Check(name.GetLength() > 0);
            for (int k = 0; k < name.GetLength(); ++k) Check(name.GetAt(k) != 0);
            total += (static_cast<size_t>(name.GetLength()) + 1) * sizeof(WCHAR);
        }
        Check(total <= size);
    } else {
        Check(names.GetCount() == 0);
    }
    SuiString text;
    if (GetTextFromDataObject(&object, CF_UNICODETEXT, text)) Check(static_cast<size_t>(text.GetLength()) * 2 <= size);
    GetTextFromDataObject(&object, CF_TEXT, text);
    return 0;
}
