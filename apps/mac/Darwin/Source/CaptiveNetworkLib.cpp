/*
 * Loads the framework named by kCaptiveNetworkLibraryPath through DynLib. SetSupportedSsids looks
 * up its one function and calls it with the names as a CFArray of CFStrings.
 */
#include "apps/mac/Darwin/Source/CaptiveNetworkLib.h"

#include "host/mac/CaptiveNetwork.h"
#include "host/mac/CoreFoundation.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacPaths.h"

CaptiveNetworkLib::CaptiveNetworkLib() : Sxi::DynLib(Sxi::String(kCaptiveNetworkLibraryPath)) {}

bool CaptiveNetworkLib::SetSupportedSsids(const Sxi::Array<Sxi::String>& ssids) const {
    if (!IsLoaded()) return false;
    auto* setSupported = SymbolAs<CNSetSupportedSSIDsFunction>(kCaptiveNetworkSetSupportedSsidsSymbol);
    if (!setSupported) return false;
    Sxi::MacOsX::ScopedPool pool;
    // The array retains each appended string through kCFTypeArrayCallBacks. Each string's holder
    // can therefore drop its own reference at the end of its loop pass; the adopted array is
    // released when `array` goes.
    CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    const Sxi::MacOsX::CFHolder array = Sxi::MacOsX::CFHolder::Adopt(list);
    for (const Sxi::String& ssid : ssids) {
        const Sxi::MacOsX::CFHolder text = Sxi::MacOsX::CFStringOf(ssid);
        CFArrayAppendValue(list, text.Get());
    }
    return setSupported(array.As<CFArrayRef>());
}
