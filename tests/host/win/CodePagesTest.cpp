/*
 * Tests the conversions between code pages and UTF-16, GetACP and IsTextUnicode on the simulated
 * machine. The ANSI code pages are checked in both directions against Python's codecs, which run
 * as a script; the test is skipped when there is no Python. Other tests cover the two-call size
 * protocol and the terminator, replacement or refusal of bad input, the code page the machine's
 * locales choose, injected failures, and which IsTextUnicode tests hold.
 */
#include "host/win/codepages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "host/sim/Machine.h"
#include "tests/support/PythonReference.h"

namespace {

// Asks for the length first with no buffer, then converts into a string of that length. A zero
// length, whether from failure or from empty input, gives an empty string without a second call.
std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string text(static_cast<size_t>(n), u'\0');
    if (n) MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

// The same two calls in the other direction; usedDefault, when it is given, reports whether any
// character had no mapping.
std::string ToBytes(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr) {
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, usedDefault);
    std::string bytes(static_cast<size_t>(n), '\0');
    if (n) WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, usedDefault);
    return bytes;
}

TEST(WinCodePages, AnsiCodePagesAgreeWithPythonsCodecs) {
    sim::ScopedMachine machine;
    // Each code page's text goes through Python's codec and back through the stand-in.
    struct Case {
        UINT codePage;
        const char* codec;
        std::u16string text;
    } cases[] = {
        {1252, "cp1252", u"Gr\u00FC\u00DFe \u20AC \u2014 \u00E9t\u00E9"},
        {1250, "cp1250", u"\u0141\u00F3d\u017A \u010Ce\u0161tina"},
        {1251, "cp1251", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {1253, "cp1253", u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"},
        {932, "cp932", u"\u65E5\u672C\u8A9E \u30C6\u30B9\u30C8 abc"},
        {936, "gbk", u"\u4E2D\u6587\u6D4B\u8BD5"},
    };
    std::string script;
    for (const Case& c : cases) {
        std::string utf8;
        for (char16_t u : c.text) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(u));
            utf8 += buffer;
        }
        // One print per case, so the output has one hex line per case, in the order of the cases.
        script += "print(\"" + utf8 + "\".encode('" + c.codec + "').hex())\n";
    }
    auto output = testsupport::RunPython(script);
    // Without Python there is nothing to compare against, so the test is skipped rather than
    // failed.
    if (!output) GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(*output);
    for (const Case& c : cases) {
        std::string hex;
        std::getline(lines, hex);
        std::string expected;
        // Each pair of hex digits makes one byte: a line "0a1b" gives the bytes 0x0A and 0x1B.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) expected.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        EXPECT_EQ(ToBytes(c.codePage, c.text), expected) << c.codec;
        EXPECT_EQ(ToWide(c.codePage, expected), c.text) << c.codec;
    }
}

TEST(WinCodePages, SizeProtocolAndTerminator) {
    sim::ScopedMachine machine;
    WCHAR buffer[8];
    // With length -1 the input runs to its NUL, and the NUL is counted: 3 + 1 = 4.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4) << "the NUL counts with -1";
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, buffer, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, buffer, 4), 4);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, buffer, 4), 0) << "an empty input fails";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    char bytes[4];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << "two bytes and the NUL need three";
    BOOL used = FALSE;
    // A usedDefault pointer with UTF-8 is refused, even for text that needs no default character.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &used), 0) << "UTF-8 has no default character";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(MultiByteToWideChar(437, 0, "a", 1, buffer, 4), 0) << "an OEM code page is not offered";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinCodePages, BadInputIsReplacedOrRefused) {
    sim::ScopedMachine machine;
    // Each invalid byte becomes U+FFFD, and the ASCII around it is kept.
    EXPECT_EQ(ToWide(CP_UTF8, "a\xC3(b\xF5"), u"a\uFFFD(b\uFFFD");
    WCHAR buffer[8];
    // With MB_ERR_INVALID_CHARS, the same kind of bad sequence fails the whole call instead of
    // being replaced.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx") << "an unpaired surrogate";
    EXPECT_EQ(ToWide(1252, "\x81"), u"\u0081") << "an undefined byte keeps its value";
    BOOL used = FALSE;
    // A character that code page 1252 lacks becomes '?' and sets usedDefault.
    EXPECT_EQ(ToBytes(1252, u"a\u4E2Db", &used), "a?b");
    EXPECT_TRUE(used);
    char bytes[8];
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u4E2D", 1, bytes, 8, "#", nullptr), 1);
    EXPECT_EQ(bytes[0], '#') << "the caller's default character";
}

TEST(WinCodePages, AnsiCodePageFollowsTheSystemLocale) {
    sim::ScopedMachine machine;
    EXPECT_EQ(GetACP(), 1252u);
    machine->locale.systemLcid = 0x0419;  // ru-RU
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(ToWide(CP_ACP, "\xCF"), u"\u041F");
    machine->locale.userLcid = 0x0411;  // ja-JP: the thread's code page follows the user locale
    EXPECT_EQ(ToWide(CP_THREAD_ACP, "\x82\xA0"), u"\u3042");
    machine->failures().Fail("MultiByteToWideChar", ERROR_NOT_ENOUGH_MEMORY, 1);
    // The failure hits the sizing call, so ToWide returns an empty string.
    EXPECT_EQ(ToWide(CP_ACP, "a"), u"");
    machine->failures().Fail("WideCharToMultiByte", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(ToBytes(CP_ACP, u"a"), "");
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(WinTextUnicode, TestsAreDeterministic) {
    sim::ScopedMachine machine;
    struct Case {
        std::string bytes;
        int expected;  // the tests that hold, out of ASCII16 | STATISTICS | ILLEGAL_CHARS | NULL_BYTES
        BOOL unicode;
    } cases[] = {
        {std::string("A\0B\0C\0", 6), IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_NULL_BYTES, TRUE},
        {"ABCD", 0, FALSE},                                               // 8-bit text varies in both bytes
        {"ABC", 0, FALSE},                                                // an odd size is no UTF-16
        {std::string("\x2D\x4E\x87\x65\x4B\x6D\xD5\x8B", 8), IS_TEXT_UNICODE_STATISTICS, TRUE},  // Chinese
        {"\r\nab", IS_TEXT_UNICODE_ILLEGAL_CHARS, FALSE},                 // CR LF read as one unit
        {std::string("A\0\0\0B\0", 6), IS_TEXT_UNICODE_ILLEGAL_CHARS | IS_TEXT_UNICODE_NULL_BYTES | IS_TEXT_UNICODE_STATISTICS, FALSE},
    };
    for (const Case& c : cases) {
        // Every case starts from the same four tests; IsTextUnicode clears the bits of the tests
        // that do not hold.
        int tests = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_ILLEGAL_CHARS |
                    IS_TEXT_UNICODE_NULL_BYTES;
        EXPECT_EQ(IsTextUnicode(c.bytes.data(), static_cast<int>(c.bytes.size()), &tests), c.unicode) << c.bytes;
        EXPECT_EQ(tests, c.expected) << c.bytes;
    }
    int tests = IS_TEXT_UNICODE_SIGNATURE;
    EXPECT_TRUE(IsTextUnicode("\xFF\xFE" "A", 3, &tests));
    // With every test requested, a single byte passes none of them, and the mask comes back empty.
    tests = ~0;
    EXPECT_FALSE(IsTextUnicode("A", 1, &tests));
    EXPECT_EQ(tests, 0);
}

}  // namespace
