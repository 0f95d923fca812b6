/*
 * Makes the simulated machine a Mac and fills in its directory service. The constructor runs once,
 * when the machine first attaches the state. It gives the machine a Mac release when it lacks one
 * and resets the process table. It then lays down the standard users and groups and adds
 * machine.user as the console user. The lookups search the vectors in order, so the first match
 * wins. AddUser keeps the admin group's member list in step with the administrator flag.
 */
#include "host/sim/MacIdentity.h"

#include <algorithm>

#include "host/sim/Machine.h"
#include "host/sim/NamedZones.h"
#include "host/sim/Processes.h"

namespace sim {

MacIdentity::MacIdentity(Machine& machine) {
    OsIdentity& os = machine.os;
    // Only a machine of another kind is reset; a machine that is already a Mac keeps whatever
    // release numbers it was given.
    if (os.kind != OsKind::Mac) {
        os = OsIdentity{};
        os.kind = OsKind::Mac;
        os.major = 10;
        os.minor = 6;
        os.build = 8;
        os.servicePackMajor = os.servicePackMinor = 0;
        os.servicePackText.clear();
    }
    // What a freshly started Mac shows, and the program itself (an application of /Applications).
    constexpr uint32_t kRunning = Processes::kStillActive;
    machine.State<Processes>().Reset(
        {
            Process{0, 0, "", true, kRunning, 60, true},
            Process{1, 0, "/sbin/launchd", true, kRunning, 3, false},
            Process{38, 1, "/System/Library/CoreServices/loginwindow.app/Contents/MacOS/loginwindow", true, kRunning, 4, false},
            Process{142, 1, "/System/Library/CoreServices/Dock.app/Contents/MacOS/Dock", true, kRunning, 3, false},
            Process{145, 1, "/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder", true, kRunning, 8, false},
            Process{212, 1, "/Applications/Setup.app/Contents/MacOS/Setup", true, kRunning, 1, false},
        },
        212, 213, 1);
    users = {
        {"root", kRoot, kWheel, "System Administrator", "/var/root", "/bin/sh"},
        {"daemon", 1, 1, "System Services", "/var/root", "/usr/bin/false"},
        {"nobody", 4294967294u, 4294967294u, "Unprivileged User", "/var/empty", "/usr/bin/false"},
    };
    // 4294967294 is 2^32 − 2, the unsigned form of the id −2 that nobody's user and group carry.
    groups = {
        {"wheel", kWheel, {"root"}},       {"daemon", 1, {"root"}},    {"everyone", 12, {}},
        {"staff", kStaff, {"root"}},       {"admin", kAdmin, {"root"}}, {"nobody", 4294967294u, {}},
    };
    const UserIdentity& user = machine.user;
    // AddUser replaces by name, so a machine.user named "root" or "daemon" would overwrite that
    // built-in record, but with uid 501 and group staff.
    AddUser({user.name, kFirstUser, kStaff, user.fullName, "/Users/" + user.name, "/bin/bash"}, user.isAdministrator);
    consoleUser = user.name;
}

const MacUser* MacIdentity::User(std::string_view name) const {
    auto it = std::find_if(users.begin(), users.end(), [&](const MacUser& u) { return u.name == name; });
    // The pointer points into the vector, so AddUser's push_back can invalidate it; callers should
    // not hold it across changes.
    return it == users.end() ? nullptr : &*it;
}

const MacUser* MacIdentity::UserById(uint32_t uid) const {
    auto it = std::find_if(users.begin(), users.end(), [&](const MacUser& u) { return u.uid == uid; });
    return it == users.end() ? nullptr : &*it;
}

const MacGroup* MacIdentity::Group(std::string_view name) const {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const MacGroup& g) { return g.name == name; });
    return it == groups.end() ? nullptr : &*it;
}

const MacGroup* MacIdentity::GroupById(uint32_t gid) const {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const MacGroup& g) { return g.gid == gid; });
    return it == groups.end() ? nullptr : &*it;
}

std::vector<uint32_t> MacIdentity::GroupsOf(const MacUser& user) const {
    // Seeding with the primary gid puts it first even when no group lists the user; later matches
    // are skipped when already present.
    std::vector<uint32_t> result{user.gid};
    for (const MacGroup& group : groups) {
        bool member = std::find(group.members.begin(), group.members.end(), user.name) != group.members.end();
        // Worked example: for root (gid 0) the result is {0, 1, 20, 80}. Wheel lists root but 0 is
        // already present, everyone and nobody do not list root, and daemon, staff and admin
        // follow in table order.
        if (member && std::find(result.begin(), result.end(), group.gid) == result.end()) result.push_back(group.gid);
    }
    return result;
}

void MacIdentity::AddUser(const MacUser& user, bool administrator) {
    auto it = std::find_if(users.begin(), users.end(), [&](const MacUser& u) { return u.name == user.name; });
    if (it != users.end())
        *it = user;
    else
        users.push_back(user);
    // Only a group named "admin" is touched; without one the flag has no effect. Only the first
    // listing of the name is erased.
    for (MacGroup& group : groups) {
        if (group.name != "admin") continue;
        auto member = std::find(group.members.begin(), group.members.end(), user.name);
        if (administrator && member == group.members.end()) group.members.push_back(user.name);
        if (!administrator && member != group.members.end()) group.members.erase(member);
    }
}

void MacIdentity::AddGroup(const MacGroup& group) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const MacGroup& g) { return g.name == group.name; });
    if (it != groups.end())
        *it = group;
    else
        groups.push_back(group);
}

const MacUser& MacIdentity::Console() const {
    const MacUser* user = User(consoleUser);
    // An empty or unknown consoleUser falls back to the first user, which is root as the
    // constructor orders them.
    return user ? *user : users.front();
}

bool SetMacTimeZone(Machine& machine, std::string_view name) {
    auto rule = NamedZoneRule(name);
    // Both the rule and the record are checked before anything is written, so a failure leaves the
    // zone and its name as they were.
    if (!rule) return false;
    auto record = TimeZoneRecord::FromPosix(*rule);
    if (!record) return false;
    machine.timeZone = *record;
    machine.State<MacIdentity>().timeZoneName = std::string(name);
    return true;
}

}  // namespace sim
