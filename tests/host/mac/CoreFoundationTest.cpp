/*
 * Tests the Core Foundation layer of the Mac host: strings converted between UTF-8 and UTF-16,
 * shared constant strings, numbers read back in other types, collections and the retains their
 * callbacks make, autorelease pools, file-system URLs, and creation failures. Lifetimes are
 * checked through hostmac::LiveObjects(). A test reads that count before it makes anything and
 * compares it once its objects are released, so each create in such a test must be matched by a
 * release before the comparison. Failures are armed on machine->failures() with a call name, a
 * code and a count, and the armed call then returns null.
 */
#include "host/mac/CoreFoundation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "tests/host/mac/MacTest.h"

namespace {

using mactest::MacTest;

// Adds nothing to MacTest; it gives these tests their group name.
class MacCoreFoundation : public MacTest {};

TEST_F(MacCoreFoundation, StringsConvertAndCountTheirReferences) {
    // The count before anything is made; the check after the last release expects exactly this
    // again.
    long live = hostmac::LiveObjects();
    const char* text = "Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80";  // two-, three- and four-byte characters
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    ASSERT_NE(string, nullptr);
    // Counting UTF-16 units: 4 through the two-byte character, 1 for the space, 1 for the
    // three-byte character, 1 for the space and 2 for the four-byte one, so 4+1+1+1+2 = 9.
    EXPECT_EQ(CFStringGetLength(string), 9) << "the emoji takes two UTF-16 units";
    UniChar units[9];
    CFStringGetCharacters(string, CFRangeMake(0, 9), units);
    EXPECT_EQ(units[3], 0xE9);
    // Index 7 holds the first unit of the surrogate pair at indexes 7 and 8 that the four-byte
    // character becomes.
    EXPECT_EQ(units[7], 0xD83D);
    // CFStringGetCharactersPtr must hand back the string's own UTF-16 storage, not null, for this
    // memcmp to run; sizeof units covers all 9 units, 18 bytes.
    EXPECT_EQ(std::memcmp(CFStringGetCharactersPtr(string), units, sizeof units), 0);

    char buffer[32];
    // The text is 14 UTF-8 bytes (3 + 2 + 1 + 3 + 1 + 4), so 32 bytes hold it with its terminator.
    ASSERT_TRUE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, text);
    // A buffer of strlen(text) = 14 bytes fits every byte but not the terminating zero, and the
    // conversion reports failure instead of truncating.
    EXPECT_FALSE(CFStringGetCString(string, buffer, static_cast<CFIndex>(std::strlen(text)), kCFStringEncodingUTF8))
        << "no room for the terminator";
    // ASCII has no codes for the non-ASCII characters, so the whole conversion fails.
    EXPECT_FALSE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingASCII));
    // The maximum size reported for 9 units, plus one byte for the terminator, must reach the 15
    // bytes the real conversion needed, so a buffer sized this way fits this string.
    EXPECT_GE(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1,
              static_cast<CFIndex>(std::strlen(text) + 1));

    // A new object starts with the single reference its creator owns.
    EXPECT_EQ(CFGetRetainCount(string), 1);
    EXPECT_EQ(CFRetain(string), string);
    EXPECT_EQ(CFGetRetainCount(string), 2);
    // Gives back the reference CFRetain added, leaving the count at 1.
    CFRelease(string);
    // A separate object built from the same bytes with an explicit length, so equality and hashing
    // are shown to go by content, not by pointer.
    CFStringRef same = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text),
                                               static_cast<CFIndex>(std::strlen(text)), kCFStringEncodingUTF8, false);
    EXPECT_TRUE(CFEqual(string, same));
    EXPECT_EQ(CFHash(string), CFHash(same));
    EXPECT_EQ(CFGetTypeID(string), CFStringGetTypeID());
    CFRelease(same);
    CFRelease(string);
    EXPECT_EQ(hostmac::LiveObjects(), live) << "the last release frees";

    // The byte 0xC3 opens a two-byte sequence but a space follows it, so the input is not valid
    // UTF-8 and nothing is created; a null result needs no release.
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "bad \xC3 byte", kCFStringEncodingUTF8), nullptr);
    // 0xE9 is above 0x7F and so outside ASCII.
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "\xE9", kCFStringEncodingASCII), nullptr);
    // A high surrogate with no low surrogate after it: creating the string succeeds, and only the
    // conversion to UTF-8 fails.
    const UniChar lone[] = {0xD800};
    CFStringRef broken = CFStringCreateWithCharacters(kCFAllocatorDefault, lone, 1);
    EXPECT_FALSE(CFStringGetCString(broken, buffer, sizeof buffer, kCFStringEncodingUTF8)) << "a lone surrogate";
    CFRelease(broken);
}

