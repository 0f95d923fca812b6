// The Mac half of Sxi::File: a C stream of the system. Streams for writing carry no buffer of
// their own, so each Write reaches the file at once and a write the disk refuses (full, gone) is
// reported by the call that made it; a whole-file write has no later call that could report it.
#include "sxi/core/File.h"

#include <atomic>
#include <climits>
#include <string>

#include "host/mac/posix.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/mac/system/MacPaths.h"
#include "sxi/mac/system/RootFolders.h"

namespace Sxi {

namespace {

struct LineEndBytes {
    const uint8_t* data;
    int32_t count;
};

// The Mac line end: one line feed in the encoding's unit width.
LineEndBytes LineEnd(TextEncoding encoding) {
    static const uint8_t narrow[] = {0x0A}, utf16le[] = {0x0A, 0x00}, utf16be[] = {0x00, 0x0A},
                         utf32le[] = {0x0A, 0, 0, 0}, utf32be[] = {0, 0, 0, 0x0A};
    switch (encoding) {
        case TextEncoding::Ascii7:
        case TextEncoding::Utf8: return {narrow, 1};
        case TextEncoding::Utf16LE: return {utf16le, 2};
        case TextEncoding::Utf16BE: return {utf16be, 2};
        case TextEncoding::Utf32LE: return {utf32le, 4};
        case TextEncoding::Utf32BE: return {utf32be, 4};
        default: return {nullptr, 0};
    }
}

// A file for writing, never through a link as its last component, and with `onlyNew` only one
// this open makes; null on failure. Root reaches the folder without following anything another
// user could have planted on the way, and takes in it nothing another user could have put there.
FILE* OpenForWriting(const String& path, bool onlyNew) {
    const ByteArray bytes = MacOsX::SystemPath(path);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | (onlyNew ? O_EXCL : 0);
    int fd = -1;
    if (posix::geteuid() == 0) {
        const std::string text = MacOsX::Chars(bytes);
        const size_t slash = text.find_last_of('/');
        if (slash == std::string::npos || slash + 1 == text.size()) return nullptr;
        const int folder = MacOsX::OpenFolderAsRoot(MacOsX::FromSystemPath(text.substr(0, slash + 1).c_str()), false);
        if (folder < 0) return nullptr;
        fd = MacOsX::OpenFileInRootFolder(folder, text.c_str() + slash + 1, flags, 0666);
        posix::close(folder);
    } else {
        fd = posix::open(MacOsX::Chars(bytes), flags, 0666);
    }
    if (fd < 0) return nullptr;
    FILE* stream = posix::fdopen(fd, "wb");
    if (!stream) posix::close(fd);
    return stream;
}

// A file for reading. Root takes from a folder that others may write only a file of its own
// (RootFolders.h): another user's file there would give root their values.
FILE* OpenForReading(const String& path) {
    const ByteArray bytes = MacOsX::SystemPath(path);
    if (posix::geteuid() != 0) return posix::fopen(MacOsX::Chars(bytes), "rbe");
    const int fd = MacOsX::OpenFileForReadingAsRoot(path);
    if (fd < 0) return nullptr;
    FILE* stream = posix::fdopen(fd, "rb");
    if (!stream) posix::close(fd);
    return stream;
}

}  // namespace

struct File::Record {
    FILE* stream;
    int mode;
    std::atomic<int32_t> refs;
};

bool File::CanRead() const { return record_ && record_->mode != kWrite; }

bool File::CanWrite() const { return record_ && record_->mode == kWrite; }

File::File(const String& path, int mode) {
    if (path.IsEmpty()) return;
    const bool writing = mode == kWrite || mode == kWriteNew;
    FILE* stream = nullptr;
    if (writing) {
        stream = OpenForWriting(path, mode == kWriteNew);
    } else {
        stream = OpenForReading(path);
    }
    if (!stream) return;
    if (writing) posix::setvbuf(stream, nullptr, _IONBF, 0);
    record_ = new Record{stream, writing ? kWrite : kRead, {1}};
}

File::File(const File& other) noexcept : record_(ShareRecord(other.record_)) {}

File& File::operator=(const File& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

File::~File() { Release(); }

void File::Release() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        posix::fclose(record->stream);
        delete record;
    });
}

int32_t File::Size() const {
    if (!record_) return 0;
    FILE* stream = record_->stream;
    fpos_t saved;
    if (posix::fgetpos(stream, &saved) != 0) return 0;
    off_t end = posix::fseeko(stream, 0, SEEK_END) == 0 ? posix::ftello(stream) : -1;
    posix::fsetpos(stream, &saved);
    return end >= 1 && end <= INT32_MAX ? static_cast<int32_t>(end) : 0;
}

int32_t File::Position() const {
    if (!record_) return 0;
    off_t at = posix::ftello(record_->stream);
    return at >= 0 && at <= INT32_MAX ? static_cast<int32_t>(at) : -1;
}

int32_t File::Seek(int32_t offset) {
    if (!record_) return 0;
    FILE* stream = record_->stream;
    int result = offset < 0 ? posix::fseeko(stream, 0, SEEK_SET)
                 : offset < Size() ? posix::fseeko(stream, offset, SEEK_SET)
                                   : posix::fseeko(stream, 0, SEEK_END);
    return result == 0 ? Position() : -1;
}

int32_t File::Read(void* buffer, int32_t count) {
    if (!CanRead() || count <= 0 || !buffer) return 0;
    FILE* stream = record_->stream;
    size_t got = posix::fread(buffer, 1, static_cast<size_t>(count), stream);
    // A read the system failed fails the call, as it would unbuffered: the bytes of this call
    // that came before it from the stream's buffer are no whole answer.
    if (posix::ferror(stream)) {
        posix::clearerr(stream);
        return 0;
    }
    return static_cast<int32_t>(got);
}

int32_t File::Write(const void* buffer, int32_t count) {
    if (!CanWrite() || count <= 0 || !buffer) return 0;
    return static_cast<int32_t>(posix::fwrite(buffer, 1, static_cast<size_t>(count), record_->stream));
}

int32_t File::WriteNewline(TextEncoding encoding) {
    LineEndBytes end = LineEnd(encoding);
    return Write(end.data, end.count);
}

const char* File::LineEndText() { return "\n"; }

bool File::Flush() { return CanWrite() && posix::fflush(record_->stream) == 0; }

bool File::Exists(const String& path) {
    FSRef node{};
    bool folder = false;
    return MacOsX::MakeRef(path, node, &folder) && !folder;
}

}  // namespace Sxi
