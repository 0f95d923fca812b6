// Foundation's value classes as the framework uses them: numbers, texts with their number
// readings, boxed geometry, arrays, dictionaries and sets of objects.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSSet.h"
#include "host/mac/NSValue.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Same pool arrangement as the other Foundation fixture: MacTest's setup first, then a pool
// drained at TearDown.
class MacFoundationValues : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        pool = NSAutoreleasePool::alloc()->init();
    }
    void TearDown() override { pool->drain(); }
    // Uses stringWithUTF8String, which returns nullptr on bytes that are not valid UTF-8, as the
    // check on "\xC3\x28" relies on.
    static NSString* String(const char* text) { return NSString::stringWithUTF8String(text); }
    NSAutoreleasePool* pool = nullptr;
};

// intValue truncates toward zero (12.9 gives 12, -1.5 gives -1), boolValue is true for any
// non-zero value, and stringValue prints a float at float precision, so 0.1f reads "0.1" and not
// its longer double expansion.
TEST_F(MacFoundationValues, NumbersReadAsCDoesAndWriteTheirShortestText) {
    EXPECT_EQ(NSNumber::numberWithBool(true), kCFBooleanTrue) << "the boolean constants";
    EXPECT_EQ(NSNumber::numberWithDouble(12.9)->intValue(), 12);
    EXPECT_EQ(NSNumber::numberWithDouble(-1.5)->intValue(), -1);
    EXPECT_TRUE(NSNumber::numberWithInt(2)->boolValue());
    EXPECT_FALSE(NSNumber::numberWithDouble(0.0)->boolValue());
    EXPECT_EQ(hostmac::Utf8(NSNumber::numberWithInteger(-42)->stringValue()), "-42");
    EXPECT_EQ(hostmac::Utf8(NSNumber::numberWithFloat(0.1f)->stringValue()), "0.1") << "a float's own precision";
    EXPECT_EQ(hostmac::Utf8(NSNumber::numberWithDouble(0.5)->stringValue()), "0.5");
    // Equality compares values across kinds: the int 3 equals the double 3.0.
    EXPECT_TRUE(NSNumber::numberWithInt(3)->isEqualToNumber(NSNumber::numberWithDouble(3.0)));
    EXPECT_FLOAT_EQ(NSNumber::numberWithInt(7)->floatValue(), 7.0f);
}

// Leading spaces are skipped and reading stops at the first character that cannot continue the
// number, so "12.9" gives 12 as an int and "007" gives 7. "99999999999" overflows an int and
// clamps to 2147483647, while doubleValue keeps it whole. boolValue is true for a leading "y" or
// "T" even though the number read is 0, and false for "0" and for the empty text.
TEST_F(MacFoundationValues, TextsReadTheNumberAtTheirStart) {
    const struct {
        const char* text;
        int intValue;
        double doubleValue;
        bool boolValue;
    } cases[] = {
        {"  42abc", 42, 42, true},      {"-7", -7, -7, true},        {"12.9", 12, 12.9, true},
        {"abc", 0, 0, false},            {"", 0, 0, false},           {"99999999999", 2147483647, 99999999999.0, true},
        {"  yes", 0, 0, true},           {"True", 0, 0, true},        {"007", 7, 7, true},
        {"0", 0, 0, false},
    };
    for (const auto& c : cases) {
        NSString* text = String(c.text);
        EXPECT_EQ(text->intValue(), c.intValue) << c.text;
        EXPECT_DOUBLE_EQ(text->doubleValue(), c.doubleValue) << c.text;
        EXPECT_EQ(text->boolValue(), c.boolValue) << c.text;
    }
    EXPECT_EQ(NSString::stringWithUTF8String("\xC3\x28"), nullptr) << "not UTF-8";
    EXPECT_STREQ(String("caf\xC3\xA9")->UTF8String(), "caf\xC3\xA9");
    // 'B' is code unit 0x42 and 'a' is 0x61, so "B" sorts first; a locale-aware comparison would
    // put "a" first.
    EXPECT_EQ(String("B")->compare(String("a")), -1) << "by code unit, without locale";
    EXPECT_EQ(String("a")->compare(String("a")), 0);
    EXPECT_TRUE(String("abc")->hasPrefix(String("ab")));
    EXPECT_EQ(String("ab")->characterAtIndex(1), u'b');
}

