// The interface ids of OLE embedding.
#include "host/win/flash.h"
#include "host/win/oleembed.h"

namespace {
// Every id made here shares the same last three fields, so only the first field distinguishes
// them.
constexpr GUID OleId(uint32_t first) { return GUID{first, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}; }
// The control interface ids follow the same pattern with their own shared last three fields,
// differing only in the first.
constexpr GUID ControlId(uint32_t first) {
    return GUID{first, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
}
}  // namespace

const IID IID_IOleObject = OleId(0x00000112);
const IID IID_IOleInPlaceObject = OleId(0x00000113);
const IID IID_IOleInPlaceUIWindow = OleId(0x00000115);
const IID IID_IOleInPlaceFrame = OleId(0x00000116);
const IID IID_IOleInPlaceActiveObject = OleId(0x00000117);
const IID IID_IOleClientSite = OleId(0x00000118);
const IID IID_IOleInPlaceSite = OleId(0x00000119);
const IID IID_IParseDisplayName = OleId(0x0000011A);
const IID IID_IOleContainer = OleId(0x0000011B);
const IID IID_IConnectionPointContainer = ControlId(0xB196B284);
const IID IID_IConnectionPoint = ControlId(0xB196B286);
const IID IID_IOleControl = ControlId(0xB196B288);
const IID IID_IOleControlSite = ControlId(0xB196B289);
// These two are written out whole, because their last three fields match neither helper.
const IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IOleCommandTarget = {0xB722BCCB, 0x4E68, 0x101B, {0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70}};

namespace {
// The player's class id and both of its interface ids share this tail and differ only in the first
// field.
constexpr GUID FlashId(uint32_t first) { return GUID{first, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}}; }
}  // namespace

// The Flash player's ids (host/win/flash.h): the stand-in knows its names, not the control.
const CLSID CLSID_ShockwaveFlash = FlashId(0xD27CDB6E);
const IID IID_IShockwaveFlash = FlashId(0xD27CDB6C);
const IID DIID__IShockwaveFlashEvents = FlashId(0xD27CDB6D);
