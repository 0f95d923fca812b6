#pragma once
// Security, the keychain half: keychains (host/sim/MacKeychains.h) and their generic-password items.
// Kept from the platform: SecKeychainOpen names a keychain by its path (UTF-8) without looking at it;
// the calls on a keychain that does not exist answer errSecNoSuchKeychain. The status has
// kSecUnlockStateStatus while unlocked, and kSecReadPermStatus and kSecWritePermStatus for its
// owner and root (by the caller's effective user, the thread's own when it has one).
// SecKeychainUnlock without a password asks the user (the area's userAllowsUnlock: a refusal is
// errSecAuthFailed). Items: SecKeychainItemCreateFromContent needs write permission (errSecWrPerm)
// and an unlocked keychain (errSecInteractionNotAllowed), and refuses a second item of the same class,
// account and service (errSecDuplicateItem); a search matches every given attribute by its exact
// bytes (an attribute the item lacks does not match) and answers items in the order they were
// made, errSecItemNotFound at the end; SecKeychainItemCopyContent gives the asked attributes
// (absent ones with length 0) and, when data is asked, the secret: the keychain must be unlocked and
// the calling program on the item's access list (its path, or inside a bundle on it), or the user
// allows it (the area's userAllowsAccess), else errSecAuthFailed; SecKeychainItemFreeContent frees
// both. Modifying an item changes the given attributes and, with data, the secret, all or nothing
// (errSecDuplicateItem when it would match another item's account and service); deleting needs write
// permission. An access holds the paths of its trusted applications (NULL path: the calling program).
// Not kept: certificates, keys, internet passwords, access-control details beyond the trusted list.
//
// Failure switches, armed with the OSStatus to fail with (its unsigned form): "SecKeychainOpen",
// "SecKeychainGetStatus", "SecKeychainUnlock", "SecKeychainLock", "SecKeychainItemCreateFromContent",
// "SecKeychainSearchCreateFromAttributes", "SecKeychainItemCopyContent", "SecKeychainItemDelete",
// "SecKeychainItemModifyContent", "SecKeychainItemSetAccess", "SecTrustedApplicationCreateFromPath",
// "SecAccessCreate".
#include "host/mac/types.h"

#include "host/mac/CFArray.h"
#include "host/mac/CFBase.h"
#include "host/mac/CFString.h"
#include "host/mac/MacTypes.h"

class SecKeychain;
class SecKeychainItem;
class SecKeychainSearch;
class SecAccess;
class SecTrustedApplication;
using SecKeychainRef = SecKeychain*;
using SecKeychainItemRef = SecKeychainItem*;
using SecKeychainSearchRef = SecKeychainSearch*;
using SecAccessRef = SecAccess*;
using SecTrustedApplicationRef = SecTrustedApplication*;

using SecKeychainStatus = UInt32;
using SecKeychainAttrType = UInt32;
using SecItemClass = UInt32;

enum : OSStatus {
    errSecSuccess = 0,
    errSecParam = -50,
    errSecWrPerm = -61,
    errSecUserCanceled = -128,
    errSecAuthFailed = -25293,
    errSecNoSuchKeychain = -25294,
    errSecDuplicateItem = -25299,
    errSecItemNotFound = -25300,
    errSecInteractionNotAllowed = -25308,
};

enum : SecKeychainStatus { kSecUnlockStateStatus = 1, kSecReadPermStatus = 2, kSecWritePermStatus = 4 };

constexpr SecItemClass kSecGenericPasswordItemClass = 0x67656E70;  // 'genp'
enum : SecKeychainAttrType {
    kSecLabelItemAttr = 0x6C61626C,        // 'labl'
    kSecDescriptionItemAttr = 0x64657363,  // 'desc'
    kSecAccountItemAttr = 0x61636374,      // 'acct'
    kSecServiceItemAttr = 0x73766365,      // 'svce'
};

struct SecKeychainAttribute {
    SecKeychainAttrType tag;
    UInt32 length;
    void* data;
};

struct SecKeychainAttributeList {
    UInt32 count;
    SecKeychainAttribute* attr;
};

OSStatus SecKeychainOpen(const char* pathName, SecKeychainRef* keychain);
OSStatus SecKeychainGetStatus(SecKeychainRef keychain, SecKeychainStatus* status);
OSStatus SecKeychainUnlock(SecKeychainRef keychain, UInt32 passwordLength, const void* password, Boolean usePassword);
OSStatus SecKeychainLock(SecKeychainRef keychain);

OSStatus SecTrustedApplicationCreateFromPath(const char* path, SecTrustedApplicationRef* app);
OSStatus SecAccessCreate(CFStringRef descriptor, CFArrayRef trustedList, SecAccessRef* access);

OSStatus SecKeychainItemCreateFromContent(SecItemClass itemClass, SecKeychainAttributeList* attrList, UInt32 length,
                                          const void* data, SecKeychainRef keychain, SecAccessRef initialAccess,
                                          SecKeychainItemRef* itemRef);
OSStatus SecKeychainSearchCreateFromAttributes(CFTypeRef keychainOrArray, SecItemClass itemClass,
                                               const SecKeychainAttributeList* attrList,
                                               SecKeychainSearchRef* searchRef);
OSStatus SecKeychainSearchCopyNext(SecKeychainSearchRef searchRef, SecKeychainItemRef* itemRef);
OSStatus SecKeychainItemCopyContent(SecKeychainItemRef itemRef, SecItemClass* itemClass,
                                    SecKeychainAttributeList* attrList, UInt32* length, void** outData);
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data);
OSStatus SecKeychainItemModifyContent(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                      UInt32 length, const void* data);
OSStatus SecKeychainItemSetAccess(SecKeychainItemRef itemRef, SecAccessRef access);
OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef);
