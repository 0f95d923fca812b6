/*
 * Tests movable global memory blocks, whose locks are counted, and the clipboard that takes such
 * blocks as its data. Text placed in one format can be read back in another, converted with the
 * ANSI code page. The clipboard opened by one thread is refused to another thread on the same
 * machine. Failures armed on the machine make single calls fail.
 */
#include "host/win/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "host/sim/Machine.h"

namespace {

// Unlocks after copying, so the block handed to the clipboard carries no lock.
HGLOBAL Block(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

TEST(WinGlobalMemory, MoveableBlocksCountTheirLocks) {
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 10u);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    EXPECT_EQ(bytes[9], 0) << "zero-initialised";
    EXPECT_NE(static_cast<void*>(bytes), block) << "a moveable handle is not its address";
    // A second lock. The first unlock leaves one lock and returns TRUE; the second reaches zero
    // and returns FALSE with ERROR_SUCCESS. A third finds the block not locked.
    GlobalLock(block);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the last lock went";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The failure switch belongs to a machine, so one is created before the switch is armed.
    sim::ScopedMachine machine;
    machine->failures().Fail("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 4), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(WinClipboard, TextFormatsStandInForEachOther) {
    sim::ScopedMachine machine;
    HWND owner = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    // Six bytes: five characters and the terminating NUL.
    ASSERT_NE(SetClipboardData(CF_TEXT, Block("Gr\xFC\xDF" "e", 6)), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    UINT priority[] = {CF_UNICODETEXT, CF_TEXT};
    EXPECT_EQ(GetPriorityClipboardFormat(priority, 2), static_cast<int>(CF_UNICODETEXT));
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GlobalLock(wide))), u"Gr\u00FC\u00DFe") << "converted with CP_ACP";
    GlobalUnlock(wide);
    machine->failures().Fail("GetClipboardData", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_TRUE(CloseClipboard());
    // Closing a clipboard that is already closed fails.
    EXPECT_FALSE(CloseClipboard());
    UINT other[] = {99};
    EXPECT_EQ(GetPriorityClipboardFormat(other, 1), -1);
}

TEST(WinClipboard, AnotherThreadFindsItBusy) {
    sim::ScopedMachine machine;
    ASSERT_TRUE(OpenClipboard(nullptr));
    BOOL opened = TRUE;
    DWORD error = 0;
    std::thread other([&] {
        // The other thread joins the same machine, so it sees the clipboard that the first thread
        // holds open.
        sim::ScopedMachine same(machine.shared());
        opened = OpenClipboard(nullptr);
        error = GetLastError();
    });
    other.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(OpenClipboard(nullptr)) << "the opening thread may open it again";
    CloseClipboard();
    machine->failures().Fail("OpenClipboard", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(OpenClipboard(nullptr));
}

}  // namespace
