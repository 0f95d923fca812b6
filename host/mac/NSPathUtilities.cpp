/*
 * Looks up the process's effective user id in the current machine's user directory and answers
 * that user's short or full name. An unknown id gives the empty string.
 */
#include "host/mac/NSPathUtilities.h"

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"

namespace {

const sim::MacUser* ProcessUser() {
    return hostmac::CurrentMachine().State<sim::MacIdentity>().UserById(hostmac::Facts().euid);
}

}  // namespace

NSString* NSUserName() {
    const sim::MacUser* user = ProcessUser();
    return hostmac::AutoreleasedString(user ? user->name : std::string());
}

NSString* NSFullUserName() {
    const sim::MacUser* user = ProcessUser();
    return hostmac::AutoreleasedString(user ? user->fullName : std::string());
}
