// The shell's side of a file drop: the scripted user offers a file list as the shell does (a
// CF_HDROP block of wide names) from a data object of its own, so a fault in the program's own
// data objects cannot hide a fault in its reading of the shell's.
#include <atomic>
#include <cstring>

#include "tools/scripted-user/ScriptedUser.h"
#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/com.h"
#include "host/win/memory.h"
#include "host/win/ole.dragdrop.h"
#include "host/win/ole.h"

namespace scripted {
namespace {

std::vector<uint8_t> FileListBlock(const std::vector<std::u16string>& paths) {
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::vector<uint8_t> block(sizeof header);
    std::memcpy(block.data(), &header, sizeof header);
    auto append = [&](std::u16string_view text) {
        const size_t at = block.size();
        block.resize(at + (text.size() + 1) * sizeof(char16_t));
        std::memcpy(block.data() + at, text.data(), text.size() * sizeof(char16_t));
    };
    for (const std::u16string& path : paths) append(path);
    append(u"");
    return block;
}

class ShellFileList : public IDataObject {
public:
    explicit ShellFileList(std::vector<uint8_t> block) : block_(std::move(block)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDataObject)) return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDataObject*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium) return E_INVALIDARG;
        if (HRESULT fit = QueryGetData(format); fit != S_OK) return fit;
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block_.size());
        if (!memory) return STG_E_MEDIUMFULL;
        std::memcpy(GlobalLock(memory), block_.data(), block_.size());
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;  // the receiver owns the block
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override {
        if (!format) return E_INVALIDARG;
        if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (format->lindex != -1) return DV_E_LINDEX;
        if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        return S_OK;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (!out) return E_INVALIDARG;
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    virtual ~ShellFileList() = default;
    std::vector<uint8_t> block_;
    std::atomic<ULONG> references_{1};
};

// Drops once the button is up, as the shell's drag does; Escape cancels.
class ShellDropSource : public IDropSource {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDropSource)) return E_NOINTERFACE;
        *object = static_cast<IDropSource*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }  // lives on the caller's stack for the whole drag
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keyState) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

std::optional<DWORD> ScriptedUser::DropFiles(const std::vector<std::u16string>& paths, POINT point) {
    if (paths.empty()) {
        Fail("no files to drop");
        return std::nullopt;
    }
    // The drag began in the shell, outside the program's windows: the button is already down
    // when the pointer arrives, so only the travel and the release pass through the input stream.
    const HRESULT initialised = OleInitialize(nullptr);
    if (FAILED(initialised)) {
        Fail("OleInitialize failed on the shell's thread");
        return std::nullopt;
    }
    machine_.State<sim::Keyboard>().SetDown(VK_LBUTTON, true);
    sim::InputStream& input = machine_.State<sim::InputStream>();
    input.MoveTo(point.x, point.y);
    input.ButtonUp();
    auto* files = new ShellFileList(FileListBlock(paths));
    ShellDropSource source;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result =
        DoDragDrop(files, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    files->Release();
    OleUninitialize();
    if (result != DRAGDROP_S_DROP && result != DRAGDROP_S_CANCEL) {
        Fail("the shell's drag failed");
        return std::nullopt;
    }
    WaitIdle();
    return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

}  // namespace scripted
