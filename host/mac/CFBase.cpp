/*
 * Each base function crashes on a null reference and otherwise casts to NSObject and calls its
 * virtual method, so the counting and equality rules belong to each class.
 */
#include "host/mac/CFBase.h"

#include <cstdio>
#include <cstdlib>

namespace hostmac {

// Prints a line under the "host/mac:" prefix and aborts; it never returns.
void Crash(const char* what) {
    std::fprintf(stderr, "host/mac: %s\n", what);
    std::abort();
}

}  // namespace hostmac

CFTypeRef CFRetain(CFTypeRef object) {
    if (!object) hostmac::Crash("CFRetain(NULL)");
    return hostmac::Object(object)->retain();
}

void CFRelease(CFTypeRef object) {
    if (!object) hostmac::Crash("CFRelease(NULL)");
    hostmac::Object(object)->release();
}

CFIndex CFGetRetainCount(CFTypeRef object) {
    if (!object) hostmac::Crash("CFGetRetainCount(NULL)");
    return hostmac::Object(object)->retainCount();
}

CFTypeID CFGetTypeID(CFTypeRef object) {
    if (!object) hostmac::Crash("CFGetTypeID(NULL)");
    return hostmac::Object(object)->TypeId();
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    if (!a || !b) hostmac::Crash("CFEqual(NULL)");
    // The same pointer is always equal. Otherwise a's class decides through its isEqual.
    return a == b || hostmac::Object(a)->isEqual(hostmac::Object(b));
}

CFHashCode CFHash(CFTypeRef object) {
    if (!object) hostmac::Crash("CFHash(NULL)");
    return hostmac::Object(object)->hash();
}
