// The thirteen commands. Each refuses what it cannot do with its own code and log line; the first
// failed check decides.
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "apps/daemon/Daemon.h"
#include "apps/daemon/protocol/DaemonProtocol.h"
#include "host/mac/posix.h"
#include "sxi/core/PopupSettings.h"
#include "sxi/core/net/Adapter.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanSecurity.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "sxi/mac/system/OwnershipRules.h"

namespace {

using Sxi::Array;
using Sxi::String;
using Sxi::Networking::IpNetworkAdapter;
using Sxi::Networking::WirelessIpAdapter;
using Sxi::Networking::WLanConnectionProfile;

// The highest authentication value the profile commands accept: 0 through 6 pass, and 7 is
// refused.
constexpr int32_t kMaxAuthentication = 6;
// The highest encryption value accepted, inclusive: 0 through 3.
constexpr int32_t kMaxEncryption = 3;
// The upper bound is counted in UTF-8 bytes, not in characters.
constexpr int32_t kMaxSsidBytes = 32;

// An SSID takes 1 to 32 bytes of UTF-8, as the setup's own networks have up to 32.
bool IsDaemonSsid(const String& ssid) {
    // Counted in UTF-8 bytes with no terminator: "café" gives 5, so a 32-character SSID with
    // accented letters can be refused, and an empty one gives 0 and is refused.
    const int32_t bytes = ssid.ToUtf8(Sxi::EncodeFlag::NoTerminator).Size();
    return bytes >= 1 && bytes <= kMaxSsidBytes;
}

// The profile the daemon may hand on: a key that is given must fit the security; without a key a
// secured profile is taken too, for the back end reads the key the system keeps.
bool IsDaemonProfileValid(const WLanConnectionProfile& profile) {
    // When a key is given, or the profile is valid as it stands, the profile's own IsValid
    // decides.
    if (!profile.GetKey().IsEmpty() || profile.IsValid()) return profile.IsValid();
    // That leaves a keyless profile that fails. A copy gets a fixed key that fits its security
    // (five characters for WEP, a ten-character passphrase otherwise). If the copy passes, the
    // missing key was all that failed and the profile is accepted. The caller goes on with the
    // original, which still has no key.
    WLanConnectionProfile keyed = profile;
    const bool wep = profile.GetSecurity().unicastEncryption == Sxi::Networking::WLanEncryptionWep;
    keyed.SetKey(wep ? String("abcde") : String("passphrase"));
    return keyed.IsValid();
}

// An argument in a log line: clipped, its control characters escaped.
String Shown(const String& argument) { return DaemonLoggedArgument(argument); }

std::string DaemonPathText(const String& path) {
    // The path's UTF-8 bytes without a terminator, copied into a std::string for the POSIX calls
    // in IsRootOnlyFile.
    Sxi::ByteArray bytes = path.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// The file and every folder above it are root-only (OwnershipRules.h): nobody but root could have
// changed the script that root is about to run. No link on the way is followed.
bool IsRootOnlyFile(const std::string& path) {
    // Splits at the last slash: "/a/b/run.sh" gives the folder "/a/b/" and the name "run.sh"; a
    // path with no slash, or one that ends in a slash, names no file and fails.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return false;
    // Opens the folder, with IsRootOnly as the check that OpenFolderChecked applies; a negative
    // descriptor means the folder was not opened or failed the check.
    const int folder = Sxi::MacOsX::OpenFolderChecked(
        path.substr(0, slash + 1), [](const std::string&, const struct stat& info) { return Sxi::MacOsX::IsRootOnly(info); });
    if (folder < 0) return false;
    struct stat info {};
    // The name is looked up relative to the opened folder's descriptor, so the file checked lies
    // in the folder that passed; with AT_SYMLINK_NOFOLLOW a link there is seen as a link, fails
    // S_ISREG and is refused.
    const bool rootOnly = posix::fstatat(folder, path.c_str() + slash + 1, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISREG(info.st_mode) && Sxi::MacOsX::IsRootOnly(info);
    // Closed on both outcomes, so only the verdict leaves.
    posix::close(folder);
    return rootOnly;
}

}  // namespace

int Daemon::ParseIntParam(const String& text) {
    int32_t value = -1;
    // ToInt must take the whole text, and the value must not be negative: "1" gives 1, "0" gives
    // 0, and "-3" and "yes" give -1; callers treat any value above 0 as on, so "2" also switches
    // on.
    if (!text.ToInt(value) || value < 0) return -1;
    return value;
}

int Daemon::checkFrame(const char* name, const Array<String>& arguments, uint32_t count) {
    // Readiness is checked first and the argument count second, so an uninitialised daemon reports
    // that before any count mismatch.
    if (!initialised_) {
        log_.Write(0, "%1(): Not initialized!", name);
        return ERROR_DAEMON_NOT_INITIALIZED;
    }
    // The count must match exactly: one argument too many is refused just as one too few is.
    if (arguments.Count() != count) {
        log_.Write(0, "%1(): invalid number of parameters!", name);
        return ERROR_COMMAND_INVALID_NUM_PARAMS;
    }
    return OP_SUCCESS;
}

int Daemon::doEnableDhcp(const Array<String>& arguments) {
    // checkFrame's 0 lets the handler go on; any other code is returned unchanged as the reply.
    if (int refused = checkFrame("doEnableDhcp", arguments, 1)) return refused;
    log_.Write(2, "Launching ENABLEDHCP command.");
    // An empty adapter id is refused before an adapter is built from it.
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doEnableDhcp(): Failed to create ip adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    IpNetworkAdapter adapter(Sxi::Networking::kAdapterIp, arguments[0]);
    if (!adapter.EnableDhcp()) {
        log_.Write(0, "doEnableDhcp(): Failed to EnableDhcp on adapter %1!", Shown(arguments[0]));
        return ERROR_ADAPTER_ENABLEDHCP;
    }
    log_.Write(2, "ENABLEDHCP command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doRefreshDhcp(const Array<String>& arguments) {
    if (int refused = checkFrame("doRefreshDhcp", arguments, 1)) return refused;
    log_.Write(2, "Launching REFRESHDHCP command.");
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doRefreshDhcp(): Failed to create ip adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    IpNetworkAdapter adapter(Sxi::Networking::kAdapterIp, arguments[0]);
    // Failure here is reported with its own code, which is separate from the create error above.
    if (!adapter.RefreshDhcpLease()) {
        log_.Write(0, "doRefreshDhcp(): Failed to RefreshDhcpLease on adapter %1!", Shown(arguments[0]));
        return ERROR_ADAPTER_REFRESHDHCP;
    }
    log_.Write(2, "REFRESHDHCP command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doFlushDnsCache(const Array<String>& arguments) {
    if (int refused = checkFrame("doFlushDnsCache", arguments, 1)) return refused;
    log_.Write(2, "Launching FLUSHDNSCACHE command.");
    // The id is only checked for being non-empty and then named in the log; the flush is the
    // static FlushDnsCache, not tied to that adapter.
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doFlushDnsCache(): Failed to create ip adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    if (!IpNetworkAdapter::FlushDnsCache()) {
        log_.Write(0, "doFlushDnsCache(): Failed to FlushDnsCache on adapter %1!", Shown(arguments[0]));
        return ERROR_ADAPTER_FLUSHDNSCACHE;
    }
    log_.Write(2, "FLUSHDNSCACHE command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doPower(const Array<String>& arguments) {
    if (int refused = checkFrame("doPower", arguments, 2)) return refused;
    log_.Write(2, "Launching POWER command.");
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doPower(): Failed to create wireless adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    WirelessIpAdapter adapter(Sxi::Networking::kAdapterWirelessIp, arguments[0]);
    const int flag = ParseIntParam(arguments[1]);
    if (flag < 0) {
        log_.Write(0, "doPower: non-boolean value used for setting power (%1)", Shown(arguments[1]));
        return ERROR_COMMAND_PARAMETER_VALUE;
    }
    // Any positive number turns the power on and 0 turns it off; the failure code below names the
    // direction that was tried.
    const bool on = flag > 0;
    if (!adapter.SetPower(on)) {
        log_.Write(0, "doPower(): Failed to Power %1 wireless adapter %2!", on ? "On" : "Off", Shown(arguments[0]));
        return on ? ERROR_ADAPTER_WIRELESS_POWER_ON : ERROR_ADAPTER_WIRELESS_POWER_OFF;
    }
    log_.Write(2, "POWER command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doEnable(const Array<String>& arguments) {
    if (int refused = checkFrame("doEnable", arguments, 2)) return refused;
    log_.Write(2, "Launching ENABLE command.");
    // FromId resolves the id, and an empty result is refused with ERROR_ADAPTER_INVALID_ID rather
    // than the create error the other handlers use.
    Sxi::Networking::Adapter adapter = Sxi::Networking::Adapter::FromId(arguments[0]);
    if (adapter.IsEmpty()) {
        log_.Write(0, "doEnable(): Invalid adapter id %1!", Shown(arguments[0]));
        return ERROR_ADAPTER_INVALID_ID;
    }
    const int flag = ParseIntParam(arguments[1]);
    if (flag < 0) {
        log_.Write(0, "doEnable(): non-boolean value used for setting enabled (%1)", Shown(arguments[1]));
        return ERROR_COMMAND_PARAMETER_VALUE;
    }
    const bool enable = flag > 0;
    if (!adapter.SetEnabled(enable)) {
        log_.Write(0, "doEnable(): Failed to %1 adapter %2!", enable ? "Enable" : "Disable", Shown(arguments[0]));
        return enable ? ERROR_ADAPTER_ENABLE : ERROR_ADAPTER_DISABLE;
    }
    log_.Write(2, "ENABLE command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doSetAutosave(const Array<String>& arguments) {
    if (int refused = checkFrame("doSetAutosave", arguments, 2)) return refused;
    log_.Write(2, "Launching SETAUTOSAVE command.");
    // An empty id here is reported as an invalid id, not as a failed creation.
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doSetAutosave(): Invalid adapter id %1!", Shown(arguments[0]));
        return ERROR_ADAPTER_INVALID_ID;
    }
    WirelessIpAdapter adapter(Sxi::Networking::kAdapterWirelessIp, arguments[0]);
    const int flag = ParseIntParam(arguments[1]);
    if (flag < 0) {
        log_.Write(0, "doSetAutosave(): non-boolean value used for setting enabled (%1)", Shown(arguments[1]));
        return ERROR_COMMAND_PARAMETER_VALUE;
    }
    const bool on = flag > 0;
    if (!adapter.SetAutosave(on)) {
        log_.Write(0, "doSetAutosave(): Failed to %1 the adapter's autosave setting (%2)!", on ? "Enable" : "Disable",
                   Shown(arguments[0]));
        return ERROR_ADAPTER_SETAUTOSAVE;
    }
    // The success line shows the flag as the client sent it, not as parsed.
    log_.Write(2, "SETAUTOSAVE %1 command completed sucessfully.", Shown(arguments[1]));
    return OP_SUCCESS;
}

int Daemon::doConnect(const Array<String>& arguments) {
    // Six arguments: adapter id, SSID, key, authentication, encryption and a save flag, in the
    // order used below.
    if (int refused = checkFrame("doConnect", arguments, 6)) return refused;
    log_.Write(2, "Launching CONNECT command.");
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doConnect(): Failed to create wireless adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    WirelessIpAdapter adapter(Sxi::Networking::kAdapterWirelessIp, arguments[0]);
    // The checks run as save flag, then authentication, then encryption; the first that fails
    // decides the reply.
    const int save = ParseIntParam(arguments[5]);
    if (save < 0) {
        log_.Write(0, "doConnect(): non-boolean value used for saving profile (%1)", Shown(arguments[5]));
        return ERROR_COMMAND_PARAMETER_VALUE;
    }
    const int authentication = ParseIntParam(arguments[3]);
    if (authentication < 0 || authentication > kMaxAuthentication) {
        log_.Write(0, "doConnect(): invalid WLanAuthentication value used for authentication (%1)",
                   Shown(arguments[3]));
        return ERROR_SECURITY_UNSUPPORTED_AUTH;
    }
    const int encryption = ParseIntParam(arguments[4]);
    if (encryption < 0 || encryption > kMaxEncryption) {
        log_.Write(0, "doConnect(): invalid WLanEncryption value used for encryption (%1)", Shown(arguments[4]));
        return ERROR_SECURITY_UNSUPPORTED_CRYPT;
    }
    // The one encryption value is passed for both encryption parameters of the profile, and the
    // last parameter is 0.
    WLanConnectionProfile profile(arguments[1], arguments[2], authentication, encryption, encryption, 0);
    if (!IsDaemonProfileValid(profile)) {
        log_.Write(0, "doConnect(): Could not create a valid profile with provided information!");
        return ERROR_PROFILE_INVALID_INFO;
    }
    // A positive save flag connects and stores the profile in one call, while 0 only connects.
    if (save > 0) {
        if (!adapter.ConnectAndSave(profile)) {
            log_.Write(0, "doConnect(): Adapter %1 failed to connect and save profile!", Shown(arguments[0]));
            return ERROR_PROFILE_CONNECTSAVE;
        }
    } else if (!adapter.Connect(profile)) {
        log_.Write(0, "doConnect(): Adapter %1 failed to connect profile!", Shown(arguments[0]));
        return ERROR_PROFILE_CONNECT;
    }
    log_.Write(2, "CONNECT command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doDisconnect(const Array<String>& arguments) {
    if (int refused = checkFrame("doDisconnect", arguments, 1)) return refused;
    log_.Write(2, "Launching DISCONNECT command.");
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doDisconnect(): Failed to create wireless adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    WirelessIpAdapter adapter(Sxi::Networking::kAdapterWirelessIp, arguments[0]);
    if (!adapter.Disconnect()) {
        log_.Write(0, "doDisconnect(): adapter id %1 failed to disconect!", Shown(arguments[0]));
        return ERROR_ADAPTER_DISCONNECT;
    }
    log_.Write(2, "DISCONNECT command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doDeleteProfile(const Array<String>& arguments) {
    if (int refused = checkFrame("doDeleteProfile", arguments, 2)) return refused;
    // Logged before any check, with both arguments clipped and escaped.
    log_.Write(2, "Deleting profile %1 for %2", Shown(arguments[1]), Shown(arguments[0]));
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doDeleteProfile(): Failed to create wireless adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    WirelessIpAdapter adapter(Sxi::Networking::kAdapterWirelessIp, arguments[0]);
    // An SSID outside 1 to 32 UTF-8 bytes never reaches DeleteProfiles.
    if (!IsDaemonSsid(arguments[1])) {
        log_.Write(0, "doDeleteProfile() : '%1' is not a valid SSID!", Shown(arguments[1]));
        return ERROR_PROFILE_INVALID_SSID;
    }
    // Removes every profile with this SSID on the adapter, and a failure is reported for the whole
    // set.
    if (!adapter.DeleteProfiles(arguments[1])) {
        log_.Write(0, "doDeleteProfile(): Failed to delete all profiles with SSID '%1'!", Shown(arguments[1]));
        return ERROR_PROFILE_DELETE_SSID;
    }
    log_.Write(2, "DELETEPROFILE command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doSaveProfile(const Array<String>& arguments) {
    if (int refused = checkFrame("doSaveProfile", arguments, 6)) return refused;
    // The key itself does not appear in this line, only whether it is empty, shown as (none) or
    // (hidden).
    log_.Write(2, "Saving profile for %5\r\n\tSSID: %1\r\n\tAuth: %2\r\n\tEncr: %3\r\n\tKey:  %4\r\nIdx:  %6",
               Shown(arguments[1]), Shown(arguments[3]), Shown(arguments[4]), arguments[2].IsEmpty() ? "(none)" : "(hidden)",
               Shown(arguments[0]), Shown(arguments[5]));
    if (arguments[0].IsEmpty()) {
        log_.Write(0, "doSaveProfile(): Failed to create wireless adapter %1!", Shown(arguments[0]));
        return ERROR_SXI_CREATE_ADAPTER;
    }
    WirelessIpAdapter adapter(Sxi::Networking::kAdapterWirelessIp, arguments[0]);
    if (!IsDaemonSsid(arguments[1])) {
        log_.Write(0, "doSaveProfile() : '%1' is not a valid SSID!", Shown(arguments[1]));
        return ERROR_PROFILE_INVALID_SSID;
    }
    const int authentication = ParseIntParam(arguments[3]);
    if (authentication < 0 || authentication > kMaxAuthentication) {
        log_.Write(0, "doSaveProfile() : '%1' is not a supported Authentication type!", Shown(arguments[3]));
        return ERROR_SECURITY_UNSUPPORTED_AUTH;
    }
    const int encryption = ParseIntParam(arguments[4]);
    if (encryption < 0 || encryption > kMaxEncryption) {
        log_.Write(0, "doSaveProfile() : '%1' is not a supported Encryption type!", Shown(arguments[4]));
        return ERROR_SECURITY_UNSUPPORTED_CRYPT;
    }
    // Built and checked the same way as in doConnect.
    WLanConnectionProfile profile(arguments[1], arguments[2], authentication, encryption, encryption, 0);
    if (!IsDaemonProfileValid(profile)) {
        log_.Write(0, "doSaveProfile() : Could not create a valid profile with provided information!");
        return ERROR_PROFILE_INVALID_INFO;
    }
    // The sixth argument goes to SaveProfile as parsed: its number, or -1 when it is not a
    // non-negative number.
    if (!adapter.SaveProfile(profile, ParseIntParam(arguments[5]))) {
        log_.Write(0, "doSaveProfile() : Provided profile failed to be saved!");
        return ERROR_PROFILE_SAVE;
    }
    log_.Write(2, "SAVEPROFILE command completed sucessfully.");
    return OP_SUCCESS;
}

int Daemon::doSetOsPopups(const Array<String>& arguments) {
    if (int refused = checkFrame("doSetOsPopups", arguments, 1)) return refused;
    // The exact word disable switches every OS popup off without parsing any settings.
    if (arguments[0] == String("disable")) {
        log_.Write(2, "Disabling Os Popups...");
        if (!Sxi::OsPopups::DisableAllOsPopups()) {
            log_.Write(0, "Unable to DisableAllOsPopups!");
            return ERROR_SECURITY_POPUP_CHANGE;
        }
        log_.Write(2, "Disabling Os Popups command succeeded.");
        return OP_SUCCESS;
    }
    // Any other text is parsed as settings; an empty result is refused before anything changes.
    Array<Sxi::PopupKVP> settings = Sxi::OsPopups::ParseSettings(arguments[0]);
    if (settings.IsEmpty()) {
        log_.Write(0, "Invalid settings provided for setting OS popups - \"%1\"", Shown(arguments[0]));
        return ERROR_SECURITY_POPUP_SETTINGS;
    }
    log_.Write(2, "Setting Os Popups...");
    if (!Sxi::OsPopups::SetOsPopups(settings)) {
        log_.Write(0, "Unable to SetOsPopups! - \"%1\"", Shown(arguments[0]));
        return ERROR_SECURITY_POPUP_CHANGE;
    }
    log_.Write(2, "Set Os Popups command succeeded.");
    return OP_SUCCESS;
}

int Daemon::doUninstall(const Array<String>& arguments) {
    if (int refused = checkFrame("doUninstall", arguments, 1)) return refused;
    // Only the installed script runs as root, whatever path the client named.
    const String installed = DaemonInstalledScriptPath();
    // A different name is logged as a warning, not refused, and the installed path is used either
    // way.
    if (arguments[0] != installed)
        log_.Write(1, "doUninstall(): The client named the script %1; running %2 instead.", Shown(arguments[0]), installed);
    const std::string script = DaemonPathText(installed);
    // The check runs before the reply, so a failure is answered with
    // ERROR_DAEMON_INSTALL_TOOL_MISSING and nothing is scheduled.
    if (!IsRootOnlyFile(script)) {
        log_.Write(0, "doUninstall(): %1 is missing or may be changed by others than root!", installed);
        return ERROR_DAEMON_INSTALL_TOOL_MISSING;
    }
    // Started after the reply, in a session of its own: unloading the job ends this process's
    // group, and the script must outlive it.
    afterReply_ = [this, script] {
        // Runs from launch once the reply is sent; script was captured by value, so the path text
        // outlives this handler.
        posix::posix_spawnattr_t attributes;
        posix::posix_spawnattr_init(&attributes);
        posix::posix_spawnattr_setflags(&attributes, posix::POSIX_SPAWN_SETSID);
        // bash runs the checked script with -u, and no text from the client reaches the command
        // line.
        const char* argv[] = {"/bin/bash", script.c_str(), "-u", nullptr};
        // The child's environment holds only this PATH and none of the daemon's own.
        char* environment[] = {const_cast<char*>("PATH=/usr/bin:/bin:/usr/sbin:/sbin"), nullptr};
        pid_t pid = 0;
        // The child's pid is not waited for; a spawn error goes only to the log, because the
        // client has already received OP_SUCCESS.
        int error = posix::posix_spawn(&pid, "/bin/bash", nullptr, &attributes, const_cast<char* const*>(argv), environment);
        posix::posix_spawnattr_destroy(&attributes);
        if (error) log_.Write(0, "doUninstall(): The installer script could not start (%1)!", error);
    };
    return OP_SUCCESS;
}

int Daemon::doHeartBeat(const Array<String>&) {
    // Without checkFrame any argument count is accepted, and OP_SUCCESS is answered even before
    // init.
    log_.Write(3, "doHeartBeat()");
    return OP_SUCCESS;
}
