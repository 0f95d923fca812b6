/*
 * Checks the XML property-list reader and writer against Core Foundation objects. It reads a plist
 * into typed values, with immutable or mutable containers, refuses text that is no plist with an
 * error string, and writes a dictionary back out. Tests count live objects with
 * hostmac::LiveObjects before and after, so each create must be matched by a release.
 */
#include "host/mac/CFPropertyList.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/mac/CoreFoundation.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacPropertyList : public mactest::MacTest {
protected:
    // CFDataCreate copies the string's bytes; the caller owns the result and must CFRelease it.
    CFDataRef Data(const std::string& text) {
        return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()));
    }
};

TEST_F(MacPropertyList, ReadsIntoCoreFoundationObjects) {
    // Snapshot of the live objects, compared at the end to prove the reads left nothing allocated.
    long live = hostmac::LiveObjects();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                      "<key>Name</key><string>Caf\xC3\xA9</string><key>Big</key><integer>1099511627776</integer>"
                      "<key>Half</key><real>1.5</real><key>On</key><true/><key>Raw</key><data>AAE=</data>"
                      "<key>When</key><date>2001-01-01T00:01:00Z</date><key>List</key><array><string>a</string></array>"
                      "</dict></plist>";
    CFDataRef data = Data(xml + std::string(1, '\0'));  // what a caller hands over with the text's terminator
    // Non-null on entry, so the expectation below proves that a successful read writes nullptr
    // into the error.
    CFStringRef error = CFSTR("poison");
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, &error);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(error, nullptr);
    ASSERT_EQ(CFGetTypeID(list), CFDictionaryGetTypeID());
    auto dictionary = static_cast<CFDictionaryRef>(list);
    EXPECT_EQ(hostmac::Utf8(static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, CFSTR("Name")))), "Caf\xC3\xA9");
    auto big = static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, CFSTR("Big")));
    // 1099511627776 is 2 to the 40th, too large for 32 bits, so it is kept as a 64-bit number and
    // reading it as an int fails.
    EXPECT_EQ(CFNumberGetType(big), kCFNumberSInt64Type);
    int32_t small;
    EXPECT_FALSE(CFNumberGetValue(big, kCFNumberIntType, &small));
    EXPECT_TRUE(CFNumberIsFloatType(static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, CFSTR("Half")))));
    EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("On")), kCFBooleanTrue);
    EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, CFSTR("Raw")))), 2);
    // The date is one minute past Core Foundation's reference instant, so its absolute time is
    // exactly 60 seconds.
    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(CFDictionaryGetValue(dictionary, CFSTR("When")))), 60.0);
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFDictionaryGetValue(dictionary, CFSTR("List")))), 1);
    EXPECT_FALSE(dictionary->IsMutable()) << "immutable as asked";

    CFPropertyListRef mutableList =
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListMutableContainers, nullptr);
    // CFPropertyListRef is a const pointer; with mutable containers asked for, the top dictionary
    // may be changed once const is cast away.
    auto changeable = static_cast<CFMutableDictionaryRef>(const_cast<void*>(mutableList));
    CFDictionarySetValue(changeable, CFSTR("Added"), kCFBooleanFalse);
    // The seven keys read from the XML plus Added give 8.
    EXPECT_EQ(CFDictionaryGetCount(changeable), 8);

    CFRelease(mutableList);
    CFRelease(list);
    CFRelease(data);
    EXPECT_EQ(hostmac::LiveObjects(), live);
}

TEST_F(MacPropertyList, TextThatIsNoPropertyListGivesAnError) {
    // Empty text, words with no markup, a key without its value, and an integer whose text is no
    // number: each must fail.
    for (const char* text : {"", "plain words", "<plist><dict><key>k</key></dict></plist>", "<plist><integer>x</integer></plist>"}) {
        long live = hostmac::LiveObjects();
        CFDataRef data = Data(text);
        CFStringRef error = nullptr;
        EXPECT_EQ(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, &error), nullptr) << text;
        ASSERT_NE(error, nullptr) << text;
        EXPECT_NE(hostmac::Utf8(error).find("error"), std::string::npos) << hostmac::Utf8(error);
        // The error string comes back owned and must be released, as the live count checks.
        CFRelease(error);
        CFRelease(data);
        EXPECT_EQ(hostmac::LiveObjects(), live) << "no partial result is left behind";
    }
}

TEST_F(MacPropertyList, WritesWhatItReads) {
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    int32_t one = 1;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &one);
    CFDictionarySetValue(dictionary, CFSTR("Count"), number);
    CFDictionarySetValue(dictionary, CFSTR("Flag"), kCFBooleanFalse);
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, dictionary);
    ASSERT_NE(xml, nullptr);
    std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)), static_cast<size_t>(CFDataGetLength(xml)));
    // The writer puts a newline and a tab between a key and its value.
    EXPECT_NE(text.find("<key>Count</key>\n\t<integer>1</integer>"), std::string::npos) << text;
    CFPropertyListRef back = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xml, kCFPropertyListImmutable, nullptr);
    // Reading the written XML back gives a dictionary equal to the one written.
    EXPECT_TRUE(CFEqual(back, dictionary));

    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/tmp"), kCFURLPOSIXPathStyle, true);
    CFDictionarySetValue(dictionary, CFSTR("Url"), url);
    // Writing fails as a whole when any value is outside the property-list types.
    EXPECT_EQ(CFPropertyListCreateXMLData(kCFAllocatorDefault, dictionary), nullptr) << "a URL is no property-list value";
    CFDictionaryRemoveValue(dictionary, CFSTR("Url"));
    // Through the machine's failure table, makes CFPropertyListCreateXMLData fail, so even this
    // valid dictionary gives null.
    machine->failures().Fail("CFPropertyListCreateXMLData", 12, 1);
    EXPECT_EQ(CFPropertyListCreateXMLData(kCFAllocatorDefault, dictionary), nullptr);
    // The URL still holds its creating reference after leaving the dictionary, so it is released
    // here with the rest.
    for (CFTypeRef object : std::initializer_list<CFTypeRef>{url, back, xml, number, dictionary}) CFRelease(object);
}

}  // namespace
