/*
 * Authorization calls served from the simulated machine's state. AuthorizationCreate hands out a
 * new heap reference that holds the process table's serial, and AuthorizationFree deletes it.
 * AuthorizationExecuteWithPrivileges records one prompt. It then refuses a caller who is neither
 * root nor in the admin group, and follows the scenario's answer. On Allow it spawns the tool with
 * effective root and, when asked, wires the tool's standard output to a pipe whose read end comes
 * back as a stdio stream.
 */
#include "host/mac/Authorization.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/mac/posix_io.h"
#include "host/mac/posix_stdio.h"
#include "host/mac/world.h"
#include "host/sim/MacAuthorization.h"
#include "host/sim/MacIdentity.h"

// Set once at creation from the process table's serial.
struct AuthorizationOpaqueRef {
    uint64_t machineSerial = 0;
};

OSStatus AuthorizationCreate(const void*, const void*, AuthorizationFlags, AuthorizationRef* authorization) {
    if (!authorization) return errAuthorizationInvalidRef;
    // An armed failure status is returned before anything is allocated, so *authorization is left
    // as the caller had it.
    if (auto status = hostmac::InjectedStatus("AuthorizationCreate")) return *status;
    *authorization = new AuthorizationOpaqueRef{hostmac::Processes().Serial()};
    return errAuthorizationSuccess;
}

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags) {
    if (!authorization) return errAuthorizationInvalidRef;
    delete authorization;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* pathToTool, AuthorizationFlags,
                                            char* const* arguments, FILE** communicationsPipe) {
    // A null reference or path fails here, before a prompt is recorded.
    if (!authorization || !pathToTool) return errAuthorizationInvalidRef;
    sim::Machine& machine = hostmac::CurrentMachine();
    const sim::MacIdentity& identity = machine.State<sim::MacIdentity>();
    sim::MacAuthorization& service = machine.State<sim::MacAuthorization>();
    // The dialog asks the user the calling process runs as.
    const sim::MacProcessFacts facts = hostmac::Facts();
    const sim::MacUser* user = identity.UserById(facts.uid);
    // The prompt is recorded before any refusal, so an unknown or non-admin user still counts one
    // prompt. An unknown uid is recorded by its number: uid 501 with no user becomes "501".
    service.Record({user ? user->name : std::to_string(facts.uid), pathToTool});
    if (!user) return errAuthorizationDenied;
    std::vector<uint32_t> groups = identity.GroupsOf(*user);
    // Root (uid 0) passes without a group check; anyone else needs kAdmin among their groups.
    if (user->uid != 0 && std::find(groups.begin(), groups.end(), sim::MacIdentity::kAdmin) == groups.end())
        return errAuthorizationDenied;
    switch (service.GetAnswer()) {
    case sim::MacAuthorization::Answer::Cancel: return errAuthorizationCanceled;
    case sim::MacAuthorization::Answer::Deny: return errAuthorizationDenied;
    case sim::MacAuthorization::Answer::Allow: break;
    }
    sim::MacProcesses& processes = hostmac::Processes();
    const uint32_t pid = hostmac::Pid();
    int fds[2] = {-1, -1};
    // The pipe is made only when the caller wants a stream.
    if (communicationsPipe && processes.MakePipe(pid, fds) != 0) return errAuthorizationToolExecuteFailure;
    sim::SpawnRequest request;
    request.path = pathToTool;
    request.arguments.push_back(pathToTool);
    for (char* const* argument = arguments; argument && *argument; ++argument) request.arguments.push_back(*argument);
    // The child gets only this PATH, not the caller's environment.
    request.environment = {"PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
    request.effectiveRoot = true;
    if (communicationsPipe) {
        // In the child, fd 1 becomes the pipe's write end, and both original descriptors are
        // closed, so the write end stays open in the child only as its standard output.
        request.actions.push_back({sim::SpawnFileAction::Kind::Dup2, fds[1], 1});
        request.actions.push_back({sim::SpawnFileAction::Kind::Close, fds[0], -1});
        request.actions.push_back({sim::SpawnFileAction::Kind::Close, fds[1], -1});
    }
    uint32_t child = 0;
    int error = processes.Spawn(pid, request, child);
    // The parent drops its write end whether or not the spawn worked. Once the child's copy
    // closes, reading the stream then ends at end of file.
    if (communicationsPipe) processes.Close(pid, fds[1]);
    if (error) {
        if (communicationsPipe) processes.Close(pid, fds[0]);
        return errAuthorizationToolExecuteFailure;
    }
    if (communicationsPipe) {
        *communicationsPipe = posix::fdopen(fds[0], "r");
        if (!*communicationsPipe) {
            processes.Close(pid, fds[0]);
            return errAuthorizationToolExecuteFailure;
        }
    }
    return errAuthorizationSuccess;
}
