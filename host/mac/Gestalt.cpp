/*
 * Answers Gestalt queries from the current machine: the system-version selectors read the
 * machine's OS identity, and the architecture selector reads its Mac identity. An armed "Gestalt"
 * failure switch wins over everything else. An unknown selector is rejected before the response
 * pointer is checked, so a NULL response still gets gestaltUndefSelectorErr for it.
 */
#include "host/mac/Gestalt.h"

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"

OSErr Gestalt(OSType selector, SInt32* response) {
    if (auto status = hostmac::InjectedStatus("Gestalt")) return static_cast<OSErr>(*status);
    sim::Machine& machine = hostmac::CurrentMachine();
    const sim::MacIdentity& identity = machine.State<sim::MacIdentity>();  // a machine that is no Mac yet becomes one
    const sim::OsIdentity& os = machine.os;
    SInt32 value = 0;
    if (selector == gestaltSystemVersionMajor)
        value = static_cast<SInt32>(os.major);
    else if (selector == gestaltSystemVersionMinor)
        value = static_cast<SInt32>(os.minor);
    else if (selector == gestaltSystemVersionBugFix)
        value = static_cast<SInt32>(os.build);
    else if (selector == gestaltSysArchitecture)
        value = identity.architecture;
    else
        return gestaltUndefSelectorErr;
    // A known selector with a NULL response answers paramErr only here, after the selector has
    // matched.
    if (!response) return paramErr;
    *response = value;
    return noErr;
}
