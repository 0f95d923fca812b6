// Window classes, windows and window procedures of the Windows stand-in.
#include "host/win/windows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "host/sim/Machine.h"
#include "host/win/broadcast.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/oleacc.h"
#include "host/win/richedit.h"
#include "host/win/sysevents.h"
#include "host/win/user.edit.h"
#include "host/win/user.focus.h"
#include "host/win/user.internal.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "host/win/user.settings.h"
#include "host/win/user.treeview.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// Upper-cases only ASCII a to z; class names, titles and property names are compared through it,
// so other letters must match exactly.
std::u16string WindowsUpper(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    return upper;
}

// Follows the MAKEINTATOM convention: a pointer value below 0x10000 carries an atom in its low
// word instead of pointing at text.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// A null instance means the program's own module, so registering with null and looking up with
// null agree.
HINSTANCE ProgramInstance(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

// The classes a lookup by name (or atom) and instance finds: the instance's own class first, then
// a global class of any instance.
std::shared_ptr<ClassRecord> FindClassLocked(WindowData& data, LPCWSTR name, HINSTANCE instance, bool globalToo) {
    // Called with data.mutex held. An atom matches the record's atom; a name matches ignoring
    // ASCII case.
    auto matches = [&](const ClassRecord& record) {
        if (IsAtom(name)) return record.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        return WindowsUpper(record.name) == WindowsUpper(name);
    };
    for (auto& record : data.classes)
        if (record->instance == instance && matches(*record)) return record;
    // globalToo is false for registration and unregistration, so only the same instance's classes
    // count there. Creation and GetClassInfoExW also reach CS_GLOBALCLASS classes of other
    // instances.
    if (globalToo)
        for (auto& record : data.classes)
            if ((record->info.style & CS_GLOBALCLASS) && matches(*record)) return record;
    return nullptr;
}

// The windows a thread made, so that the thread's end takes them away.
struct ThreadWindows {
    // Set when the thread_local object is first built, which happens on its own thread, so it
    // holds that thread's id.
    DWORD thread = ThreadId();
    // Weak pointers, so a thread that outlives a machine neither keeps its window table alive nor
    // touches a freed one.
    std::vector<std::weak_ptr<WindowData>> tables;

    // Runs at thread exit. Handles are gathered first because EraseLocked removes entries from the
    // map being walked, and the thread's input state is dropped too. No messages are sent to these
    // windows.
    ~ThreadWindows() {
        for (auto& weak : tables) {
            auto data = weak.lock();
            if (!data) continue;
            std::lock_guard lock(data->mutex);
            std::vector<HWND> gone;
            for (auto& [value, record] : data->windows)
                if (record.thread == thread) gone.push_back(record.handle);
            for (HWND window : gone) data->EraseLocked(window);
            data->threads.erase(thread);
        }
    }

    // Keeps one entry per table; CreateWindowExW calls this after each window it makes.
    void Remember(const std::shared_ptr<WindowData>& data) {
        for (auto& weak : tables)
            if (weak.lock() == data) return;
        tables.push_back(data);
    }
};

thread_local ThreadWindows thisThreadWindows;

// The machine's window layer: the table, and its links to the message queues (hooks), to the
// machine's system events and to its display.
class WindowLayer {
public:
    // data_ is declared before domain_, so the table exists when the hooks below capture it. The
    // hooks hold only a weak pointer, so once the layer is gone an owningThread query gets 0
    // rather than a freed table. Posted messages are dispatched through SendMessageW, and the
    // machine's events, display and input are connected last.
    explicit WindowLayer(sim::Machine& machine) : domain_(Domain()) {
        std::weak_ptr<WindowData> weak = data_;
        WindowHooks hooks;
        hooks.owningThread = [weak](HWND window) -> DWORD {
            auto data = weak.lock();
            if (!data) return 0;
            std::lock_guard lock(data->mutex);
            WindowRecord* record = data->Find(window);
            return record ? record->thread : 0;
        };
        hooks.dispatch = [](const MSG& message) -> LRESULT {
            return SendMessageW(message.hwnd, message.message, message.wParam, message.lParam);
        };
        hooks.translate = [](const MSG& message) -> BOOL { return TranslateKeyMessage(message); };
        hooks.route = [] { return RouteInput(); };
        hooks.paintFor = [](DWORD thread, HWND filter) { return PaintCandidate(thread, filter); };
        SetWindowHooks(std::move(hooks));
        events_ = ConnectSystemEvents(machine);
        display_ = ConnectDisplay(machine);
        input_ = ConnectInput(machine);
    }
    // Disconnects in the reverse order of connection, then clears the hooks under the domain's
    // lock so message queues stop calling into this layer.
    ~WindowLayer() {
        input_.reset();
        display_.reset();
        events_.reset();
        std::lock_guard lock(domain_->mutex);
        domain_->windows = WindowHooks{};
    }
    WindowLayer(const WindowLayer&) = delete;
    WindowLayer& operator=(const WindowLayer&) = delete;

    const std::shared_ptr<WindowData>& data() const { return data_; }

private:
    std::shared_ptr<WindowData> data_ = std::make_shared<WindowData>();
    std::shared_ptr<SyncDomain> domain_;
    std::shared_ptr<void> events_;
    std::shared_ptr<void> display_;
    std::shared_ptr<void> input_;
};

// The procedure of a window, or null when the window does not exist.
WNDPROC ProcedureOf(WindowData& data, HWND window) {
    // Copies the pointer under the lock so the call itself can run without it.
    std::lock_guard lock(data.mutex);
    WindowRecord* record = data.Find(window);
    return record ? record->procedure : nullptr;
}

// A handle with no record sets ERROR_INVALID_WINDOW_HANDLE and yields 0, which also reads as a
// refusal when the message is WM_NCCREATE.
LRESULT WindowsDeliver(WindowData& data, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = ProcedureOf(data, window);
    if (!procedure) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Never under the table's lock: a procedure may create, destroy or send to windows.
    ++data.deliveries;
    return procedure(window, message, wParam, lParam);
}

// Where a window without a position of its own goes: a quarter in from the work area's corner.
RECT DefaultPlacement(int x, int y, int width, int height, bool overlapped) {
    // The work-area defaults apply only to overlapped windows; other windows get 0. y follows x
    // and height follows width. Example: a work area of 0,0,1024,768 with all four values
    // CW_USEDEFAULT gives 26,26 and 768 by 576, so the rect is 26,26,794,602. A negative size is
    // clamped to 0.
    RECT work{0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (x == CW_USEDEFAULT) {
        x = overlapped ? work.left + 26 : 0;
        y = overlapped ? work.top + 26 : 0;
    }
    if (width == CW_USEDEFAULT) {
        width = overlapped ? (work.right - work.left) * 3 / 4 : 0;
        height = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
    }
    return RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
}

}  // namespace

// Returns FALSE so callers can cast it to their own zero failure value, such as an ATOM or an int.
BOOL FailUser(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The window table of the current machine, shared through its WindowLayer state.
std::shared_ptr<WindowData> Data() { return sim::Machine::Current().State<WindowLayer>().data(); }

// Takes one record out and clears every reference the table keeps to it: its sibling list entry,
// each thread's active and focus window, capture and foreground. The class's window count drops so
// UnregisterClassW can succeed once it reaches 0. Children are not touched; DestroyWindow removes
// them before erasing their parent.
void WindowData::EraseLocked(HWND window) {
    auto it = windows.find(reinterpret_cast<uintptr_t>(window));
    if (it == windows.end()) return;
    WindowRecord& record = it->second;
    if (auto* siblings = SiblingsOf(record)) std::erase(*siblings, window);
    for (auto& [thread, input] : threads) {
        if (input.active == window) input.active = nullptr;
        if (input.focus == window) input.focus = nullptr;
    }
    if (capture == window) capture = nullptr;
    if (foreground == window) foreground = nullptr;
    --record.windowClass->windows;
    windows.erase(it);
}

// Children live in their parent's list, top-level windows in zOrder and message-only windows in
// none. The result is also null when the parent record is gone.
std::vector<HWND>* WindowData::SiblingsOf(const WindowRecord& record) {
    if (record.Child()) {
        WindowRecord* parent = Find(record.parent);
        return parent ? &parent->children : nullptr;
    }
    return record.messageOnly ? nullptr : &zOrder;
}

// Walks parents up to a non-child window; returns null if the window or any parent on the way is
// missing.
HWND WindowData::TopLevelOf(HWND window) {
    WindowRecord* record = Find(window);
    while (record && record->Child()) {
        window = record->parent;
        record = Find(window);
    }
    return record ? window : nullptr;
}

// True only if the window and each ancestor up to its top-level window are visible. The last Find
// makes a missing window false, since the loop does not run for it.
bool WindowData::ShownLocked(HWND window) {
    for (WindowRecord* record = Find(window); record; record = record->Child() ? Find(record->parent) : nullptr)
        if (!record->Visible()) return false;
    return Find(window) != nullptr;
}

// Top-level rects are in screen coordinates and a child's rect is relative to its parent's client
// area, so origins are added up level by level through ClientOrigin.
POINT WindowData::WindowOrigin(HWND window) {
    WindowRecord* record = Find(window);
    if (!record) return POINT{0, 0};
    if (!record->Child()) return POINT{record->rect.left, record->rect.top};
    POINT parent = ClientOrigin(record->parent);
    return POINT{parent.x + record->rect.left, parent.y + record->rect.top};
}

POINT WindowData::ClientOrigin(HWND window) {
    WindowRecord* record = Find(window);
    POINT origin = WindowOrigin(window);
    if (!record) return origin;
    RECT client = ClientInWindow(*record);
    return POINT{origin.x + client.left, origin.y + client.top};
}

// Gives the client area in the window's own coordinates. A minimised window has none; the frame
// insets count a menu only for non-child windows, and scroll bars take their system-metric width
// from the right or bottom. Example: a 200 by 100 window with insets 4,30,4,4 and WS_VSCROLL,
// where SM_CXVSCROLL is 17, gets 4,30,179,96. The max calls keep the area from inverting on tiny
// windows.
RECT WindowData::ClientInWindow(const WindowRecord& record) {
    const LONG width = record.rect.right - record.rect.left, height = record.rect.bottom - record.rect.top;
    if (record.style & WS_MINIMIZE) return RECT{0, 0, 0, 0};
    RECT insets = FrameInsets(record.style, record.exStyle, record.menu && !record.Child());
    if (record.style & WS_VSCROLL) insets.right += GetSystemMetrics(SM_CXVSCROLL);
    if (record.style & WS_HSCROLL) insets.bottom += GetSystemMetrics(SM_CYHSCROLL);
    RECT client{insets.left, insets.top, width - insets.right, height - insets.bottom};
    client.right = std::max(client.left, client.right);
    client.bottom = std::max(client.top, client.bottom);
    return client;
}

// Same area moved to 0,0; CreateWindowExW uses its right and bottom as the WM_SIZE width and
// height.
RECT WindowData::ClientRect(const WindowRecord& record) {
    RECT client = ClientInWindow(record);
    return RECT{0, 0, client.right - client.left, client.bottom - client.top};
}

// Builds the region a window may draw in, in coordinates whose origin is its top-level window's
// top-left corner. A missing window gets an empty region.
raster::Region WindowData::DrawableLocked(HWND window, bool client) {
    WindowRecord* record = Find(window);
    if (!record) return {};
    // A window of a class with CS_PARENTDC draws with its parent's clipping.
    if (client && record->Child() && (record->windowClass->info.style & CS_PARENTDC))
        return DrawableLocked(record->parent, true);
    // Example for inTop: a top-level origin of 100,50 and a child origin of 130,90 turn the
    // child's 0,0,10,10 into 30,40,40,50.
    HWND top = TopLevelOf(window);
    POINT topOrigin = WindowOrigin(top);
    auto inTop = [&](HWND w, const RECT& r) {
        POINT o = WindowOrigin(w);
        return raster::Rect{r.left + o.x - topOrigin.x, r.top + o.y - topOrigin.y, r.right + o.x - topOrigin.x,
                            r.bottom + o.y - topOrigin.y};
    };
    auto whole = [](const WindowRecord& r) { return RECT{0, 0, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top}; };
    // A window's shape is in its own coordinates, so it is moved by the window's offset in the
    // top-level window before the intersection.
    auto shaped = [&](HWND w, const WindowRecord& r, raster::Region area) {
        if (!r.shape) return area;
        raster::Region shape = *r.shape;
        raster::Rect at = inTop(w, RECT{0, 0, 0, 0});
        shape.Translate(at.left, at.top);
        return area.Intersect(shape);
    };
    raster::Region region = shaped(window, *record, raster::Region(inTop(window, client ? ClientInWindow(*record) : whole(*record))));
    // Siblings above a window that clips them, for the window and each of its ancestors.
    for (HWND w = window; w;) {
        WindowRecord* r = Find(w);
        if (!r || !r->Child()) break;
        WindowRecord* parent = Find(r->parent);
        if (!parent) break;
        if (r->style & WS_CLIPSIBLINGS) {
            for (HWND sibling : parent->children) {
                if (sibling == w) break;  // siblings after it lie below
                WindowRecord* s = Find(sibling);
                if (s && s->Visible()) region = region.Subtract(shaped(sibling, *s, raster::Region(inTop(sibling, whole(*s)))));
            }
        }
        region = shaped(r->parent, *parent, region.Intersect(inTop(r->parent, ClientInWindow(*parent))));
        w = r->parent;
    }
    // Only a client-area request with WS_CLIPCHILDREN removes the visible children.
    if (client && (record->style & WS_CLIPCHILDREN))
        for (HWND child : record->children) {
            WindowRecord* c = Find(child);
            if (c && c->Visible()) region = region.Subtract(shaped(child, *c, raster::Region(inTop(child, whole(*c)))));
        }
    return region;
}

// Depth first: each top-level window, in zOrder order, is followed by all its descendants, with
// each child list in its stored order. Both lists are pushed reversed because the stack pops from
// the back.
std::vector<HWND> WindowData::PaintOrderLocked() {
    std::vector<HWND> order;
    std::vector<HWND> pending(zOrder.rbegin(), zOrder.rend());
    while (!pending.empty()) {
        HWND window = pending.back();
        pending.pop_back();
        order.push_back(window);
        if (WindowRecord* record = Find(window))
            for (auto it = record->children.rbegin(); it != record->children.rend(); ++it) pending.push_back(*it);
    }
    return order;
}

// Handles grow with creation, so walking the map backwards lists the newest window first.
// Children, message-only windows and windows being destroyed are left out. The list is a copy, so
// callers can call out without holding the lock.
std::vector<TopLevelWindow> TopLevelWindows() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    std::vector<TopLevelWindow> result;
    for (auto it = data->windows.rbegin(); it != data->windows.rend(); ++it)
        if (!it->second.Child() && !it->second.messageOnly && !it->second.destroying)
            result.push_back({it->second.handle, it->second.thread});
    return result;
}

// The table lock is released before the domain lock is taken, so this function never holds the two
// together.
bool PostFromSystem(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD thread = 0;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return false;
        thread = record->thread;
    }
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto queue = domain->queues.find(thread);
    if (queue == domain->queues.end()) return false;  // the owning thread has ended
    // The message's time is the machine clock's tick count and its point is 0,0. The new bits and
    // NotifyLocked wake a thread waiting on that queue.
    DWORD now = static_cast<DWORD>(sim::Machine::Current().clock().TickCountMs());
    queue->second.posted.push_back(MSG{window, message, wParam, lParam, now, POINT{0, 0}});
    queue->second.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    domain->NotifyLocked();
    return true;
}

}  // namespace hostwin

