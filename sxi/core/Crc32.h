#pragma once
// CRC-32 as zlib and ISO-HDLC define it (reflected polynomial 0xEDB88320, value inverted before
// and after). The caller owns the running value; a fresh computation starts at 0, and feeding data
// in pieces gives the same value as one call.
#include <cstdint>
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi {

class File;

namespace Crc32 {

// A null pointer or a length <= 0 leaves the value unchanged.
void Update(const void* bytes, int32_t length, uint32_t& value);
void UpdateByte(uint8_t byte, uint32_t& value);
void UpdateBytes(const ByteArray& bytes, uint32_t& value);
// The open file from its current position to its end.
void UpdateFile(File& file, uint32_t& value);
// A file by path; a file that cannot be opened changes nothing.
void UpdatePath(const String& path, uint32_t& value);
// The files one after the other as one stream; files that cannot be opened are skipped.
void UpdateFiles(const Array<String>& paths, uint32_t& value);
void UpdateFiles(const std::vector<String>& paths, uint32_t& value);

uint32_t Of(const void* bytes, int32_t length);
uint32_t OfByte(uint8_t byte);
uint32_t OfBytes(const ByteArray& bytes);
uint32_t OfOpenFile(File& file);
// 0 when the file cannot be opened.
uint32_t OfFile(const String& path);
uint32_t OfFiles(const Array<String>& paths);
uint32_t OfFiles(const std::vector<String>& paths);

}  // namespace Crc32
}  // namespace Sxi
