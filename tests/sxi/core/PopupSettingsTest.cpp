// The list operations of Sxi::OsPopups that both platforms share: the text form, validation of a
// list and comparison. Keys outside the platform's table pass every platform's validation.
#include "sxi/core/PopupSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/Platform.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

namespace OsPopups = Sxi::OsPopups;
using Sxi::Array;
using Sxi::PopupKVP;
using texttest::Utf8;

// Builds an Array<PopupKVP> in the given order, so tests can state lists as brace-enclosed
// key/value pairs.
Array<PopupKVP> List(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    Array<PopupKVP> list;
    for (auto& [key, value] : pairs) list.Append(PopupKVP{key, value});
    return list;
}

TEST(SxiPopupLists, TheTextFormKeepsItsOrderAndRefusesMalformedLists) {
    // Validation differs by platform, so a simulated machine is held for the whole test.
    platform::ScopedMachine machine;
    struct Case {
        const char* text;
        const char* parsed;  // ToText of the result; "" for the empty list
    } cases[] = {
        {"XA=1;XB=2", "XA=1;XB=2"},
        {"XB=2;XA=1", "XB=2;XA=1"},
        {"XA=1;XA=2", ""},
        {"XA=1;", ""},
        {"XA=", ""},
        {"=1", ""},
        {"XA=1=2", ""},
        {"", ""},
        {"disable", ""},
        {" XA=1", " XA=1"},  // nothing is trimmed
    };
    // Each text is parsed and printed again, so a case passes only when the parse keeps every pair
    // in order. Any of these makes the whole list empty: a duplicate key, an empty key or value, a
    // trailing ';', an extra '=', or text without '='.
    for (const Case& c : cases) EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::ParseSettings(c.text))), c.parsed) << c.text;
    EXPECT_EQ(Utf8(OsPopups::ToText(Array<PopupKVP>())), "");
    EXPECT_TRUE(OsPopups::ValidateSettings(List({{"XA", "anything"}})));
}

TEST(SxiPopupLists, ListsCompareByKeyAndExactValueInAnyOrder) {
    auto a = List({{"CMNT", "False"}, {"BTPS", "Auto"}});
    // Order does not matter, but each value must match exactly and both lists must hold the same
    // keys.
    EXPECT_TRUE(OsPopups::AreEqual(a, List({{"BTPS", "Auto"}, {"CMNT", "False"}})));
    EXPECT_FALSE(OsPopups::AreEqual(a, List({{"CMNT", "False"}, {"BTPS", "True"}})));
    EXPECT_FALSE(OsPopups::AreEqual(a, List({{"CMNT", "False"}})));
    EXPECT_FALSE(OsPopups::AreEqual(a, List({{"CMNT", "False"}, {"CNK", "Auto"}})));
    EXPECT_TRUE(OsPopups::AreEqual(Array<PopupKVP>(), Array<PopupKVP>()));
    // PopupKVP's own == ignores the value, unlike AreEqual above.
    EXPECT_TRUE(PopupKVP({"CMNT", "True"}) == PopupKVP({"CMNT", "False"})) << "pairs are equal by key";
    // An empty list compares equal to another empty list, yet it fails validation and counts as
    // having no settings.
    EXPECT_FALSE(OsPopups::ValidateSettings(Array<PopupKVP>()));
    EXPECT_FALSE(OsPopups::HasSettings(Array<PopupKVP>()));
}

}  // namespace
