/*
 * Answers the user-account query for the simulated machine's single user. Each record is one
 * calloc block with the record first and its UTF-16 texts right after, so the caller frees
 * everything with one NetApiBufferFree call. The checks run in a fixed order: argument pointers,
 * then clearing the out pointer, the injected failure, the server name, and the user name; only
 * after that is the level looked at and memory taken.
 */
#include "host/win/netapi.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

namespace {

// One allocation holds the record followed by its texts, as the system hands it out.
template <class Record>
Record* Allocate(const std::u16string& name, const std::u16string& fullName, LPWSTR Record::*nameField,
                 LPWSTR Record::*fullNameField) {
    // The count is the name plus its terminator, the full name plus its terminator, and one extra
    // zero WCHAR that serves as the shared empty text. For example, "ann" with an empty full name
    // adds (4 + 1 + 1) × 2 = 12 bytes.
    size_t bytes = sizeof(Record) + (name.size() + 1 + fullName.size() + 1 + 1) * sizeof(WCHAR);
    auto* record = static_cast<Record*>(std::calloc(1, bytes));
    // The texts start immediately past the record.
    auto* texts = reinterpret_cast<WCHAR*>(record + 1);
    std::memcpy(texts, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    record->*nameField = texts;
    texts += name.size() + 1;
    // Level 0 passes no full-name field, so the full name is not copied and its reserved space
    // stays zero.
    if (fullNameField) {
        std::memcpy(texts, fullName.c_str(), (fullName.size() + 1) * sizeof(WCHAR));
        record->*fullNameField = texts;
    }
    return record;
}

// The texts the account does not have are empty, not null.
WCHAR* EmptyText(USER_INFO_2* info, size_t nameLength, size_t fullNameLength) {
    // Points to the last WCHAR of the block, which calloc left zero. The lengths must be the same
    // ones that were given to Allocate.
    return reinterpret_cast<WCHAR*>(info + 1) + nameLength + 1 + fullNameLength + 1;
}

struct USER_INFO_0 {
    LPWSTR usri0_name;
};

}  // namespace

NET_API_STATUS NetUserGetInfo(LPCWSTR serverName, LPCWSTR userName, DWORD level, BYTE** buffer) {
    // The out pointer is cleared only after both pointers are checked, so every later failure
    // leaves it null.
    if (!buffer || !userName) return ERROR_INVALID_PARAMETER;
    *buffer = nullptr;
    if (auto code = hostwin::InjectedCode("NetUserGetInfo")) return *code;
    // A null or empty server name means the local machine; any other name is refused.
    if (serverName && *serverName) return ERROR_BAD_NETPATH;
    const sim::Machine& machine = sim::Machine::Current();
    // The name is compared without regard to case against the machine's one user; any other name
    // is not found.
    if (!sim::EqualsNoCase(hostwin::ToUtf8(userName), machine.user.name)) return NERR_UserNotFound;
    std::u16string name = hostwin::FromUtf8(machine.user.name);
    std::u16string fullName = hostwin::FromUtf8(machine.user.fullName);
    if (level == 0) {
        *buffer = reinterpret_cast<BYTE*>(Allocate<USER_INFO_0>(name, fullName, &USER_INFO_0::usri0_name, nullptr));
        return NERR_Success;
    }
    if (level != 2) return ERROR_INVALID_LEVEL;
    USER_INFO_2* info = Allocate<USER_INFO_2>(name, fullName, &USER_INFO_2::usri2_name, &USER_INFO_2::usri2_full_name);
    WCHAR* empty = EmptyText(info, name.size(), fullName.size());
    // Every text field is pointed at the shared empty string, password included; the password is
    // reset on the next line.
    for (LPWSTR* field : {&info->usri2_password, &info->usri2_home_dir, &info->usri2_comment, &info->usri2_script_path,
                          &info->usri2_usr_comment, &info->usri2_parms, &info->usri2_workstations,
                          &info->usri2_logon_server})
        *field = empty;
    info->usri2_password = nullptr;  // never given out
    info->usri2_priv = machine.user.isAdministrator ? USER_PRIV_ADMIN : USER_PRIV_USER;
    info->usri2_flags = 0x0201;  // a normal account whose script runs
    info->usri2_acct_expires = 0xFFFFFFFFu;
    info->usri2_max_storage = 0xFFFFFFFFu;
    // 168 is 24 × 7. The logon-hours pointer stays null from calloc.
    info->usri2_units_per_week = 168;
    *buffer = reinterpret_cast<BYTE*>(info);
    return NERR_Success;
}

// Pairs with the calloc in Allocate; freeing null does nothing.
NET_API_STATUS NetApiBufferFree(LPVOID buffer) {
    std::free(buffer);
    return NERR_Success;
}
