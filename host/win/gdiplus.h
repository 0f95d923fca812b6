#pragma once
// GDI+ start and shut-down of the Windows stand-in. The stand-in counts the started sessions of
// the simulated process; GDI+ drawing itself is not offered.
//
// Kept from the platform: the version must be 1, 2 or 3 (else UnsupportedGdiplusVersion); a null
// token or input, or a suppressed background thread without an output record, is an
// InvalidParameter; each successful start gives a distinct non-zero token that GdiplusShutdown
// takes back (an unknown token is ignored).
// Failure switch: "GdiplusStartup" (the armed value is the Status answered, e.g. 1 GenericError).
#include "host/win/types.h"

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

using DebugEventProc = void (*)(int level, char* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

}  // namespace Gdiplus

namespace hostwin {
// How many GDI+ sessions of the current machine's process are started and not shut down.
int GdiplusSessionCount();
}  // namespace hostwin
