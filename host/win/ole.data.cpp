// Storage media and clipboard format names of OLE data transfer.
#include "host/win/messages.h"
#include "host/win/ole.dragdrop.h"

const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (!medium) return;
    IUnknown* releaser = medium->pUnkForRelease;
    switch (medium->tymed) {
    case TYMED_HGLOBAL:
        if (!releaser && medium->hGlobal) GlobalFree(medium->hGlobal);
        break;
    case TYMED_FILE:
        if (!releaser && medium->lpszFileName) CoTaskMemFree(medium->lpszFileName);
        break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        if (medium->pstm) medium->pstm->Release();
        break;
    default: break;
    }
    if (releaser) releaser->Release();
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

// Clipboard formats and window messages are names in one table of the platform.
UINT RegisterClipboardFormatW(LPCWSTR name) { return RegisterWindowMessageW(name); }
