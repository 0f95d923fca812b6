#pragma once
// Root rights and the Wi-Fi passwords of the system's keychains.
//
// The root-rights calls tell whether the process runs as root and who the logged-in user is. The
// keychain handle (Sxi::Keychain) saves, finds, reads and deletes generic-password items of one
// keychain; KeychainOperation gets, sets or deletes the AirPort password of an SSID in the system
// keychain ("SYSTEM", which only root writes) or the login user's login keychain ("USER"), the way
// the system stores the passwords it joins networks with. Every text reaches the keychain as UTF-8.
// Passwords never appear in a trace.
#include <cstdint>
#include <memory>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace Sxi {

namespace System {

// The login user's ids: the effective ids of a process that is not root's; for root's, the user
// logged in (getlogin, or the console user when that names root or nobody). Kept once found.
void GetLoginUserIds(uint32_t& uid, uint32_t& gid);
void ForgetLoginUserIdsForTesting();
// The effective user and group are root's.
bool IsElevated();
// Process-wide changes of the effective ids to root's and back to the login user's.
bool ElevateToRoot();
bool DropToUser();

}  // namespace System

namespace MacOsX::Authorization {

// A generic-password item's attributes and, when given, its secret. Copies share one record.
class KeychainPassword {
public:
    KeychainPassword();
    KeychainPassword(const String& label, const String& description, const String& account, const String& service);
    KeychainPassword(const String& label, const String& description, const String& account, const String& service,
                     const String& password);

    bool IsEmpty() const { return Label().IsEmpty(); }
    const String& Label() const { return record_->label; }
    const String& Description() const { return record_->description; }
    const String& Account() const { return record_->account; }
    const String& Service() const { return record_->service; }
    const String& Password() const { return record_->password; }
    bool HasPassword() const { return record_->hasPassword; }

    void SetLabel(const String& value) { record_->label = value; }
    void SetDescription(const String& value) { record_->description = value; }
    void SetAccount(const String& value) { record_->account = value; }
    void SetService(const String& value) { record_->service = value; }
    void SetPassword(const String& value) {
        record_->password = value;
        record_->hasPassword = true;
    }
    // The same label, description, account and service.
    bool SameAttributes(const KeychainPassword& other) const;

private:
    struct Record {
        String label, description, account, service, password;
        bool hasPassword = false;
    };
    std::shared_ptr<Record> record_;
};

// An AirPort network's password item: description "AirPort network password"; on 10.7 and later
// account "AirPort" and service "com.apple.network.wlan.ssid.<ssid>", before that account = the SSID
// and service = the network's password id.
class KeychainWirelessPassword : public KeychainPassword {
public:
    KeychainWirelessPassword();
    explicit KeychainWirelessPassword(const String& ssid);
    KeychainWirelessPassword(const String& ssid, const String& passwordId);
    KeychainWirelessPassword(const String& ssid, const String& passwordId, const String& password);

    void SetSsid(const String& ssid);
};

}  // namespace MacOsX::Authorization

// A keychain by its path and its owner. Copies share one record; the last one to go locks the
// keychain again when this handle had to unlock it.
class Keychain {
public:
    using KeychainPassword = MacOsX::Authorization::KeychainPassword;
    using KeychainWirelessPassword = MacOsX::Authorization::KeychainWirelessPassword;

    Keychain();
    // A keychain of a path owned by a named user; null when there is no such user.
    Keychain(const String& path, const String& userName);

    static const char* const kSystemKeychainPath;
    static Keychain SystemKeychain();
    // The login keychain of a user (the login user for an empty name); null for an unknown user or
    // one whose home is /var/empty.
    static Keychain UserKeychainPath(const String& userName);

    bool IsNull() const { return Path().IsEmpty(); }
    const String& Path() const;
    uint32_t OwnerUid() const;
    String OwnerName() const;
    bool IsSystemKeychain() const;

    bool GetStatus(uint32_t& status) const;
    bool IsLocked() const;
    bool IsReadable() const;
    bool IsWritable() const;
    bool Unlock();
    bool UnlockIfLocked();
    bool Lock();

    // Creates a new item (fails when one of the same account and service exists).
    bool SavePassword(const KeychainPassword& password, const Array<String>& trustedApplications);
    // Changes the item that `existing` finds to the attributes, secret and access of `password`,
    // all or nothing.
    bool UpdatePassword(const KeychainPassword& existing, const KeychainPassword& password,
                        const Array<String>& trustedApplications);
    // The secret of the first item with the value's non-empty attributes; empty when none or unreadable.
    String GetPassword(const KeychainPassword& password) const;
    // True when no such item was there or it was deleted.
    bool DeletePassword(const KeychainPassword& password);
    Array<KeychainPassword> ListPasswords() const;
    Array<KeychainPassword> ListPasswordsWithLabel(const String& label) const;
    // The first AirPort item of the SSID, or an empty value.
    KeychainWirelessPassword FindWirelessPassword(const String& ssid) const;
    Array<KeychainWirelessPassword> ListWirelessPasswords() const;

private:
    struct Record;
    Keychain(const String& path, uint32_t owner);
    std::shared_ptr<Record> record_;
};

namespace MacOsX::Authorization {

// One get (0), set (1) or delete (-1) of an SSID's AirPort password.
class KeychainOperation {
public:
    enum Operation : int32_t { GetPassword = 0, SetPassword = 1, DeletePassword = -1 };

    KeychainOperation(int32_t operation, bool system, const String& ssid, String* passwordId, String* password)
        : operation_(operation), system_(system), ssid_(ssid), passwordId_(passwordId), password_(password) {}
    bool Run();

private:
    int32_t operation_;
    bool system_;
    String ssid_;
    String* passwordId_;
    String* password_;
};

bool DeleteWirelessPasswordIn(bool system, const String& ssid);
bool SaveWirelessPasswordIn(bool system, const String& ssid, const String& passwordId, const String& password);
String GetWirelessPasswordIn(bool system, const String& ssid);
// The system keychain first; the login keychain only when that succeeded.
bool DeleteWirelessPassword(const String& ssid);
bool SaveWirelessPassword(const String& ssid, const String& passwordId, const String& password);
// The login keychain; for root, the system keychain when that has none.
String GetWirelessPassword(const String& ssid);

}  // namespace MacOsX::Authorization

}  // namespace Sxi
