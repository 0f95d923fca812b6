// The keyboard layout, character translation and accelerator tables of the Windows stand-in.
#include "host/win/user.keys.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/user.input.h"
#include "host/win/user.internal.h"

namespace hostwin {

namespace {

// Set-1 scan codes of the US keyboard, by virtual key; the second value marks extended keys.
struct Scan {
    BYTE code;
    bool extended;
};

// The table is built once, on the first call, by a static local's initializer. Any key it does not
// list answers {0, false}. VK_CONTROL and VK_LCONTROL share a code, and the right-hand Ctrl and
// Alt differ from the left only by the extended flag.
Scan ScanOf(int key) {
    static const std::map<int, Scan> table = [] {
        std::map<int, Scan> t;
        const char* row1 = "QWERTYUIOP";
        const char* row2 = "ASDFGHJKL";
        const char* row3 = "ZXCVBNM";
        // Each keyboard row gets consecutive codes in string order: 'Q' gets 0x10, 'W' gets 0x11,
        // and so on.
        for (int i = 0; row1[i]; ++i) t[row1[i]] = {static_cast<BYTE>(0x10 + i), false};
        for (int i = 0; row2[i]; ++i) t[row2[i]] = {static_cast<BYTE>(0x1E + i), false};
        for (int i = 0; row3[i]; ++i) t[row3[i]] = {static_cast<BYTE>(0x2C + i), false};
        // The digits '1' to '9' get 0x02 to 0x0A, and '0' follows them at 0x0B.
        for (int i = 1; i <= 9; ++i) t['0' + i] = {static_cast<BYTE>(0x01 + i), false};
        t['0'] = {0x0B, false};
        // F1 to F10 are consecutive from 0x3B; F11 (VK_F1 + 10) and F12 are set on their own.
        for (int i = 0; i < 10; ++i) t[VK_F1 + i] = {static_cast<BYTE>(0x3B + i), false};
        t[VK_F1 + 10] = {0x57, false};
        t[VK_F12] = {0x58, false};
        t[VK_ESCAPE] = {0x01, false};
        t[VK_BACK] = {0x0E, false};
        t[VK_TAB] = {0x0F, false};
        t[VK_RETURN] = {0x1C, false};
        t[sim::kKeypadEnterKey] = {0x1C, true};  // the keypad's Enter: Return's scan code, extended
        t[VK_CONTROL] = {0x1D, false};
        t[VK_LCONTROL] = {0x1D, false};
        t[VK_RCONTROL] = {0x1D, true};
        t[VK_SHIFT] = {0x2A, false};
        t[VK_LSHIFT] = {0x2A, false};
        t[VK_RSHIFT] = {0x36, false};
        t[VK_MENU] = {0x38, false};
        t[VK_LMENU] = {0x38, false};
        t[VK_RMENU] = {0x38, true};
        t[VK_SPACE] = {0x39, false};
        t[VK_CAPITAL] = {0x3A, false};
        t[VK_OEM_MINUS] = {0x0C, false};
        t[VK_OEM_PLUS] = {0x0D, false};
        t[VK_OEM_4] = {0x1A, false};
        t[VK_OEM_6] = {0x1B, false};
        t[VK_OEM_1] = {0x27, false};
        t[VK_OEM_7] = {0x28, false};
        t[VK_OEM_3] = {0x29, false};
        t[VK_OEM_5] = {0x2B, false};
        t[VK_OEM_COMMA] = {0x33, false};
        t[VK_OEM_PERIOD] = {0x34, false};
        t[VK_OEM_2] = {0x35, false};
        t[VK_HOME] = {0x47, true};
        t[VK_UP] = {0x48, true};
        t[VK_PRIOR] = {0x49, true};
        t[VK_LEFT] = {0x4B, true};
        t[VK_RIGHT] = {0x4D, true};
        t[VK_END] = {0x4F, true};
        t[VK_DOWN] = {0x50, true};
        t[VK_NEXT] = {0x51, true};
        t[VK_INSERT] = {0x52, true};
        t[VK_DELETE] = {0x53, true};
        t[VK_APPS] = {0x5D, true};
        t[VK_LWIN] = {0x5B, true};
        t[VK_RWIN] = {0x5C, true};
        // This is indexed by the digit, so VK_NUMPAD0 + i takes numpad[i].
        const BYTE numpad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        for (int i = 0; i < 10; ++i) t[VK_NUMPAD0 + i] = {numpad[i], false};
        t[VK_MULTIPLY] = {0x37, false};
        t[VK_SUBTRACT] = {0x4A, false};
        t[VK_ADD] = {0x4E, false};
        t[VK_DECIMAL] = {0x53, false};
        // The keypad's divide key reuses VK_OEM_2's code, told apart by the extended flag.
        t[VK_DIVIDE] = {0x35, true};
        return t;
    }();
    auto it = table.find(key);
    return it == table.end() ? Scan{0, false} : it->second;
}

// Punctuation keys of the US layout: unshifted and shifted.
std::optional<std::pair<char16_t, char16_t>> Punctuation(int key) {
    switch (key) {
    case VK_OEM_1: return std::pair{u';', u':'};
    case VK_OEM_PLUS: return std::pair{u'=', u'+'};
    case VK_OEM_COMMA: return std::pair{u',', u'<'};
    case VK_OEM_MINUS: return std::pair{u'-', u'_'};
    case VK_OEM_PERIOD: return std::pair{u'.', u'>'};
    case VK_OEM_2: return std::pair{u'/', u'?'};
    case VK_OEM_3: return std::pair{u'`', u'~'};
    case VK_OEM_4: return std::pair{u'[', u'{'};
    case VK_OEM_5: return std::pair{u'\\', u'|'};
    case VK_OEM_6: return std::pair{u']', u'}'};
    case VK_OEM_7: return std::pair{u'\'', u'"'};
    default: return std::nullopt;
    }
}

}  // namespace

// Builds a key message's lParam: a repeat count of 1 in bits 0-15, the scan code in bits 16-23,
// bit 24 for extended keys, bit 29 for `alt`, bit 30 for a repeat or any release, and bit 31 for a
// release. For example, releasing VK_LEFT (0x4B, extended) gives 1 | 0x4B0000 | 1<<24 | 1<<30 |
// 1<<31 = 0xC14B0001. A key missing from the table gets scan code 0.
LPARAM KeyParam(int key, bool down, bool wasDown, bool alt) {
    Scan scan = ScanOf(key);
    DWORD value = 1 | (static_cast<DWORD>(scan.code) << 16);
    if (scan.extended) value |= 1u << 24;
    if (alt) value |= 1u << 29;
    if (wasDown || !down) value |= 1u << 30;
    if (!down) value |= 1u << 31;
    return static_cast<LPARAM>(value);
}

std::optional<char16_t> UsLayoutCharacter(int key, bool shift, bool capsLock, bool control) {
    if (control) {
        // Ctrl with a letter gives the control character; with [ \ ] the escape and separators.
        if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(key - 'A' + 1);
        if (key == VK_OEM_4) return u'\x1B';
        if (key == VK_OEM_5) return u'\x1C';
        if (key == VK_OEM_6) return u'\x1D';
        if (key == VK_RETURN) return u'\n';
        if (key == VK_BACK) return u'\x7F';
        if (key == VK_ESCAPE) return u'\x1B';
        if (key == VK_SPACE) return u' ';
        return std::nullopt;
    }
    if (key >= 'A' && key <= 'Z') {
        // Caps Lock inverts Shift for letters only: Shift with Caps Lock on gives lowercase.
        const bool upper = shift != capsLock;
        return static_cast<char16_t>(upper ? key : key - 'A' + 'a');
    }
    if (key >= '0' && key <= '9') {
        if (!shift) return static_cast<char16_t>(key);
        // This is indexed by the digit: Shift+'2' takes shifted[2], '@'.
        static const char16_t shifted[] = u")!@#$%^&*(";
        return shifted[key - '0'];
    }
    if (auto pair = Punctuation(key)) return shift ? pair->second : pair->first;
    // Keypad digits give their digit whatever the state of Shift or Num Lock.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return static_cast<char16_t>(u'0' + (key - VK_NUMPAD0));
    switch (key) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return u'\b';
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return u'\x1B';
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return u'.';
    case VK_DIVIDE: return u'/';
    default: return std::nullopt;
    }
}

