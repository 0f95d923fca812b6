/*
 * Checks environment reading, setting and expansion on a fresh sim machine, whose variable names
 * match without regard to case. Expand makes the sizing call, then the filling call, and trims the
 * NUL. Unset names, a lone percent sign and an empty pair stay as written. ProgramFiles(x86)
 * expands only while the machine is 64-bit.
 */
#include "host/win/environment.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"

namespace {

std::u16string Expand(const char16_t* text) {
    // A null buffer gives the size needed including the NUL, so resize(needed - 1) drops only that
    // NUL.
    DWORD needed = ExpandEnvironmentStringsW(text, nullptr, 0);
    std::u16string out(needed, u'\0');
    EXPECT_EQ(ExpandEnvironmentStringsW(text, out.data(), needed), needed);
    out.resize(needed - 1);
    return out;
}

TEST(WinEnvironment, ExpansionLeavesUnknownNamesAsWritten) {
    sim::ScopedMachine machine;
    machine->Setenv("Corvane", "C:\\Corvane");
    EXPECT_EQ(Expand(u"%USERPROFILE%\\Downloads"), u"C:\\Users\\tester\\Downloads");
    EXPECT_EQ(Expand(u"%corvane%\\%NOPE%\\x"), u"C:\\Corvane\\%NOPE%\\x");
    // %NOPE% matches no variable, so its closing percent is reused to open %CORVANE%. Only the
    // first percent and NOPE stay, followed by the value.
    EXPECT_EQ(Expand(u"%NOPE%CORVANE%"), u"%NOPEC:\\Corvane") << "a closing '%' may open the next name";
    EXPECT_EQ(Expand(u"100%"), u"100%");
    EXPECT_EQ(Expand(u"%%"), u"%%");
    EXPECT_EQ(Expand(u"%ProgramFiles(x86)%"), u"C:\\Program Files (x86)");
    machine->os.is64Bit = false;
    EXPECT_EQ(Expand(u"%ProgramFiles(x86)%"), u"%ProgramFiles(x86)%");
    WCHAR small[4];
    // With four characters the call returns the size needed: 11, that is C:\Corvane's 10
    // characters plus the NUL.
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%CORVANE%", small, 4), 11u) << "the size needed, with the NUL";
}

TEST(WinEnvironment, VariablesCanBeReadSetAndRemoved) {
    sim::ScopedMachine machine;
    WCHAR buffer[64];
    EXPECT_EQ(GetEnvironmentVariableW(u"username", buffer, 64), 6u);
    EXPECT_EQ(std::u16string(buffer), u"tester");
    // A buffer that is too small gives the size with the NUL (7 for tester), while a fitting one
    // gives the length without it (6).
    EXPECT_EQ(GetEnvironmentVariableW(u"USERNAME", buffer, 3), 7u);
    EXPECT_TRUE(SetEnvironmentVariableW(u"MY_VAR", u"value"));
    EXPECT_EQ(GetEnvironmentVariableW(u"my_var", buffer, 64), 5u);
    // A null value removes the variable, so the next read fails with ERROR_ENVVAR_NOT_FOUND.
    EXPECT_TRUE(SetEnvironmentVariableW(u"MY_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"MY_VAR", buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    // A name containing '=' is refused.
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    machine->failures().Fail("ExpandEnvironmentStringsW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%USERNAME%", buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
