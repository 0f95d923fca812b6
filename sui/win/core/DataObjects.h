#pragma once
// The framework's OLE data objects and the helpers that read any data object: a text in a
// clipboard format (TextDataObject) and a list of file names in the shell's CF_HDROP form
// (FileListDataObject). Both offer HGLOBAL media only, hand the block over to the receiver
// (ReleaseStgMedium frees it) and count their references plainly: they live on the UI thread.
#include "host/win/clipboard.h"
#include "host/win/ole.dragdrop.h"
#include "sui/core/PtrArray.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/Seams.h"

// Behaviour both data objects share: reference counting, the medium and index checks, and the
// operations they do not support.
class DataObjectBase : public IDataObject {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** advises) override;

protected:
    ~DataObjectBase() override = default;
    virtual bool Offers(UINT format) const = 0;
    // A new global block with the data in that (offered) format, or null when memory runs out.
    virtual HGLOBAL Render(UINT format) const = 0;

private:
    ULONG references_ = 1;
};

class TextDataObject : public DataObjectBase {
public:
    // Reference count 1; null when memory runs out.
    static TextDataObject* Create(const WCHAR* text, UINT format);

    UINT GetFormat() const { return format_; }
    const SuiString& GetText() const { return text_; }

protected:
    // CF_TEXT and CF_UNICODETEXT stand for each other; any other format offers itself only.
    bool Offers(UINT format) const override;
    HGLOBAL Render(UINT format) const override;

private:
    TextDataObject(UINT format) : format_(format) {}
    UINT format_;
    SuiString text_;
};

class FileListDataObject : public DataObjectBase {
public:
    // The non-empty paths in order, reference count 1; null when memory runs out.
    static FileListDataObject* Create(const WCHAR* const* paths, int count);

    const StringList& GetPaths() const { return paths_; }

protected:
    bool Offers(UINT format) const override { return format == CF_HDROP; }
    // DROPFILES (names at 20, point 0,0, client area, wide names), the names, one more terminator.
    HGLOBAL Render(UINT format) const override;

private:
    FileListDataObject() = default;
    StringList paths_;
};

// The creation helpers under the names the framework uses (new objects with one reference); the
// text one is CreateTextDataObject (Seams.h), whose factory makes TextDataObjects.
IDataObject* CreateFileListDataObject(const WCHAR* const* paths, int count);
// The text data object factory the element base uses (an IUnknown of a new TextDataObject).
IUnknown* NewTextDataObject(const WCHAR* text, UINT format);

// Reading any data object. Both empty their output first; a null object fails with
// ERROR_INVALID_PARAMETER; a missing format fails with ERROR_FILE_NOT_FOUND; they set the
// thread's last error and answer false on failure.
// The text in a format: for CF_TEXT the ANSI bytes up to the first zero within the block, for any
// other format the UTF-16 units up to the first 0 within the block.
bool GetTextFromDataObject(IUnknown* dataObject, UINT format, SuiString& out);
// The names of a wide CF_HDROP block in order. A names offset below the 20-byte header or outside
// the block, or a name that runs to the block's end without its terminator, fails with
// ERROR_INVALID_DATA; nothing is read outside the block.
bool GetFileListFromDataObject(IUnknown* dataObject, StringList& list);
// The object's QueryGetData accepts the format as content, index -1, in global memory.
bool DataObjectHasFormat(IUnknown* dataObject, UINT format);
