/*
 * Tests FormatMessageW with FORMAT_MESSAGE_FROM_STRING, feeding its inserts either from a C
 * varargs list (FromList) or from an array of DWORD_PTR values (FromArray). Both helpers turn a
 * zero return into "<failed>". One string comparison therefore checks the formatted text and also
 * whether patterns with disallowed conversions are rejected.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/formatmessage.h"
#include "host/win/memory.h"
#include "host/win/wide.h"

namespace {

// The pattern is the last named parameter, so va_start begins the list after it. The list is
// passed by address and ended only after the call. The returned count excludes the terminator, so
// exactly n characters are kept.
std::u16string FromList(const char16_t* pattern, ...) {
    va_list list;
    va_start(list, pattern);
    WCHAR buffer[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, pattern, 0, 0, buffer, 256, &list);
    va_end(list);
    return n ? std::u16string(buffer, n) : u"<failed>";
}

// With ARGUMENT_ARRAY, the va_list pointer is really the address of the initializer list's values,
// and each insert reads one DWORD_PTR. With ALLOCATE_BUFFER, the function writes the new buffer's
// address into buffer, which LocalFree releases.
std::u16string FromArray(const char16_t* pattern, std::initializer_list<DWORD_PTR> values) {
    LPWSTR buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             pattern, 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(values.begin())));
    std::u16string text = n ? std::u16string(buffer, n) : u"<failed>";
    LocalFree(buffer);
    return text;
}

TEST(WinFormatMessage, PrintfConversionsFromAnArgumentList) {
    sim::ScopedMachine machine;
    EXPECT_EQ(FromList(u"0x%1!08X!", 255), u"0x000000FF");
    // A precision on an integer pads with zeros: .2 turns 7 into 07.
    EXPECT_EQ(FromList(u"%1!.2u!", 7u), u"07");
    EXPECT_EQ(FromList(u"%2!d! of %1!s!", u"ten", -3), u"-3 of ten") << "numbers in any order";
    EXPECT_EQ(FromList(u"%1!x! %1!d!", 255), u"ff 255");
    // I64 reads a 64-bit argument, so 5000000000 keeps the bits above 32.
    EXPECT_EQ(FromList(u"%1!I64u!", 5000000000ull), u"5000000000");
    EXPECT_EQ(FromList(u"[%1!-4s!][%2!5s!]", u"ab", u"cd"), u"[ab  ][   cd]");
    // %% yields a percent sign, %1 with no conversion is a string insert, and %n ends the line
    // with CR LF.
    EXPECT_EQ(FromList(u"100%% %1%n", u"done"), u"100% done\r\n");
    // %0 ends the output at that point, dropping the rest of the pattern.
    EXPECT_EQ(FromList(u"cut%0here"), u"cut");
    EXPECT_EQ(FromList(u"%1!f!", 1.5), u"<failed>") << "floating point is not offered";
    EXPECT_EQ(FromList(u"%1!d", 1), u"<failed>") << "a conversion without its closing mark";
    // Only flags, width, precision, a length and a type reach printf: never "%n" or stray text.
    for (const char16_t* bad : {u"%1!0nX!", u"%1!?6d!", u"%1!n!", u"%1!*d!", u"%1!5.2.1d!", u"%1!lld !"})
        EXPECT_EQ(FromList(bad, 1, 2), u"<failed>") << hostwin::ToUtf8(bad);
}

TEST(WinFormatMessage, PrintfConversionsFromAnArray) {
    sim::ScopedMachine machine;
    const WCHAR* word = u"word";
    EXPECT_EQ(FromArray(u"%1 %2!.2X!%3!.2X!", {reinterpret_cast<DWORD_PTR>(word), 10, 255}), u"word 0AFF");
    // -5 is passed as its 32-bit pattern widened to DWORD_PTR, and %d still reads it back as
    // signed -5.
    EXPECT_EQ(FromArray(u"%1!d!", {static_cast<DWORD_PTR>(static_cast<uint32_t>(-5))}), u"-5");
    WCHAR buffer[8];
    // A null argument list with an insert in the pattern fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"%1", 0, 0, buffer, 8, nullptr), 0u) << "inserts need arguments";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
