#pragma once
// The system's alert sounds. The stand-in plays nothing: it records each sound type on the
// simulated machine (host/sim/Sounds.h).
#include "host/win/types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
// The simple beep of the speaker.
constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFF;

// TRUE once the sound is recorded; any type is accepted, as the system falls back to the
// default sound for types it does not know.
BOOL MessageBeep(UINT type);