using namespace hostwin;

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    // The class name must be real text, not an atom, and must not be empty.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpfnWndProc ||
        IsAtom(windowClass->lpszClassName) || !*windowClass->lpszClassName)
        return static_cast<ATOM>(FailUser(ERROR_INVALID_PARAMETER));
    if (Injected("RegisterClassExW")) return 0;
    auto data = Data();
    std::lock_guard lock(data->mutex);
    HINSTANCE instance = ProgramInstance(windowClass->hInstance);
    // Duplicates are checked within the same instance only.
    if (FindClassLocked(*data, windowClass->lpszClassName, instance, false))
        return static_cast<ATOM>(FailUser(ERROR_CLASS_ALREADY_EXISTS));
    auto record = std::make_shared<ClassRecord>();
    // Atoms come from the table's counter in order of registration.
    record->atom = data->nextAtom++;
    record->name = windowClass->lpszClassName;
    record->instance = instance;
    record->info = *windowClass;
    record->info.hInstance = instance;
    // info points at the record's own copy of the name, which lives as long as the shared record.
    record->info.lpszClassName = record->name.c_str();
    record->info.lpszMenuName = nullptr;  // menus are not kept
    data->classes.push_back(record);
    return record->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    if (!className) return FailUser(ERROR_INVALID_PARAMETER);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    auto record = FindClassLocked(*data, className, ProgramInstance(instance), false);
    if (!record) return FailUser(ERROR_CLASS_DOES_NOT_EXIST);
    // A class with live windows stays registered; EraseLocked lowers the count.
    if (record->windows > 0) return FailUser(ERROR_CLASS_HAS_WINDOWS);
    std::erase(data->classes, record);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass) {
    if (!className || !windowClass) return FailUser(ERROR_INVALID_PARAMETER);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    auto record = FindClassLocked(*data, className, ProgramInstance(instance), true);
    if (!record) return FailUser(ERROR_CLASS_DOES_NOT_EXIST);
    *windowClass = record->info;
    windowClass->cbSize = sizeof(WNDCLASSEXW);
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Injected("CreateWindowExW")) return nullptr;
    instance = ProgramInstance(instance);
    // HWND_MESSAGE makes a message-only window, which is never a child even with WS_CHILD and has
    // no sibling list.
    const bool messageOnly = parent == HWND_MESSAGE;
    const bool child = (style & WS_CHILD) && !messageOnly;
    if (!parent && (style & WS_CHILD)) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    // Top-level windows always clip their siblings, and overlapped ones also get a caption and a
    // window edge.
    if (!child && !messageOnly) {
        style |= WS_CLIPSIBLINGS;
        if (overlapped) {
            style |= WS_CAPTION;
            exStyle |= WS_EX_WINDOWEDGE;
        }
    }
    const bool show = (style & WS_VISIBLE) != 0;
    style &= ~WS_VISIBLE;  // made hidden; shown after WM_CREATE
    RECT rect = DefaultPlacement(x, y, width, height, overlapped);

    // The creating thread gets a message queue: the window's posted messages go there.
    auto domain = Domain();
    TouchDomain(domain);
    {
        std::lock_guard lock(domain->mutex);
        domain->OwnQueueLocked();
    }

    // The system's own control classes exist in every process from its start.
    EnsureRichEditClass();
    EnsureEditClass();
    EnsureTreeViewClass();
    auto data = Data();
    HWND window = nullptr;
    {
        std::lock_guard lock(data->mutex);
        auto windowClass = FindClassLocked(*data, className, instance, true);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A real parent or owner must exist; HWND_MESSAGE itself is not looked up.
        if (parent && !messageOnly && !data->Find(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Handles come from a counter that moves by 4 per window, so a handle's value also orders
        // windows by creation.
        window = reinterpret_cast<HWND>(data->nextHandle);
        data->nextHandle += 4;
        WindowRecord record;
        record.handle = window;
        record.windowClass = windowClass;
        record.procedure = windowClass->info.lpfnWndProc;
        record.thread = ThreadId();
        record.process = ProcessId();
        record.parent = child ? parent : nullptr;
        // For a top-level window the parent argument names the owner, and ownership goes to that
        // window's top-level window.
        record.owner = !child && !messageOnly && parent ? data->TopLevelOf(parent) : nullptr;
        record.messageOnly = messageOnly;
        record.style = style;
        record.exStyle = exStyle;
        record.title = windowName ? windowName : u"";
        record.instance = instance;
        // For a child the menu argument is its control id; a top-level window keeps it as its
        // menu.
        record.id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
        record.menu = child ? nullptr : menu;
        record.rect = record.normal = rect;
        WindowRecord* parentRecord = child ? data->Find(parent) : nullptr;
        // A child inherits its parent's UI state; other windows start from InitialUiState.
        record.uiState = parentRecord ? parentRecord->uiState : InitialUiState();
        ++windowClass->windows;
        auto [it, added] = data->windows.emplace(reinterpret_cast<uintptr_t>(window), std::move(record));
        if (auto* siblings = data->SiblingsOf(it->second)) {
            // A new child goes below its siblings, a new top-level window to the top of its band.
            if (child) {
                siblings->push_back(window);
            } else {
                siblings->insert(siblings->begin(), window);
                RaiseLocked(*data, window);
            }
        }
        SizeSurfaceLocked(*data, it->second);
    }
    // Remembered so that this thread's exit erases the window. All messages below are delivered
    // without the table lock.
    thisThreadWindows.Remember(data);

    // Fields follow the CREATESTRUCTW order. The struct lives on this stack frame, so createParam
    // is valid only during the WM_NCCREATE and WM_CREATE calls.
    CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    // A zero answer to WM_NCCREATE ends creation with WM_NCDESTROY only, with no WM_DESTROY, and
    // the record is erased directly.
    if (!WindowsDeliver(*data, window, WM_NCCREATE, 0, createParam)) {
        WindowsDeliver(*data, window, WM_NCDESTROY, 0, 0);
        std::lock_guard lock(data->mutex);
        data->EraseLocked(window);
        return nullptr;
    }
    // -1 from WM_CREATE goes through the full DestroyWindow, so the procedure sees WM_DESTROY and
    // WM_NCDESTROY.
    if (WindowsDeliver(*data, window, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    bool sizeAndMove = false;
    RECT client{};
    POINT clientAt{};
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return nullptr;  // destroyed during WM_CREATE
        // WM_SIZE and WM_MOVE are sent only if the procedure did not already send them during
        // creation; SendMessageW sets this flag.
        sizeAndMove = !record->sentSizeAndMove;
        record->sentSizeAndMove = true;
        client = data->ClientRect(*record);
        RECT inWindow = data->ClientInWindow(*record);
        // clientAt is the client area's corner in the coordinates of rect: screen coordinates for
        // a top-level window, the parent's client area for a child.
        clientAt = POINT{record->rect.left + inWindow.left, record->rect.top + inWindow.top};
    }
    if (sizeAndMove) {
        // MAKELONG packs the values into 16-bit halves, so a width or position above 65535 wraps.
        SendMessageW(window, WM_SIZE, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom))));
        SendMessageW(window, WM_MOVE, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(clientAt.x), static_cast<WORD>(clientAt.y))));
    }
    // The window's own handlers may already have destroyed it, hence the IsWindow checks.
    if (show && IsWindow(window)) ShowWindow(window, SW_SHOW);
    return IsWindow(window) ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
    if (Injected("DestroyWindow")) return FALSE;
    auto data = Data();
    std::vector<HWND> children, owned;
    bool visible = false;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        // Only the creating thread may destroy a window. A second call while WM_DESTROY runs
        // returns TRUE without repeating the work.
        if (record->thread != ThreadId()) return FailUser(ERROR_ACCESS_DENIED);
        if (record->destroying) return TRUE;  // already under way (a destroy from WM_DESTROY)
        visible = record->Visible();
        // Direct children and owned windows are listed under the lock and destroyed later without
        // it.
        for (auto& [value, other] : data->windows) {
            if (other.parent == window && other.Child()) children.push_back(other.handle);
            if (other.owner == window) owned.push_back(other.handle);
        }
    }
    // The order is: hide, drop activation and focus, destroy owned windows, then send WM_DESTROY,
    // destroy the children, send WM_NCDESTROY and finally release timers, menus, accessible
    // objects and the record.
    if (visible)
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    LoseActivationAndFocus(window);
    for (HWND other : owned)
        if (IsWindow(other)) DestroyWindow(other);
    {
        // An owned window's handlers may already have destroyed this window, in which case the
        // work is done.
        std::lock_guard lock(data->mutex);
        if (WindowRecord* record = data->Find(window)) record->destroying = true;
        else return TRUE;
    }
    WindowsDeliver(*data, window, WM_DESTROY, 0, 0);
    // Each child is checked again, since WM_DESTROY handlers may destroy children themselves.
    for (HWND child : children)
        if (IsWindow(child)) DestroyWindow(child);
    WindowsDeliver(*data, window, WM_NCDESTROY, 0, 0);
    KillWindowTimers(window, ThreadId());
    DestroyWindowMenus(window);
    ReleaseUnclaimedAccessibleObjects(window);
    std::lock_guard lock(data->mutex);
    data->EraseLocked(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    return data->Find(window) ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Each area handler returns a value only for messages it owns; the first one that does wins,
    // and the switch covers the rest.
    for (auto area : {&DefPositionMessage, &DefPaintMessage, &DefFocusMessage, &DefInputMessage, &DefMenuMessage})
        if (auto result = area(window, message, wParam, lParam)) return *result;
    switch (message) {
    // TRUE lets creation continue; the power, device and end-session queries are answered yes.
    case WM_NCCREATE:
    case WM_POWERBROADCAST:
    case WM_DEVICECHANGE:
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_CLOSE:
        // The default close destroys the window, so a WM_CLOSE handler that falls through to here
        // ends it.
        DestroyWindow(window);
        return 0;
    case WM_SETTEXT: {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return FALSE;
        // A null text sets an empty title, and the frame flag is set because the title changed.
        record->title = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        record->frame = true;
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return 0;
        if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(record->title.size());
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the buffer's units including the NUL. Example: wParam 4 and the title
        // Hello copy Hel and return 3.
        size_t copied = std::min(record->title.size(), static_cast<size_t>(wParam - 1));
        record->title.copy(buffer, copied);
        buffer[copied] = 0;
        return static_cast<LRESULT>(copied);
    }
    case WM_SETICON:
    case WM_GETICON: {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return 0;
        // wParam 1 selects the big icon and any other value the small one; WM_SETICON returns the
        // icon it replaced.
        HICON& slot = wParam == 1 /* ICON_BIG */ ? record->bigIcon : record->smallIcon;
        if (message == WM_GETICON) return reinterpret_cast<LRESULT>(slot);
        record->frame = true;
        return reinterpret_cast<LRESULT>(std::exchange(slot, reinterpret_cast<HICON>(lParam)));
    }
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null procedure answers 0 instead of being called.
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto data = Data();
    // A broadcast reaches a snapshot of the top-level windows and reports TRUE whatever they
    // return.
    if (window == HWND_BROADCAST) {
        RecordBroadcast("SendMessageW", message, wParam, lParam);
        for (const TopLevelWindow& target : TopLevelWindows()) WindowsDeliver(*data, target.handle, message, wParam, lParam);
        return TRUE;
    }
    // Any sender of WM_SIZE or WM_MOVE sets the flag before delivery, so CreateWindowExW does not
    // send them a second time.
    if (message == WM_SIZE || message == WM_MOVE) {
        std::lock_guard lock(data->mutex);
        if (WindowRecord* record = data->Find(window)) record->sentSizeAndMove = true;
    }
    // The procedure is called directly on the calling thread, whichever thread owns the window.
    return WindowsDeliver(*data, window, message, wParam, lParam);
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    // A missing window gives 0 and leaves processId unchanged.
    if (!record) return FALSE;
    if (processId) *processId = record->process;
    return record->thread;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
    // The parent slot answers the parent for a child and the owner for any other window.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(record->Child() ? record->parent : record->owner);
    case GWLP_ID: return record->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(record->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
    case GWLP_USERDATA: return record->userData;
    default: return FailUser(ERROR_INVALID_INDEX);
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused, because deliveries treat a window without a procedure as
        // missing.
        if (!value) return FailUser(ERROR_INVALID_PARAMETER);
        previous = reinterpret_cast<LONG_PTR>(record->procedure);
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        previous = std::exchange(record->id, value);
        break;
    case GWL_STYLE:
        // The visibility, children and minimise/maximise state move with their own calls.
        previous = static_cast<LONG_PTR>(record->style);
        record->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE)) |
                        (record->style & (WS_VISIBLE | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE));
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(std::exchange(record->exStyle, static_cast<DWORD>(value)));
        // Clearing WS_EX_LAYERED drops the layered state and its pixels; setting the bit stores
        // only the bit.
        if (!(record->exStyle & WS_EX_LAYERED)) {
            record->layered = false;
            record->layerPixels.reset();
        }
        break;
    case GWLP_USERDATA:
        previous = std::exchange(record->userData, value);
        break;
    default:
        return FailUser(ERROR_INVALID_INDEX);
    }
    // The last error is cleared so that a previous value of 0 can be told apart from a failure.
    SetLastError(ERROR_SUCCESS);
    return previous;
}

