// NSString's methods that need the machine (the string itself is in CFString.cpp).
#include "host/mac/CFString.h"

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"

NSString* NSString::stringByExpandingTildeInPath() const {
    std::string path = hostmac::Utf8(this);
    auto unchanged = [this] { return static_cast<NSString*>(retain()->autorelease()); };
    if (path.empty() || path[0] != '~') return unchanged();
    size_t slash = path.find('/');
    std::string name = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const sim::MacIdentity& identity = hostmac::CurrentMachine().State<sim::MacIdentity>();
    const sim::MacUser* user = name.empty() ? identity.UserById(hostmac::Facts().euid) : identity.User(name);
    if (!user) return unchanged();
    std::string expanded = user->home + (slash == std::string::npos ? "" : path.substr(slash));
    while (expanded.size() > 1 && expanded.back() == '/') expanded.pop_back();
    return hostmac::AutoreleasedString(expanded);
}
