// What the shell is asked to open (ShellExecuteW) and told about (SHChangeNotify): both are
// recorded on the machine, nothing is opened or refreshed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/shchangenotify.h"
#include "host/win/shellexecute.h"
#include "host/win/user.position.h"

namespace {

// Turns the returned HINSTANCE into a number, since ShellExecuteW reports success as a value above
// 32 and errors as values of 32 or less.
uintptr_t ShellLaunchOpen(const char16_t* verb, const char16_t* file, const char16_t* parameters = nullptr) {
    return reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, verb, file, parameters, nullptr, SW_SHOWNORMAL));
}

TEST(WinShellExecute, AddressesAndExistingDocumentsAreRecordedAndOthersRefused) {
    sim::ScopedMachine machine;
    // The document must exist on the machine's disk for opening it to be accepted.
    machine->disk().WriteFile("C:\\Docs\\eula.html", "<html/>");
    EXPECT_GT(ShellLaunchOpen(nullptr, u"https://skyport.corvane.com/ui/create-account.html"), 32u);
    EXPECT_GT(ShellLaunchOpen(u"open", u"C:\\Docs\\eula.html", u"-x"), 32u);
    EXPECT_GT(ShellLaunchOpen(nullptr, u"file:///C:/Docs/FAQ.html#Wiring"), 32u) << "addresses are not looked for on the disk";
    EXPECT_GT(ShellLaunchOpen(nullptr, u"MAILTO:support@corvane.com"), 32u) << "schemes in any case";

    struct Refused {
        const char16_t* verb;
        const char16_t* file;
        uintptr_t answer;
        DWORD error;
    };
    // A missing or empty path reports file not found. "C:eula.html" is taken as a path, not a
    // scheme, and that path does not exist. An unknown scheme, or the verb print, reports no
    // association.
    const Refused refused[] = {
        {nullptr, u"C:\\Docs\\missing.html", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {nullptr, u"", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {nullptr, u"C:eula.html", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},  // a drive letter is no scheme
        {nullptr, u"gopher://old.example/", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {u"print", u"C:\\Docs\\eula.html", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
    };
    for (const Refused& r : refused) {
        // Seeded with a sentinel, so each refusal is shown to set the last error.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(ShellLaunchOpen(r.verb, r.file), r.answer) << std::string(r.file, r.file + std::char_traits<char16_t>::length(r.file));
        EXPECT_EQ(GetLastError(), r.error);
    }

    // An armed code of 32 or less comes back as the result itself.
    machine->failures().Fail("ShellExecuteW", SE_ERR_ACCESSDENIED, 1);
    EXPECT_EQ(ShellLaunchOpen(nullptr, u"https://www.corvane.com/"), SE_ERR_ACCESSDENIED);
    machine->failures().Fail("ShellExecuteW", 0x80004005u, 1);
    EXPECT_EQ(ShellLaunchOpen(nullptr, u"https://www.corvane.com/"), 0u) << "an error above 32 answers the shell's 0";
    EXPECT_EQ(GetLastError(), 0x80004005u);

    // The four accepted calls are recorded in order, and refusals and armed failures are not, so
    // records[2] is the file: address.
    const auto records = hostwin::ShellExecutions();
    ASSERT_EQ(records.size(), 4u) << "only what was accepted";
    EXPECT_EQ(records[0].file, "https://skyport.corvane.com/ui/create-account.html");
    // A null verb is recorded as an empty string.
    EXPECT_EQ(records[0].verb, "");
    EXPECT_EQ(records[1].verb, "open");
    EXPECT_EQ(records[1].file, "C:\\Docs\\eula.html");
    EXPECT_EQ(records[1].parameters, "-x");
    EXPECT_EQ(records[1].show, SW_SHOWNORMAL);
    EXPECT_EQ(records[3].file, "MAILTO:support@corvane.com");

    // A machine created now starts with an empty record, although the first machine is still
    // alive.
    sim::ScopedMachine other;
    EXPECT_TRUE(hostwin::ShellExecutions().empty()) << "each machine keeps its own record";
}

// AddressScheme returns the scheme in lower case, made of letters, digits, plus, minus and dots,
// or else an empty string. A one-letter prefix counts as a drive, and a leading digit or a space
// before the colon rules the text out.
TEST(WinShellExecute, AddressSchemes) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"https://h/", u"https"},   {u"HTTP://h/", u"http"},       {u"x-custom+v1.2:rest", u"x-custom+v1.2"},
        {u"C:\\file.txt", u""},      {u"C:", u""},                  {u"1http://h/", u""},  // starts with a letter
        {u"relative\\path", u""},    {u"no scheme: here", u""},     {u"", u""},
    };
    for (const auto& [text, scheme] : cases) EXPECT_EQ(hostwin::AddressScheme(text), scheme);
}

// Wide and narrow paths are both recorded as narrow text. Flags are kept as given, SHCNF_FLUSH
// included, and a null second item is recorded as empty.
TEST(WinShChangeNotify, NotificationsAreRecordedWithTheirPaths) {
    sim::ScopedMachine machine;
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, u"C:\\Users\\tester\\Desktop\\Corvane Skyport.txt", nullptr);
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, "C:\\Users\\tester\\Desktop", nullptr);
    const char idList[] = {0, 0};
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, idList, nullptr);
    const auto records = hostwin::ShellChanges();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].eventId, SHCNE_CREATE);
    EXPECT_EQ(records[0].item1, "C:\\Users\\tester\\Desktop\\Corvane Skyport.txt");
    EXPECT_EQ(records[0].item2, "");
    EXPECT_EQ(records[1].flags, SHCNF_PATHA | SHCNF_FLUSH);
    EXPECT_EQ(records[1].item1, "C:\\Users\\tester\\Desktop");
    EXPECT_EQ(records[2].item1, "") << "item lists are not kept";
}

}  // namespace
