/*
 * Flushes the current network's DNS cache, unless the "DnsFlushResolverCache" failure switch makes
 * the call answer FALSE.
 */
#include "host/win/dnsapi.h"

#include "host/win/inject.h"
#include "host/win/netcommon.h"

BOOL DnsFlushResolverCache() {
    if (hostwin::Injected("DnsFlushResolverCache")) return FALSE;
    hostwin::CurrentNetwork().FlushDns();
    return TRUE;
}
