#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "sxi/core/Guid.h"
#include "sxi/core/OsVersion.h"
#include "sxi/core/Version.h"
#include "tests/support/Platform.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::Guid;
using Sxi::OsVersion;
using Sxi::String;
using Sxi::Version;
using texttest::Units;

constexpr const char16_t* kText = u"6B29FC40-CA47-1067-B31D-00DD010662DA";

TEST(Guid, ParseAcceptsExactlyTheTwoForms) {
    Guid plain = Guid::Parse(kText);
    EXPECT_FALSE(plain.IsNull());
    EXPECT_EQ(Guid::Parse(u"{6b29fc40-ca47-1067-b31d-00dd010662da}"), plain);
    EXPECT_EQ(Units(Guid::Parse(u"6b29fc40-ca47-1067-b31d-00dd010662da").ToString()), kText) << "upper case out";
    EXPECT_EQ(Units(plain.ToString(1)), u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    for (const char16_t* bad : {u"6B29FC40CA47-1067-B31D-00DD010662DA-", u"{6B29FC40-CA47-1067-B31D-00DD010662DA",
                                u"6B29FC40-CA47-1067-B31D-00DD010662DA}", u" 6B29FC40-CA47-1067-B31D-00DD010662D",
                                u"6B29FC40-CA47-1067-B31D-00DD010662DG", u"6B29FC40-CA47-1067-B31D 00DD010662DA",
                                u"0x29FC40-CA47-1067-B31D-00DD010662DA", u"", u"{}"})
        EXPECT_TRUE(Guid::Parse(bad).IsNull()) << texttest::Utf8(String(bad));
}

TEST(Guid, NullForms) {
    Guid none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(Units(none.ToString()), u"00000000-0000-0000-0000-000000000000");
    uint8_t zeros[16] = {};
    Guid zero(zeros);
    EXPECT_TRUE(zero.IsNull());
    EXPECT_EQ(zero, none) << "16 zero bytes equal the empty Guid";
    EXPECT_NE(zero, Guid::Parse(kText));
    EXPECT_TRUE(Guid::FromBytes(zeros, 15).Bytes().IsNull());
    EXPECT_TRUE(Guid::FromBytes(nullptr, 16).Bytes().IsNull());
    EXPECT_TRUE(Guid(static_cast<const uint8_t*>(nullptr)).Bytes().IsNull());
    Guid ensured = none.EnsureBytes();
    EXPECT_EQ(none.Bytes().Size(), 16);
    EXPECT_EQ(ensured.Bytes().Size(), 16);
    EXPECT_TRUE(none.Bytes().IsReadOnly());
    EXPECT_TRUE(none.IsNull());
}

TEST(Guid, CreateGivesNewIdentifiersOrNullOnFailure) {
    platform::ScopedMachine machine;
    std::set<std::u16string> seen;
    for (int i = 0; i < 100; ++i) seen.insert(Units(Guid::Create().ToString()));
    EXPECT_EQ(seen.size(), 100u);
    platform::Fail(*machine, platform::kNewGuidFails, 1);
    EXPECT_TRUE(Guid::Create().IsNull());
    EXPECT_FALSE(Guid::Create().IsNull());
}

TEST(Version, ParseAndText) {
    const struct {
        const char* text;
        Version expected;
    } cases[] = {
        {"6.1.7601", Version(6, 1, 7601, 0)}, {"1.x.3", Version(1, 0, 3, 0)},
        {"1.2.3.4.5", Version(1, 2, 3, 4)},   {"1.-2", Version(1, 0, 0, 0)},
        {"01.2", Version(0, 2, 0, 0)},         {"", Version()},
        {"2147483647", Version(2147483647, 0, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(Version::Parse(c.text), c.expected) << c.text;
    EXPECT_EQ(Units(Version(0, 7, 14212, 1).ToString()), u"0.7.14212.1");
    EXPECT_EQ(Units(Version().ToString()), u"0.0.0.0");
    EXPECT_EQ(Units(Version(4294967295u, 0, 0, 1).ToString()), u"4294967295.0.0.1");
    EXPECT_TRUE(Version().IsNull());
    EXPECT_EQ(Version::Compare(Version(1, 2, 3, 4), Version(1, 2, 4, 0)), -1);
    EXPECT_EQ(Version::Compare(Version(2, 0, 0, 0), Version(1, 9, 9, 9)), 1);
    EXPECT_EQ(Version::Compare(Version(0x80000000u, 0, 0, 0), Version(1, 0, 0, 0)), 1) << "unsigned";
    EXPECT_EQ(Version::Compare(Version(1, 2, 3, 4), Version(1, 2, 3, 4)), 0);
}

TEST(OsVersion, ParseTextAndOrder) {
    OsVersion xp = OsVersion::Parse("5.1.3.0.2600");
    EXPECT_EQ(xp, OsVersion(5, 1, 3, 0, 2600));
    EXPECT_EQ(xp.Build(), 2600);
    EXPECT_EQ(OsVersion::Parse("70000.1"), OsVersion(0, 1, 0, 0, 0));
    EXPECT_EQ(OsVersion::Parse("6.1.-1"), OsVersion(6, 1, 0, 0, 0));
    EXPECT_EQ(Units(OsVersion(6, 0, 0, 0, 6000).ToString()), u"6.0.0.0.6000");
    EXPECT_EQ(Units(OsVersion(6, 1, 0, 0, 0).ToString()), u"6.1");
    EXPECT_EQ(Units(OsVersion().ToString()), u"0");
    EXPECT_EQ(Units(xp.ToString()), u"5.1.3.0.2600");

    EXPECT_LT(OsVersion(6, 0, 0, 0, 0), OsVersion(6, 0, 1, 0, 0));
    EXPECT_LT(OsVersion(5, 2, 0, 0, 0), OsVersion(6, 0, 0, 0, 0));
    EXPECT_EQ(OsVersion::Compare(OsVersion(6, 1, 0, 0, 7601), OsVersion(6, 1, 0, 0, 7600)), 1);
    EXPECT_TRUE(OsVersion(6, 1, 1, 0, 7601) >= OsVersion(6, 0, 0, 0, 0)) << "Windows 7 counts as Vista or later";

    if constexpr (platform::kIsMac) {
        // Mac kinds are the minor number of Mac OS X 10.1 to 10.8.
        EXPECT_EQ(OsVersion::FromKind(5, 2, 0), OsVersion(10, 5, 2, 0, 0));
        EXPECT_EQ(OsVersion::FromKind(8, 0, 0), OsVersion(10, 8, 0, 0, 0));
        EXPECT_EQ(OsVersion::FromKind(9, 2, 0), OsVersion(0, 0, 2, 0, 0));
        EXPECT_EQ(OsVersion::FromKind(0, 0, 0), OsVersion());
    } else {
        EXPECT_EQ(OsVersion::FromKind(5, 2, 0), OsVersion(6, 0, 2, 0, 0));
        EXPECT_EQ(OsVersion::FromKind(9, 2, 0), OsVersion(0, 0, 2, 0, 0));
        EXPECT_EQ(OsVersion::FromKind(2, 3, 0), OsVersion(5, 1, 3, 0, 0));
        EXPECT_EQ(OsVersion::FromKind(7, 0, 0), OsVersion(6, 2, 0, 0, 0));
    }
    EXPECT_EQ(OsVersion::FromVersion(Version(6, 1, 1, 0)), OsVersion(6, 1, 1, 0, 0));
    EXPECT_TRUE(OsVersion().IsNull());
}

}  // namespace
