#pragma once
// The host of the maker's redirect service, which the software-update query and the metrics use:
// the debug store's "RedirDomainOverride" when it is not empty (a host, or host:port), else the
// built-in host.
#include "sxi/core/String.h"

Sxi::String GetRedirDomain();
