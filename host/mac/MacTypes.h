#pragma once
// The Mac's scalar types and the result codes of its Carbon managers that our callers meet.
// Kept from the platform: the widths and signedness of the types, the numbers of the codes.
#include "host/mac/types.h"

#include <cstddef>

using UInt8 = uint8_t;
using SInt8 = int8_t;
using UInt16 = uint16_t;
using SInt16 = int16_t;
using UInt32 = uint32_t;
using SInt32 = int32_t;
using UInt64 = uint64_t;
using SInt64 = int64_t;
using Boolean = unsigned char;
using UniChar = UInt16;
using OSErr = SInt16;
using OSStatus = SInt32;
using OSType = UInt32;
using FourCharCode = UInt32;
using OptionBits = UInt32;
using ItemCount = unsigned long;

// A four-character code as the Mac writes them ('logs').
constexpr OSType FourCC(const char (&code)[5]) {
    return static_cast<OSType>(static_cast<uint8_t>(code[0])) << 24 | static_cast<OSType>(static_cast<uint8_t>(code[1])) << 16 |
           static_cast<OSType>(static_cast<uint8_t>(code[2])) << 8 | static_cast<OSType>(static_cast<uint8_t>(code[3]));
}

constexpr OSStatus noErr = 0;
constexpr OSErr dskFulErr = -34;
constexpr OSErr nsvErr = -35;
constexpr OSErr ioErr = -36;
constexpr OSErr fnfErr = -43;
constexpr OSErr dupFNErr = -48;
constexpr OSErr paramErr = -50;
constexpr OSErr permErr = -54;
constexpr OSErr dirNFErr = -120;
constexpr OSErr procNotFound = -600;
constexpr OSErr catChangedErr = -1304;   // the catalog changed under an iteration
constexpr OSErr errFSBadFSRef = -1401;
constexpr OSErr errFSNotAFolder = -1407;
constexpr OSErr errFSNoMoreItems = -1417;
constexpr OSErr errFSBadItemCount = -1418;
constexpr OSErr errFSIteratorNotSupported = -1424;
constexpr OSErr afpAccessDenied = -5000;
