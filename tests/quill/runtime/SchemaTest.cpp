// Validation of member trees against schemas, its messages, and the schema lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quill/runtime/Schema.h"
#include "tests/quill/runtime/LogCapture.h"
#include "tests/quill/runtime/SampleSchema.h"

namespace {

using namespace sample;

// Each test starts from an empty struct named as the reply's root element, and TearDown frees
// whatever the test appended under it.
class Validation : public ::testing::Test {
protected:
    void SetUp() override {
        QUILL_XML_Struct_Init(&root_);
        // The root's element has to match the schema's root row;
        // RootMismatchIsInvalidWithoutMessage shows what happens when it does not.
        root_.element = kGetDevicesResponse;
    }
    void TearDown() override { QUILL_XML_Struct_Free(&root_); }

    // A complete successful reply.
    void FillOk() {
        // Enum value 0 is the success case here; RelaxedAllowsAnErrorReplyWithoutOutput uses 1
        // together with an error string.
        QUILL_XML_Set_Enum(&root_, kResult, kResultEnum, 0);
        QUILL_Member* output = QUILL_XML_Append_Struct(&root_, kOutput);
        QUILL_XML_Set_Int(output, kRevision, 3);
        QUILL_Member* devices = QUILL_XML_Append_Struct(output, kDevices);
        // Two Device entries make devices hold a repeated row, and only the first one gets
        // isAuthority true.
        for (int i = 0; i < 2; ++i) {
            QUILL_Member* device = QUILL_XML_Append_Struct(devices, kDevice);
            // Only the first byte comes from i and the other fifteen are zero, so the two
            // deviceIDs differ: one is all zeros and the other starts with 1.
            const uint8_t id[16] = {static_cast<uint8_t>(i)};
            QUILL_XML_Set_UUID(device, kDeviceID, id);
            QUILL_XML_Set_Long(device, kLastChangeRevision, 10);
            QUILL_XML_Set_Bool(device, kIsAuthority, i == 0);
        }
    }

    // The buffer starts out as "unchanged", so a test can tell whether QUILL_ValidateEx wrote to
    // it; the tests expect "" after a success and after a root mismatch.
    bool Validate(bool relaxed, std::string* message = nullptr) {
        char buffer[256] = "unchanged";
        // A nonzero result means the tree is valid.
        bool ok = QUILL_ValidateEx(&kReply, &root_, relaxed, 0, buffer, sizeof buffer) != 0;
        if (message) *message = buffer;
        return ok;
    }

