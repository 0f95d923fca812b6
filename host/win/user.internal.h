#pragma once
// Inside of the Windows stand-in's USER layer (not for product code): the window table of a
// machine and the records the USER areas (windows, positions, painting, focus, timers, menus,
// surfaces) share. One mutex guards the table; no window procedure is ever called under it, and
// nothing takes the message queues' lock while holding it.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/raster/Region.h"
#include "host/raster/Surface.h"
#include "host/win/gdi.h"
#include "host/win/geometry.h"
#include "host/win/messages.h"
#include "host/win/windows.h"

namespace sim {
class Machine;
}

namespace hostwin {

struct ClassRecord {
    ATOM atom = 0;
    std::u16string name;
    HINSTANCE instance = nullptr;
    WNDCLASSEXW info{};  // lpszClassName points at `name`
    int windows = 0;     // windows of the class that exist
};

struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<ClassRecord> windowClass;
    WNDPROC procedure = nullptr;
    DWORD thread = 0;
    DWORD process = 0;
    HWND parent = nullptr;  // the parent of a child window
    HWND owner = nullptr;   // the owner of a top-level window
    bool messageOnly = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string title;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    bool destroying = false;

    // Position: screen coordinates for a top-level window, the parent's client coordinates for a
    // child. `normal` is the restored rectangle of a minimised or maximised window.
    RECT rect{0, 0, 0, 0};
    RECT normal{0, 0, 0, 0};
    bool sentSizeAndMove = false;  // WM_SIZE and WM_MOVE reached it since creation began
    std::vector<HWND> children;    // top of the z-order first
    std::optional<raster::Region> shape;  // SetWindowRgn, window coordinates

    // Painting: the update region in client coordinates, and what else waits for painting.
    raster::Region update;
    bool erase = false;
    bool frame = false;
    bool internalPaint = false;
    bool activeFrame = false;
    std::shared_ptr<raster::Surface> surface;  // a top-level window's pixels, window coordinates

    // Layered windows.
    bool layered = false;  // SetLayeredWindowAttributes was called
    COLORREF layerKey = 0;
    BYTE layerAlpha = 255;
    DWORD layerFlags = 0;
    std::shared_ptr<raster::Surface> layerPixels;  // UpdateLayeredWindow: premultiplied pixels
    BYTE layerPixelsAlpha = 255;

    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    std::map<std::u16string, HANDLE> properties;
    WORD uiState = 0;

    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Child() const { return (style & WS_CHILD) != 0 && parent; }
};

struct ThreadInput {
    HWND active = nullptr;
    HWND focus = nullptr;
};

struct WindowData {
    std::mutex mutex;
    std::map<uintptr_t, WindowRecord> windows;  // by handle value, in order of creation
    std::vector<std::shared_ptr<ClassRecord>> classes;
    uintptr_t nextHandle = 0x000A0012;
    ATOM nextAtom = 0xC100;
    std::vector<HWND> zOrder;  // top-level windows, the top first (message-only windows not listed)
    std::map<DWORD, ThreadInput> threads;
    HWND capture = nullptr;
    HWND foreground = nullptr;
    bool keyboardCues = false;  // the last input came from the keyboard
    std::shared_ptr<raster::Surface> desktop;
    // Calls of window procedures so far (a presenter looks again only when some ran).
    std::atomic<uint64_t> deliveries{0};

    // Caller holds the mutex.
    WindowRecord* Find(HWND window) {
        auto it = windows.find(reinterpret_cast<uintptr_t>(window));
        return it == windows.end() ? nullptr : &it->second;
    }
    // The same, with ERROR_INVALID_WINDOW_HANDLE when there is no such window.
    WindowRecord* FindOrFail(HWND window) {
        WindowRecord* record = Find(window);
        if (!record) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return record;
    }
    void EraseLocked(HWND window);
    // The siblings list a window sits in (the z-order of its parent's children, or of the screen).
    std::vector<HWND>* SiblingsOf(const WindowRecord& record);
    HWND TopLevelOf(HWND window);
    // The window and every ancestor are visible.
    bool ShownLocked(HWND window);
    // Where a window's top-left corner and its client area's lie in screen coordinates.
    POINT WindowOrigin(HWND window);
    POINT ClientOrigin(HWND window);
    // The client rectangle in window coordinates.
    RECT ClientInWindow(const WindowRecord& record);
    RECT ClientRect(const WindowRecord& record);  // (0, 0, width, height)
    // What of a window may be drawn, in its top-level window's coordinates: its client area (or
    // whole window), inside every ancestor's client area and window region, without its visible
    // children when it clips them and without the visible siblings above it when it clips those.
    raster::Region DrawableLocked(HWND window, bool client);
    // Windows of a thread, in painting order (the top of the z-order first, parents before children).
    std::vector<HWND> PaintOrderLocked();
};

