#pragma once
// The Gestalt Manager: four-character selectors answered with a 32-bit value.
// Kept from the platform: the system-version selectors 'sys1', 'sys2' and 'sys3' (major, minor and
// maintenance release of the machine's system) and 'sysa', the processor architecture
// (gestaltIntel or gestaltPowerPC, sim::MacIdentity::architecture); an unknown selector answers gestaltUndefSelectorErr
// and leaves the response alone.
// Failure switch "Gestalt": the armed code (as its unsigned form) for any selector.
#include "host/mac/types.h"

#include "host/mac/MacTypes.h"

constexpr OSType gestaltSystemVersionMajor = FourCC("sys1");
constexpr OSType gestaltSystemVersionMinor = FourCC("sys2");
constexpr OSType gestaltSystemVersionBugFix = FourCC("sys3");
constexpr OSType gestaltSysArchitecture = FourCC("sysa");
constexpr SInt32 gestaltPowerPC = 2;
constexpr SInt32 gestaltIntel = 10;
constexpr OSErr gestaltUndefSelectorErr = -5551;

OSErr Gestalt(OSType selector, SInt32* response);
