// Any bytes as a shell link file: loading and reading it back must neither crash nor read
// outside the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/shelllink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One simulated machine serves every run, and each run overwrites the same file on its disk.
    static sim::ScopedMachine machine;
    // The static initialiser runs CoInitialize once for the whole run; the flag only forces that
    // call.
    static const bool initialised = CoInitialize(nullptr) == S_OK;
    (void)initialised;
    machine->disk().WriteFile("C:\\fuzz.lnk", std::string(reinterpret_cast<const char*>(data), size));
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return 0;
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    // Each getter below writes into the same buffer and its output is discarded, so only the
    // reading of the loaded link is exercised.
    if (SUCCEEDED(file->Load(u"C:\\fuzz.lnk", STGM_READ))) {
        WCHAR text[MAX_PATH];
        int icon = 0;
        link->GetPath(text, MAX_PATH, nullptr, SLGP_SHORTPATH);
        link->GetArguments(text, MAX_PATH);
        link->GetIconLocation(text, MAX_PATH, &icon);
        link->Resolve(nullptr, SLR_NO_UI);
        // Saving to a second path leaves the fuzzed input file as it was.
        file->Save(u"C:\\fuzz-again.lnk", FALSE);
    }
    file->Release();
    link->Release();
    return 0;
}