// The result is FALSE only for non-key messages. Every key message answers TRUE, even a release or
// a key that yields no character, and even when nothing is posted.
BOOL TranslateKeyMessage(const MSG& message) {
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool key = down || message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (!key) return FALSE;
    if (!down) return TRUE;
    const bool system = message.message == WM_SYSKEYDOWN;
    std::optional<char16_t> character;
    // A VK_PACKET carries its UTF-16 unit in wParam's bits 16-31, so the keyboard state is not
    // consulted and Ctrl+Alt does not suppress it.
    if (LOWORD(message.wParam) == VK_PACKET) {
        character = static_cast<char16_t>((message.wParam >> 16) & 0xFFFF);
    } else {
        // The modifiers are read from the keyboard as it is now, when the message is translated,
        // not as it was when the key message was routed.
        sim::Keyboard& keys = sim::Machine::Current().State<sim::Keyboard>();
        // Ctrl with Alt is AltGr: the US layout has no characters there.
        const bool control = keys.IsDown(VK_CONTROL);
        if (control && keys.IsDown(VK_MENU)) return TRUE;
        character = UsLayoutCharacter(static_cast<int>(message.wParam), keys.IsDown(VK_SHIFT),
                                      keys.IsToggled(VK_CAPITAL), control);
    }
    if (!character) return TRUE;
    // A window whose thread is unknown (0) gets no character, though the key message still counts
    // as translated. The character message keeps the key message's lParam, time and point.
    DWORD thread = GetWindowThreadProcessId(message.hwnd, nullptr);
    if (thread)
        PostInputMessage(thread,
                         MSG{message.hwnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(*character), message.lParam,
                             message.time, message.pt},
                         true);
    return TRUE;
}

