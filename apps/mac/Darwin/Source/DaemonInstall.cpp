// Installing the daemon with administrator rights, and removing it.
#include <cerrno>
#include <cstring>

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "host/mac/posix_stdio.h"
#include "sxi/core/Path.h"

namespace {

std::string ClientUtf8(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

}  // namespace

// Finds the first opening tag, then the first closing tag after it, and parses the trimmed text
// between them; only that first pair counts. For example, "...<PRIVELEGEDEXITCODE> 0
// \n</PRIVELEGEDEXITCODE>" gives " 0 \n", trimmed to "0", so the result is 0 (OP_SUCCESS when that
// is 0).
int DaemonClient::ReadInstallerCode(const std::string& output) {
    static const std::string kOpen = "<PRIVELEGEDEXITCODE>", kClose = "</PRIVELEGEDEXITCODE>";
    size_t open = output.find(kOpen);
    if (open == std::string::npos) return ERROR_DAEMON_INSTALL_UNEXPECTED;
    size_t start = open + kOpen.size();
    size_t close = output.find(kClose, start);
    if (close == std::string::npos) return ERROR_DAEMON_INSTALL_UNEXPECTED;
    const Sxi::String between = Sxi::String::FromUtf8(output.data() + start, static_cast<int32_t>(close - start)).Trimmed();
    int32_t code = 0;
    return between.ToInt(code) ? code : ERROR_DAEMON_INSTALL_UNEXPECTED;
}

// Uses authorization_ as it stands, so the caller must have created it first, as InstallDaemon
// does.
OSStatus DaemonClient::ExecuteWithAuthorization(const std::string& tool, const std::vector<std::string>& arguments,
                                                std::string& output) {
    output.clear();
    std::vector<char*> argv;
    // The argv entries point into the caller's strings, so the arguments vector must stay alive
    // and unchanged until the privileged call returns.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    FILE* pipe = nullptr;
    // Used only to name the run in the log lines.
    const std::string first = arguments.empty() ? std::string() : arguments.front();
    OSStatus status = AuthorizationExecuteWithPrivileges(authorization_, tool.c_str(), kAuthorizationFlagDefaults, argv.data(), &pipe);
    if (status != errAuthorizationSuccess) {
        log_.Write(0, "InstallDaemon():ExecuteWithAuthorization(\"%1\"): Failed to execute with privileges! (OSStatus == %2)",
                   first.c_str(), static_cast<int>(status));
        // A platform status that happens to equal kReadPipeFailed is returned as -36, so a caller
        // that tests for kReadPipeFailed sees only the read failure below.
        return status == kReadPipeFailed ? -36 : status;
    }
    std::string buffer;
    char chunk[1024];
    // A read shorter than the chunk ends the loop, whether at end of file or on error, and ferror
    // below tells the two apart. For example, 2500 bytes of output read as 1024, 1024 and 452.
    for (;;) {
        size_t got = posix::fread(chunk, 1, sizeof chunk, pipe);
        if (got > 0) buffer.append(chunk, got);
        if (got < sizeof chunk) break;
    }
    if (posix::ferror(pipe)) {
        // errno is saved before logging, since the log call could change it.
        const int error = errno;
        log_.Write(0, "InstallDaemon():ExecuteWithAuthorization(\"%1\"): Failed to read from stdio pipe! (errno == %2, '%3')",
                   first.c_str(), error, std::strerror(error));
        posix::fclose(pipe);
        return kReadPipeFailed;
    }
    posix::fclose(pipe);
    // The output is handed over only after a complete read; on any failure it stays empty, as
    // cleared on entry.
    output = buffer;
    return errAuthorizationSuccess;
}

// If the daemon already answers, no administrator rights are asked for. Otherwise one
// authorization covers one run of the tool, and it is destroyed afterwards, so every install asks
// for rights anew.
int DaemonClient::InstallDaemon() {
    if (HeartBeat()) {
        log_.Write(0, "InstallDaemon(): Daemon already installed!");
        return ERROR_DAEMON_INSTALL_ALREADY_INSTALLED;
    }
    const std::string tool = ClientUtf8(Sxi::Path::Combine(folder_, Sxi::String(kDaemonToolName)));
    const std::string script = ClientUtf8(Sxi::Path::Combine(folder_, Sxi::String(kDaemonScriptName)));
    // Stays the result when the authorization cannot be created.
    int code = ERROR_SECURITY_AUTH_UNEXPECTED;
    OSStatus status = errAuthorizationSuccess;
    if (!authorization_) status = AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization_);
    if (status != errAuthorizationSuccess) {
        log_.Write(0, "InstallDaemon(): Failed to create authorization reference!");
        // Cleared so that a failed creation leaves no reference for the next attempt.
        authorization_ = nullptr;
    } else {
        std::string output;
        status = ExecuteWithAuthorization(tool, {"/bin/bash", script, "-i"}, output);
        if (status == kReadPipeFailed) {
            code = ERROR_SECURITY_AUTH_READPIPE;
        } else if (status != errAuthorizationSuccess) {
            code = ERROR_SECURITY_AUTH_EXECUTE;
        } else {
            code = ReadInstallerCode(output);
            log_.Write(2, "InstallDaemon(): Read exit code %1 (%2) from installtool.", code, DaemonResultName(code));
            // Only success marks the daemon installed; any other installer code leaves installed_
            // as it was.
            if (code == OP_SUCCESS) installed_ = true;
        }
        AuthorizationFree(authorization_, kAuthorizationFlagDestroyRights);
        authorization_ = nullptr;
    }
    // The status comes from either the creation or the run, so a cancel at either step replaces
    // whatever code was chosen above.
    if (status == errAuthorizationCanceled) {
        log_.Write(0, "InstallDaemon(): User cancelled install of daemon!");
        code = ERROR_DAEMON_INSTALL_CANCELLED;
    }
    return code;
}

// Removal goes through the running daemon itself with the script's path, with no authorization
// here; installed_ is cleared only when the daemon reports success.
int DaemonClient::UninstallDaemon() {
    if (!HeartBeat()) {
        log_.Write(0, "UninstallDaemon(): Daemon not installed!");
        return ERROR_DAEMON_INSTALL_NOT_INSTALLED;
    }
    Sxi::Array<Sxi::String> arguments;
    arguments.Append(Sxi::Path::Combine(folder_, Sxi::String(kDaemonScriptName)));
    int code = sendDaemonCommand(UNINSTALL, arguments);
    if (code == OP_SUCCESS) installed_ = false;
    return code;
}