    QUILL_Member root_;
};

// On success the buffer is cleared to an empty string, and QUILL_ValidateTree, which takes no
// message buffer, gives the same verdict.
TEST_F(Validation, CompleteReplyIsValidAndMessageEmpty) {
    FillOk();
    std::string message;
    EXPECT_TRUE(Validate(false, &message));
    EXPECT_EQ(message, "");
    EXPECT_TRUE(QUILL_ValidateTree(&kReply, &root_, 0));
}

TEST_F(Validation, CountMessages) {
    quilltest::LogCapture log;
    FillOk();
    // A second result member gives a count of 2 for a row that allows one.
    QUILL_XML_Append_Enum(&root_, kResult, kResultEnum, 0);
    std::string message;
    EXPECT_FALSE(Validate(false, &message));
    EXPECT_EQ(message,
              "Validation of element \"GetDevicesResponse\" failed due to unexpected count (2) of child element "
              "\"result\"");
    // The failure is logged once, with the same text as the message plus a trailing newline.
    ASSERT_EQ(log.member.size(), 1u);
    EXPECT_EQ(log.member[0].text, message + "\n");
}

// An error reply carries result 1 and an error string but no output: relaxed mode accepts it, and
// strict mode reports an output count of 0.
TEST_F(Validation, RelaxedAllowsAnErrorReplyWithoutOutput) {
    QUILL_XML_Set_Enum(&root_, kResult, kResultEnum, 1);
    QUILL_XML_Set_String(&root_, kError, "busy");
    std::string message;
    EXPECT_TRUE(Validate(true, &message));
    EXPECT_FALSE(Validate(false, &message));
    EXPECT_EQ(message,
              "Validation of element \"GetDevicesResponse\" failed due to unexpected count (0) of child element "
              "\"output\"");
    // Rows with the required flag stay required when relaxed.
    QUILL_Member bare;
    QUILL_XML_Struct_Init(&bare);
    bare.element = kGetDevicesResponse;
    // The bare struct lacks even result, so it fails in relaxed mode too; a null buffer with size
    // 0 is accepted when no message is wanted.
    EXPECT_FALSE(QUILL_ValidateEx(&kReply, &bare, 1, 0, nullptr, 0));
}

// A blank member passes where the row expects an int and also where it expects a struct.
TEST_F(Validation, BlankStandsForAnyType) {
    FillOk();
    QUILL_Member* output = QUILL_XML_Get_Struct(&root_, kOutput);
    // The int revision is swapped for a blank one.
    QUILL_XML_Remove_Member(output, QUILL_XML_Get_Member(output, kRevision, QUILL_TYPE_INT));
    QUILL_XML_Append_Blank(output, kRevision);
    // The blank devices goes in before the real struct is removed, and QUILL_XML_Get_Struct picks
    // out the struct, so the blank is what remains.
    QUILL_XML_Append_Blank(output, kDevices);  // a struct row too
    QUILL_XML_Remove_Member(output, QUILL_XML_Get_Struct(output, kDevices));
    EXPECT_TRUE(Validate(false));
}

TEST_F(Validation, DisallowedChildEvenIfDeeperRowHasIt) {
    FillOk();
    // Revision has a row under output but none under the root, so the root reports it as a
    // disallowed child rather than searching deeper rows.
    QUILL_XML_Set_Int(&root_, kRevision, 1);  // revision belongs under output, not here
    std::string message;
    EXPECT_FALSE(Validate(false, &message));
    EXPECT_EQ(message, "Validation of element \"GetDevicesResponse\" failed due to disallowed child element \"revision\"");
}

TEST_F(Validation, WrongTypeIsLoggedAsWarningThenDisallowed) {
    quilltest::LogCapture log;
    FillOk();
    QUILL_Member* device = QUILL_XML_Get_Struct(QUILL_XML_Get_Struct(QUILL_XML_Get_Struct(&root_, kOutput), kDevices),
                                                kDevice);
    // This string sits beside the bool already set, so Device now has an isAuthority of the wrong
    // type.
    QUILL_XML_Append_String(device, kIsAuthority, "yes");
    std::string message;
    EXPECT_FALSE(Validate(false, &message));
    EXPECT_EQ(message, "Validation of element \"Device\" failed due to disallowed child element \"isAuthority\"");
    // The second captured line is the type warning, which reports the member's type code (3 here)
    // before the disallowed-child failure.
    EXPECT_EQ(log.MemberText(1), "Encountered child element \"isAuthority\" of element \"Device\" with unexpected type 3\n");
}

TEST_F(Validation, RootMismatchIsInvalidWithoutMessage) {
    quilltest::LogCapture log;
    // Output is not the schema's root element, so the tree is invalid, the message is emptied, and
    // nothing is logged.
    root_.element = kOutput;
    std::string message;
    EXPECT_FALSE(Validate(false, &message));
    EXPECT_EQ(message, "");
    EXPECT_TRUE(log.member.empty());
    // A matching value node is valid as it is.
    QUILL_Member value = {};
    value.element = kRevision;
    value.type = QUILL_TYPE_INT;
    // QUILL_ValidateAt checks a node against the given row instead of the root row; an int node
    // with no children passes there.
    EXPECT_TRUE(QUILL_ValidateAt(&kReply, &value, 0, rRevision));
}

// A hand-built schema with one namespace, two names ("a" is 0, "b" is 1) and a single struct row
// that declares no children.
TEST(ValidationChildless, ChildrenOfAChildlessStruct) {
    static const char* const namespaces[] = {"urn:x"};
    static const QUILL_SchemaName names[] = {{0, "a"}, {0, "b"}};
    static const QUILL_SchemaRow rows[] = {{0, 0, QUILL_TYPE_STRUCT, 0}};
    static const QUILL_Schema schema = {1, namespaces, 2, names, 1, rows, nullptr};
    QUILL_Member root;
    QUILL_XML_Struct_Init(&root);
    root.element = 0;
    // A root with no children is valid against a child-less row.
    EXPECT_TRUE(QUILL_ValidateTree(&schema, &root, 0));
    QUILL_XML_Set_Int(&root, 1, 1);
    char message[128];
    // Adding any child fails, and this message names only the parent, with no "of element" prefix.
    EXPECT_FALSE(QUILL_ValidateEx(&schema, &root, 0, 0, message, sizeof message));
    EXPECT_STREQ(message, "Validation failed due to child element in child-less element \"a\"");
    QUILL_XML_Struct_Free(&root);
}

// Truncation keeps at most size - 1 bytes and drops a multi-byte sequence whole rather than
// splitting it.
TEST(ErrorText, CutWithoutSplittingUtf8) {
    char small[8];
    // U+00E9 (2 bytes) at bytes 6-7: a 7-byte cut would split it.
    QUILL_FormatError(small, sizeof small, "%s", "abcdef\xC3\xA9xyz");
    EXPECT_STREQ(small, "abcdef");
    // Five ASCII bytes plus a three-byte sequence come to 8, more than the 7 that fit, so the
    // whole sequence is dropped.
    QUILL_CopyMessage(small, sizeof small, "abcde\xE2\x82\xAC");
    EXPECT_STREQ(small, "abcde");
    QUILL_CopyMessage(small, sizeof small, "abcdef\xC3\xA9");
    EXPECT_STREQ(small, "abcdef");
    // Even with 4096 bytes of room, the output stops at 2047 bytes: keeping 2047 would split the
    // two-byte sequence at 2046-2047, so the length comes out at 2046.
    std::string huge(3000, 'x');
    huge[2046] = '\xC3';
    huge[2047] = '\xA9';
    char big[4096];
    QUILL_FormatError(big, sizeof big, "%s", huge.c_str());
    EXPECT_EQ(strlen(big), 2046u);  // the character cut at byte 2047 is dropped whole
}

// Namespace lookup needs an exact match: a proper prefix or a longer string fails, and a null end
// pointer means the string runs to its NUL.
TEST(Lookup, NamespacesAndElements) {
    int32_t index = -1;
    EXPECT_TRUE(QUILL_Schema_FindNamespace(&index, &kReply, "urn:corvane:test:other", nullptr));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(QUILL_Schema_FindNamespace(&index, &kReply, "urn:corvane:test:dev", nullptr));  // a proper prefix
    EXPECT_FALSE(QUILL_Schema_FindNamespace(&index, &kReply, "urn:corvane:test:devicesX", nullptr));
    const char* counted = "urn:corvane:test:devices!revision";
    // counted + 24 ends just after "urn:corvane:test:devices", so only that part is matched,
    // giving index 1.
    EXPECT_TRUE(QUILL_Schema_FindNamespace(&index, &kReply, counted, counted + 24));
    EXPECT_EQ(index, 1);

    int32_t element = -1;
    // Element lookup takes a namespace range and a name range; the name starts after the '!' at
    // offset 24 and runs to the NUL.
    EXPECT_TRUE(QUILL_Schema_FindElement(&element, &kReply, counted, counted + 24, counted + 25, nullptr));
    EXPECT_EQ(element, kRevision);
    // "revisio" is a proper prefix of a known name, and it fails.
    EXPECT_FALSE(QUILL_Schema_FindElement(&element, &kReply, counted, counted + 24, "revisio", nullptr));
    EXPECT_TRUE(QUILL_Schema_FindElement(&element, &kReply, kNamespaces[0], nullptr, "Envelope", nullptr));
    EXPECT_EQ(element, kEnvelope);
    // Revision does not belong to the first namespace, so it is not found there even though the
    // name exists in the schema.
    EXPECT_FALSE(QUILL_Schema_FindElement(&element, &kReply, kNamespaces[0], nullptr, "revision", nullptr));

    // A qualified name is a namespace followed directly by the local name; the envelope namespace
    // ends in '/' and contains other slashes, yet Body is still found.
    EXPECT_TRUE(QUILL_Schema_FindQualifiedElement(&element, &kReply, "urn:corvane:test:other/note", nullptr));
    EXPECT_EQ(element, kNote);
    EXPECT_TRUE(
        QUILL_Schema_FindQualifiedElement(&element, &kReply, "http://schemas.xmlsoap.org/soap/envelope/Body", nullptr));
    EXPECT_EQ(element, kBody);
    // A bare local name with no namespace is not found.
    EXPECT_FALSE(QUILL_Schema_FindQualifiedElement(&element, &kReply, "note", nullptr));
}

TEST(Lookup, ChildRows) {
    int32_t first = -1, end = -1;
    // FindChildRows fills a [first, end) range of row indices and returns non-null when the row
    // has children; the loop below treats end as exclusive.
    ASSERT_NE(QUILL_Schema_FindChildRows(&first, &end, &kReply, rDevice), nullptr);
    EXPECT_EQ(first, rDeviceId);
    EXPECT_EQ(end, rKnownMac);
    ASSERT_NE(QUILL_Schema_FindChildRows(&first, &end, &kReply, 0), nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(end, rSideEffect);
    // A leaf row such as revision has no child rows, so the lookup returns null.
    EXPECT_EQ(QUILL_Schema_FindChildRows(&first, &end, &kReply, rRevision), nullptr);

    int32_t index = -1;
    // Each child row of Device is found by its own element name at its own index.
    for (int32_t row = rDeviceId; row < rKnownMac; ++row) {
        ASSERT_NE(QUILL_Schema_FindChildRow(&index, &kReply, rDevice, kReplyRows[row].element), nullptr);
        EXPECT_EQ(index, row);
    }
    // deviceID is a child of Device, not of output, so the lookup under output fails.
    EXPECT_EQ(QUILL_Schema_FindChildRow(&index, &kReply, rOutput, kDeviceID), nullptr);
    ASSERT_NE(QUILL_Schema_FindChildRowByName(&index, &kReply, rOutput, "devices"), nullptr);
    EXPECT_EQ(index, rDevices);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(QUILL_Schema_FindChildRowByName(&index, &kReply, rOutput, "Devices"), nullptr);
    // Deep chain: every level finds its own node and leaf rows.
    for (int32_t row = 0; row < 2 * kDeepLevels - 1; row += 2) {
        int32_t node = -1, leaf = -1;
        // The parent is row 0 for the first level and row - 1 for each later one, and at every
        // level the leaf row directly follows the node row.
        ASSERT_NE(QUILL_Schema_FindChildRow(&node, &kDeep, row == 0 ? 0 : row - 1, kNode), nullptr);
        ASSERT_NE(QUILL_Schema_FindChildRow(&leaf, &kDeep, row == 0 ? 0 : row - 1, kLeaf), nullptr);
        EXPECT_EQ(leaf, node + 1);
    }
}

}  // namespace
