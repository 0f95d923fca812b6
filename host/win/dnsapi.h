#pragma once
// The DNS client ("dnsapi.dll") of the Windows stand-in: flushing the resolver cache, which the
// simulated machine keeps with its network surroundings (host/sim/Network.h). Product code binds
// the function at run time; a machine may lack the export (it is not part of the documented
// interface).
// Failure switches: "DnsFlushResolverCache" (answers FALSE).
#include "host/win/types.h"

BOOL DnsFlushResolverCache();
