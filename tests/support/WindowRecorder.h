#pragma once
// A window class for the USER tests: its procedure records every message (with the focus window
// at the time) and lets a test answer messages of its own before the default processing.
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/user.focus.h"
#include "host/win/windows.h"

namespace testing_support {

struct Recorded {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND focus;  // GetFocus() when the message arrived
};

class WindowRecorder {
public:
    explicit WindowRecorder(UINT classStyle = 0, HBRUSH background = nullptr, const char16_t* name = u"Recorder")
        : name_(name) {
        current_ = this;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = classStyle;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hbrBackground = background;
        windowClass.lpszClassName = name;
        registered_ = RegisterClassExW(&windowClass) != 0;
    }
    ~WindowRecorder() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        UnregisterClassW(name_, nullptr);
        current_ = nullptr;
    }
    WindowRecorder(const WindowRecorder&) = delete;
    WindowRecorder& operator=(const WindowRecorder&) = delete;

    bool Registered() const { return registered_; }

    HWND Create(DWORD style, int x, int y, int width, int height, HWND parent = nullptr, DWORD exStyle = 0,
                const char16_t* title = u"") {
        HWND window = CreateWindowExW(exStyle, name_, title, style, x, y, width, height, parent, nullptr, nullptr, nullptr);
        if (window) made_.push_back(window);
        return window;
    }

    std::vector<Recorded> Take() { return std::exchange(seen_, {}); }
    // The messages taken, without those a test does not look at.
    std::vector<UINT> TakeMessages(const std::set<UINT>& ignored = Noise()) {
        std::vector<UINT> messages;
        for (const Recorded& r : Take())
            if (!ignored.count(r.message)) messages.push_back(r.message);
        return messages;
    }
    // Messages of the window layer's bookkeeping that most tests of an order do not care about.
    static std::set<UINT> Noise() {
        return {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETTINGCHANGE, WM_GETICON};
    }

    // A test's own answers; nothing lets the default processing run.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        WindowRecorder* self = current_;
        if (self) {
            self->seen_.push_back({window, message, wParam, lParam, GetFocus()});
            if (self->answer)
                if (auto result = self->answer(window, message, wParam, lParam)) return *result;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // One recorder for each thread: the procedure runs on the thread that owns the window.
    static inline thread_local WindowRecorder* current_ = nullptr;
    const char16_t* name_;
    bool registered_ = false;
    std::vector<HWND> made_;
    std::vector<Recorded> seen_;
};

}  // namespace testing_support
