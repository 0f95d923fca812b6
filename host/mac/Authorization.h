#pragma once
// The Security framework's authorization calls of the Mac stand-in, over the simulated
// authorization service (host/sim/MacAuthorization.h): creating a reference, running a tool with
// administrator rights after the password dialog, freeing the reference.
//
// Kept from the platform: AuthorizationCreate with no rights never prompts; the dialog appears at
// AuthorizationExecuteWithPrivileges (one prompt recorded per call) and its answer is the
// scenario's: errAuthorizationCanceled (-60006) when the user cancels, errAuthorizationDenied
// (-60005) when the password is refused or the console user is no administrator; a tool that does
// not exist or cannot run gives errAuthorizationToolExecuteFailure (-60031). On success the tool
// runs as a child of the caller with effective user and group 0 (the real ids stay the caller's),
// its arguments after its path, its standard output on the stream handed back (read it to the end,
// then fclose).
// Not kept: rights, environments and the flags other than kAuthorizationFlagDestroyRights
// (accepted, without effect).
//
// Failure switches: "AuthorizationCreate" (the armed status).
#include "host/mac/types.h"

#include <cstdio>

#include "host/mac/MacTypes.h"

struct AuthorizationOpaqueRef;
using AuthorizationRef = AuthorizationOpaqueRef*;
using AuthorizationFlags = UInt32;

constexpr AuthorizationFlags kAuthorizationFlagDefaults = 0;
constexpr AuthorizationFlags kAuthorizationFlagDestroyRights = 1u << 3;
constexpr OSStatus errAuthorizationSuccess = 0;
constexpr OSStatus errAuthorizationInvalidRef = -60002;
constexpr OSStatus errAuthorizationDenied = -60005;
constexpr OSStatus errAuthorizationCanceled = -60006;
constexpr OSStatus errAuthorizationToolExecuteFailure = -60031;

OSStatus AuthorizationCreate(const void* rights, const void* environment, AuthorizationFlags flags,
                             AuthorizationRef* authorization);
OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags flags);
OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* pathToTool,
                                            AuthorizationFlags options, char* const* arguments,
                                            FILE** communicationsPipe);
