#pragma once
// The Carbon File Manager of the Mac stand-in: references to nodes (FSRef), their catalog
// information, listing a folder in batches, volume roots and copying, over the simulated
// machine's Mac disk.
//
// Kept from the platform: an FSRef names a node (it follows renames; a removed node gives fnfErr);
// FSPathMakeRef follows links and tells folders apart; the catalog information's node flags carry
// the lock (kFSNodeLockedMask, the only flag FSSetCatalogInfo changes; the owner or root only) and
// the folder bit; dates are UTCDateTime (seconds since 1904); a flat iterator lists a folder in
// catalog order (names without regard to case), FSGetCatalogInfoBulk answers up to the asked count
// with errFSNoMoreItems once the end is reached (that batch may still hold entries) and sets its
// changed flag when entries were added, removed or renamed in the folder since the iterator was
// opened; FSCopyObjectSync copies a file or a folder tree into a folder (dupFNErr when the name is
// taken); errors are the File Manager's (fnfErr, dirNFErr, afpAccessDenied, ...).
// FSGetVolumeInfo takes a volume by reference number (index 0) or by index (1, 2, ... in mount
// order, the start-up volume first; nsvErr after the last); PBHGetVolParmsSync answers a volume's
// parameters, of which the device id is its BSD name as a C string the system keeps ("disk2s1"),
// cut to the bytes asked for (ioReqCount).
// Not kept: forks, FSSpec, volume information beyond the root folder and the name, subtree
// iterators (errFSIteratorNotSupported), volume attributes beyond the version and the device id.
//
// Failure switches: "FSPathMakeRef", "FSGetCatalogInfo", "FSSetCatalogInfo", "FSOpenIterator",
// "FSGetCatalogInfoBulk" (armed with a status such as catChangedErr), "FSGetCatalogInfoBulk:changed"
// (the batch reports a changed folder), "FSGetVolumeInfo", "FSCopyObjectSync", "PBHGetVolParmsSync".
// Arm a negative status as its unsigned form: static_cast<uint32_t>(catChangedErr).
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFDate.h"
#include "host/mac/CFString.h"

struct FSRef {
    UInt8 hidden[80];
};

using FSVolumeRefNum = SInt16;
using FSCatalogInfoBitmap = UInt32;
using FSVolumeInfoBitmap = UInt32;
using FSIteratorFlags = OptionBits;

struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
};

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};

struct FSSpec;
struct FSVolumeInfo;
struct FSIteratorObject;
using FSIterator = FSIteratorObject*;

constexpr FSCatalogInfoBitmap kFSCatInfoNone = 0;
constexpr FSCatalogInfoBitmap kFSCatInfoNodeFlags = 0x2;
constexpr FSCatalogInfoBitmap kFSCatInfoVolume = 0x4;
constexpr FSCatalogInfoBitmap kFSCatInfoParentDirID = 0x8;
constexpr FSCatalogInfoBitmap kFSCatInfoNodeID = 0x10;
constexpr FSCatalogInfoBitmap kFSCatInfoCreateDate = 0x20;
constexpr FSCatalogInfoBitmap kFSCatInfoContentMod = 0x40;
constexpr UInt16 kFSNodeLockedMask = 0x0001;
constexpr UInt16 kFSNodeIsDirectoryMask = 0x0010;
constexpr FSVolumeInfoBitmap kFSVolInfoNone = 0;
constexpr FSVolumeRefNum kFSInvalidVolumeRefNum = 0;
constexpr FSIteratorFlags kFSIterateFlat = 0;
constexpr FSIteratorFlags kFSIterateSubtree = 1;
constexpr OptionBits kFSFileOperationDefaultOptions = 0;

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, HFSUniStr255* name,
                       FSSpec* spec, FSRef* parent);
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info);
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags flags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* infos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names);
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory);
struct GetVolParmsInfoBuffer {
    SInt16 vMVersion;
    SInt32 vMAttrib;
    void* vMLocalHand;
    SInt32 vMServerAdr;
    SInt32 vMVolumeGrade;
    SInt16 vMForeignPrivID;
    SInt32 vMExtendedAttributes;
    void* vMDeviceID;  // the BSD name, a C string
};

// The I/O parameters of the volume calls, as far as PBHGetVolParmsSync reads and writes them.
struct HIOParam {
    OSErr ioResult;
    unsigned char* ioNamePtr;
    FSVolumeRefNum ioVRefNum;
    char* ioBuffer;
    SInt32 ioReqCount;
    SInt32 ioActCount;
};
union HParamBlockRec {
    HIOParam ioParam;
};
using HParmBlkPtr = HParamBlockRec*;

OSErr PBHGetVolParmsSync(HParmBlkPtr block);
OSStatus FSCopyObjectSync(const FSRef* source, const FSRef* destinationFolder, CFStringRef destinationName,
                          FSRef* target, OptionBits options);
OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* date, CFAbsoluteTime* at);

namespace sim {
struct MacPath;
}

namespace hostmac {

// The maximum counts asked of FSGetCatalogInfoBulk on the current machine, in order (for tests).
std::vector<ItemCount> CatalogBulkRequests();
// A reference to a resolved node, and the node of a reference (fnfErr when it is gone).
void MakeRef(const sim::MacPath& path, FSRef* ref);
OSErr ResolveRef(const FSRef* ref, sim::MacPath& path);

}  // namespace hostmac
