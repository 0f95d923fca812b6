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
#include "host/win/sysevents.h"

namespace hostwin {

namespace {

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
    HWND parent = nullptr;
    bool messageOnly = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string title;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    bool destroying = false;
};

// One machine's windows and classes.
struct WindowData {
    std::mutex mutex;
    std::map<uintptr_t, WindowRecord> windows;  // by handle value, in order of creation
    std::vector<std::shared_ptr<ClassRecord>> classes;
    uintptr_t nextHandle = 0x000A0012;
    ATOM nextAtom = 0xC100;

    // Caller holds the mutex.
    WindowRecord* Find(HWND window) {
        auto it = windows.find(reinterpret_cast<uintptr_t>(window));
        return it == windows.end() ? nullptr : &it->second;
    }
    void EraseLocked(HWND window) {
        auto it = windows.find(reinterpret_cast<uintptr_t>(window));
        if (it == windows.end()) return;
        --it->second.windowClass->windows;
        windows.erase(it);
    }
};

std::u16string Upper(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    return upper;
}

bool IsAtom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

HINSTANCE ProgramInstance(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

// The classes a lookup by name (or atom) and instance finds: the instance's own class first, then
// a global class of any instance.
std::shared_ptr<ClassRecord> FindClassLocked(WindowData& data, LPCWSTR name, HINSTANCE instance, bool globalToo) {
    auto matches = [&](const ClassRecord& record) {
        if (IsAtom(name)) return record.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        return Upper(record.name) == Upper(name);
    };
    for (auto& record : data.classes)
        if (record->instance == instance && matches(*record)) return record;
    if (globalToo)
        for (auto& record : data.classes)
            if ((record->info.style & CS_GLOBALCLASS) && matches(*record)) return record;
    return nullptr;
}

// The windows a thread made, so that the thread's end takes them away.
struct ThreadWindows {
    DWORD thread = ThreadId();
    std::vector<std::weak_ptr<WindowData>> tables;

    ~ThreadWindows() {
        for (auto& weak : tables) {
            auto data = weak.lock();
            if (!data) continue;
            std::lock_guard lock(data->mutex);
            std::vector<HWND> gone;
            for (auto& [value, record] : data->windows)
                if (record.thread == thread) gone.push_back(record.handle);
            for (HWND window : gone) data->EraseLocked(window);
        }
    }

    void Remember(const std::shared_ptr<WindowData>& data) {
        for (auto& weak : tables)
            if (weak.lock() == data) return;
        tables.push_back(data);
    }
};

thread_local ThreadWindows thisThreadWindows;

// The machine's window layer: the table, and its links to the message queues (hooks) and to the
// machine's system events.
class WindowLayer {
public:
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
        hooks.translate = [](const MSG&) -> BOOL { return FALSE; };  // no keyboard input yet
        SetWindowHooks(std::move(hooks));
        events_ = ConnectSystemEvents(machine);
    }
    ~WindowLayer() {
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
};

std::shared_ptr<WindowData> Data() { return sim::Machine::Current().State<WindowLayer>().data(); }

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The procedure of a window, or null when the window does not exist.
WNDPROC ProcedureOf(WindowData& data, HWND window) {
    std::lock_guard lock(data.mutex);
    WindowRecord* record = data.Find(window);
    return record ? record->procedure : nullptr;
}

LRESULT Deliver(WindowData& data, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = ProcedureOf(data, window);
    if (!procedure) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Never under the table's lock: a procedure may create, destroy or send to windows.
    return procedure(window, message, wParam, lParam);
}

}  // namespace

std::vector<TopLevelWindow> TopLevelWindows() {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    std::vector<TopLevelWindow> result;
    for (auto it = data->windows.rbegin(); it != data->windows.rend(); ++it)
        if (!it->second.parent && !it->second.messageOnly && !it->second.destroying)
            result.push_back({it->second.handle, it->second.thread});
    return result;
}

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
    DWORD now = static_cast<DWORD>(sim::Machine::Current().clock().TickCountMs());
    queue->second.posted.push_back(MSG{window, message, wParam, lParam, now, POINT{0, 0}});
    queue->second.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    domain->NotifyLocked();
    return true;
}

}  // namespace hostwin

