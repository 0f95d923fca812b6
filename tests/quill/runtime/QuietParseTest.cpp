// The reader's quiet option: a refused XML document is reported and logged by status, line and
// column only, so neither an excerpt of it nor a refused value (which may be a secret) is echoed.
#include <gtest/gtest.h>

#include <string>

#include "quill/runtime/Buffer.h"
#include "quill/runtime/ReplyReader.h"
#include "tests/quill/runtime/LogCapture.h"
#include "tests/quill/runtime/SampleSchema.h"

namespace {

using namespace sample;

// One parse's result as the test sees it: the status, the message left in the caller's buffer, and
// the text of every log entry captured during the parse joined into one string, so a single find
// covers all of them.
struct Outcome {
    int status;
    std::string message;
    std::string logged;
};

// Parses the text from memory into a throwaway tree using the reply schema, with content length 0,
// row 0 and cap 0. The tree is freed before returning, so only the status and the texts survive.
// The capture is still alive when its lines are copied out.
Outcome Parse(const std::string& xml, int flags) {
    quilltest::LogCapture capture;
    QUILL_Member tree;
    QUILL_XML_Struct_Init(&tree);
    QUILL_MemoryReader reader = {xml.data(), xml.size(), 0};
    char message[512] = {};
    int status = QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &tree, 0, flags, 0, 0, message,
                                    sizeof message);
    QUILL_XML_Struct_Free(&tree);
    Outcome outcome{status, message, ""};
    for (const auto& line : capture.member) outcome.logged += line.text;
    return outcome;
}

TEST(QuietParse, RefusedDocumentsNameOnlyTheStatusAndThePlace) {
    const std::string open = "<GetDevicesResponse xmlns=\"urn:corvane:test:devices\"><result>OK</result><output>";
    const struct {
        const char* what;
        std::string xml;
        int status;
    } kCases[] = {
        {"malformed", open + "<revision>1</revision hunter2-secret></output></GetDevicesResponse>",
         QUILL_PARSE_MALFORMED},
        {"bad value", open + "<revision>hunter2-secret</revision></output></GetDevicesResponse>", QUILL_PARSE_BAD_VALUE},
        {"unknown element", open + "<hunter2-secret/></output></GetDevicesResponse>", QUILL_PARSE_UNEXPECTED},
    };
    for (const auto& c : kCases) {
        Outcome loud = Parse(c.xml, 0);
        ASSERT_EQ(loud.status, c.status) << c.what;
        // Both find results are unsigned, so their sum equals 2 * npos only when both are npos. If
        // "hunter2" sits at offset 60 of the message, the sum is npos + 60, which differs. This
        // asserts that the secret appears in the message or the log, or both.
        EXPECT_NE(loud.message.find("hunter2") + loud.logged.find("hunter2"), 2 * std::string::npos)
            << c.what << ": without the option the input is echoed";

        Outcome quiet = Parse(c.xml, QUILL_PARSE_QUIET);
        EXPECT_EQ(quiet.status, c.status) << c.what;
        EXPECT_EQ(quiet.message.find("hunter2"), std::string::npos) << c.what << ": " << quiet.message;
        EXPECT_EQ(quiet.logged.find("hunter2"), std::string::npos) << c.what << ": " << quiet.logged;
        EXPECT_NE(quiet.message.find("status " + std::to_string(c.status) + " at line 1, column "), std::string::npos)
            << c.what << ": " << quiet.message;
        EXPECT_NE(quiet.logged.find("at line 1, column"), std::string::npos) << c.what;
    }
}

}  // namespace
