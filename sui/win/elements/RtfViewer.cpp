/*
 * Registers the RtfViewer element on HwndControl and exposes its single RtfFile property through a
 * property table that passes every other name to HwndControl. Load reads the whole resource into
 * memory, then sends EM_STREAMIN with RtfViewerReadDocument as the callback, which hands out the
 * bytes from a reader kept on Load's stack. Loading runs when the identifier changes and after
 * each new host window.
 */
#include "sui/win/elements/RtfViewer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/win/richedit.h"
#include "sui/core/CorePlatform.h"
#include "sui/win/core/ResourceReference.h"

SUI_DEFINE_ELEMENT_TYPE(RtfViewer, HwndControl, u"RtfViewer")

namespace {

const PropertyTable<RtfViewer>& RtfViewerProperties() {
    static const PropertyRow<RtfViewer> rows[] = {
        Property<TextValue, RtfViewer, &RtfViewer::SetRtfFile, &RtfViewer::GetRtfFile>(u"RtfFile"),
    };
    static const PropertyTable<RtfViewer> table(rows);
    return table;
}

// The loaded bytes for the length of one load, handed out as the control asks for them.
struct RtfViewerDocumentReader {
    ResourceData data;
    LONG remaining = 0;
};

// Copies the next min(remaining, count) bytes, starting where the earlier reads stopped: with size
// 10 and remaining 4 it writes bytes 6 to 9 and leaves remaining 0, so the next call reports 0
// bytes, which ends the stream.
DWORD RtfViewerReadDocument(DWORD_PTR cookie, BYTE* buffer, LONG count, LONG* done) {
    auto* reader = reinterpret_cast<RtfViewerDocumentReader*>(cookie);
    LONG n = 0;
    if (reader->remaining > 0 && count > 0) {
        n = std::min(reader->remaining, count);
        const auto* bytes = static_cast<const BYTE*>(reader->data.data);
        std::memcpy(buffer, bytes + (static_cast<LONG>(reader->data.size) - reader->remaining), static_cast<size_t>(n));
        reader->remaining -= n;
    }
    if (done) *done = n;
    return 0;
}

}  // namespace

Element* RtfViewer::Create() { return new (std::nothrow) RtfViewer; }

RtfViewer::RtfViewer() : HwndControl(u"RichEdit20W") {}

RtfViewer::~RtfViewer() = default;

int RtfViewer::SetProperty(const WCHAR* name, const WCHAR* value) {
    return RtfViewerProperties().Set(*this, name, value, [&] { return HwndControl::SetProperty(name, value); });
}

int RtfViewer::EnumeratePropertyNames(NameList& names) {
    RtfViewerProperties().Enumerate(names);
    return HwndControl::EnumeratePropertyNames(names);
}

bool RtfViewer::GetProperty(const WCHAR* name, SuiString& value) {
    return RtfViewerProperties().Get(*this, name, value, [&] { return HwndControl::GetProperty(name, value); });
}

int RtfViewer::SetRtfFile(const WCHAR* identifier) {
    const WCHAR* value = identifier ? identifier : u"";
    // The same identifier causes no reload; a failed Assign also returns 0, without loading.
    if (rtfFile_.Equals(value)) return kSuiOk;
    if (!rtfFile_.Assign(value)) return kSuiOk;
    Load();
    return kSuiOk;
}

void RtfViewer::OnHostWindowChanged() {
    HwndControl::OnHostWindowChanged();
    // The base class handles the new window first, so Load then finds the native control, if there
    // is one.
    Load();
}

void RtfViewer::Load() {
    HWND control = GetNativeHwnd();
    if (!control) return;
    RtfViewerDocumentReader reader;
    ResourceReference reference(rtfFile_.c_str());
    reader.data = LoadResourceData(reference, kMarkupResourceType);
    if (reader.data.result != 0 || !reader.data.data) {
        // The control still shows what it makes of no input (an empty document), as before; the
        // trace says which document could not be had, rather than an empty licence passing silently.
        SuiString line;
        if (!rtfFile_.IsEmpty() && line.Format(u"SUI RtfViewer: the document \"%1\" cannot be loaded\r\n", rtfFile_.c_str()))
            SuiTraceText(line.c_str());
        reader.data.size = 0;
    }
    // A failed load was set to size 0 above, so the first callback reports 0 bytes and the control
    // gets an empty stream.
    reader.remaining = static_cast<LONG>(reader.data.size);
    // Lifts the control's text limit before streaming, so a long document is not cut off at the
    // control's default limit.
    SendMessageW(control, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&reader), 0, &RtfViewerReadDocument};
    // SendMessageW returns only after the whole stream is read, so the reader on the stack
    // outlives every callback and its bytes can be freed right after.
    SendMessageW(control, EM_STREAMIN, SF_RTF | SFF_PLAINRTF, reinterpret_cast<LPARAM>(&stream));
    reader.data.Free();
}