using namespace hostwin;

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpfnWndProc ||
        IsAtom(windowClass->lpszClassName) || !*windowClass->lpszClassName)
        return static_cast<ATOM>(Fail(ERROR_INVALID_PARAMETER));
    if (Injected("RegisterClassExW")) return 0;
    auto data = Data();
    std::lock_guard lock(data->mutex);
    HINSTANCE instance = ProgramInstance(windowClass->hInstance);
    if (FindClassLocked(*data, windowClass->lpszClassName, instance, false))
        return static_cast<ATOM>(Fail(ERROR_CLASS_ALREADY_EXISTS));
    auto record = std::make_shared<ClassRecord>();
    record->atom = data->nextAtom++;
    record->name = windowClass->lpszClassName;
    record->instance = instance;
    record->info = *windowClass;
    record->info.hInstance = instance;
    record->info.lpszClassName = record->name.c_str();
    record->info.lpszMenuName = nullptr;  // menus are not kept
    data->classes.push_back(record);
    return record->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    if (!className) return Fail(ERROR_INVALID_PARAMETER);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    auto record = FindClassLocked(*data, className, ProgramInstance(instance), false);
    if (!record) return Fail(ERROR_CLASS_DOES_NOT_EXIST);
    if (record->windows > 0) return Fail(ERROR_CLASS_HAS_WINDOWS);
    std::erase(data->classes, record);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass) {
    if (!className || !windowClass) return Fail(ERROR_INVALID_PARAMETER);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    auto record = FindClassLocked(*data, className, ProgramInstance(instance), true);
    if (!record) return Fail(ERROR_CLASS_DOES_NOT_EXIST);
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
    bool messageOnly = parent == HWND_MESSAGE;
    HWND ownParent = messageOnly ? nullptr : parent;
    if (!ownParent && !messageOnly && (style & WS_CHILD)) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    // The creating thread gets a message queue: the window's posted messages go there.
    auto domain = Domain();
    TouchDomain(domain);
    {
        std::lock_guard lock(domain->mutex);
        domain->OwnQueueLocked();
    }

    auto data = Data();
    HWND window = nullptr;
    {
        std::lock_guard lock(data->mutex);
        auto windowClass = FindClassLocked(*data, className, instance, true);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (ownParent && !data->Find(ownParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        window = reinterpret_cast<HWND>(data->nextHandle);
        data->nextHandle += 4;
        WindowRecord record;
        record.handle = window;
        record.windowClass = windowClass;
        record.procedure = windowClass->info.lpfnWndProc;
        record.thread = ThreadId();
        record.process = ProcessId();
        record.parent = ownParent;
        record.messageOnly = messageOnly;
        record.style = style;
        record.exStyle = exStyle;
        record.title = windowName ? windowName : u"";
        record.instance = instance;
        record.id = reinterpret_cast<LONG_PTR>(menu);
        ++windowClass->windows;
        data->windows.emplace(reinterpret_cast<uintptr_t>(window), std::move(record));
    }
    thisThreadWindows.Remember(data);

    CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    if (!Deliver(*data, window, WM_NCCREATE, 0, createParam)) {
        Deliver(*data, window, WM_NCDESTROY, 0, 0);
        std::lock_guard lock(data->mutex);
        data->EraseLocked(window);
        return nullptr;
    }
    if (Deliver(*data, window, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (Injected("DestroyWindow")) return FALSE;
    auto data = Data();
    std::vector<HWND> children;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return Fail(ERROR_INVALID_WINDOW_HANDLE);
        if (record->thread != ThreadId()) return Fail(ERROR_ACCESS_DENIED);
        if (record->destroying) return TRUE;  // already under way (a destroy from WM_DESTROY)
        record->destroying = true;
        for (auto& [value, other] : data->windows)
            if (other.parent == window) children.push_back(other.handle);
    }
    Deliver(*data, window, WM_DESTROY, 0, 0);
    for (HWND child : children)
        if (IsWindow(child)) DestroyWindow(child);
    Deliver(*data, window, WM_NCDESTROY, 0, 0);
    std::lock_guard lock(data->mutex);
    data->EraseLocked(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    return data->Find(window) ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_NCCREATE:
    case WM_POWERBROADCAST:
    case WM_DEVICECHANGE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto data = Data();
    if (window == HWND_BROADCAST) {
        RecordBroadcast("SendMessageW", message, wParam, lParam);
        for (const TopLevelWindow& target : TopLevelWindows()) Deliver(*data, target.handle, message, wParam, lParam);
        return TRUE;
    }
    return Deliver(*data, window, message, wParam, lParam);
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    if (!record) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    if (processId) *processId = record->process;
    return record->thread;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    if (!record) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(record->parent);
    case GWLP_ID: return record->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(record->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
    case GWLP_USERDATA: return record->userData;
    default: return Fail(ERROR_INVALID_INDEX);
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    if (!record) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        if (!value) return Fail(ERROR_INVALID_PARAMETER);
        previous = reinterpret_cast<LONG_PTR>(record->procedure);
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        previous = std::exchange(record->id, value);
        break;
    case GWL_STYLE:
        previous = static_cast<LONG_PTR>(std::exchange(record->style, static_cast<DWORD>(value)));
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(std::exchange(record->exStyle, static_cast<DWORD>(value)));
        break;
    case GWLP_USERDATA:
        previous = std::exchange(record->userData, value);
        break;
    default:
        return Fail(ERROR_INVALID_INDEX);
    }
    return previous;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    if (!className || maxCount <= 0) return Fail(ERROR_INVALID_PARAMETER);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    if (!record) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    const std::u16string& name = record->windowClass->name;
    size_t count = std::min(name.size(), static_cast<size_t>(maxCount - 1));
    name.copy(className, count);
    className[count] = 0;
    return static_cast<int>(count);
}

BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam) {
    if (!enumProc) return Fail(ERROR_INVALID_PARAMETER);
    for (const TopLevelWindow& window : TopLevelWindows())
        if (!enumProc(window.handle, lParam)) return FALSE;
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    for (auto it = data->windows.rbegin(); it != data->windows.rend(); ++it) {
        const WindowRecord& record = it->second;
        if (record.parent || record.messageOnly || record.destroying) continue;
        if (className) {
            bool same = IsAtom(className)
                            ? record.windowClass->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                            : Upper(record.windowClass->name) == Upper(className);
            if (!same) continue;
        }
        if (windowName && Upper(record.title) != Upper(windowName)) continue;
        return record.handle;
    }
    return nullptr;
}
