// KeychainOperation and its wrappers: an SSID's AirPort password in the system or the login keychain.
#include "host/mac/posix.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/Keychain.h"

namespace Sxi::MacOsX::Authorization {

namespace {

// At most this many deletions in one clean-up: an item that stays after a successful delete must
// not keep the loop going.
constexpr int kMaxCleanupRounds = 16;

// The programs the system uses to join networks, and this program, read the password without asking.
Array<String> TrustedApplications(bool systemKeychain) {
    Array<String> paths;
    if (System::OsKind() == 5) {
        paths.Append("/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/"
                     "AirPortNetworkPrefs.bundle/Contents/Resources/AirPortCfgTool");
        paths.Append("/usr/sbin/configd");
    }
    paths.Append("/System/Library/CoreServices/Apple80211Agent.app");
    paths.Append("/Applications/System Preferences.app");
    paths.Append("/System/Library/CoreServices/Menu Extras/AirPort.menu");
    paths.Append("/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/airport");
    paths.Append(systemKeychain ? "/usr/libexec/airportd" : "/System/Library/CoreServices/SystemUIServer.app");
    paths.Append(FileSystem::ExecutablePath());
    return paths;
}

// Writes the SSID's password: the item that has the new shape already, else the SSID's first item,
// is changed in place (a new one is made only when there is none), so a failure leaves the old
// password in place; the SSID's other items go only after the write succeeded.
bool SetWirelessPassword(Keychain& keychain, const KeychainWirelessPassword& wanted) {
    Array<String> trusted = TrustedApplications(keychain.IsSystemKeychain());
    KeychainPassword target;
    for (const KeychainPassword& item : keychain.ListPasswordsWithLabel(wanted.Label()))
        if (item.SameAttributes(wanted)) target = item;
    if (target.IsEmpty()) target = keychain.FindWirelessPassword(wanted.Label());
    bool written = target.IsEmpty() ? keychain.SavePassword(wanted, trusted)
                                    : keychain.UpdatePassword(target, wanted, trusted);
    if (!written) return false;
    for (int round = 0; round < kMaxCleanupRounds; ++round) {
        KeychainPassword duplicate;
        for (const KeychainPassword& item : keychain.ListPasswordsWithLabel(wanted.Label()))
            if (!item.SameAttributes(wanted)) {
                duplicate = item;
                break;
            }
        if (duplicate.IsEmpty() || !keychain.DeletePassword(duplicate)) break;
    }
    return true;
}

// Deletes every item of the SSID; true when none is left.
bool DeleteWirelessPasswords(Keychain& keychain, const String& ssid) {
    KeychainWirelessPassword found = keychain.FindWirelessPassword(ssid);
    for (int round = 0; !found.IsEmpty() && round < kMaxCleanupRounds; ++round) {
        if (!keychain.DeletePassword(found)) break;
        KeychainWirelessPassword next = keychain.FindWirelessPassword(ssid);
        bool stayed = !next.IsEmpty() && next.SameAttributes(found);
        found = next;
        if (stayed) break;
    }
    return found.IsEmpty();
}

}  // namespace

bool KeychainOperation::Run() {
    String request;
    switch (operation_) {
    case SetPassword: request = String::Format("KeychainOperation::SetPassword('%1')", ssid_); break;
    case GetPassword: request = String::Format("KeychainOperation::GetPassword('%1')", ssid_); break;
    case DeletePassword: request = String::Format("KeychainOperation::DeletePassword('%1')", ssid_); break;
    default: Trace(0, "KeychainOperation(%1) is not a valid operation!", static_cast<int>(operation_)); return false;
    }
    // Nothing to save without a network name or a password.
    if (operation_ == SetPassword && (ssid_.IsEmpty() || !password_ || password_->IsEmpty())) return false;

    Keychain keychain = system_ ? Keychain::SystemKeychain() : Keychain::UserKeychainPath(String());
    if (keychain.IsNull()) {
        Trace(0, "%1: Could not open the %2 keychain!", request, system_ ? "SYSTEM" : "USER");
        return false;
    }
    if (!keychain.UnlockIfLocked()) {
        Trace(1, "%1: Could not unlock the %2 keychain for wireless password retrieval", request,
              keychain.IsSystemKeychain() ? "SYSTEM" : "USER");
        return false;
    }
    switch (operation_) {
    case DeletePassword: return DeleteWirelessPasswords(keychain, ssid_);
    case SetPassword:
        return SetWirelessPassword(keychain,
                                   KeychainWirelessPassword(ssid_, passwordId_ ? *passwordId_ : String(), *password_));
    default: {
        KeychainWirelessPassword found = keychain.FindWirelessPassword(ssid_);
        if (found.IsEmpty()) return false;
        String secret = keychain.GetPassword(found);
        if (secret.IsEmpty()) return false;
        if (password_) *password_ = secret;
        if (passwordId_) *passwordId_ = found.Service();
        return true;
    }
    }
}

bool DeleteWirelessPasswordIn(bool system, const String& ssid) {
    return KeychainOperation(KeychainOperation::DeletePassword, system, ssid, nullptr, nullptr).Run();
}

bool SaveWirelessPasswordIn(bool system, const String& ssid, const String& passwordId, const String& password) {
    String id = passwordId, secret = password;
    return KeychainOperation(KeychainOperation::SetPassword, system, ssid, &id, &secret).Run();
}

String GetWirelessPasswordIn(bool system, const String& ssid) {
    String id, secret;
    KeychainOperation(KeychainOperation::GetPassword, system, ssid, &id, &secret).Run();
    return secret;
}

bool DeleteWirelessPassword(const String& ssid) {
    bool system = DeleteWirelessPasswordIn(true, ssid);
    if (system) DeleteWirelessPasswordIn(false, ssid);
    return system;
}

bool SaveWirelessPassword(const String& ssid, const String& passwordId, const String& password) {
    bool system = SaveWirelessPasswordIn(true, ssid, passwordId, password);
    if (system) SaveWirelessPasswordIn(false, ssid, passwordId, password);
    return system;
}

String GetWirelessPassword(const String& ssid) {
    String secret = GetWirelessPasswordIn(false, ssid);
    if (secret.IsEmpty() && posix::geteuid() == 0) secret = GetWirelessPasswordIn(true, ssid);
    return secret;
}

}  // namespace Sxi::MacOsX::Authorization
