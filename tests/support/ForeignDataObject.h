#pragma once
// A data object from elsewhere, for tests and fuzz targets of the readers of dropped data: it
// answers every request with a copy of one hand-made block, in global memory of exactly the
// block's size, in whatever medium it was told to use (TYMED_HGLOBAL by default), or with a set
// error. It lives on the stack: references are only counted.
#include <cstring>
#include <vector>

#include "host/win/ole.dragdrop.h"

namespace testsupport {

class ForeignDataObject : public IDataObject {
public:
    explicit ForeignDataObject(std::vector<unsigned char> bytes) : block(std::move(bytes)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IDataObject) && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT GetData(FORMATETC*, STGMEDIUM* medium) override {
        if (answer != S_OK) return answer;
        medium->tymed = tymed;
        medium->pUnkForRelease = nullptr;
        medium->hGlobal = nullptr;
        if (tymed != TYMED_HGLOBAL) return S_OK;
        medium->hGlobal = GlobalAlloc(GMEM_FIXED, block.size());
        if (!medium->hGlobal) return STG_E_MEDIUMFULL;
        if (!block.empty()) std::memcpy(medium->hGlobal, block.data(), block.size());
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

    std::vector<unsigned char> block;
    DWORD tymed = TYMED_HGLOBAL;
    HRESULT answer = S_OK;
    ULONG references = 1;
};

}  // namespace testsupport
