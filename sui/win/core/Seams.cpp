#include "sui/win/core/Seams.h"

#include <cstdlib>
#include <utility>

#include "host/win/files.h"
#include "host/win/handles.h"

namespace {

DrawingBackend* g_drawing = nullptr;
ToolTipWindowFactory g_toolTipWindows = nullptr;
TextElementFactory g_textElements = nullptr;

}  // namespace

DrawingBackend* SetDrawingBackend(DrawingBackend* backend) { return std::exchange(g_drawing, backend); }

void FillSolidRect(HDC dc, const Rect& rect, Color color) {
    if (g_drawing && !color.IsTransparent()) g_drawing->FillSolidRect(dc, rect, color);
}

void FillGradient(HDC dc, const Rect& rect, Color start, Color end, int direction) {
    if (g_drawing && !rect.IsEmpty() && direction != 0 && !start.IsTransparent() && !end.IsTransparent())
        g_drawing->FillGradient(dc, rect, start, end, direction);
}

void DrawFrameRect(HDC dc, const Rect& rect, Color color) {
    if (g_drawing && !color.IsTransparent()) g_drawing->DrawFrameRect(dc, rect, color);
}

void DrawRoundedFrame(HDC dc, const Rect& rect, Color frame, Color fill, bool antialiased) {
    if (!g_drawing || (frame.IsTransparent() && fill.IsTransparent())) return;
    g_drawing->DrawRoundedFrame(dc, rect, frame.IsTransparent() ? fill : frame, fill, antialiased);
}

ToolTipWindowFactory SetToolTipWindowFactory(ToolTipWindowFactory factory) {
    return std::exchange(g_toolTipWindows, factory);
}

ToolTipWindow* CreateToolTipWindow(Element* owner, HWND host, bool rightToLeft, ToolTip* content) {
    return g_toolTipWindows ? g_toolTipWindows(owner, host, rightToLeft, content) : nullptr;
}

TextElementFactory SetTextElementFactory(TextElementFactory factory) { return std::exchange(g_textElements, factory); }

Element* CreateTextElement(const WCHAR* text) { return g_textElements ? g_textElements(text) : nullptr; }

void DragData::SetText(const WCHAR* text, UINT format) {
    Clear();
    text_.Assign(text);
    format_ = format;
}

void DragData::SetDataObject(IUnknown* dataObject) {
    Clear();
    dataObject_ = dataObject;
    if (dataObject_) dataObject_->AddRef();
}

void DragData::GetDataObject(IUnknown** dataObject) const {
    *dataObject = dataObject_;
    if (dataObject_) dataObject_->AddRef();
}

void DragData::Clear() {
    text_.Empty();
    format_ = 0;
    if (dataObject_) dataObject_->Release();
    dataObject_ = nullptr;
}

bool ReadWholeFile(const WCHAR* path, uint8_t** bytes, DWORD* size) {
    *bytes = nullptr;
    *size = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length{};
    bool ok = GetFileSizeEx(file, &length) != FALSE;
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (ok && (length.QuadPart < 0 || length.QuadPart > kMaxWholeFileBytes)) {
        ok = false;
        error = ERROR_FILE_TOO_LARGE;
    }
    uint8_t* buffer = nullptr;
    DWORD total = 0;
    if (ok) {
        DWORD wanted = static_cast<DWORD>(length.QuadPart);
        buffer = static_cast<uint8_t*>(std::malloc(wanted ? wanted : 1));
        ok = buffer != nullptr;
        if (!ok) error = ERROR_OUTOFMEMORY;
        while (ok && total < wanted) {
            DWORD read = 0;
            ok = ReadFile(file, buffer + total, wanted - total, &read, nullptr) != FALSE;
            if (!ok) error = GetLastError();
            if (ok && read == 0) break;  // the file became shorter
            total += read;
        }
    }
    CloseHandle(file);
    if (!ok) {
        std::free(buffer);
        SetLastError(error);
        return false;
    }
    *bytes = buffer;
    *size = total;
    return true;
}

void FreeWholeFile(uint8_t* bytes) { std::free(bytes); }
