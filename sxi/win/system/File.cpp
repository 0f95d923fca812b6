// The Windows half of Sxi::File: a file handle of the system.
#include "sxi/core/File.h"

#include <atomic>

#include "host/win/files.h"
#include "sxi/core/SharedRecord.h"

namespace Sxi {

namespace {

// Sizes and positions are int32_t, so a file or offset at or beyond 2 GiB cannot be reported.
constexpr int64_t kTwoGiB = 0x80000000LL;

struct LineEndBytes {
    const uint8_t* data;
    int32_t count;
};

// Carriage return and line feed encoded for each text encoding, in that encoding's unit width and
// byte order. Any other encoding gives no bytes, and Write then writes nothing.
LineEndBytes LineEnd(TextEncoding encoding) {
    static const uint8_t narrow[] = {0x0D, 0x0A}, utf16le[] = {0x0D, 0x00, 0x0A, 0x00}, utf16be[] = {0x00, 0x0D, 0x00, 0x0A},
                         utf32le[] = {0x0D, 0, 0, 0, 0x0A, 0, 0, 0}, utf32be[] = {0, 0, 0, 0x0D, 0, 0, 0, 0x0A};
    switch (encoding) {
        case TextEncoding::Ascii7:
        case TextEncoding::Utf8: return {narrow, 2};
        case TextEncoding::Utf16LE: return {utf16le, 4};
        case TextEncoding::Utf16BE: return {utf16be, 4};
        case TextEncoding::Utf32LE: return {utf32le, 8};
        case TextEncoding::Utf32BE: return {utf32be, 8};
        default: return {nullptr, 0};
    }
}

}  // namespace

struct File::Record {
    HANDLE handle;
    // Holds kWrite or kRead only, because the constructor folds kWriteNew into kWrite.
    int mode;
    std::atomic<int32_t> refs;
};

bool File::CanRead() const { return record_ && record_->mode != kWrite; }

bool File::CanWrite() const { return record_ && record_->mode == kWrite; }

File::File(const String& path, int mode) {
    // Replacing a hidden or system file keeps those attributes (and is refused without them).
    DWORD existing = GetFileAttributesW(path.Units());
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (existing != INVALID_FILE_ATTRIBUTES) attributes |= existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    const bool writing = mode == kWrite || mode == kWriteNew;
    // kWriteNew fails when the file already exists; kWrite creates or truncates; any other mode
    // opens an existing file for reading. Other processes may only read while it is open.
    const DWORD disposition = mode == kWriteNew ? CREATE_NEW : writing ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE handle = CreateFileW(path.Units(), writing ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, nullptr,
                                disposition, attributes, nullptr);
    // When the open fails no record is made, so every query on the object falls back to its
    // no-record answer.
    if (handle == INVALID_HANDLE_VALUE) return;
    record_ = new Record{handle, writing ? kWrite : kRead, {1}};
}

File::File(const File& other) noexcept : record_(ShareRecord(other.record_)) {}

File& File::operator=(const File& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

File::~File() { Release(); }

void File::Release() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        CloseHandle(record->handle);
        delete record;
    });
}

int32_t File::Size() const {
    if (!record_) return 0;
    LARGE_INTEGER size{};
    // A file of 2 GiB or more reports size 0, the same as an empty file or a failed query.
    if (!GetFileSizeEx(record_->handle, &size) || size.QuadPart >= kTwoGiB) return 0;
    return static_cast<int32_t>(size.QuadPart);
}

int32_t File::Position() const {
    if (!record_) return 0;
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(record_->handle, zero, &position, FILE_CURRENT) || position.QuadPart >= kTwoGiB) return -1;
    return static_cast<int32_t>(position.QuadPart);
}

int32_t File::Seek(int32_t offset) {
    if (!record_) return 0;
    LARGE_INTEGER distance{}, position{};
    DWORD method = FILE_BEGIN;
    if (offset < 0) {
        distance.QuadPart = 0;
    } else if (offset < Size()) {
        distance.QuadPart = offset;
    } else {
        method = FILE_END;
    }
    if (!SetFilePointerEx(record_->handle, distance, &position, method) || position.QuadPart >= kTwoGiB) return -1;
    return static_cast<int32_t>(position.QuadPart);
}

int32_t File::Read(void* buffer, int32_t count) {
    if (!CanRead() || count <= 0 || !buffer) return 0;
    DWORD read = 0;
    // A failed read and a read at end of file both give 0.
    if (!ReadFile(record_->handle, buffer, static_cast<DWORD>(count), &read, nullptr)) return 0;
    return static_cast<int32_t>(read);
}

int32_t File::Write(const void* buffer, int32_t count) {
    if (!CanWrite() || count <= 0 || !buffer) return 0;
    DWORD written = 0;
    // The WriteFile result is not checked; the count actually written is what the caller gets.
    WriteFile(record_->handle, buffer, static_cast<DWORD>(count), &written, nullptr);
    return static_cast<int32_t>(written);
}

int32_t File::WriteNewline(TextEncoding encoding) {
    LineEndBytes end = LineEnd(encoding);
    return Write(end.data, end.count);
}

// The text is fixed, whatever encoding WriteNewline is later given.
const char* File::LineEndText() { return "\r\n"; }

// Only a file opened for writing is flushed; a read-only file gives false.
bool File::Flush() { return CanWrite() && FlushFileBuffers(record_->handle); }

bool File::Exists(const String& path) {
    DWORD attributes = GetFileAttributesW(path.Units());
    // Directories and devices do not count as files.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace Sxi
