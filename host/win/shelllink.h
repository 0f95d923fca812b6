#pragma once
// Shell links (.lnk files) of the Windows stand-in: the shell-link class with its link and file
// interfaces, reading and writing the shell's binary link format (header, link information with
// the local target path, and the Unicode string data). Links made elsewhere resolve as long as
// they name a local target path.
//
// A target with an address scheme ("https://...", see hostwin::AddressScheme) is a link to an
// address, as the shell makes it from SetPath: it is saved as an item list in the Internet folder
// (our own item layout; the real shell's address items do not load here), GetPath answers S_FALSE
// with an empty text as for any target outside the file system, and Resolve has nothing to find.
// hostwin::ShellLinkAddress reads the address back for tests and tools.
#include <string>

#include "host/win/com.h"
#include "host/win/find.h"

extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkW;
extern const IID IID_IPersistFile;

constexpr DWORD SLGP_SHORTPATH = 0x1;
constexpr DWORD SLGP_UNCPRIORITY = 0x2;
constexpr DWORD SLGP_RAWPATH = 0x4;
constexpr DWORD SLR_NO_UI = 0x1;
constexpr DWORD SLR_NOUPDATE = 0x8;
constexpr DWORD SLR_NOSEARCH = 0x10;
constexpr DWORD SLR_NOTRACK = 0x20;
constexpr DWORD SLR_NOLINKINFO = 0x40;

constexpr DWORD STGM_READ = 0x0;
constexpr DWORD STGM_WRITE = 0x1;
constexpr DWORD STGM_READWRITE = 0x2;

struct IShellLinkW : IUnknown {
    // The target path (S_FALSE and an empty text when the link has none).
    virtual HRESULT GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW* findData, DWORD flags) = 0;
    virtual HRESULT SetPath(LPCWSTR file) = 0;
    virtual HRESULT GetDescription(LPWSTR name, int cch) = 0;
    virtual HRESULT SetDescription(LPCWSTR name) = 0;
    virtual HRESULT GetWorkingDirectory(LPWSTR dir, int cch) = 0;
    virtual HRESULT SetWorkingDirectory(LPCWSTR dir) = 0;
    virtual HRESULT GetArguments(LPWSTR args, int cch) = 0;
    virtual HRESULT SetArguments(LPCWSTR args) = 0;
    virtual HRESULT GetIconLocation(LPWSTR iconPath, int cch, int* icon) = 0;
    virtual HRESULT SetIconLocation(LPCWSTR iconPath, int icon) = 0;
    // S_OK when the target exists; S_FALSE when it cannot be found (without a window nothing is
    // searched for or asked).
    virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
};

struct IPersistFile : IUnknown {
    virtual HRESULT Load(LPCOLESTR fileName, DWORD mode) = 0;
    virtual HRESULT Save(LPCOLESTR fileName, BOOL remember) = 0;
};

namespace hostwin {
HRESULT CreateShellLink(REFIID riid, void** object);
// The address a saved link points at (UTF-8); empty for a link to a path or a file that is no link.
std::string ShellLinkAddress(LPCWSTR linkPath);
}  // namespace hostwin
