// The desktop at the end of a Setup run on Linux: the expectations taken out of a scenario and the
// differences found against what the machine recorded.
#include "apps/win/linux/DesktopReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/clipboard.h"
#include "host/win/memory.h"
#include "host/win/messagebox.h"
#include "host/win/shellexecute.h"
#include "host/win/user.input.h"

namespace {

// Runs the report with its lines caught, so the test's output stays readable.
std::vector<std::string> DesktopReportQuietly(const setupapp::DesktopExpect& expect, const std::vector<std::string>& popups,
                                              std::string* printed = nullptr) {
    // cout is pointed at a string stream only while ReportDesktop runs and is restored right
    // after. The printed lines then go to printed, or are dropped when no string is given.
    std::ostringstream lines;
    std::streambuf* was = std::cout.rdbuf(lines.rdbuf());
    std::vector<std::string> differences = setupapp::ReportDesktop(expect, popups);
    std::cout.rdbuf(was);
    if (printed) *printed = lines.str();
    return differences;
}

void DesktopReportPutText(const char16_t* text) {
    // Counts the terminating null as well: "ab" takes (2 + 1) * 2 = 6 bytes.
    const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
    // The movable block is filled while locked and unlocked before it is handed to the clipboard
    // with SetClipboardData.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

// TakeDesktopExpect removes the keys it reads from "expect", leaving the others, such as pages, in
// place.
TEST(EntryDesktopExpect, TakesItsKeysOutOfTheScenarioAndRefusesOtherForms) {
    nlohmann::json scenario = nlohmann::json::parse(R"({"expect": {"pages": ["EulaPage"], "popups": [],
        "messageBoxes": ["CVR1900: No program"], "opened": ["eula.html"], "clipboard": ["Error code"]}})");
    const setupapp::DesktopExpect expect = setupapp::TakeDesktopExpect(scenario);
    EXPECT_EQ(scenario["expect"], nlohmann::json::parse(R"({"pages": ["EulaPage"]})")) << "setup-run's keys stay";
    // A key that is present but holds an empty list expects nothing to be seen. A key that is
    // absent, as at 487, checks nothing.
    ASSERT_TRUE(expect.popups);
    EXPECT_TRUE(expect.popups->empty()) << "an empty list expects none";
    ASSERT_TRUE(expect.messageBoxes);
    EXPECT_EQ(expect.messageBoxes->front(), "CVR1900: No program");
    EXPECT_EQ(expect.clipboard, std::vector<std::string>{"Error code"});

    nlohmann::json none = nlohmann::json::parse(R"({"expect": {"routers": {}}})");
    EXPECT_FALSE(setupapp::TakeDesktopExpect(none).opened) << "no key, nothing checked";
    // An "opened" value that is a string rather than a list, and a clipboard list holding a
    // number, both raise runtime_error.
    for (const char* bad : {R"({"expect": {"opened": "eula.html"}})", R"({"expect": {"clipboard": [1]}})"}) {
        nlohmann::json scenarioOfBadForm = nlohmann::json::parse(bad);
        EXPECT_THROW(setupapp::TakeDesktopExpect(scenarioOfBadForm), std::runtime_error) << bad;
    }
}

TEST(EntryDesktopReport, ComparesBoxesAndRequestsInOrderAndTheClipboardByItsTexts) {
    sim::ScopedMachine machine;
    // Enter is queued before the message box opens, so the box is answered with OK.
    machine->State<sim::InputStream>().Key(VK_RETURN);
    ASSERT_EQ(MessageBoxW(nullptr, u"No program to open PDF documents.", u"CVR1900", MB_OK), IDOK);
    // ShellExecuteW reports success with a value greater than 32.
    ASSERT_GT(reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", u"https://example.com/help?lcid=1033", nullptr,
                                                       nullptr, 1)),
              32);
    DesktopReportPutText(u"Error code 0x82BF010F\r\nDescription Nothing found.\r\n");

    // Entries match as parts of what was seen. "?lcid=1033" is found within the opened link, and
    // the clipboard entry is the start of the text. "CVR1900: No program" matches the box's
    // caption, then a colon, then the start of its text.
    setupapp::DesktopExpect met;
    met.popups = std::vector<std::string>{"ErrorDetails.sui"};
    met.messageBoxes = std::vector<std::string>{"CVR1900: No program"};
    met.opened = std::vector<std::string>{"?lcid=1033"};
    met.clipboard = {"Error code 0x82BF010F\r\nDescription"};
    std::string printed;
    EXPECT_TRUE(DesktopReportQuietly(met, {"ErrorDetails.sui"}, &printed).empty());
    EXPECT_NE(printed.find("message box CVR1900: No program to open PDF documents. -> OK\n"), std::string::npos) << printed;
    // In the printed line, each CR LF of the clipboard text appears as the two characters \n.
    EXPECT_NE(printed.find("clipboard: Error code 0x82BF010F\\nDescription Nothing found.\\n\n"), std::string::npos)
        << printed;

    setupapp::DesktopExpect missed;
    missed.popups = std::vector<std::string>{};
    missed.messageBoxes = std::vector<std::string>{};
    missed.opened = std::vector<std::string>{"FAQ.html"};
    missed.clipboard = {"Serial number"};
    // One difference string is given per failed check, in the order pop-ups, message boxes,
    // opened, clipboard.
    EXPECT_EQ(DesktopReportQuietly(missed, {"ErrorDetails.sui"}),
              (std::vector<std::string>{"the pop-ups shown differ", "message box: 0 expected, 1 seen",
                                        "opened 1: expected to hold: FAQ.html", "clipboard: expected to hold: Serial number"}));
}

}  // namespace
