// MessageBoxW: a modal box answered through the input stream, its owner disabled meanwhile, every
// box recorded with its texts, flags and answer.
#include "host/win/messagebox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/user.timers.h"
#include "host/win/windows.h"

namespace {

// Registers a window class that only calls DefWindowProcW and opens a visible window of that class
// to own the boxes.
HWND MessageBoxTestOwner() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = u"MessageBoxTestOwner";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, u"MessageBoxTestOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
                           nullptr, nullptr, nullptr, nullptr);
}

TEST(WinMessageBox, TheInputStreamAnswersTheBox) {
    struct Case {
        const char* what;
        UINT type;
        std::function<void(sim::InputStream&)> person;
        int answer;
    };
    // Each case's keys are queued before the box opens and are read by the box's own loop.
    // MB_DEFBUTTON3 on a two-button box falls back to the first button, Yes. Two Tabs move from
    // the first of three buttons to the third, Continue. Shift+Tab from OK wraps round to Cancel.
    const Case cases[] = {
        {"Enter on MB_OK", MB_OK | MB_ICONEXCLAMATION, [](sim::InputStream& in) { in.Key(VK_RETURN); }, IDOK},
        {"Escape on MB_OK", MB_OK, [](sim::InputStream& in) { in.Key(VK_ESCAPE); }, IDOK},
        {"Enter presses the default button", MB_YESNOCANCEL | MB_DEFBUTTON2, [](sim::InputStream& in) { in.Key(VK_RETURN); }, IDNO},
        {"a default button past the last is the first", MB_YESNO | MB_DEFBUTTON3, [](sim::InputStream& in) { in.Key(VK_RETURN); }, IDYES},
        {"Escape is Cancel", MB_OKCANCEL, [](sim::InputStream& in) { in.Key(VK_ESCAPE); }, IDCANCEL},
        {"Escape does nothing without Cancel", MB_YESNO,
         [](sim::InputStream& in) { in.Key(VK_ESCAPE); in.Type(u"n"); }, IDNO},
        {"a mnemonic", MB_ABORTRETRYIGNORE, [](sim::InputStream& in) { in.Type(u"I"); }, IDIGNORE},
        {"Tab then Space", MB_CANCELTRYCONTINUE,
         [](sim::InputStream& in) { in.Key(VK_TAB); in.Key(VK_TAB); in.Key(VK_SPACE); }, IDCONTINUE},
        {"Shift+Tab wraps", MB_OKCANCEL,
         [](sim::InputStream& in) { in.KeyDown(VK_SHIFT); in.Key(VK_TAB); in.KeyUp(VK_SHIFT); in.Key(VK_RETURN); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        sim::ScopedMachine machine;
        HWND owner = MessageBoxTestOwner();
        ASSERT_NE(owner, nullptr);
        c.person(machine->State<sim::InputStream>());
        EXPECT_EQ(MessageBoxW(owner, u"Line one\r\nline two", u"Corvane", c.type), c.answer) << c.what;
        // The owner, disabled while the box is up, must be enabled again once the call returns.
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
        const auto boxes = hostwin::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].answer, c.answer);
        EXPECT_EQ(boxes[0].type, c.type);
        EXPECT_EQ(boxes[0].owner, owner);
        // The record keeps no box window once the box has closed.
        EXPECT_EQ(boxes[0].box, nullptr) << "closed";
        EXPECT_EQ(boxes[0].text, "Line one\r\nline two");
        EXPECT_EQ(boxes[0].caption, "Corvane");
    }
}

TEST(WinMessageBox, TheOwnerIsDisabledWhileTheBoxIsUpAndAClickAnswers) {
    sim::ScopedMachine machine;
    HWND owner = MessageBoxTestOwner();
    // A timer of the owner's thread looks while the box runs its own loop, then clicks Cancel.
    static HWND watchedOwner;
    static bool ownerWasDisabled;
    watchedOwner = owner;
    ownerWasDisabled = false;
    // The timer fires inside MessageBoxW's modal loop, so the callback sees the box open and no
    // answer yet (0).
    SetTimer(owner, 7, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        KillTimer(watchedOwner, 7);
        ownerWasDisabled = !IsWindowEnabled(watchedOwner);
        const auto open = hostwin::MessageBoxes();
        ASSERT_EQ(open.size(), 1u);
        ASSERT_NE(open[0].box, nullptr);
        EXPECT_EQ(open[0].answer, 0);
        EXPECT_EQ(open[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
        RECT frame{};
        GetWindowRect(open[0].box, &frame);
        POINT client{0, 0};
        ClientToScreen(open[0].box, &client);
        RECT inside{};
        GetClientRect(open[0].box, &inside);
        // Cancel is the right-most button, 12 pixels in from the client's right and bottom edges.
        sim::Machine::Current().State<sim::InputStream>().Click(client.x + inside.right - 20, client.y + inside.bottom - 20);
    });
    EXPECT_EQ(MessageBoxW(owner, u"Proceed?", nullptr, MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A null caption is recorded as "Error".
    EXPECT_EQ(hostwin::MessageBoxes()[0].caption, "Error") << "the platform's caption when none is given";
}

TEST(WinMessageBox, QuitEndsTheBoxAndIsPostedAgainAndBadCallsFail) {
    sim::ScopedMachine machine;
    // A quit posted before the box ends the box at once with 0, and WM_QUIT is posted again with
    // its exit code 3 so that the caller's own loop still sees it.
    PostQuitMessage(3);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", MB_OK), 0);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);

    // The box rejects this type value with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    machine->failures().Fail("MessageBoxW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", MB_OK), 0);
    // A button's text maps to the answer it gives, and an unknown text maps to 0.
    EXPECT_EQ(hostwin::MessageBoxButtonAnswer("Try Again"), IDTRYAGAIN);
    EXPECT_EQ(hostwin::MessageBoxButtonAnswer("Maybe"), 0);
}

}  // namespace
