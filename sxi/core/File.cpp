// The shared part of Sxi::File: byte-order marks, texts and whole-file operations over the platform
// half's open, read and write.
#include "sxi/core/File.h"

namespace Sxi {

namespace {

// A view of one of the static mark tables below; nothing is owned.
struct Bytes {
    const uint8_t* data;
    int32_t count;
};

Bytes ByteOrderMark(TextEncoding encoding) {
    static const uint8_t utf8[] = {0xEF, 0xBB, 0xBF}, utf16le[] = {0xFF, 0xFE}, utf16be[] = {0xFE, 0xFF},
                         utf32le[] = {0xFF, 0xFE, 0x00, 0x00}, utf32be[] = {0x00, 0x00, 0xFE, 0xFF};
    switch (encoding) {
        case TextEncoding::Utf8: return {utf8, 3};
        case TextEncoding::Utf16LE: return {utf16le, 2};
        case TextEncoding::Utf16BE: return {utf16be, 2};
        case TextEncoding::Utf32LE: return {utf32le, 4};
        case TextEncoding::Utf32BE: return {utf32be, 4};
        // Encodings without a mark, None among them, give no bytes, so WriteBom writes nothing.
        default: return {nullptr, 0};
    }
}

}  // namespace

int32_t File::SeekRelative(int32_t delta) {
    if (IsNull()) return 0;
    // The sum is taken in 64 bits so that a large delta cannot overflow int32. Clamping to
    // INT32_MAX sends Seek to the end, and anything below -1 sends it to the start. For example,
    // position 10 with delta -20 gives -10, which becomes -1.
    int64_t target = static_cast<int64_t>(Position()) + delta;
    if (target > INT32_MAX) target = INT32_MAX;
    return Seek(static_cast<int32_t>(target < -1 ? -1 : target));
}

// Any negative offset means the start for Seek.
int32_t File::SeekStart() { return Seek(-1); }

// An offset equal to the size is not below it, so Seek goes to the end.
int32_t File::SeekEnd() { return !IsNull() ? Seek(Size()) : 0; }

int32_t File::Read(ByteArray& bytes) {
    // A read-only ByteArray gives no mutable data, so nothing is read into it.
    uint8_t* data = bytes.MutableData();
    return data ? Read(data, bytes.Size()) : 0;
}

int32_t File::Write(const ByteArray& bytes) { return Write(bytes.Data(), bytes.Size()); }

int32_t File::WriteByte(uint8_t value) { return Write(&value, 1); }

int32_t File::WriteBom(TextEncoding encoding) {
    Bytes mark = ByteOrderMark(encoding);
    return Write(mark.data, mark.count);
}

int32_t File::WriteText(const String& text, TextEncoding encoding) {
    return Write(text.Encode(encoding, EncodeFlag::NoTerminator));
}

// The temporary File closes when the statement ends, and a path that cannot be opened answers 0.
int32_t File::FileSize(const String& path) { return File(path, kRead).Size(); }

ByteArray File::ReadAll(const String& path) {
    File file(path, kRead);
    int32_t size = file.Size();
    // This covers a failed open, an empty file and a file of 2 GiB or more, since Size answers 0
    // for all of them.
    if (size <= 0) return {};
    ByteArray bytes(size);
    if (file.Read(bytes) != size) return {};
    return bytes;
}

bool File::WriteAll(const String& path, const ByteArray& bytes, bool flush) {
    return WriteAll(path, bytes.Data(), bytes.Size(), flush);
}

bool File::WriteAll(const String& path, const void* data, int32_t count, bool flush) {
    File file(path, kWrite);
    if (file.IsNull()) return false;
    // A zero count writes nothing, yet the file is still created or replaced and the call
    // succeeds.
    if (count > 0 && file.Write(data, count) != count) return false;
    return !flush || file.Flush();
}

String File::ReadTextFile(const String& path, TextEncoding* found) {
    // found is cleared first so that it reads None even if reading fails.
    if (found) *found = TextEncoding::None;
    ByteArray bytes = ReadAll(path);
    TextEncoding encoding = TextEncoding::None;
    // FromBytes fills in the encoding it recognised from the byte-order mark.
    String text = String::FromBytes(bytes.Data(), bytes.Size(), encoding);
    if (found) *found = encoding;
    return text;
}

bool File::WriteTextFile(const String& path, const String& text, TextEncoding encoding, bool flush) {
    // Unlike WriteText, the whole-file form writes the byte-order mark first.
    ByteArray bytes = text.Encode(encoding, EncodeFlag::ByteOrderMark | EncodeFlag::NoTerminator);
    // A text the encoding cannot hold comes back empty: that is no success.
    if (bytes.IsNull() && !text.IsEmpty()) return false;
    return WriteAll(path, bytes, flush);
}

}  // namespace Sxi
