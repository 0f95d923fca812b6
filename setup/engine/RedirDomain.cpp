/*
 * Returns the debug store's "RedirDomainOverride" when it is not empty, else the built-in host;
 * with no application instance the built-in host is used.
 */
#include "setup/engine/RedirDomain.h"

#include "setup/engine/ApplicationBase.h"

namespace {
const char kDefaultRedirDomain[] = "redir.corvane.com";
}  // namespace

Sxi::String GetRedirDomain() {
    ApplicationBase* app = ApplicationBase::Instance();
    const Sxi::String override = app ? app->ReadDebugKeyString("RedirDomainOverride") : Sxi::String();
    return override.IsEmpty() ? Sxi::String(kDefaultRedirDomain) : override;
}
