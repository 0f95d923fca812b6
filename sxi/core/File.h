#pragma once
// Sxi::File: the library's file handle for whole-file and sequential reading (mode 0) or writing
// (mode 1, or 2 for a file that must be new), with byte-order marks, line ends and texts in the encodings of Sxi::TextEncoding.
// Copies share one open handle, closed with the last copy; a File whose open failed is null.
// Nothing throws or traces: failures give 0 counts, -1 positions, empty values or false.
//
// A File may be used by several threads only with outside locking.
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "sxi/core/Unicode.h"

namespace Sxi {

class File {
public:
    static constexpr int kRead = 0;
    static constexpr int kWrite = 1;
    // Writing a file made by this open: it fails when anything (a file, a link, a folder) already
    // has the name, so nothing another user placed there is ever written through.
    static constexpr int kWriteNew = 2;

    // The null File.
    File() noexcept = default;
    // Reading (mode 0) opens an existing file; writing (mode 1) replaces or creates one, keeping
    // the hidden and system attributes of a file that is replaced.
    File(const String& path, int mode);
    File(const File& other) noexcept;
    File& operator=(const File& other) noexcept;
    ~File();

    bool IsNull() const { return record_ == nullptr; }

    // The size in bytes; 0 for a null File, a failure or a file of 2 GiB or more.
    int32_t Size() const;
    // The current offset; -1 for a failure or an offset of 2 GiB or more; 0 for a null File.
    int32_t Position() const;
    // A negative offset goes to the start, one below the size there, any other to the end.
    // Each answers the new offset (0 for a null File).
    int32_t Seek(int32_t offset);
    int32_t SeekRelative(int32_t delta);
    int32_t SeekStart();
    int32_t SeekEnd();

    // Bytes read; 0 unless open for reading and the count is positive.
    int32_t Read(void* buffer, int32_t count);
    // Into the bytes of a ByteArray (up to its size; nothing into a read-only one).
    int32_t Read(ByteArray& bytes);
    // Bytes written; 0 unless open for writing.
    int32_t Write(const void* buffer, int32_t count);
    int32_t Write(const ByteArray& bytes);
    int32_t WriteByte(uint8_t value);
    // The byte-order mark or the platform's line end (Windows: CR LF) of an encoding; nothing for
    // TextEncoding::None.
    int32_t WriteBom(TextEncoding encoding);
    int32_t WriteNewline(TextEncoding encoding);
    // The platform's line end as one-byte text: CR LF on Windows, LF on the Mac.
    static const char* LineEndText();
    // Text in an encoding, without a byte-order mark and without a terminating NUL.
    int32_t WriteText(const String& text, TextEncoding encoding);
    bool Flush();

    // Whole-file operations.
    static int32_t FileSize(const String& path);
    // Empty when the file cannot be opened, is empty, or reads short.
    static ByteArray ReadAll(const String& path);
    static bool WriteAll(const String& path, const ByteArray& bytes, bool flush = false);
    static bool WriteAll(const String& path, const void* data, int32_t count, bool flush = false);
    // The content decoded by its byte-order mark (found: the encoding, None without a mark, which
    // gives an empty String).
    static String ReadTextFile(const String& path, TextEncoding* found = nullptr);
    // The text with its byte-order mark and without a NUL, replacing the file.
    static bool WriteTextFile(const String& path, const String& text, TextEncoding encoding, bool flush = false);

    // The path names an existing file (not a folder or device).
    static bool Exists(const String& path);

private:
    // The platform half's open file with its mode and reference count, defined in its File.cpp.
    struct Record;
    void Release() noexcept;
    bool CanRead() const;
    bool CanWrite() const;

    Record* record_ = nullptr;
};

}  // namespace Sxi
