/*
 * Keeps one clipboard per simulated machine as a map from format to global block, owned by
 * whichever thread last opened it. OpenClipboard records that thread, and EmptyClipboard,
 * SetClipboardData and GetClipboardData check it before touching the map under the board's mutex.
 * CF_TEXT and CF_UNICODETEXT pair up through Partner: GetClipboardData converts a missing one from
 * the other on first request, stores the result and marks it in synthesized, and SetClipboardData
 * drops such a made copy when its source text is replaced.
 */
#include "host/win/clipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "host/sim/Machine.h"
#include "host/win/codepages.h"
#include "host/win/inject.h"

namespace {

struct Clipboard {
    std::mutex mutex;
    // Empty while closed; otherwise holds the thread that opened it, the only one allowed to read,
    // write, empty or close it.
    std::optional<std::thread::id> openedBy;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> data;
    std::set<UINT> synthesized;  // formats made from the other text format
    // Frees every block still held, whether put by a caller or made by conversion.
    ~Clipboard() {
        for (auto& [format, memory] : data) GlobalFree(memory);
    }
};

Clipboard& Board() { return sim::Machine::Current().State<Clipboard>(); }

bool OpenHere(const Clipboard& board) { return board.openedBy == std::this_thread::get_id(); }

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The text of one of the two text formats, converted from the other one.
HGLOBAL Synthesize(UINT format, HGLOBAL source) {
    SIZE_T size = GlobalSize(source);
    const void* bytes = GlobalLock(source);
    if (!bytes) return nullptr;
    HGLOBAL made = nullptr;
    if (format == CF_UNICODETEXT) {
        // strnlen bounded by GlobalSize stops at the end of the block when it holds no terminator;
        // an empty text still yields a block with just the terminator.
        std::string text(static_cast<const char*>(bytes), strnlen(static_cast<const char*>(bytes), size));
        std::u16string wide(text.size(), u'\0');
        int n = text.empty() ? 0 : MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()));
        wide.resize(static_cast<size_t>(n));
        // Example: the five bytes "hello" give five units, and the block takes 6 * 2 = 12 bytes
        // with the terminator.
        if ((made = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(WCHAR)))) {
            auto* out = static_cast<WCHAR*>(GlobalLock(made));
            std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
            GlobalUnlock(made);
        }
    } else {
        const auto* units = static_cast<const WCHAR*>(bytes);
        size_t length = 0;
        while (length < size / sizeof(WCHAR) && units[length]) ++length;
        // The first call, given no buffer, only measures the converted length; the second call
        // fills text.
        int n = length ? WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(length), nullptr, 0, nullptr, nullptr) : 0;
        std::string text(static_cast<size_t>(n), '\0');
        if (n) WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(length), text.data(), n, nullptr, nullptr);
        if ((made = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1))) {
            std::memcpy(GlobalLock(made), text.c_str(), text.size() + 1);
            GlobalUnlock(made);
        }
    }
    GlobalUnlock(source);
    return made;
}

std::optional<UINT> Partner(UINT format) {
    if (format == CF_TEXT) return CF_UNICODETEXT;
    if (format == CF_UNICODETEXT) return CF_TEXT;
    return std::nullopt;
}

bool Offered(const Clipboard& board, UINT format) {
    if (board.data.count(format)) return true;
    auto partner = Partner(format);
    return partner && board.data.count(*partner);
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    if (hostwin::Injected("OpenClipboard")) return FALSE;
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    // A second OpenClipboard from the owning thread succeeds and replaces the owner window.
    if (board.openedBy && !OpenHere(board)) return Fail(ERROR_ACCESS_DENIED);
    board.openedBy = std::this_thread::get_id();
    board.owner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    if (!OpenHere(board)) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
    board.openedBy.reset();
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    if (!OpenHere(board)) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
    for (auto& [format, memory] : board.data) GlobalFree(memory);
    board.data.clear();
    board.synthesized.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
    if (hostwin::Injected("SetClipboardData")) return nullptr;
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    if (!OpenHere(board)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (!memory || GlobalSize(memory) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGLOBAL& slot = board.data[format];
    // Putting the block already held keeps it; any other block in the slot is freed, because the
    // clipboard owns what it was given.
    if (slot && slot != memory) GlobalFree(slot);
    slot = memory;
    // A text put anew replaces what was made from the other text format before.
    board.synthesized.erase(format);
    // Example: put CF_TEXT, read CF_UNICODETEXT (made and marked), then put CF_TEXT again: the
    // made Unicode block is freed, so the next read converts the new text. A partner the caller
    // put itself is not in synthesized and stays.
    if (auto partner = Partner(format); partner && board.synthesized.erase(*partner)) {
        GlobalFree(board.data[*partner]);
        board.data.erase(*partner);
    }
    return memory;
}

HANDLE GetClipboardData(UINT format) {
    if (hostwin::Injected("GetClipboardData")) return nullptr;
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    if (!OpenHere(board)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto it = board.data.find(format);
    if (it != board.data.end()) return it->second;
    auto partner = Partner(format);
    if (!partner || !board.data.count(*partner)) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    HGLOBAL made = Synthesize(format, board.data[*partner]);
    // When the conversion fails nothing is stored, so a later request tries again.
    if (made) {
        board.data[format] = made;
        board.synthesized.insert(format);
    }
    return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    return Offered(board, format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    int count = static_cast<int>(board.data.size());
    // Adds a text format that is offered only through its partner; formats already made are in
    // data and counted once. Example: with only CF_TEXT put, the count is 2.
    for (UINT format : {CF_TEXT, CF_UNICODETEXT})
        if (!board.data.count(format) && Offered(board, format)) ++count;
    return count;
}

int GetPriorityClipboardFormat(UINT* formats, int count) {
    Clipboard& board = Board();
    std::lock_guard lock(board.mutex);
    // An empty clipboard answers 0 before the list is examined; a null list on a non-empty
    // clipboard gives -1.
    if (board.data.empty()) return 0;
    for (int i = 0; formats && i < count; ++i)
        if (Offered(board, formats[i])) return static_cast<int>(formats[i]);
    return -1;
}
