// UiTimer: one table of started timers and one hidden window whose WM_TIMER ticks them.
#include "sui/win/core/UiTimer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "host/win/messages.h"
#include "host/win/time.h"
#include "host/win/user.timers.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WindowHelpers.h"

namespace {

struct TimerEntry {
    UiTimer* owner;
    UiTimer::Callback callback = nullptr;
    void* userData = nullptr;
    UINT intervalMs = 0;  // 0: stopped
    DWORD due = 0;        // tick count of the next expected tick
};

}  // namespace

// The started timers and the window that serves them, made together on first use and gone at
// framework shutdown (the timers that are left lose their ids with it).
struct UiTimerTable {
    std::vector<std::unique_ptr<TimerEntry>> entries;
    ATOM windowClass = 0;
    WindowHandle window;
    UINT nextId = 1;
    // A tick this much before its due time still counts: twice the system clock's increment.
    int32_t tolerance = 0;

    UiTimerTable();
    ~UiTimerTable() {
        window.Destroy();
        UnregisterClassAtom(windowClass);
        for (auto& entry : entries) entry->owner->id_ = 0;
    }
    UiTimerTable(const UiTimerTable&) = delete;
    UiTimerTable& operator=(const UiTimerTable&) = delete;

    TimerEntry* Find(UINT id) {
        auto it = std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e->owner->id_ == id; });
        return it == entries.end() ? nullptr : it->get();
    }
    void Remove(UINT id) {
        std::erase_if(entries, [id](const auto& e) { return e->owner->id_ == id; });
    }
};

namespace {

UiTimerTable* g_table = nullptr;

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER) return DefWindowProcW(window, message, wParam, lParam);
    TimerEntry* entry = g_table ? g_table->Find(static_cast<UINT>(wParam)) : nullptr;
    if (!entry || entry->intervalMs == 0) return 0;
    DWORD now = GetTickCount();
    // A signed distance, so that the tick count's wrap does not look like an early tick.
    if (static_cast<int32_t>(entry->due - now) > g_table->tolerance) return 0;
    entry->due = now + entry->intervalMs;
    entry->callback(entry->owner, entry->userData);  // may delete the timer: nothing touches it after
    return 0;
}

}  // namespace

UiTimerTable::UiTimerTable() {
    DWORD adjustment = 0, increment = 0;
    BOOL disabled = FALSE;
    if (GetSystemTimeAdjustment(&adjustment, &increment, &disabled))
        tolerance = static_cast<int32_t>(increment / 10000) * 2;
    windowClass = RegisterUiWindowClass(u"__Sui_WndClass_UiTimerWndClass", &TimerWindowProc, 0);
    // A hidden top-level window without owner; the timers belong to the thread that made it.
    if (windowClass) window.Create(windowClass, u"", nullptr, nullptr, 0, 0, nullptr);
}

UiTimer::~UiTimer() {
    if (id_ == 0) return;
    Stop();
    if (g_table) g_table->Remove(id_);
}

void UiTimer::Start(UINT intervalMs, Callback callback, void* userData) {
    UiTimerTable* table = ObtainFrameworkSingleton(g_table);
    if (!table || !callback) return;
    TimerEntry* entry = id_ ? table->Find(id_) : nullptr;
    if (!entry) {
        auto made = std::unique_ptr<TimerEntry>(new (std::nothrow) TimerEntry{this});
        if (!made) return;
        try {
            table->entries.push_back(std::move(made));
        } catch (const std::bad_alloc&) {
            return;
        }
        entry = table->entries.back().get();
        if (id_ == 0) id_ = table->nextId++;
    }
    entry->callback = callback;
    entry->userData = userData;
    entry->intervalMs = intervalMs;
    entry->due = GetTickCount() + intervalMs;
    SetTimer(table->window.Get(), id_, intervalMs, nullptr);  // a failure is not reported
}

void UiTimer::Stop() {
    TimerEntry* entry = g_table && id_ ? g_table->Find(id_) : nullptr;
    if (!entry || entry->intervalMs == 0) return;
    entry->intervalMs = 0;
    KillTimer(g_table->window.Get(), id_);
}

bool UiTimer::IsActive() const {
    TimerEntry* entry = g_table && id_ ? g_table->Find(id_) : nullptr;
    return entry && entry->intervalMs != 0;
}

HWND GetUiTimerWindow() { return g_table ? g_table->window.Get() : nullptr; }
