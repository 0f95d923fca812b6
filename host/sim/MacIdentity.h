#pragma once
// The Mac side of the simulated machine's identity: the users and groups of the directory
// service, the user logged in at the console and the time zone by its database name.
//
// Attach it with machine.State<sim::MacIdentity>(). Made on first use from the machine's
// identity: the console user is machine.user (uid 501, primary group staff, a member of admin
// when machine.user.isAdministrator), beside root, daemon and nobody and the groups wheel,
// daemon, staff, everyone, admin and nobody. The first use also makes the machine a Mac: a machine
// whose os is not a Mac becomes Mac OS X 10.6.8 (the release is machine.os: major 10, minor, and
// the maintenance release in os.build), and its process table becomes a Mac's: kernel_task 0,
// launchd 1, loginwindow, the Dock, the Finder, and the program itself as process 212
// ("/Applications/Setup.app/Contents/MacOS/Setup"); new processes count on from 213.
//
// Change it while setting a machine up (scenario section "mac", host/sim/MacScenario.cpp), before
// programs run: it is read without a lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Machine;

struct MacUser {
    std::string name;
    uint32_t uid = 0;
    uint32_t gid = 0;  // the primary group
    std::string fullName;
    std::string home;
    std::string shell = "/bin/bash";
};

struct MacGroup {
    std::string name;
    uint32_t gid = 0;
    std::vector<std::string> members;  // by user name; the users whose primary group it is are not listed
};

class MacIdentity {
public:
    explicit MacIdentity(Machine& machine);

    std::vector<MacUser> users;
    std::vector<MacGroup> groups;
    std::string consoleUser;   // the user logged in at the console (empty: nobody is)
    std::string timeZoneName;  // the system's zone ("Europe/Berlin"); empty: the machine's time-zone record
    int32_t architecture = 10;  // the processor as Gestalt's 'sysa' answers it: 10 Intel, 2 PowerPC

    const MacUser* User(std::string_view name) const;
    const MacUser* UserById(uint32_t uid) const;
    const MacGroup* Group(std::string_view name) const;
    const MacGroup* GroupById(uint32_t gid) const;
    // The groups a user is in: the primary group first, then every group that lists the user.
    std::vector<uint32_t> GroupsOf(const MacUser& user) const;
    // Adds a user or replaces the one of the same name; an administrator joins admin.
    void AddUser(const MacUser& user, bool administrator);
    // Adds a group or replaces the one of the same name.
    void AddGroup(const MacGroup& group);
    // The console user's record (root when nobody is logged in).
    const MacUser& Console() const;

    static constexpr uint32_t kRoot = 0, kWheel = 0, kStaff = 20, kAdmin = 80, kFirstUser = 501;
};

// Sets the machine's system zone by database name: the identity's name and the machine's
// time-zone record (the rule of host/sim/NamedZones.h). False for a name the database lacks.
bool SetMacTimeZone(Machine& machine, std::string_view name);

}  // namespace sim
