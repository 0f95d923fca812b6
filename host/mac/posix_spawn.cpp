/*
 * Serves posix_spawn and its setup calls over the simulated process table. The file-action and
 * attribute objects are heap records behind the opaque void* handles: init creates them, the add
 * and set calls fill them, and destroy deletes them and nulls the handle. Both spawn entry points
 * go through Spawn, which copies the arguments, environment, actions and the two flags it uses
 * into a SpawnRequest for MacProcesses::Spawn. Results are error numbers, not -1 with errno.
 */
#include "host/mac/posix_spawn.h"

#include <vector>

#include "host/mac/world.h"

namespace posix {

namespace {

struct Actions {
    // Actions are kept in the order they were added, and that order is the order they are applied
    // to the child.
    std::vector<sim::SpawnFileAction> list;
};

struct PosixSpawnAttributes {
    short flags = 0;
};

// A null list gives an empty vector; otherwise entries are copied up to the terminating null.
std::vector<std::string> Strings(char* const list[]) {
    std::vector<std::string> strings;
    for (size_t i = 0; list && list[i]; ++i) strings.emplace_back(list[i]);
    return strings;
}

int Spawn(pid_t* pid, const char* path, bool search, const posix_spawn_file_actions_t* actions,
          const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    // The errno set by the switch becomes the return value, because posix_spawn reports errors by
    // its result.
    if (hostmac::Injected("posix_spawn")) return errno;
    if (!path) return EFAULT;
    sim::SpawnRequest request;
    request.path = path;
    request.searchPath = search;
    request.arguments = Strings(argv);
    request.environment = Strings(envp);
    // A null handle, or a handle whose object is null, means no actions. The list is copied, so
    // the caller may destroy the actions right after the call.
    if (actions && *actions) request.actions = static_cast<Actions*>(*actions)->list;
    if (attributes && *attributes) {
        // Only these two flags are read; any other bits stored by setflags have no effect.
        request.closeOthers = (static_cast<PosixSpawnAttributes*>(*attributes)->flags & POSIX_SPAWN_CLOEXEC_DEFAULT) != 0;
        request.newSession = (static_cast<PosixSpawnAttributes*>(*attributes)->flags & POSIX_SPAWN_SETSID) != 0;
    }
    uint32_t child = 0;
    if (int error = hostmac::Processes().Spawn(hostmac::Pid(), request, child)) return error;
    // The pid is written only on success, and only when the caller asked for it.
    if (pid) *pid = static_cast<pid_t>(child);
    return 0;
}

}  // namespace

int posix_spawn_file_actions_init(posix_spawn_file_actions_t* actions) {
    if (!actions) return EINVAL;
    *actions = new Actions;
    return 0;
}

int posix_spawn_file_actions_destroy(posix_spawn_file_actions_t* actions) {
    // Destroying a handle already nulled answers EINVAL instead of deleting twice.
    if (!actions || !*actions) return EINVAL;
    delete static_cast<Actions*>(*actions);
    *actions = nullptr;
    return 0;
}

int posix_spawn_file_actions_adddup2(posix_spawn_file_actions_t* actions, int fd, int newFd) {
    if (!actions || !*actions) return EINVAL;
    // Only negative numbers are refused here; whether fd is open is checked when the spawn applies
    // the action.
    if (fd < 0 || newFd < 0) return EBADF;
    static_cast<Actions*>(*actions)->list.push_back({sim::SpawnFileAction::Kind::Dup2, fd, newFd});
    return 0;
}

int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t* actions, int fd) {
    if (!actions || !*actions) return EINVAL;
    if (fd < 0) return EBADF;
    // A close action has no target, so -1 fills the unused slot.
    static_cast<Actions*>(*actions)->list.push_back({sim::SpawnFileAction::Kind::Close, fd, -1});
    return 0;
}

int posix_spawnattr_init(posix_spawnattr_t* attributes) {
    if (!attributes) return EINVAL;
    *attributes = new PosixSpawnAttributes;
    return 0;
}

int posix_spawnattr_destroy(posix_spawnattr_t* attributes) {
    if (!attributes || !*attributes) return EINVAL;
    delete static_cast<PosixSpawnAttributes*>(*attributes);
    *attributes = nullptr;
    return 0;
}

int posix_spawnattr_setflags(posix_spawnattr_t* attributes, short flags) {
    if (!attributes || !*attributes) return EINVAL;
    // Every bit is stored, so getflags returns what was set, including flags that Spawn ignores.
    static_cast<PosixSpawnAttributes*>(*attributes)->flags = flags;
    return 0;
}

int posix_spawnattr_getflags(const posix_spawnattr_t* attributes, short* flags) {
    if (!attributes || !*attributes || !flags) return EINVAL;
    *flags = static_cast<const PosixSpawnAttributes*>(*attributes)->flags;
    return 0;
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    return Spawn(pid, path, false, actions, attributes, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    return Spawn(pid, file, true, actions, attributes, argv, envp);
}

}  // namespace posix
