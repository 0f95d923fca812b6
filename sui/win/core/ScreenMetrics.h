#pragma once
// What the framework reads of the screen device: its vertical resolution in dots per inch.

// LOGPIXELSY of the screen's device context (96 when it cannot be read).
int GetScreenDpi();
// Forgets the screen DPI that length scaling keeps (after a change of system settings); it is read
// again on next use.
void ForgetScreenDpi();
