// The COM classes the stand-in can create (CoCreateInstance). Areas add their classes here.
#include "host/win/com.h"
#include "host/win/netcon.h"
#include "host/win/netlist.h"
#include "host/win/shelllink.h"
#include "host/win/wmi.h"

namespace hostwin {

namespace {
const ComClass kClasses[] = {
    {&CLSID_WbemLocator, &CreateWbemLocator},
    {&CLSID_ShellLink, &CreateShellLink},
    {&CLSID_ConnectionManager, &CreateConnectionManager},
    {&CLSID_NetworkListManager, &CreateNetworkListManager},
};
}  // namespace

const ComClass* ComClasses(size_t& count) {
    count = sizeof kClasses / sizeof kClasses[0];
    return kClasses;
}

}  // namespace hostwin
