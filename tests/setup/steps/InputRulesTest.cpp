// The input rules of the setup's pages.
#include "setup/steps/InputRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Sxi::String Repeat(char c, int count) { return Sxi::String::FromAscii(std::string(static_cast<size_t>(count), c).c_str()); }

struct RuleCase {
    const char* name;
    Sxi::String text;
    bool validSsid;
    bool validWirelessPassword;
};

TEST(InputRules, TextsAreCheckedByLengthAndCharacter) {
    const RuleCase cases[] = {
        {"empty", "", false, false},
        {"one character", "a", true, false},
        {"32 characters", Repeat('s', 32), true, true},
        {"33 characters", Repeat('s', 33), false, true},
        {"7 characters", Repeat('k', 7), true, false},
        {"8 characters", Repeat('k', 8), true, true},
        {"63 characters", Repeat('k', 63), false, true},
        {"64 characters", Repeat('k', 64), false, false},
        {"blanks and tilde are printable", " a~ b ", true, false},
        {"all printable", " !\"#$%&'()*+,-.0123456789:;=?@AZaz[\\]^_`{|}~", false, true},
        {"a tab", "Home\tNet", false, false},
        {"a slash in a key", "abcd/efgh", true, false},
        {"angle brackets in a key", "abcd<efgh>", true, false},
        {"non-ASCII letter", Sxi::String(u"Caf\u00e9 Net 1"), false, false},
        {"DEL", Sxi::String(u"abcdefg\u007f"), false, false},
        {"NUL", Sxi::String(u"abcdefgh\u0000x", 10), false, false},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(IsValidSsid(c.text), c.validSsid) << c.name;
        EXPECT_EQ(IsValidWirelessPassword(c.text), c.validWirelessPassword) << c.name;
    }
}

TEST(InputRules, LengthRulesHaveTheirBounds) {
    const struct {
        int32_t length;
        bool ssid;
        bool wirelessPassword;
    } cases[] = {{-1, false, false}, {0, false, false}, {1, true, false}, {7, true, false}, {8, true, true},
                 {32, true, true},   {33, false, true}, {63, false, true}, {64, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidSsidLength(c.length), c.ssid) << c.length;
        EXPECT_EQ(IsValidWirelessPasswordLength(c.length), c.wirelessPassword) << c.length;
    }
}

}  // namespace