TEST_F(MacCoreFoundation, ConstantStringsAreSharedAndNeverFreed) {
    // CFSTR yields one shared object per literal, so two uses of the same text compare equal as
    // pointers.
    CFStringRef empty = CFSTR("");
    EXPECT_EQ(empty, CFSTR(""));
    EXPECT_EQ(CFStringGetLength(empty), 0);
    // After two releases the count of a constant string is still the same, so releasing it does
    // nothing.
    CFIndex count = CFGetRetainCount(empty);
    CFRelease(empty);
    CFRelease(empty);
    EXPECT_EQ(CFGetRetainCount(empty), count);
    // The run-loop mode constant is a string whose content is its own name.
    EXPECT_TRUE(CFEqual(CFSTR("kCFRunLoopDefaultMode"), kCFRunLoopDefaultMode));
}

TEST_F(MacCoreFoundation, NumbersRefuseLossyReads) {
    // Made from an integer (SInt64) or a real (Float64); read in another type.
    struct Case {
        // True makes the number as Float64 from real; false makes it as SInt64 from integer.
        bool madeReal;
        int64_t integer;
        double real;
        CFNumberType read;
        // The expected result of CFNumberGetValue: true only when the value survives the
        // conversion exactly.
        bool lossless;
        double got;  // what the read stores
    } cases[] = {
        {false, 1LL << 40, 0, kCFNumberIntType, false, 0},        // 2^40 does not fit 32 bits
        {true, 0, 1.5, kCFNumberIntType, false, 1},                // a fraction
        {true, 0, -7.0, kCFNumberIntType, true, -7},
        {false, 3, 0, kCFNumberDoubleType, true, 3},
        {false, (1LL << 53) + 1, 0, kCFNumberFloat64Type, false, 9007199254740992.0},
        {true, 0, 1.5, kCFNumberFloat32Type, true, 1.5},
        {true, 0, 0.1, kCFNumberFloat32Type, false, 0.1f},
        {false, 300, 0, kCFNumberSInt8Type, false, 44},
        {false, -1, 0, kCFNumberSInt8Type, true, -1},
        {true, 0, 1e30, kCFNumberSInt64Type, false, 9223372036854775807.0},
    };
    // Worked cases: 300 read as SInt8 keeps its low byte, 300 - 256 = 44, and is reported lossy;
    // 2^53 + 1 read as Float64 rounds to 2^53 = 9007199254740992; 1e30 read as SInt64 stores the
    // largest SInt64, which becomes 2^63 once widened to double.
    for (const Case& c : cases) {
        CFNumberRef number = c.madeReal ? CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &c.real)
                                        : CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &c.integer);
        ASSERT_NE(number, nullptr);
        double got = 0;
        bool lossless = false;
        // Each read type gets a variable of its own width, because CFNumberGetValue writes as many
        // bytes as the requested type holds; the value is then widened to double so one comparison
        // serves every case.
        if (c.read == kCFNumberIntType) {
            int32_t v = 0;
            lossless = CFNumberGetValue(number, c.read, &v);
            got = v;
        } else if (c.read == kCFNumberSInt8Type) {
            int8_t v = 0;
            lossless = CFNumberGetValue(number, c.read, &v);
            got = v;
        } else if (c.read == kCFNumberSInt64Type) {
            int64_t v = 0;
            lossless = CFNumberGetValue(number, c.read, &v);
            got = static_cast<double>(v);
        } else if (c.read == kCFNumberFloat32Type) {
            float v = 0;
            lossless = CFNumberGetValue(number, c.read, &v);
            got = v;
        } else {
            // Double and Float64 both store a double, so the read goes straight into got.
            lossless = CFNumberGetValue(number, c.read, &got);
        }
        EXPECT_EQ(lossless, c.lossless) << c.integer << " " << c.real << " read as " << c.read;
        // A got of 0 skips the value check, so for those cases only the lossless result is
        // compared.
        if (c.got != 0) {
            EXPECT_EQ(got, c.got) << c.integer << " " << c.real << " read as " << c.read;
        }
        CFRelease(number);
    }
    int32_t three = 3;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &three);
    // A number made with kCFNumberIntType reports the sized type SInt32, not the C type it was
    // created with.
    EXPECT_EQ(CFNumberGetType(number), kCFNumberSInt32Type) << "the sized type is kept";
    EXPECT_FALSE(CFNumberIsFloatType(number));
    double threeReal = 3;
    CFNumberRef real = CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &threeReal);
    EXPECT_TRUE(CFEqual(number, real)) << "numbers compare by value";
    // Booleans are their own type, apart from numbers, so the true value does not equal the number
    // 3 either.
    EXPECT_NE(CFGetTypeID(kCFBooleanTrue), CFNumberGetTypeID());
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, number));
    CFRelease(number);
    CFRelease(real);
}

