/*
 * Answers user and group lookups from the simulated machine's MacIdentity, and keeps a process's
 * effective ids in its MacProcesses facts. Lookup results live in thread-local storage, so each
 * pointer returned stays valid until the next call of the same function on the same thread.
 * pthread_setugid_np records a per-thread identity tagged with the machine serial and pid.
 * WithThreadIdentity later lays that identity over a process's facts, but only for the same
 * process on the same machine.
 */
#include "host/mac/posix_users.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"

namespace posix {

namespace {

const sim::MacIdentity& Identity() { return hostmac::CurrentMachine().State<sim::MacIdentity>(); }

struct passwd* FillUser(const sim::MacUser& user) {
    // The user is copied into this storage, so the char pointers in the record refer to strings
    // this thread owns rather than to the machine's data.
    thread_local struct Storage {
        sim::MacUser user;
        // The password field is always this mask, never a stored value.
        std::string password = "********";
        struct passwd record {};
    } storage;
    storage.user = user;
    storage.record = {};
    storage.record.pw_name = storage.user.name.data();
    storage.record.pw_passwd = storage.password.data();
    storage.record.pw_uid = user.uid;
    storage.record.pw_gid = user.gid;
    storage.record.pw_gecos = storage.user.fullName.data();
    storage.record.pw_dir = storage.user.home.data();
    storage.record.pw_shell = storage.user.shell.data();
    return &storage.record;
}

}  // namespace

struct passwd* getpwnam(const char* name) {
    if (hostmac::Injected("getpwnam")) return nullptr;
    // A null name finds nothing, so the call answers null.
    const sim::MacUser* user = name ? Identity().User(name) : nullptr;
    return user ? FillUser(*user) : nullptr;
}

struct passwd* getpwuid(uid_t uid) {
    if (hostmac::Injected("getpwuid")) return nullptr;
    const sim::MacUser* user = Identity().UserById(uid);
    return user ? FillUser(*user) : nullptr;
}

struct group* getgrnam(const char* name) {
    if (hostmac::Injected("getgrnam")) return nullptr;
    const sim::MacGroup* found = name ? Identity().Group(name) : nullptr;
    if (!found) return nullptr;
    thread_local struct Storage {
        sim::MacGroup group;
        std::string password = "*";
        std::vector<char*> members;
        struct group record {};
    } storage;
    storage.group = *found;
    // Member pointers are rebuilt on each call from the copied group, and the array ends with the
    // null entry that gr_mem requires.
    storage.members.clear();
    for (std::string& member : storage.group.members) storage.members.push_back(member.data());
    storage.members.push_back(nullptr);
    storage.record = {};
    storage.record.gr_name = storage.group.name.data();
    storage.record.gr_passwd = storage.password.data();
    storage.record.gr_gid = storage.group.gid;
    storage.record.gr_mem = storage.members.data();
    return &storage.record;
}

int getgrouplist(const char* name, int baseGroup, int* groups, int* count) {
    if (!count) return -1;
    // The base group comes first. Then each group listing the name is added once, in table order,
    // and a gid already present is skipped.
    std::vector<uint32_t> list{static_cast<uint32_t>(baseGroup)};
    if (name) {
        for (const sim::MacGroup& group : Identity().groups) {
            bool member = std::find(group.members.begin(), group.members.end(), name) != group.members.end();
            if (member && std::find(list.begin(), list.end(), group.gid) == list.end()) list.push_back(group.gid);
        }
    }
    int room = *count;
    int filled = std::min<int>(room, static_cast<int>(list.size()));
    for (int i = 0; groups && i < filled; ++i) groups[i] = static_cast<int>(list[static_cast<size_t>(i)]);
    *count = static_cast<int>(list.size());
    // With room for 2 and a list of {20, 12, 80}, the caller gets 20 and 12, *count is set to 3
    // and the call answers -1. A null groups pointer only reports the count.
    return static_cast<int>(list.size()) > room ? -1 : 0;
}

char* getlogin() {
    thread_local std::string name;
    name = hostmac::Processes().Facts(hostmac::Pid()).login;
    // The process's own login name wins; otherwise the console user is used; when both are empty
    // the call answers null.
    if (name.empty()) name = Identity().consoleUser;
    return name.empty() ? nullptr : name.data();
}

int seteuid(uid_t uid) {
    if (hostmac::Injected("seteuid")) return -1;
    sim::MacProcesses& processes = hostmac::Processes();
    uint32_t pid = hostmac::Pid();
    sim::MacProcessFacts facts = processes.Facts(pid);
    // The change is allowed when it goes back to the real uid, or when the real or effective uid
    // is root. With uid 501 and euid 0, seteuid(502) succeeds.
    if (uid != facts.uid && facts.uid != 0 && facts.euid != 0) return hostmac::FailWith(EPERM);
    facts.euid = uid;
    processes.SetFacts(pid, facts);
    return 0;
}

int setegid(gid_t gid) {
    if (hostmac::Injected("setegid")) return -1;
    sim::MacProcesses& processes = hostmac::Processes();
    uint32_t pid = hostmac::Pid();
    sim::MacProcessFacts facts = processes.Facts(pid);
    // The target is compared with the real gid, but the privilege check still looks at the uids.
    if (gid != facts.gid && facts.uid != 0 && facts.euid != 0) return hostmac::FailWith(EPERM);
    facts.egid = gid;
    processes.SetFacts(pid, facts);
    return 0;
}

namespace {

// The identity a thread took for itself, for one process of one machine.
struct ThreadIdentity {
    uint64_t machine = 0;
    uint32_t pid = 0;
    uint32_t uid = 0, gid = 0;
};
thread_local std::optional<ThreadIdentity> threadIdentity;

}  // namespace

int pthread_setugid_np(uid_t uid, gid_t gid) {
    if (hostmac::Injected("pthread_setugid_np")) return -1;
    // Passing both NONE values drops the thread's identity, and this needs no privilege.
    if (uid == KAUTH_UID_NONE && gid == KAUTH_GID_NONE) {
        threadIdentity.reset();
        return 0;
    }
    sim::MacProcessFacts process = hostmac::Processes().Facts(hostmac::Pid());
    // Only a process whose effective uid is root may take a per-thread identity.
    if (process.euid != 0) return hostmac::FailWith(EPERM);
    // The machine serial and pid are stored so the identity only applies while this thread acts
    // for this process on this machine.
    threadIdentity = ThreadIdentity{hostmac::Processes().Serial(), hostmac::Pid(), uid, gid};
    return 0;
}

}  // namespace posix

namespace hostmac {

sim::MacProcessFacts WithThreadIdentity(sim::MacProcessFacts facts) {
    const auto& own = posix::threadIdentity;
    // On any other machine or process the facts are returned unchanged.
    if (!own || own->machine != Processes().Serial() || own->pid != Pid()) return facts;
    facts.euid = own->uid;
    facts.egid = own->gid;
    const sim::MacUser* user = CurrentMachine().State<sim::MacIdentity>().UserById(own->uid);
    // The supplementary groups come from the user's memberships when the uid is known; otherwise
    // the gid alone is used.
    facts.groups = user ? CurrentMachine().State<sim::MacIdentity>().GroupsOf(*user) : std::vector<uint32_t>{own->gid};
    return facts;
}

}  // namespace hostmac

namespace posix {

}  // namespace posix
