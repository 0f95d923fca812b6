// Profiles as documents of the WLAN service's profile schema: what is written for each security,
// what is read back, and that a refused document never puts its key in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quill/runtime/Log.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanSsid.h"

namespace Sxi::Networking {
namespace {

// Converts to UTF-8 without a terminator, taking the length from the ByteArray. Comparisons and
// find then see exactly the document's bytes and no trailing null.
std::string WLanProfileXmlUtf8(const String& text) {
    ByteArray bytes = text.ToUtf8(EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// The profile schema namespace is used both to build stored documents and to check the written
// ones; the refused-document test swaps in another namespace.
const char kNs[] = "http://www.microsoft.com/networking/WLAN/profile/v1";

// Spreads a WLanSecurity's three codes into the profile constructor. The mode defaults to 0, which
// the written document shows as auto.
WLanConnectionProfile Profile(const String& ssid, const String& key, WLanSecurity security, int32_t mode = 0) {
    return WLanConnectionProfile(ssid, key, security.authentication, security.unicastEncryption,
                                 security.groupEncryption, mode);
}

// Builds a stored document in the service's shape: prolog, the name Home, the SSIDConfig, manual
// mode, and the given security body inside MSM. Callers replace the prolog or the SSIDConfig to
// probe how the reader copes with variations.
String Document(const std::string& security, const std::string& prolog = "<?xml version=\"1.0\"?>\n",
                const std::string& ssidConfig = "<SSIDConfig><SSID><name>Home</name></SSID></SSIDConfig>") {
    std::string text = prolog + "<WLANProfile xmlns=\"" + kNs + "\"><name>Home</name>" + ssidConfig +
                       "<connectionType>ESS</connectionType><connectionMode>manual</connectionMode>"
                       "<MSM><security>" + security + "</security></MSM></WLANProfile>";
    return String::FromUtf8(text.c_str());
}

// isProtected is pasted in as raw text, so callers can place values the reader must refuse, as the
// refused-document test does.
std::string SharedKey(const std::string& key, const std::string& isProtected = "false") {
    return "<sharedKey><keyType>passPhrase</keyType><protected>" + isProtected + "</protected><keyMaterial>" + key +
           "</keyMaterial></sharedKey>";
}

// Emits useOneX false, which the writer never writes, so the tests also show the reader accepts
// it.
std::string AuthEncryption(const std::string& authentication, const std::string& encryption) {
    return "<authEncryption><authentication>" + authentication + "</authentication><encryption>" + encryption +
           "</encryption><useOneX>false</useOneX></authEncryption>";
}

// Compares the whole document byte for byte, so any change in element order, line breaks or the
// declaration fails here. Mode 0 comes out as auto with autoSwitch true.
TEST(WLanProfileXml, AWpa2ProfileWritesTheServicesDocumentLineByLine) {
    String xml = Profile("Home", "test-pass-1", {5, 3, 3}).ToXml();
    EXPECT_EQ(WLanProfileXmlUtf8(xml), std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                      "<WLANProfile xmlns=\"") + kNs + "\">\n"
              "<name>Home</name>\n<SSIDConfig>\n<SSID>\n<name>Home</name>\n</SSID>\n</SSIDConfig>\n"
              "<connectionType>ESS</connectionType>\n<connectionMode>auto</connectionMode>\n"
              "<autoSwitch>true</autoSwitch>\n<MSM>\n<security>\n<authEncryption>\n"
              "<authentication>WPA2PSK</authentication>\n<encryption>AES</encryption>\n</authEncryption>\n"
              "<sharedKey>\n<keyType>passPhrase</keyType>\n<protected>false</protected>\n"
              "<keyMaterial>test-pass-1</keyMaterial>\n</sharedKey>\n</security>\n</MSM>\n</WLANProfile>");
}

// Each case lists fragments that must appear and fragments that must not. Open profiles have no
// sharedKey, WEP keys and a 64-character key use networkKey, and passphrases use passPhrase. Mode
// 1 writes manual while 7 writes auto, and a plain ASCII name gets no hex element.
TEST(WLanProfileXml, EachSecurityWritesItsCodesAndKeyType) {
    const std::string hex64(64, 'a');
    const struct {
        WLanConnectionProfile profile;
        std::vector<std::string> present, absent;
    } kCases[] = {
        {Profile("Cafe", "", WLanSecurity::Open),
         {"<authentication>open</authentication>", "<encryption>none</encryption>"}, {"sharedKey"}},
        {Profile("OldLink", "A1B2C3D4E5", WLanSecurity::Wep),
         {"<authentication>open</authentication>", "<encryption>WEP</encryption>", "<keyType>networkKey</keyType>"}, {}},
        {Profile("Attic", "8chars!!", {2, 2, 2}),
         {"<authentication>WPAPSK</authentication>", "<encryption>TKIP</encryption>",
          "<keyType>passPhrase</keyType>", "<protected>false</protected>"}, {}},
        {Profile("Home", String::FromAscii(hex64.c_str()), {5, 3, 3}), {"<keyType>networkKey</keyType>"}, {}},
        {Profile("Home", "test-pass-1", {5, 3, 3}, 1), {"<connectionMode>manual</connectionMode>"}, {}},
        {Profile("Home", "test-pass-1", {5, 3, 3}, 7), {"<connectionMode>auto</connectionMode>"}, {}},
        // Only the names that survive XML go without their exact bytes.
        {Profile("Home", "test-pass-1", {5, 3, 3}), {}, {"<hex>"}},
    };
    for (const auto& c : kCases) {
        std::string xml = WLanProfileXmlUtf8(c.profile.ToXml());
        for (const auto& text : c.present) EXPECT_NE(xml.find(text), std::string::npos) << text << " in\n" << xml;
        for (const auto& text : c.absent) EXPECT_EQ(xml.find(text), std::string::npos) << text << " in\n" << xml;
    }
}

// Each profile here is invalid: the default profile, a five-character WPA2 passphrase, {6,3,3}
// with no key, and an open profile carrying a key. ToXml gives an empty string for all four.
TEST(WLanProfileXml, ProfilesThatAreNotValidWriteNothing) {
    for (const auto& profile : {WLanConnectionProfile(), Profile("Home", "short", {5, 3, 3}),
                                Profile("Corp", "", {6, 3, 3}), Profile("Cafe", "key", WLanSecurity::Open)}) {
        EXPECT_TRUE(profile.ToXml().IsEmpty());
    }
}

// Each case writes a profile and reads it back. The SSID and key must come back equal, and the
// security must match the read column, which differs from the written one only where the group
// cipher is lost.
TEST(WLanProfileXml, WrittenProfilesReadBackTheSame) {
    const struct {
        WLanConnectionProfile written;
        WLanSecurity read;
    } kCases[] = {
        {Profile(String::FromUtf8("Caf\xC3\xA9 \xE2\x98\x95 Luna"), "test-pass-1", {5, 3, 3}), {5, 3, 3}},
        {Profile("Home", "test-pass-1", {5, 3, 2}), {5, 3, 3}},  // the group cipher is not written
        {Profile("A&B <\"quoted\"> 'x'", "p&ss<word>\"'", {2, 2, 2}, 1), {2, 2, 2}},
        // Control characters and CR cannot live in XML text: the hex element carries them.
        {Profile(String::FromUtf8("Line\r\nTwo\x01"), "test-pass-1", {5, 3, 3}), {5, 3, 3}},
        {Profile(String::FromUtf8("\r"), "", WLanSecurity::Open), WLanSecurity::Open},
        // Names that are not text travel as their bytes, however long their text would be in UTF-8.
        {Profile(SsidFromBytes(std::string("\xC3(\x01")), "", WLanSecurity::Open), WLanSecurity::Open},
        {Profile(SsidFromBytes(std::string(31, '\xFF') + "\x01"), "test-pass-1", {5, 3, 3}), {5, 3, 3}},
        {Profile("OldLink", "A1B2C3D4E5", WLanSecurity::Wep), WLanSecurity::Wep},
    };
    for (const auto& c : kCases) {
        String xml = c.written.ToXml();
        ASSERT_FALSE(xml.IsEmpty());
        WLanConnectionProfile read = WLanConnectionProfile::FromXml(xml);
        EXPECT_TRUE(read.GetSsid() == c.written.GetSsid()) << WLanProfileXmlUtf8(xml);
        EXPECT_TRUE(read.GetKey() == c.written.GetKey()) << WLanProfileXmlUtf8(xml);
        EXPECT_EQ(read.GetSecurity(), c.read) << WLanProfileXmlUtf8(xml);
        // Only mode 1 is expected to survive as 1; every other written mode reads back as 0.
        EXPECT_EQ(read.GetMode(), c.written.GetMode() == 1 ? 1 : 0);
    }
}

// An SSID holding CR and a cut-short UTF-8 sequence is written with a U+FFFD in place of each part
// XML cannot carry. The hex element beside it holds the four original bytes, so reading can
// restore them.
TEST(WLanProfileXml, ANameADocumentCannotCarryIsStoredUnderItsCarriedFormWithItsBytes) {
    std::string xml = WLanProfileXmlUtf8(Profile(SsidFromBytes(std::string("A\rB\xC3")), "", WLanSecurity::Open).ToXml());
    EXPECT_NE(xml.find("<name>A\xEF\xBF\xBD" "B\xEF\xBF\xBD</name>\n<SSIDConfig>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<hex>410D42C3</hex>"), std::string::npos) << xml;
}

// Every document is built with manual mode, so each row expects mode 1.
TEST(WLanProfileXml, StoredDocumentsReadAsTheServiceWroteThem) {
    const struct {
        const char* what;
        String document;
        const char* ssid;
        const char* key;
        WLanSecurity security;
    } kCases[] = {
        {"protected key", Document(AuthEncryption("WPA2PSK", "AES") + SharedKey("01000000D08C9DDF", "true")), "Home",
         "", {5, 3, 3}},
        {"first item counts", Document(AuthEncryption("WPAPSK", "TKIP") + AuthEncryption("WPA2PSK", "AES") +
                                       SharedKey("test-pass-1")), "Home", "test-pass-1", {2, 2, 2}},
        {"enterprise", Document(AuthEncryption("WPA2", "AES") + "<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\">"
                                "<EAPConfig><anything/></EAPConfig></OneX>"), "Home", "", {6, 3, 3}},
        {"blank lines and declaration", Document(AuthEncryption("open", "none"), "\n\n  \r\n<?xml version=\"1.0\" "
                                                 "encoding=\"UTF-16\"?>\n"), "Home", "", WLanSecurity::Open},
        {"no security", Document(""), "Home", "", WLanSecurity::Open},
        {"unknown codes", Document(AuthEncryption("WPA3SAE", "GCMP") + SharedKey("test-pass-1")), "Home",
         "test-pass-1", WLanSecurity::Unknown},
        {"hex read first", Document(AuthEncryption("open", "none"), "",
                                    "<SSIDConfig><SSID><hex>4F6C64</hex><name>ignored</name></SSID></SSIDConfig>"),
         "Old", "", WLanSecurity::Open},
        {"malformed hex falls back", Document(AuthEncryption("open", "none"), "",
                                              "<SSIDConfig><SSID><hex>4F6</hex><name>Home</name></SSID></SSIDConfig>"),
         "Home", "", WLanSecurity::Open},
        // Without hex the name's bytes are the SSID's: a character of the block that stands for
        // bytes is read as its own three bytes.
        {"a name of the byte block", Document(AuthEncryption("open", "none"), "",
                                              "<SSIDConfig><SSID><name>\xEE\xBD\x81</name></SSID></SSIDConfig>"),
         "\xEE\xBF\xAE\xEE\xBE\xBD\xEE\xBE\x81", "", WLanSecurity::Open},
        // Another program's elements, at every level and in other namespaces, are passed over.
        {"unknown elements", Document("<v3:extra xmlns:v3=\"urn:later\"><deep>x</deep></v3:extra>" +
                                      AuthEncryption("WPA2PSK", "AES") + SharedKey("test-pass-1") +
                                      "<keyRotation><on/></keyRotation>", "",
                                      "<SSIDConfig><SSID><name>Home</name><charset>utf-8</charset></SSID>"
                                      "<scanHint>1</scanHint></SSIDConfig><MacRandomization>false</MacRandomization>"),
         "Home", "test-pass-1", {5, 3, 3}},
    };
    // Rows to note: a protected key reads as an empty key. With two authEncryption blocks, the
    // first decides the security. Unknown codes keep the key but give Unknown security. A hex
    // element is read before the name, but malformed hex falls back to the name.
    for (const auto& c : kCases) {
        WLanConnectionProfile read = WLanConnectionProfile::FromXml(c.document);
        EXPECT_TRUE(read.GetSsid() == String::FromUtf8(c.ssid)) << c.what;
        EXPECT_TRUE(read.GetKey() == String::FromUtf8(c.key)) << c.what;
        EXPECT_EQ(read.GetSecurity(), c.security) << c.what;
        EXPECT_EQ(read.GetMode(), 1) << c.what;
    }
}

// Every line the QUILL runtime logs while the test runs.
std::vector<std::string>& Logged() {
    // The hook lambda captures nothing, so it can only reach captured lines through this
    // function-local static.
    static std::vector<std::string> lines;
    return lines;
}

// Scoped capture of the log. Construction clears earlier lines and installs the hook, and
// destruction removes it. Each loop iteration therefore sees only its own lines, and the hook is
// removed again before the test ends.
class QuillLog {
public:
    QuillLog() {
        Logged().clear();
        QUILL_Log_SetHook([](int, uint32_t, const char* text) { Logged().push_back(text); }, 0);
    }
    ~QuillLog() { QUILL_Log_SetHook(nullptr, 0); }
};

// Each document must be refused, giving an empty profile with Unknown security. The secret sits in
// the key, in a bad protected value, beside unknown elements or in the name under a foreign
// namespace, yet it must never appear in any logged line.
TEST(WLanProfileXml, RefusedDocumentsGiveTheDefaultProfileAndNeverLogTheirKey) {
    const char* kSecret = "s3cret-Key-9";
    const struct {
        const char* what;
        String document;
    } kCases[] = {
        {"not XML", Document(AuthEncryption("WPA2PSK", "AES") + SharedKey(std::string(kSecret) + "</keyMaterial>"))},
        {"bad value beside the key",
         Document(AuthEncryption("WPA2PSK", "AES") + SharedKey(kSecret, std::string("maybe ") + kSecret))},
        {"bad value beside unknown elements", Document(AuthEncryption("WPA2PSK", "AES") + SharedKey(kSecret) +
                                                       "<extra>" + kSecret + "</extra><keyIndex>many</keyIndex>")},
        {"foreign namespace", String::FromUtf8((std::string("<WLANProfile xmlns=\"urn:other\"><name>") + kSecret +
                                                "</name></WLANProfile>").c_str())},
        {"empty", String()},
        {"only a declaration", String("<?xml version=\"1.0\"")},
    };
    for (const auto& c : kCases) {
        // Declared inside the loop so each case starts with an empty capture and the hook is
        // removed before the next case.
        QuillLog log;
        WLanConnectionProfile read = WLanConnectionProfile::FromXml(c.document);
        EXPECT_TRUE(read.IsEmpty()) << c.what;
        EXPECT_EQ(read.GetSecurity(), WLanSecurity::Unknown) << c.what;
        bool placed = false;
        for (const auto& line : Logged()) {
            EXPECT_EQ(line.find(kSecret), std::string::npos) << c.what << ": " << line;
            // A line counts as placing the error only when it holds both the word line and the
            // word column.
            if (line.find("line") != std::string::npos && line.find("column") != std::string::npos) placed = true;
        }
        // An empty document has no position to report, so only it is excused from having its
        // error's place logged.
        EXPECT_TRUE(placed || c.document.IsEmpty()) << c.what << ": the error's place is logged";
    }
}

}  // namespace
}  // namespace Sxi::Networking