TEST_F(MacCoreFoundation, CollectionsRetainWhatTheyHold) {
    long live = hostmac::LiveObjects();
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "key", kCFStringEncodingUTF8);
    // A second object with the same content as key, so lookups below are by equality and not by
    // identity.
    CFStringRef otherKey = CFStringCreateWithCString(kCFAllocatorDefault, "key", kCFStringEncodingUTF8);
    // Two bytes, 0x00 and 0x01; the explicit length keeps the leading zero byte.
    CFDataRef value = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>("\x00\x01"), 2);
    EXPECT_EQ(CFDataGetLength(value), 2);
    EXPECT_EQ(CFDataGetBytePtr(value)[1], 1);

    // The CFType callbacks make the dictionary retain each key and value it takes in and release
    // them when they are removed or replaced.
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dictionary, key, value);
    // One reference from creation plus one held by the dictionary.
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(value), 2);
    EXPECT_EQ(CFDictionaryGetValue(dictionary, otherKey), value) << "an equal key finds it";
    EXPECT_EQ(CFDictionaryGetCountOfKey(dictionary, otherKey), 1);
    // otherKey equals key, so this replaces the value in the existing entry; the stored key stays
    // key, as the keys read from the copy show.
    CFDictionarySetValue(dictionary, otherKey, kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1) << "setting a held key replaces its value";
    EXPECT_EQ(CFGetRetainCount(value), 1) << "and lets the old one go";

    // The copy takes its own references to key and kCFBooleanTrue, so emptying the original leaves
    // them in the copy.
    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, dictionary);
    CFDictionaryRemoveValue(dictionary, key);
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 0);
    EXPECT_EQ(CFDictionaryGetValue(copy, key), kCFBooleanTrue) << "the copy keeps its members";
    const void* keys[1];
    const void* values[1];
    // Arrays of one suffice because the copy holds exactly one entry.
    CFDictionaryGetKeysAndValues(copy, keys, values);
    EXPECT_EQ(keys[0], key);

    const void* members[] = {key, value};
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, members, 2, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CFArrayGetCount(array), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), value);
    // value was back at 1 after the replacement; the array's CFType callbacks add one.
    EXPECT_EQ(CFGetRetainCount(value), 2);
    // With null callbacks the array keeps bare pointers: it neither retains on append nor releases
    // its members.
    CFMutableArrayRef bare = CFArrayCreateMutable(kCFAllocatorDefault, 0, nullptr);
    CFArrayAppendValue(bare, value);
    EXPECT_EQ(CFGetRetainCount(value), 2) << "without callbacks nothing is retained";

    // Containers go first and release what they hold, then the creator's own references; after all
    // seven the live count must be back at its start.
    for (CFTypeRef object : std::initializer_list<CFTypeRef>{bare, array, copy, dictionary, value, otherKey, key})
        CFRelease(object);
    EXPECT_EQ(hostmac::LiveObjects(), live);
}

