// Root rights: the login user's ids, the root test and the process-wide switches of the effective ids.
#include <atomic>

#include "host/mac/SystemConfiguration.h"
#include "host/mac/posix.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/Keychain.h"
#include "sxi/mac/system/KeychainSupport.h"

namespace Sxi {

namespace MacOsX {

std::string LoginName() {
    const char* login = posix::getlogin();
    std::string name = login ? login : "";
    // A daemon started by launchd is root's session: its login name is root (or none), while the
    // user whose keychain and ids it needs is the one at the console.
    if (name.empty() || name == "root") {
        CFStringRef console = SCDynamicStoreCopyConsoleUser(nullptr, nullptr, nullptr);
        if (console) {
            std::string consoleName = Utf8(FromCFString(console));
            CFRelease(console);
            if (!consoleName.empty()) name = consoleName;
        }
    }
    return name;
}

}  // namespace MacOsX

namespace System {

namespace {

std::atomic<uint32_t> loginUid{0}, loginGid{0};

}  // namespace

void GetLoginUserIds(uint32_t& uid, uint32_t& gid) {
    if (loginUid != 0 || loginGid != 0) {
        uid = loginUid;
        gid = loginGid;
        return;
    }
    uint32_t foundUid = posix::geteuid(), foundGid = posix::getegid();
    if (foundUid == 0 && foundGid == 0) {
        std::string name = MacOsX::LoginName();
        if (struct passwd* user = name.empty() ? nullptr : posix::getpwnam(name.c_str())) {
            foundUid = user->pw_uid;
            foundGid = user->pw_gid;
            if (foundUid == 0 && foundGid == 0) Trace(0, "Failed to acquire user mode uid and guid values!");
        }
    }
    loginUid = foundUid;
    loginGid = foundGid;
    uid = foundUid;
    gid = foundGid;
}

void ForgetLoginUserIdsForTesting() {
    loginUid = 0;
    loginGid = 0;
}

bool IsElevated() { return posix::geteuid() == 0 && posix::getegid() == 0; }

bool ElevateToRoot() {
    if (IsElevated()) return true;
    uint32_t uid = 0, gid = 0;
    GetLoginUserIds(uid, gid);
    if (posix::seteuid(0) == 0 && posix::setegid(0) != 0) posix::seteuid(uid);
    if (!IsElevated()) Trace(0, "Unable to evelate to root!");
    return IsElevated();
}

bool DropToUser() {
    if (!IsElevated()) return true;
    uint32_t uid = 0, gid = 0;
    GetLoginUserIds(uid, gid);
    if (uid != 0 || gid != 0) {
        // The group first, while the process still has root's rights to change it.
        if (posix::setegid(gid) == 0 && posix::seteuid(uid) != 0) posix::setegid(0);
    }
    if (IsElevated()) Trace(0, "Unable to unelevate from root to user mode!");
    return !IsElevated();
}

}  // namespace System

}  // namespace Sxi
