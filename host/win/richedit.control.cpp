// The "RichEdit20W" window class: a multi-line rich-edit control over the shared document, RTF
// streamed in, read-only on request, scrolled vertically by the scroll messages and the wheel.
#include <algorithm>
#include <mutex>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/messages.h"
#include "host/win/richedit.document.h"
#include "host/win/richedit.h"
#include "host/win/rtfreader.h"
#include "host/win/syscolor.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"

namespace hostwin {

namespace {

// Messages of the general window layer the control answers.
constexpr UINT kSetFont = 0x0030;
constexpr UINT kGetFont = 0x0031;
constexpr UINT kVScroll = 0x0115;
constexpr UINT kGetScrollPos = 0x04DD;  // EM_GETSCROLLPOS
constexpr UINT kSetScrollPos = 0x04DE;  // EM_SETSCROLLPOS
// Text limit in characters until EM_EXLIMITTEXT changes it; only EM_STREAMIN enforces it.
constexpr LONG kDefaultLimit = 32767;
// One wheel notch; each notch scrolls three lines.
constexpr int kWheelDelta = 120;

// Property holding the window's ControlState, set in WM_NCCREATE and removed and deleted in
// WM_NCDESTROY.
const WCHAR kStateProperty[] = u"RichEdit20W.Control";

// Per-window state reached through the window property; every message after WM_NCCREATE reads and
// writes it.
struct ControlState {
    RichDocument document;
    LONG limit = kDefaultLimit;
    // Mirrors ES_READONLY; only EM_REPLACESEL checks it, while WM_SETTEXT and EM_STREAMIN still
    // write.
    bool readOnly = false;
    // Kept within 0..MaxScroll by ScrollTo; text replacement resets it to 0 directly.
    int scroll = 0;  // pixels scrolled down
    // Only stored and answered to WM_GETFONT; the control never deletes it.
    HFONT font = nullptr;
    // EM_EXSETSEL keeps cpMin <= cpMax; EM_EXGETSEL reports it and EM_REPLACESEL and EM_STREAMIN
    // with SFF_SELECTION use it.
    CHARRANGE selection{0, 0};
};

// Null before WM_NCCREATE and after WM_NCDESTROY.
ControlState* StateOf(HWND window) { return static_cast<ControlState*>(GetPropW(window, kStateProperty)); }

bool HasScrollBar(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }

// The text fills the client area; the system keeps the scroll bar's strip in the frame.
RECT TextArea(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// Lays out without a device context at the client width; nothing is cached, so each scroll,
// line-height query and scroll-bar draw lays the whole document out again.
RichLayout LayoutOf(HWND window, ControlState& state) {
    RECT area = TextArea(window);
    return state.document.Layout(nullptr, area.right - area.left, true, RichDrawOptions{});
}

// A layout 500 pixels high in a 200-pixel client gives 300; text shorter than the client gives 0.
int MaxScroll(HWND window, ControlState& state) {
    RECT area = TextArea(window);
    return std::max(0, LayoutOf(window, state).height - static_cast<int>(area.bottom - area.top));
}

void DrawScrollBar(HWND window, ControlState& state);

// An unchanged position returns without repainting. The bar sits in the frame, which invalidating
// the client does not repaint, so it is drawn directly after scroll is stored, since the thumb's
// place reads it.
void ScrollTo(HWND window, ControlState& state, int position) {
    int clamped = std::clamp(position, 0, MaxScroll(window, state));
    if (clamped == state.scroll) return;
    state.scroll = clamped;
    InvalidateRect(window, nullptr, TRUE);
    DrawScrollBar(window, state);
}

// The first line's height stands for every line; 16 pixels when there is no line or it has no
// height.
int LineHeight(HWND window, ControlState& state) {
    RichLayout layout = LayoutOf(window, state);
    return layout.lines.empty() || layout.lines.front().height <= 0 ? 16 : layout.lines.front().height;
}

// The control's default format from a font handle (the one WM_SETFONT gives).
RichFormat FormatOfFont(HFONT font) {
    RichFormat format;
    format.colour = GetSysColor(COLOR_WINDOWTEXT);
    LOGFONTW logFont{};
    if (font && GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont) {
        format.face = logFont.lfFaceName;
        // Negative and positive heights are both taken as pixels: lfHeight -16 gives 16 pixels,
        // 240 twips, 12 points.
        LONG pixels = logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight;
        if (pixels > 0) format.heightTwips = pixels * 15;  // at 96 pixels per inch
        // Weight 0 becomes FW_NORMAL; a null or unreadable font keeps the RichFormat defaults but
        // the colour.
        format.weight = logFont.lfWeight ? logFont.lfWeight : FW_NORMAL;
        format.italic = logFont.lfItalic != 0;
        format.underline = logFont.lfUnderline != 0;
    }
    return format;
}

// Pulls the callback until it fails or gives no bytes; a failure is kept in dwError, yet the bytes
// read so far are still inserted. The whole text, or the selection with SFF_SELECTION, is
// replaced, and the answer is the count of characters inserted.
LRESULT StreamIn(HWND window, ControlState& state, WPARAM format, EDITSTREAM* stream) {
    if (!stream || !stream->pfnCallback) return 0;
    std::string bytes;
    BYTE buffer[4096];
    stream->dwError = 0;
    while (true) {
        LONG done = 0;
        DWORD status = stream->pfnCallback(stream->dwCookie, buffer, static_cast<LONG>(sizeof buffer), &done);
        if (status) {
            stream->dwError = status;
            break;
        }
        if (done <= 0) break;
        // The minimum guards a callback that reports more bytes than the buffer holds.
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(std::min<LONG>(done, sizeof buffer)));
    }
    LONG start = 0, end = state.document.Length();
    if (format & SFF_SELECTION) start = state.selection.cpMin, end = state.selection.cpMax;
    RichDocument incoming;
    if ((format & 0xFF) == SF_RTF) {
        RtfResult read = ReadRtf(bytes, state.document.DefaultFormat());
        // A parse error is reported only when the callback itself has not already failed.
        if (!read.error.empty() && !stream->dwError) stream->dwError = 13;  // ERROR_INVALID_DATA
        // The old range is removed first, so each run's room is measured against the text without
        // it; a run is cut to the room left and later runs are dropped.
        state.document.Replace(start, end, u"", state.document.DefaultFormat());
        LONG at = start;
        for (const RtfRun& run : read.runs) {
            LONG room = state.limit - state.document.Length();
            if (room <= 0) break;
            std::u16string_view text(run.text);
            if (static_cast<LONG>(text.size()) > room) text = text.substr(0, static_cast<size_t>(room));
            state.document.Replace(at, at, text, run.format);
            at += static_cast<LONG>(text.size());
        }
        // Scroll returns to the top; the selection is left as it was.
        state.scroll = 0;
        InvalidateRect(window, nullptr, TRUE);
        return at - start;
    }
    // Plain text in the system's ANSI code page, taken here as Latin-1.
    std::u16string text(bytes.begin(), bytes.end());
    // The replaced range counts as free: limit 100, text 80, range 10 leaves room for 30.
    LONG room = std::max<LONG>(0, state.limit - (state.document.Length() - (end - start)));
    if (static_cast<LONG>(text.size()) > room) text.resize(static_cast<size_t>(room));
    state.document.Replace(start, end, text, state.document.DefaultFormat());
    state.scroll = 0;
    InvalidateRect(window, nullptr, TRUE);
    return static_cast<LRESULT>(text.size());
}

// The vertical scroll bar in its strip of the frame: the track, and a thumb sized by the share of
// the text in view.
void DrawScrollBar(HWND window, ControlState& state) {
    if (!HasScrollBar(window)) return;
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    RECT outer{};
    GetWindowRect(window, &outer);
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // In window coordinates, the bar is the frame's right strip SM_CXVSCROLL wide, over the
    // window's full height.
    RECT bar{width - GetSystemMetrics(SM_CXVSCROLL), 0, width, height};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    RECT area = TextArea(window);
    int visible = area.bottom - area.top;
    int total = LayoutOf(window, state).height;
    if (total > visible && visible > 0) {
        int track = bar.bottom - bar.top;
        // Track 300, visible 100, total 400 give a thumb of 75 pixels, never under 8.
        int thumb = std::max(8, track * visible / total);
        // With that thumb, scroll 150 of the maximum 300 places its top at (300 - 75) * 150 / 300
        // = 112.
        int top = bar.top + (track - thumb) * state.scroll / std::max(1, total - visible);
        RECT knob{bar.left + 2, top, bar.right - 2, top + thumb};
        FillRect(dc, &knob, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    ReleaseDC(window, dc);
}

void Paint(HWND window, ControlState& state) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT area = TextArea(window);
    FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
    RichLayout layout = state.document.Layout(dc, area.right - area.left, true, RichDrawOptions{});
    // The origin moves up by the scroll, and the client rectangle clips lines outside the view.
    state.document.Draw(dc, layout, POINT{area.left, area.top - state.scroll}, area, RichDrawOptions{});
    EndPaint(window, &paint);
}

LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlState* state = StateOf(window);
    switch (message) {
        // The state exists before any later message needs it: read-only from the creation style,
        // default format from the system colour with no font.
        case WM_NCCREATE: {
            auto* made = new ControlState;
            made->readOnly = (GetWindowLongW(window, GWL_STYLE) & ES_READONLY) != 0;
            made->document.SetDefaultFormat(FormatOfFont(nullptr));
            SetPropW(window, kStateProperty, made);
            return DefWindowProcW(window, message, wParam, lParam);
        }
        case WM_NCDESTROY:
            delete static_cast<ControlState*>(RemovePropW(window, kStateProperty));
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            break;
    }
    // Messages arriving without a state go to the default procedure.
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint(window, *state);
            return 0;
        case WM_NCPAINT: {
            // The default frame is painted first, then the bar is drawn over its strip.
            LRESULT result = DefWindowProcW(window, message, wParam, lParam);
            DrawScrollBar(window, *state);
            return result;
        }
        case WM_ERASEBKGND:
            // Paint fills the background itself, so erasing is reported done without drawing.
            return 1;
        case kSetFont:
            state->font = reinterpret_cast<HFONT>(wParam);
            state->document.SetDefaultFormat(FormatOfFont(state->font));
            // LOWORD of lParam asks for a redraw; the font alone changes only the default format.
            if (LOWORD(static_cast<DWORD>(lParam))) InvalidateRect(window, nullptr, TRUE);
            return 0;
        case kGetFont:
            return reinterpret_cast<LRESULT>(state->font);
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            // Neither the limit nor read-only applies; null text empties the control.
            state->document.Replace(0, state->document.Length(), text ? text : u"", state->document.DefaultFormat());
            state->scroll = 0;
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        }
        case WM_GETTEXTLENGTH:
            return state->document.Length();
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            // At most wParam - 1 units plus the NUL: a buffer of 5 with "Hello world" gets "Hell"
            // and the answer 4.
            size_t count = std::min<size_t>(state->document.Text().size(), wParam - 1);
            std::copy_n(state->document.Text().data(), count, buffer);
            buffer[count] = 0;
            return static_cast<LRESULT>(count);
        }
        case EM_EXLIMITTEXT:
            // Zero or a negative limit means 65536; larger values are capped at 0x7FFFFFFF, and
            // text already longer is not cut.
            state->limit = lParam > 0 ? static_cast<LONG>(std::min<LPARAM>(lParam, 0x7FFFFFFF)) : 65536;
            return 0;
        case EM_GETLIMITTEXT:
            return state->limit;
        case EM_SETREADONLY:
            state->readOnly = wParam != 0;
            // The style is kept in step so GetWindowLongW shows the read-only state.
            SetWindowLongW(window, GWL_STYLE,
                           static_cast<LONG>((GetWindowLongW(window, GWL_STYLE) & ~ES_READONLY) | (wParam ? ES_READONLY : 0)));
            return TRUE;
        case EM_STREAMIN:
            return StreamIn(window, *state, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
        case EM_EXSETSEL: {
            auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
            if (!range) return 0;
            LONG length = state->document.Length();
            // Any position outside 0..length, such as -1, means the end, so {0, -1} selects all
            // the text.
            auto resolve = [&](LONG at) { return at < 0 || at > length ? length : at; };
            state->selection = {resolve(range->cpMin), resolve(range->cpMax)};
            if (state->selection.cpMax < state->selection.cpMin) std::swap(state->selection.cpMin, state->selection.cpMax);
            return state->selection.cpMax;
        }
        case EM_EXGETSEL:
            if (lParam) *reinterpret_cast<CHARRANGE*>(lParam) = state->selection;
            return 0;
        case EM_REPLACESEL: {
            if (state->readOnly) return 0;
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            std::u16string_view inserted = text ? std::u16string_view(text) : std::u16string_view();
            state->document.Replace(state->selection.cpMin, state->selection.cpMax, inserted, state->document.DefaultFormat());
            // The selection collapses to a caret after the inserted text.
            state->selection.cpMin = state->selection.cpMax = state->selection.cpMin + static_cast<LONG>(inserted.size());
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        }
        case WM_CHAR:
        case WM_KEYDOWN:
            // A read-only control takes no typing; scrolling keys move the view.
            if (message == WM_KEYDOWN) {
                int line = LineHeight(window, *state);
                RECT area = TextArea(window);
                if (wParam == 0x26) ScrollTo(window, *state, state->scroll - line);        // up
                else if (wParam == 0x28) ScrollTo(window, *state, state->scroll + line);   // down
                else if (wParam == 0x21) ScrollTo(window, *state, state->scroll - (area.bottom - area.top));  // page up
                else if (wParam == 0x22) ScrollTo(window, *state, state->scroll + (area.bottom - area.top));  // page down
            }
            return 0;
        case kVScroll: {
            int line = LineHeight(window, *state);
            RECT area = TextArea(window);
            // A page is at least one line, so a client shorter than a line still moves.
            int page = std::max(line, static_cast<int>(area.bottom - area.top));
            switch (LOWORD(static_cast<DWORD>(wParam))) {
                case 0: ScrollTo(window, *state, state->scroll - line); break;  // SB_LINEUP
                case 1: ScrollTo(window, *state, state->scroll + line); break;  // SB_LINEDOWN
                case 2: ScrollTo(window, *state, state->scroll - page); break;  // SB_PAGEUP
                case 3: ScrollTo(window, *state, state->scroll + page); break;  // SB_PAGEDOWN
                case 4:
                // The 16-bit thumb position is taken as a pixel offset and clamped by ScrollTo.
                case 5: ScrollTo(window, *state, HIWORD(static_cast<DWORD>(wParam))); break;  // thumb
                case 6: ScrollTo(window, *state, 0); break;                           // SB_TOP
                case 7: ScrollTo(window, *state, MaxScroll(window, *state)); break;  // SB_BOTTOM
                default: break;
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            auto delta = static_cast<short>(HIWORD(static_cast<DWORD>(wParam)));
            // A notch forward (delta 120) with 16-pixel lines scrolls up 48 pixels; a negative
            // delta scrolls down.
            ScrollTo(window, *state, state->scroll - delta * 3 * LineHeight(window, *state) / kWheelDelta);
            return 0;
        }
        case EM_LINESCROLL:
            // lParam counts lines; wParam, the horizontal count, is ignored.
            ScrollTo(window, *state, state->scroll + static_cast<int>(lParam) * LineHeight(window, *state));
            return TRUE;
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(LayoutOf(window, *state).lines.size());
        case kGetScrollPos:
            // x is always 0: the control never scrolls horizontally.
            if (lParam) *reinterpret_cast<POINT*>(lParam) = POINT{0, state->scroll};
            return 1;
        case kSetScrollPos:
            if (lParam) ScrollTo(window, *state, reinterpret_cast<const POINT*>(lParam)->y);
            return 1;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Per-machine flag, so each simulated machine registers the class once.
struct ClassRegistration {
    std::once_flag once;
};

}  // namespace

// Must run before windows of the class are created; later calls do nothing, and a failed
// registration is not reported.
void EnsureRichEditClass() {
    auto& registration = sim::Machine::Current().State<ClassRegistration>();
    std::call_once(registration.once, [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_GLOBALCLASS;
        windowClass.lpfnWndProc = &ControlProcedure;
        windowClass.lpszClassName = u"RichEdit20W";
        RegisterClassExW(&windowClass);
    });
}

}  // namespace hostwin
