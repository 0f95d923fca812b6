// The input rules of the setup's pages.
#include "setup/steps/InputRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds an ASCII string of count copies of c, for the length bounds below.
Sxi::String InputRulesRepeat(char c, int count) { return Sxi::String::FromAscii(std::string(static_cast<size_t>(count), c).c_str()); }

struct RuleCase {
    const char* name;
    Sxi::String text;
    bool validSsid;
    bool validWirelessPassword;
};

// The table pins down two sets of rules. An SSID is 1 to 32 printable ASCII characters, from blank
// to '~'. A wireless key is 8 to 63 printable ASCII characters without '/', '<' or '>'. Tab, DEL
// and any non-ASCII character fail both.
TEST(InputRules, TextsAreCheckedByLengthAndCharacter) {
    const RuleCase cases[] = {
        {"empty", "", false, false},
        {"one character", "a", true, false},
        {"32 characters", InputRulesRepeat('s', 32), true, true},
        {"33 characters", InputRulesRepeat('s', 33), false, true},
        {"7 characters", InputRulesRepeat('k', 7), true, false},
        {"8 characters", InputRulesRepeat('k', 8), true, true},
        {"63 characters", InputRulesRepeat('k', 63), false, true},
        {"64 characters", InputRulesRepeat('k', 64), false, false},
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

// The length checks take a plain count, and a negative count is rejected like zero.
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

// The administrator password takes any printable character, the key's forbidden ones included;
// letters and digits are advice only.
TEST(InputRules, RouterPasswordsLettersAndDigits) {
    const struct {
        const char* name;
        Sxi::String text;
        bool validRouterPassword, letter, digit;
    } cases[] = {
        {"empty", "", false, false, false},
        {"one digit", "7", true, false, true},
        {"63 characters", InputRulesRepeat('p', 63), true, true, false},
        {"64 characters", InputRulesRepeat('p', 64), false, true, false},
        {"slash and brackets", "</>", true, false, false},
        {"letters at both ends of the alphabet", "aZ", true, true, false},
        {"neighbours of the letters and digits", "@[`{/:", true, false, false},
        {"non-ASCII letter and digit", Sxi::String(u"é٣"), false, false, false},
        {"a tab", "ab\t12", false, true, true},
    };
    // The tab case fails validity yet still reports a letter and a digit, so ContainsLetter and
    // ContainsDigit do not depend on validity. Only ASCII A–Z, a–z and 0–9 count. The neighbours
    // '@', '[', '`', '{', '/' and ':' do not count, and neither do a non-ASCII letter or digit.
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidRouterPassword(c.text), c.validRouterPassword) << c.name;
        // A router password's length must fall between 1 and 63 characters, both ends included,
        // whatever the text holds.
        EXPECT_EQ(IsValidRouterPasswordLength(c.text.Length()), c.text.Length() >= 1 && c.text.Length() <= 63) << c.name;
        EXPECT_EQ(ContainsLetter(c.text), c.letter) << c.name;
        EXPECT_EQ(ContainsDigit(c.text), c.digit) << c.name;
    }
}

// The ISP's credentials take any character; only the length counts (in UTF-16 units).
TEST(InputRules, PppCredentialsCountOnlyTheirLength) {
    const struct {
        const char* name;
        Sxi::String text;
        bool valid;
    } cases[] = {
        {"empty", "", false},
        {"one blank", " ", true},
        {"63 characters", InputRulesRepeat('u', 63), true},
        {"64 characters", InputRulesRepeat('u', 64), false},
        {"63 non-ASCII characters", Sxi::String(std::u16string(63, u'\u00fc').c_str()), true},
        {"a tab and brackets", "a\t</>", true},
    };
    // The PPP username and PPP password follow the same rule. For example, 63 'ü' count as 63
    // UTF-16 units and pass, while 64 ASCII characters fail.
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidPppUsername(c.text), c.valid) << c.name;
        EXPECT_EQ(IsValidPppPassword(c.text), c.valid) << c.name;
    }
}

}  // namespace
