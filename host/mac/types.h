// Base header of the Mac stand-in. Only the Mac half of the Sxi library and the Mac programs
// include the Mac stand-in; the Windows build never sees these names.
#pragma once
#if SXI_PLATFORM_WIN
#error "host/mac is the Mac stand-in; the Windows build must not include it"
#endif
#include <cstdint>