LONG GetWindowLongW(HWND window, int index) {
    // The narrow forms serve only the indices whose values fit in 32 bits.
    if (index != GWL_STYLE && index != GWL_EXSTYLE && index != GWLP_ID) return FailUser(ERROR_INVALID_INDEX);
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
    if (index != GWL_STYLE && index != GWL_EXSTYLE && index != GWLP_ID) return FailUser(ERROR_INVALID_INDEX);
    // Style bits are widened without sign extension, and an id is widened with it. Example: a
    // style of -1 is stored as 0xFFFFFFFF, an id of -1 as -1.
    LONG_PTR stored = index == GWLP_ID ? value : static_cast<LONG_PTR>(static_cast<DWORD>(value));
    return static_cast<LONG>(SetWindowLongPtrW(window, index, stored));
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    if (!className || maxCount <= 0) return FailUser(ERROR_INVALID_PARAMETER);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    const std::u16string& name = record->windowClass->name;
    // Truncates to maxCount - 1 units plus a NUL and returns the number of units copied; a missing
    // window returns 0.
    size_t count = std::min(name.size(), static_cast<size_t>(maxCount - 1));
    name.copy(className, count);
    className[count] = 0;
    return static_cast<int>(count);
}

BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam) {
    if (!enumProc) return FailUser(ERROR_INVALID_PARAMETER);
    // Enumerates a snapshot, newest first, so windows the callback creates or destroys do not
    // disturb it. A FALSE from the callback stops the walk and returns FALSE.
    for (const TopLevelWindow& window : TopLevelWindows())
        if (!enumProc(window.handle, lParam)) return FALSE;
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    // Newest first. A null class or title matches any window, and both compare ignoring ASCII
    // case.
    for (auto it = data->windows.rbegin(); it != data->windows.rend(); ++it) {
        const WindowRecord& record = it->second;
        if (record.Child() || record.messageOnly || record.destroying) continue;
        if (className) {
            bool same = IsAtom(className)
                            ? record.windowClass->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                            : WindowsUpper(record.windowClass->name) == WindowsUpper(className);
            if (!same) continue;
        }
        if (windowName && WindowsUpper(record.title) != WindowsUpper(windowName)) continue;
        return record.handle;
    }
    return nullptr;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!IsWindow(window)) return FailUser(ERROR_INVALID_WINDOW_HANDLE);
    // Goes through the window's procedure, so a replaced procedure sees the text and may change
    // it.
    return static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    if (!IsWindow(window)) return FailUser(ERROR_INVALID_WINDOW_HANDLE);
    if (!text || maxCount <= 0) return 0;
    // maxCount includes the NUL; the answer is the number of units WM_GETTEXT copied.
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) {
    if (!IsWindow(window)) return FailUser(ERROR_INVALID_WINDOW_HANDLE);
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

namespace {
// A property's key: an atom as "#n", a name upper-cased.
std::u16string PropertyKey(LPCWSTR name) {
    // An atom becomes '#' followed by its decimal value, so atom 5 gives #5.
    if (IsAtom(name)) {
        std::string number = "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
        return std::u16string(number.begin(), number.end());
    }
    return WindowsUpper(name);
}
}  // namespace

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE value) {
    if (!name) return FailUser(ERROR_INVALID_PARAMETER);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    // Setting an existing key replaces its value.
    record->properties[PropertyKey(name)] = value;
    return TRUE;
}

namespace {
// A missing name, window or property gives null, and no error is set.
HANDLE TakeProperty(HWND window, LPCWSTR name, bool remove) {
    if (!name) return nullptr;
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    if (!record) return nullptr;
    auto it = record->properties.find(PropertyKey(name));
    if (it == record->properties.end()) return nullptr;
    HANDLE value = it->second;
    if (remove) record->properties.erase(it);
    return value;
}
}  // namespace

HANDLE GetPropW(HWND window, LPCWSTR name) { return TakeProperty(window, name, false); }
HANDLE RemovePropW(HWND window, LPCWSTR name) { return TakeProperty(window, name, true); }
