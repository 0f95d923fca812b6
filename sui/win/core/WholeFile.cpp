#include "sui/win/core/WholeFile.h"

#include <algorithm>
#include <cstdlib>

#include "host/win/files.h"
#include "host/win/handles.h"

namespace {

// A buffer that is full grows to at least twice its size, and by at least this much, so that a
// file whose size read 0 (or changed) still advances.
constexpr DWORD kMinimumGrowth = 64 * 1024;

bool WholeFileFail(uint8_t* buffer, DWORD error) {
    std::free(buffer);
    SetLastError(error);
    return false;
}

}  // namespace

bool ReadWholeFile(const WCHAR* path, uint8_t** bytes, DWORD* size, DWORD limit) {
    *bytes = nullptr;
    *size = 0;
    limit = std::min(limit, kMaxWholeFileBytes);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    struct Closer {
        HANDLE file;
        ~Closer() { CloseHandle(file); }
    } closer{file};

    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file, &length)) length.QuadPart = 0;  // unknown: the buffer grows as it fills
    if (length.QuadPart > static_cast<LONGLONG>(limit)) return WholeFileFail(nullptr, ERROR_FILE_TOO_LARGE);

    DWORD capacity = static_cast<DWORD>(std::max<LONGLONG>(length.QuadPart, 0));
    uint8_t* buffer = capacity ? static_cast<uint8_t*>(std::malloc(capacity)) : nullptr;
    if (capacity && !buffer) return WholeFileFail(nullptr, ERROR_OUTOFMEMORY);
    DWORD total = 0;
    for (;;) {
        if (total == capacity) {
            if (capacity == limit) {
                // Full at the limit: the file fits only if nothing follows.
                uint8_t probe = 0;
                DWORD read = 0;
                if (!ReadFile(file, &probe, 1, &read, nullptr)) return WholeFileFail(buffer, GetLastError());
                if (read != 0) return WholeFileFail(buffer, ERROR_FILE_TOO_LARGE);
                break;
            }
            DWORD grown = std::min(std::max(capacity * 2, capacity + kMinimumGrowth), limit);  // no overflow below 2^31
            auto* larger = static_cast<uint8_t*>(std::realloc(buffer, grown));
            if (!larger) return WholeFileFail(buffer, ERROR_OUTOFMEMORY);
            buffer = larger;
            capacity = grown;
        }
        DWORD read = 0;
        if (!ReadFile(file, buffer + total, capacity - total, &read, nullptr)) return WholeFileFail(buffer, GetLastError());
        if (read == 0) break;
        total += read;
    }
    if (total == 0) {
        std::free(buffer);
    } else {
        *bytes = buffer;
        *size = total;
    }
    SetLastError(ERROR_SUCCESS);
    return true;
}

void FreeWholeFile(uint8_t* bytes) { std::free(bytes); }