std::shared_ptr<WindowData> Data();

BOOL FailUser(DWORD error);

// The window frame's thickness on each side (left, top, right, bottom) for styles, as
// AdjustWindowRectEx adds it, with the menu bar's height for `menu`.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);

// The parts of a top-level window's frame, in window coordinates (empty rectangles for parts the
// window does not have).
struct FrameLayout {
    RECT caption{};
    RECT icon{};
    RECT minimize{};
    RECT maximize{};
    RECT close{};
    RECT menuBar{};
};
FrameLayout FrameLayoutOf(WindowData& data, const WindowRecord& record);
// The state new windows start with for their keyboard cues.
WORD InitialUiState();

// Default processing of the USER areas for DefWindowProcW: each answers a result when it handles
// the message.
std::optional<LRESULT> DefPositionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::optional<LRESULT> DefPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::optional<LRESULT> DefFocusMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::optional<LRESULT> DefMenuMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::optional<LRESULT> DefInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Routes what is due of the machine's input stream for the calling thread (the queues' route hook);
// true when it did something.
bool RouteInput();
// Wakes the threads of the machine whenever the input stream gets an event (held by the window layer).
std::shared_ptr<void> ConnectInput(sim::Machine& machine);
// Something that shows the machine's windows beyond it: called (without any lock) whenever a thread
// looks at its queue, before the input stream is routed, so that what was painted gets shown. An
// empty function removes it.
void SetPresentHook(std::function<void()> hook);
// Turns a key message into its character message (the queues' translate hook).
BOOL TranslateKeyMessage(const MSG& message);

// Painting for the message queue: a window of the thread that waits for WM_PAINT (for the filter).
HWND PaintCandidate(DWORD thread, HWND filter);
// Tells a thread's queue of new input (QS_ bits), waking a waiting thread.
void NoteInput(DWORD thread, DWORD bits);
// Which children an invalidation or validation reaches: none, those of a window without
// WS_CLIPCHILDREN (the platform's default), or all.
enum class Children { None, Unclipped, All };
// Invalidates parts of a window's client area (client coordinates) and, as `children` says, of its
// children; `erase` marks the background. The threads whose windows now wait for painting join
// `wake` (to be told with NoteInput once the lock is let go).
void InvalidateLocked(WindowData& data, HWND window, const raster::Region& area, bool erase, Children children,
                      std::vector<DWORD>& wake);

// Creation and destruction hooks of the areas.
void SizeSurfaceLocked(WindowData& data, WindowRecord& record);
void ForgetWindowInput(WindowData& data, HWND window);
void KillWindowTimers(HWND window, DWORD thread);
void DestroyWindowMenus(HWND window);
// Brings a window to the top of its siblings (owned windows stay above their owner).
void RaiseLocked(WindowData& data, HWND window);
// Activation of a top-level window by the calling thread (SetActiveWindow's work); `how` is the
// WA_ code the new window hears (WA_CLICKACTIVE for a click).
HWND Activate(HWND window, WORD how = 1 /* WA_ACTIVE */);
// After a window was hidden, destroyed or disabled: activation and focus move away from it.
void LoseActivationAndFocus(HWND window);
// The frame of a window painted into its top-level window's surface (DefWindowProcW's WM_NCPAINT).
void PaintFrame(HWND window);
// Whether SC_CLOSE may close the window (its system menu's Close item is there and enabled).
bool CloseAllowed(HWND window);

}  // namespace hostwin
