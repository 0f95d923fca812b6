// The COM classes the stand-in can create (CoCreateInstance). Areas add their classes here.
#include <map>
#include <mutex>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/browser.h"
#include "host/win/com.h"
#include "host/win/netcon.h"
#include "host/win/netlist.h"
#include "host/win/shelllink.h"
#include "host/win/wmi.h"
#include "host/win/zelm.h"

namespace hostwin {

namespace {
// CoCreateInstance scans this list in order and takes the first entry whose CLSID matches.
const ComClass kClasses[] = {
    {&CLSID_WbemLocator, &CreateWbemLocator},
    {&CLSID_ShellLink, &CreateShellLink},
    {&CLSID_ConnectionManager, &CreateConnectionManager},
    {&CLSID_NetworkListManager, &CreateNetworkListManager},
    {&CLSID_ZelmPlatform, &CreateZelmPlatform},
    {&CLSID_WebBrowser, &CreateWebBrowserControl},
};
// Kept per machine through State, keyed by GuidText so that equal GUIDs share one entry; the mutex
// guards the map.
struct AddedComClasses {
    std::mutex mutex;
    std::map<std::string, ComFactory> factories;  // by CLSID text
};
}  // namespace

void AddComClass(REFCLSID clsid, ComFactory create) {
    auto& added = sim::Machine::Current().State<AddedComClasses>();
    std::lock_guard lock(added.mutex);
    // Adding a CLSID again replaces the earlier factory.
    added.factories[GuidText(clsid)] = std::move(create);
}

void RemoveComClass(REFCLSID clsid) {
    auto& added = sim::Machine::Current().State<AddedComClasses>();
    std::lock_guard lock(added.mutex);
    added.factories.erase(GuidText(clsid));
}

ComFactory FindAddedComClass(REFCLSID clsid) {
    auto& added = sim::Machine::Current().State<AddedComClasses>();
    std::lock_guard lock(added.mutex);
    auto it = added.factories.find(GuidText(clsid));
    // Answers a copy of the factory, so the caller can run it after the lock is released, even if
    // the class is removed meanwhile.
    return it == added.factories.end() ? ComFactory() : it->second;
}

const ComClass* ComClasses(size_t& count) {
    // The element count of the fixed array, taken at compile time.
    count = sizeof kClasses / sizeof kClasses[0];
    return kClasses;
}

}  // namespace hostwin