// Every input-stream event marks key and mouse input on all queues of the domain and wakes their
// waiters. The subscriber holds the domain only weakly, so events after the domain is gone do
// nothing.
std::shared_ptr<void> ConnectInput(sim::Machine& machine) {
    auto& stream = machine.State<sim::InputStream>();
    std::weak_ptr<SyncDomain> weak = Domain();
    int token = stream.Subscribe([weak] {
        if (auto domain = weak.lock()) {
            std::lock_guard lock(domain->mutex);
            for (auto& [thread, queue] : domain->queues) queue.newBits |= QS_KEY | QS_MOUSE;
            domain->NotifyLocked();
        }
    });
    // The returned handle owns no object; releasing its last copy unsubscribes. It keeps a
    // reference to the stream, so the machine must outlive it.
    return std::shared_ptr<void>(nullptr, [&stream, token](void*) { stream.Unsubscribe(token); });
}

namespace {

// Tables are held per machine. Handles start at `next`, step by 4 and are never handed out again
// after a table is destroyed.
struct AcceleratorTables {
    std::mutex mutex;
    std::map<uintptr_t, std::vector<ACCEL>> tables;
    uintptr_t next = 0x00A50001;
};

AcceleratorTables& Accelerators() { return sim::Machine::Current().State<AcceleratorTables>(); }

// This returns a copy of the entries, so the lock is already released when TranslateAcceleratorW
// calls a window procedure that might create or destroy tables.
std::optional<std::vector<ACCEL>> TableOf(HACCEL table) {
    AcceleratorTables& all = Accelerators();
    std::lock_guard lock(all.mutex);
    auto it = all.tables.find(reinterpret_cast<uintptr_t>(table));
    if (it == all.tables.end()) return std::nullopt;
    return it->second;
}

}  // namespace

}  // namespace hostwin

using namespace hostwin;

// The entries are copied, so the caller's array may be freed afterwards.
HACCEL CreateAcceleratorTableW(LPACCEL entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    AcceleratorTables& all = Accelerators();
    std::lock_guard lock(all.mutex);
    uintptr_t handle = all.next;
    all.next += 4;
    all.tables[handle] = std::vector<ACCEL>(entries, entries + count);
    return reinterpret_cast<HACCEL>(handle);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    AcceleratorTables& all = Accelerators();
    std::lock_guard lock(all.mutex);
    // The result is TRUE only when the table existed; an unknown handle sets no last error.
    return all.tables.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count) {
    auto found = TableOf(table);
    if (!found) return 0;
    // A null `entries` asks for the entry count; otherwise at most `count` entries are copied.
    if (!entries) return static_cast<int>(found->size());
    int copied = std::min(count, static_cast<int>(found->size()));
    for (int i = 0; i < copied; ++i) entries[i] = (*found)[static_cast<size_t>(i)];
    return copied;
}

// A null window or message answers 0 without a last error. An unknown table sets
// ERROR_INVALID_PARAMETER, even for messages that are not keys.
int TranslateAcceleratorW(HWND window, HACCEL table, LPMSG message) {
    if (!message || !window) return 0;
    auto entries = TableOf(table);
    if (!entries) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT kind = message->message;
    const bool keyMessage = kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN;
    const bool charMessage = kind == WM_CHAR || kind == WM_SYSCHAR;
    if (!keyMessage && !charMessage) return 0;
    sim::Keyboard& keys = sim::Machine::Current().State<sim::Keyboard>();
    const bool shift = keys.IsDown(VK_SHIFT), control = keys.IsDown(VK_CONTROL), alt = keys.IsDown(VK_MENU);
    // The first matching entry in table order wins. Modifiers come from the current keyboard
    // state.
    for (const ACCEL& entry : *entries) {
        if (entry.fVirt & FVIRTKEY) {
            if (!keyMessage || entry.key != LOWORD(message->wParam)) continue;
            // Virtual-key entries need an exact modifier match: an entry for Ctrl+S does not fire
            // while Shift is also down.
            if (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control ||
                ((entry.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            // A character entry: the character typed, Alt as the entry says.
            if (!charMessage || entry.key != LOWORD(message->wParam)) continue;
            // Character entries ignore Shift and Ctrl and match Alt only through WM_SYSCHAR.
            if (((entry.fVirt & FALT) != 0) != (kind == WM_SYSCHAR)) continue;
        }
        // For an entry with cmd 100, wParam is 0x00010064. The result is 1 after the send,
        // whatever the window procedure answers.
        SendMessageW(window, WM_COMMAND, MAKELONG(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}
