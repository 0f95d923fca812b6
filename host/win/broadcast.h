#pragma once
// Notifications without waiting (SendNotifyMessageW) in the Windows stand-in, and the record of
// the broadcasts a program made, so tests can see how many settings-changed messages it sent.
//
// Kept from the platform: HWND_BROADCAST reaches every top-level window (not message-only ones);
// a window of the calling thread gets the message at once through its procedure, a window of
// another thread gets it through that thread's queue and the call does not wait.
// Failure switch: "SendNotifyMessageW".
#include <string>
#include <vector>

#include "host/win/types.h"

BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace hostwin {

// One broadcast (a message to HWND_BROADCAST) by the programs of the current machine.
struct BroadcastRecord {
    std::string function;  // "SendNotifyMessageW", "SendMessageW"
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<BroadcastRecord> Broadcasts();
// For the window layer: records a broadcast made through another function.
void RecordBroadcast(const char* function, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace hostwin