TEST_F(MacCoreFoundation, AutoreleasePoolsReleaseWhenDrained) {
    long live = hostmac::LiveObjects();
    // Pools nest: the pool made last is current, so first goes into outer and second into inner.
    NSAutoreleasePool* outer = NSAutoreleasePool::alloc()->init();
    CFDataRef first = CFDataCreate(kCFAllocatorDefault, nullptr, 0);
    first->autorelease();
    NSAutoreleasePool* inner = NSAutoreleasePool::alloc()->init();
    CFDataRef second = CFDataCreate(kCFAllocatorDefault, nullptr, 0);
    // The retain raises second to 2 before autorelease queues it, and the release then leaves the
    // pool's queued reference as the only one.
    second->retain()->autorelease();
    second->release();
    // Four more live objects: the two pools and the two data objects, none freed because no pool
    // has drained yet.
    EXPECT_EQ(hostmac::LiveObjects(), live + 4);
    outer->drain();  // drains the inner pool first
    EXPECT_EQ(hostmac::LiveObjects(), live);
    (void)inner;

    long orphans = hostmac::AutoreleasedWithoutPool();
    // The lambda runs on a new thread that has no pool; join waits for that thread to finish
    // before the counts are read.
    std::thread([] { CFDataCreate(kCFAllocatorDefault, nullptr, 0)->autorelease(); }).join();
    EXPECT_EQ(hostmac::AutoreleasedWithoutPool(), orphans + 1) << "a missing pool is noticed";
    EXPECT_EQ(hostmac::LiveObjects(), live) << "and the object goes with its thread";
}

TEST_F(MacCoreFoundation, UrlsKeepFilePaths) {
    // The last argument marks the path as a folder; the path read back has lost its trailing
    // slash.
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/Users/tester/Desktop/"), kCFURLPOSIXPathStyle, true);
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    EXPECT_EQ(hostmac::Utf8(path), "/Users/tester/Desktop");
    // Only the POSIX style is answered here; asking for an HFS path gives null.
    EXPECT_EQ(CFURLCopyFileSystemPath(url, kCFURLHFSPathStyle), nullptr);
    EXPECT_EQ(CFGetTypeID(url), CFURLGetTypeID());
    CFRelease(path);
    CFRelease(url);
    // The root keeps its single slash, so dropping a trailing slash never empties the path.
    CFURLRef root = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFSTR("/"), kCFURLPOSIXPathStyle, true);
    path = CFURLCopyFileSystemPath(root, kCFURLPOSIXPathStyle);
    EXPECT_EQ(hostmac::Utf8(path), "/");
    CFRelease(path);
    CFRelease(root);
}

TEST_F(MacCoreFoundation, CreationFailsWhenMemoryRunsOut) {
    int32_t one = 1;
    // Arms one failure of CFDataCreate with code 12; the call it hits returns null.
    machine->failures().Fail("CFDataCreate", 12, 1);
    machine->failures().Fail("CFNumberCreate", 12, 1);
    EXPECT_EQ(CFDataCreate(kCFAllocatorDefault, nullptr, 0), nullptr);
    EXPECT_EQ(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &one), nullptr);
    // The single armed CFNumberCreate failure was used by the call above, so this one succeeds and
    // must be released.
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &one);
    EXPECT_NE(number, nullptr) << "only the armed call fails";
    CFRelease(number);
}

}  // namespace
