/*
 * Counts the calling thread's OleInitialize calls on top of its COM apartment, so each counted
 * call pairs with one OleUninitialize.
 */
#include "host/win/ole.h"

#include "host/win/inject.h"

namespace {
thread_local int oleCount = 0;
}  // namespace

int hostwin::OleInitCount() { return oleCount; }

HRESULT OleInitialize(LPVOID) {
    if (auto code = hostwin::InjectedCode("OleInitialize"))
        return static_cast<int32_t>(*code) < 0 ? static_cast<HRESULT>(*code) : HRESULT_FROM_WIN32(*code);
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (com < 0) return com;
    return ++oleCount == 1 ? S_OK : S_FALSE;
}

void OleUninitialize() {
    // An unmatched call is ignored, leaving COM's count alone.
    if (oleCount == 0) return;
    --oleCount;
    CoUninitialize();
}
