#include "host/mac/NSWorkspace.h"

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"

NSWorkspace* NSWorkspace::sharedWorkspace() {
    static NSWorkspace* workspace = new NSWorkspace;
    return workspace;
}

NSString* NSWorkspace::fullPathForApplication(const NSString* nameString) {
    std::string name = hostmac::Utf8(nameString);
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".app") != 0) name += ".app";
    sim::MacProcessFacts facts = hostmac::Facts();
    const sim::MacUser* user = hostmac::CurrentMachine().State<sim::MacIdentity>().UserById(facts.euid);
    std::string folders[] = {"/Applications", "/Applications/Utilities", user ? user->home + "/Applications" : "",
                             "/System/Library/CoreServices"};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        sim::MacPath where = hostmac::Disk().Resolve(folder + "/" + name, facts.Effective(), sim::Follow::Last, facts.cwd);
        if (where.exists && where.node.IsFolder())
            return hostmac::AutoreleasedString(folder + "/" + where.name);
    }
    return nullptr;
}