// Each NSValue remembers what it boxes: asking a rectangle for a size or a pointer gives zero or
// null, and a point and a size with the same numbers are not equal.
TEST_F(MacFoundationValues, BoxedGeometryKeepsItsKind) {
    NSValue* rect = NSValue::valueWithRect(NSMakeRect(1, 2, 3, 4));
    EXPECT_TRUE(NSEqualRects(rect->rectValue(), NSMakeRect(1, 2, 3, 4)));
    EXPECT_EQ(rect->sizeValue().width, 0) << "a rectangle is no size";
    EXPECT_TRUE(rect->isEqual(NSValue::valueWithRect(NSMakeRect(1, 2, 3, 4))));
    EXPECT_FALSE(NSValue::valueWithPoint(NSMakePoint(1, 2))->isEqual(NSValue::valueWithSize(NSMakeSize(1, 2))));

    int a = 0, b = 0;
    NSValue* pointer = NSValue::valueWithPointer(&a);
    EXPECT_EQ(pointer->pointerValue(), &a) << "kept as given";
    EXPECT_EQ(rect->pointerValue(), nullptr) << "a rectangle is no pointer";
    EXPECT_TRUE(pointer->isEqual(NSValue::valueWithPointer(&a)));
    EXPECT_FALSE(pointer->isEqual(NSValue::valueWithPointer(&b)));
    // A null pointer and the point (0, 0) hold the same zero bits but differ in kind, so they are
    // not equal.
    EXPECT_FALSE(NSValue::valueWithPointer(nullptr)->isEqual(NSValue::valueWithPoint(NSMakePoint(0, 0))));
}

// The live object count is taken before an inner pool and compared after it is drained; an equal
// count shows each collection retained its members and released them when it went.
TEST_F(MacFoundationValues, CollectionsRetainWhatTheyHoldAndCompareByValue) {
    long before = hostmac::LiveObjects();
    {
        // The inner pool owns every autoreleased object made below, the collections included, so
        // all of them are gone before the count at the end.
        NSAutoreleasePool* inner = NSAutoreleasePool::alloc()->init();
        NSMutableArray* array = NSMutableArray::array();
        array->addObject(String("b"));
        // Inserting at index 0 gives a, b, b; the lookup then finds the first "b" at index 1
        // through isEqual, although it is a different string object.
        array->insertObject(String("a"), 0);
        array->addObject(String("b"));
        EXPECT_EQ(array->count(), 3u);
        EXPECT_EQ(array->indexOfObject(String("b")), 1u) << "by isEqual";
        EXPECT_EQ(array->indexOfObject(String("z")), NSNotFound);
        // removeObject drops both equal "b" entries, leaving only "a".
        array->removeObject(String("b"));
        EXPECT_EQ(array->count(), 1u) << "every equal object goes";
        EXPECT_EQ(hostmac::Utf8(static_cast<NSString*>(array->lastObject())), "a");

        NSMutableDictionary* dictionary = NSMutableDictionary::dictionary();
        dictionary->setObject(NSNumber::numberWithInt(1), String("one"));
        dictionary->setObject(NSNumber::numberWithInt(2), String("one"));
        EXPECT_EQ(dictionary->count(), 1u) << "a key's new value replaces the old";
        EXPECT_EQ(static_cast<NSNumber*>(dictionary->objectForKey(String("one")))->intValue(), 2);
        EXPECT_EQ(dictionary->objectForKey(String("two")), nullptr);
        EXPECT_EQ(dictionary->allKeys()->count(), 1u);
        dictionary->removeObjectForKey(String("one"));
        EXPECT_EQ(dictionary->count(), 0u);

        NSMutableSet* set = NSMutableSet::set();
        set->addObject(String("x"));
        set->addObject(String("x"));
        // The set holds one "x" and the int 5, and the double 5.0 is found as a member because
        // isEqual compares number values.
        set->addObject(NSNumber::numberWithInt(5));
        EXPECT_EQ(set->count(), 2u) << "equal objects are one member";
        EXPECT_TRUE(set->containsObject(NSNumber::numberWithDouble(5.0)));
        set->removeObject(String("x"));
        EXPECT_FALSE(set->containsObject(String("x")));
        EXPECT_EQ(set->allObjects()->count(), 1u);
        inner->drain();
    }
    EXPECT_EQ(hostmac::LiveObjects(), before) << "every member was released with its collection";
}

}  // namespace
