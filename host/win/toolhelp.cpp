/*
 * Provides process snapshots. CreateToolhelp32Snapshot copies the simulated process table's
 * running list into a Snapshot stored in the handle table, and Process32FirstW and Process32NextW
 * walk that copy with a cursor. Processes that start or end later do not change a snapshot that
 * already exists. The cursor is guarded by the snapshot's own mutex, so concurrent calls on one
 * handle each receive a different entry.
 */
#include "host/win/toolhelp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/Utf16.h"
#include "host/win/handles.h"

namespace {

// The entries are fixed once created; next indexes the entry to hand out next and is reset to 0 by
// Process32FirstW.
struct Snapshot : hostwin::KernelObject {
    std::mutex mutex;
    std::vector<PROCESSENTRY32W> entries;
    size_t next = 0;
};

PROCESSENTRY32W EntryOf(const sim::Process& process) {
    PROCESSENTRY32W entry;
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    entry.th32ProcessID = process.id;
    entry.cntThreads = process.threads;
    entry.th32ParentProcessID = process.parentId;
    // Every entry gets the same base priority, 8.
    entry.pcPriClassBase = 8;
    // Ids 0 and 4 get fixed names; every other process is named from its path.
    std::u16string name = process.id == 0 ? u"[System Process]" : process.id == 4 ? u"System" : u"";
    if (name.empty()) {
        std::u16string path = sim::Utf8ToUtf16(process.path);
        size_t slash = path.find_last_of(u'\\');
        // Keeps the text after the last backslash, so "C:\\Tools\\app.exe" gives "app.exe"; a path
        // without a backslash is kept whole.
        name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    }
    // At most MAX_PATH − 1 = 259 units are copied, so the zeroed final unit stays a terminator.
    size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::copy(name.begin(), name.begin() + n, entry.szExeFile);
    return entry;
}

BOOL ToolhelpFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL ToolhelpAnswer(HANDLE handle, LPPROCESSENTRY32W entry, bool first) {
    auto snapshot = hostwin::LookupHandleAs<Snapshot>(handle);
    if (!snapshot) return ToolhelpFail(ERROR_INVALID_HANDLE);
    // A dwSize smaller than the record is refused. The copy below also writes dwSize, so the
    // caller's field then holds sizeof(PROCESSENTRY32W).
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) return ToolhelpFail(ERROR_BAD_LENGTH);
    std::lock_guard lock(snapshot->mutex);
    if (first) snapshot->next = 0;
    // At the end the cursor stays put, so every further Process32NextW fails the same way until
    // Process32FirstW starts over.
    if (snapshot->next >= snapshot->entries.size()) return ToolhelpFail(ERROR_NO_MORE_FILES);
    *entry = snapshot->entries[snapshot->next++];
    return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    sim::Machine& machine = sim::Machine::Current();
    if (auto error = machine.failures().Take("CreateToolhelp32Snapshot")) {
        SetLastError(*error);
        return INVALID_HANDLE_VALUE;
    }
    // Only the TH32CS_SNAPPROCESS bit is tested; other bits and the process id argument do not
    // change the snapshot.
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<Snapshot>();
    for (const sim::Process& process : machine.State<sim::Processes>().Running())
        snapshot->entries.push_back(EntryOf(process));
    return hostwin::InsertHandle(std::move(snapshot));
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return ToolhelpAnswer(snapshot, entry, true); }

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return ToolhelpAnswer(snapshot, entry, false); }
