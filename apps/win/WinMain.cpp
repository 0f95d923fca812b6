// The process entry of the Windows program.
#include <clocale>

#include "apps/win/WinApplication.h"
#include "host/win/library.h"
#include "host/win/librarysearch.h"
#include "host/win/mitigations.h"
#include "host/win/ole.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/SuiElements.h"
#include "sxi/core/Library.h"

namespace {

// Libraries loaded by name come from the system folder only: the program runs elevated from the
// folder it was downloaded to, where anyone may have left a library of a system library's name,
// and from a current folder it does not choose. The call came with Windows 8 and with an update of
// Vista and 7; without it only the current folder leaves the search, and the program's own folder
// is still searched first.
void LimitLibrarySearch(HMODULE kernel) {
    if (auto setDefault = ProcAs<BOOL(DWORD)>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
        if (setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    if (auto setDirectory = ProcAs<BOOL(LPCWSTR)>(GetProcAddress(kernel, "SetDllDirectoryW"))) setDirectory(u"");
}

// The mitigations the system offers: the library search limited, data execution prevention on,
// the process ended on heap corruption. Older systems lack the functions; nothing here can fail
// the start.
void SetProcessPolicies() {
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    if (!kernel) return;
    LimitLibrarySearch(kernel);
    if (auto setDep = ProcAs<BOOL(DWORD)>(GetProcAddress(kernel, "SetProcessDEPPolicy"))) setDep(PROCESS_DEP_ENABLE);
    if (auto setHeap = ProcAs<BOOL(HANDLE, HEAP_INFORMATION_CLASS, void*, SIZE_T)>(GetProcAddress(kernel, "HeapSetInformation")))
        setHeap(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
    FreeLibrary(kernel);
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    SetProcessPolicies();
    std::setlocale(LC_ALL, "");
    const HRESULT ole = OleInitialize(nullptr);
    if (FAILED(ole)) return ole;
    int exitCode = E_FAIL;
    if (Sxi::Initialize()) {
        if (SuiInitialize(true)) {
            // Every element type of the markup vocabulary, before any screen is read.
            if (RegisterSuiElements()) exitCode = RunWinApplication(Sxi::String(commandLine ? commandLine : u""));
            SuiUninitialize();
        }
        Sxi::Uninitialize();
    }
    OleUninitialize();
    return exitCode;
}
