/*
 * Tests the property-list XML writer and reader. A sample tree holding every value kind is written
 * and read back equal. Malformed or hostile documents each give an error text and no value.
 * Nesting is limited to kMaxPlistDepth containers. When python3 is present, Python's plistlib
 * reads our output and writes a document that our reader must accept.
 */
#include "host/sim/PropertyList.h"

#include <gtest/gtest.h>

#include "tests/support/PythonReference.h"

namespace {

using sim::PlistValue;

// Name mixes multi-byte UTF-8 with XML's special characters. Lines keeps a CR LF pair and a bare
// CR. Big needs more than 32 bits. Bytes holds 3 + 100 = 103 bytes, including a zero and a 0xFF
// byte. List nests an empty array and an empty dictionary.
PlistValue Sample() {
    return PlistValue::Dictionary({
        {"Name", PlistValue::String("Caf\xC3\xA9 <&> \xE2\x9C\x93")},
        {"Lines", PlistValue::String("one\r\ntwo\r")},
        {"Count", PlistValue::Integer(-42)},
        {"Big", PlistValue::Integer(1099511627776)},  // 2^40
        {"Ratio", PlistValue::Real(1.5)},
        {"On", PlistValue::Boolean(true)},
        {"Off", PlistValue::Boolean(false)},
        {"When", PlistValue::Date(357561000)},  // 2012-05-01T10:30:00Z
        {"Bytes", PlistValue::Data(std::string("\x00\x01\xFF", 3) + std::string(100, 'x'))},
        {"List", PlistValue::Array({PlistValue::String("a"), PlistValue::Array(), PlistValue::Dictionary()})},
    });
}

TEST(SimPropertyList, WrittenXmlReadsBackToTheSameTree) {
    std::string xml = sim::WritePlistXml(Sample());
    // rfind with position 0 returns 0 only when xml begins with the XML declaration and the plist
    // DOCTYPE.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0), 0u);
    // Keys at the first level are indented by one tab, and data opens on a line of its own.
    EXPECT_NE(xml.find("\t<key>Bytes</key>\n\t<data>\n"), std::string::npos);
    EXPECT_LT(xml.find("<key>Big</key>"), xml.find("<key>Bytes</key>")) << "keys are written sorted";
    sim::PlistReadResult read = sim::ReadPlistXml(xml);
    ASSERT_TRUE(read.value) << read.error;
    PlistValue expected = Sample();
    for (const char* key : {"Name", "Lines", "Count", "Big", "Ratio", "On", "Off", "When", "Bytes", "List"})
        EXPECT_EQ(*read.value->Find(key), *expected.Find(key)) << key;
    // NULs after the closing tag are accepted.
    EXPECT_TRUE(sim::ReadPlistXml(xml + std::string(3, '\0')).value) << "trailing NUL bytes are accepted";
}

TEST(SimPropertyList, BadInputGivesAnErrorText) {
    struct Case {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"hello", "not XML"},
        {"<plist><dict><key>a</key></dict></plist>", "a key without a value"},
        {"<plist><dict><string>a</string></dict></plist>", "a value without a key"},
        {"<plist><array><key>a</key></array></plist>", "a key outside a dictionary"},
        {"<key>a</key>", "a key as the document"},
        {"<plist><integer>12x</integer></plist>", "a bad integer"},
        {"<plist><integer>9223372036854775808</integer></plist>", "an integer out of range"},
        {"<plist><real>1.5.5</real></plist>", "a bad real"},
        {"<plist><date>2012-13-01T00:00:00Z</date></plist>", "a bad date"},
        {"<plist><data>A</data></plist>", "bad base64"},
        {"<plist><blob/></plist>", "an unknown element"},
        {"<plist><string>a</string><string>b</string></plist>", "two values"},
        {"<plist></plist>", "no value"},
        {"<plist><string>a</string></plist>junk", "text after the document"},
        {"<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>", "an entity declaration"},
        {"<plist><dict>text</dict></plist>", "text in a container"},
    };
    // Every bad case must give both a missing value and a non-empty error text.
    for (const Case& c : cases) {
        sim::PlistReadResult read = sim::ReadPlistXml(c.text);
        EXPECT_FALSE(read.value) << c.why;
        EXPECT_FALSE(read.error.empty()) << c.why;
    }
    // The limit is exact: kMaxPlistDepth nested arrays inside plist are read, and one more fails
    // with a message about nesting.
    std::string deep = "<plist>";
    for (int i = 0; i < sim::kMaxPlistDepth + 1; ++i) deep += "<array>";
    for (int i = 0; i < sim::kMaxPlistDepth + 1; ++i) deep += "</array>";
    EXPECT_NE(sim::ReadPlistXml(deep + "</plist>").error.find("nested deeper"), std::string::npos);
    std::string allowed = "<plist>";
    for (int i = 0; i < sim::kMaxPlistDepth; ++i) allowed += "<array>";
    for (int i = 0; i < sim::kMaxPlistDepth; ++i) allowed += "</array>";
    EXPECT_TRUE(sim::ReadPlistXml(allowed + "</plist>").value);
}

TEST(SimPropertyList, ReadsAValueWithoutThePlistElementAndLastOfARepeatedKey) {
    // This document has no plist element around the dict. It holds a hex integer and an -inf real
    // under a repeated key, and the later value replaces the earlier one.
    auto read = sim::ReadPlistXml("<dict><key>a</key><integer>0x1F</integer><key>a</key><real>-inf</real></dict>");
    ASSERT_TRUE(read.value) << read.error;
    EXPECT_EQ(read.value->entries.size(), 1u);
    EXPECT_EQ(read.value->Find("a")->real, -std::numeric_limits<double>::infinity());
}

// Python's plistlib as an independent reader and writer of the same documents.
TEST(SimPropertyList, AgreesWithPythonPlistlib) {
    testsupport::TempFile ours(sim::WritePlistXml(Sample()), ".plist");
    // The script prints six results on its first line, then writes plistlib's own XML for a small
    // list after it.
    std::string script = "import plistlib, sys\n"
                         "d = plistlib.load(open('" + ours.Path() + "', 'rb'))\n"
                         "print(d['Name'] == 'Caf\\u00e9 <&> \\u2713', d['Big'] == 2**40, d['Ratio'] == 1.5,\n"
                         "      d['When'].isoformat(), len(d['Bytes']), d['List'] == ['a', [], {}])\n"
                         "sys.stdout.write(plistlib.dumps({'k': [1, 2.5, True, b'\\x00\\x01', 'x<y']}).decode())\n";
    auto output = testsupport::RunPython(script);
    // When the script cannot run, the test is skipped, not failed.
    if (!output) GTEST_SKIP() << "python3 is not available";
    std::string firstLine = output->substr(0, output->find('\n'));
    // 103 is the 3 leading bytes plus the 100 'x' bytes. The date prints without a zone suffix.
    EXPECT_EQ(firstLine, "True True True 2012-05-01T10:30:00 103 True");
    // Everything after the first newline is the document that plistlib wrote.
    sim::PlistReadResult read = sim::ReadPlistXml(output->substr(output->find('\n') + 1));
    ASSERT_TRUE(read.value) << read.error;
    const PlistValue& list = *read.value->Find("k");
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_EQ(list.items[0], PlistValue::Integer(1));
    EXPECT_EQ(list.items[1], PlistValue::Real(2.5));
    EXPECT_EQ(list.items[2], PlistValue::Boolean(true));
    EXPECT_EQ(list.items[3], PlistValue::Data(std::string("\x00\x01", 2)));
    EXPECT_EQ(list.items[4], PlistValue::String("x<y"));
}

}  // namespace
