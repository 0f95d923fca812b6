// The LAN step's random proposals: passwords over the alphabet, word lists read by their byte-order
// mark and the drawing of two words, with the random source failing; and the shipped English lists.
#include "setup/steps/RandomProposals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host/win/crypt.h"
#include "setup/steps/InputRules.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::Utf8;

// The UTF-8 byte-order mark, which ReadWordList needs at the start of a list; every UTF-8 list
// below is prefixed with it.
constexpr char kRandomProposalsBomUtf8[] = "\xEF\xBB\xBF";

// Lists are written to the simulated machine's disk at the path that app.GetLocaleResourceFile
// gives. ReadWordList and GenerateRandomWordCombination then find them there by name.
class RandomProposals : public setuptest::EngineTest {
protected:
    // A word list in the UI language's folder (machine path), its bytes as given.
    void PutList(const char* name, const std::string& bytes) {
        // Each call replaces the file's bytes, so one file name can be reused with different
        // contents case after case.
        machine->disk().WriteFile(Utf8(app.GetLocaleResourceFile(name)), bytes);
    }
};

TEST_F(RandomProposals, PasswordsUseOnlyTheAlphabet) {
    const std::string alphabet = kPasswordAlphabet;
    // The alphabet has 54 characters, and the next line checks that none of the nine listed
    // characters is among them.
    ASSERT_EQ(alphabet.size(), 54u);
    for (char missing : std::string("ilIOS0150")) EXPECT_EQ(alphabet.find(missing), std::string::npos) << missing;
    std::set<char> seen;
    // Forty rounds of ten characters make 400 draws, and every character drawn must come from the
    // alphabet.
    for (int round = 0; round < 40; ++round) {
        const std::string password = Utf8(GenerateRandomPassword(10, kPasswordAlphabet));
        ASSERT_EQ(password.size(), 10u);
        for (char c : password) {
            EXPECT_NE(alphabet.find(c), std::string::npos) << c;
            seen.insert(c);
        }
    }
    // More than 40 of the 54 characters must come up, so the draws are spread over the alphabet
    // rather than a few characters.
    EXPECT_GT(seen.size(), 40u) << "400 draws reach most of the alphabet";
    // The length is taken as 8 bits: 266 is 256 + 10, so asking for 266 yields 10 characters.
    EXPECT_EQ(GenerateRandomPassword(266, kPasswordAlphabet).Length(), 10) << "an 8-bit count";
    // An empty alphabet gives an empty password.
    EXPECT_TRUE(GenerateRandomPassword(10, Sxi::String()).IsEmpty());
}

TEST_F(RandomProposals, WordListsAreReadByTheirByteOrderMark) {
    // A final break leaves a trailing empty line, CRLF is one break and a lone CR ends a line too.
    // Spaces stay, UTF-16 in either byte order is decoded by its mark, and a file with no mark
    // reads as no lines. The UTF-16 strings take an explicit length of 10 because they contain NUL
    // bytes.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"utf8 lf", std::string(kRandomProposalsBomUtf8) + "One\nTwo\n", {"One", "Two", ""}},
        {"utf8 crlf, no final break", std::string(kRandomProposalsBomUtf8) + "One\r\nTwo", {"One", "Two"}},
        {"lone cr and blank lines", std::string(kRandomProposalsBomUtf8) + "One\r\rTwo\r", {"One", "", "Two", ""}},
        {"kept as they stand", std::string(kRandomProposalsBomUtf8) + " Spaced \n", {" Spaced ", ""}},
        {"utf16le", std::string("\xFF\xFE" "A\0b\0\n\0C\0", 10), {"Ab", "C"}},
        {"utf16be", std::string("\xFE\xFF\0A\0\r\0\n\0B", 10), {"A", "B"}},
        {"no byte-order mark", "One\nTwo\n", {}},
        {"empty file", "", {}},
    };
    // All cases reuse one file name, each overwriting the one before.
    for (const auto& c : cases) {
        PutList("case.dict", c.bytes);
        const Sxi::Array<Sxi::String> lines = ReadWordList(app.GetLocaleResourceFile("case.dict"));
        std::vector<std::string> read;
        // Each Sxi::String is turned into UTF-8 so the result compares with the expected
        // std::strings.
        for (uint32_t i = 0; i < lines.Count(); ++i) read.push_back(Utf8(lines[i]));
        EXPECT_EQ(read, c.lines) << c.name;
    }
    // A file that does not exist reads as an empty list, like one without a mark.
    EXPECT_EQ(ReadWordList(app.GetLocaleResourceFile("missing.dict")).Count(), 0u);
}

TEST_F(RandomProposals, TwoWordsAreJoinedAndEmptyLinesNeverChosen) {
    // The first list has Red and Blue among empty lines, and the second has Fox followed by two
    // empty lines. So only RedFox and BlueFox can come out, and 60 draws must reach both.
    PutList("first.dict", std::string(kRandomProposalsBomUtf8) + "\nRed\n\n\nBlue\n");
    PutList("second.dict", std::string(kRandomProposalsBomUtf8) + "Fox\r\n\r\n");
    std::set<std::string> made;
    for (int round = 0; round < 60; ++round) made.insert(Utf8(GenerateRandomWordCombination("first.dict", "second.dict")));
    EXPECT_EQ(made, (std::set<std::string>{"RedFox", "BlueFox"}));
}

TEST_F(RandomProposals, NoWordOrNoRandomnessGivesNothingAndNeverLoops) {
    PutList("words.dict", std::string(kRandomProposalsBomUtf8) + "Word\n");
    PutList("blank.dict", std::string(kRandomProposalsBomUtf8) + "\n\r\n\n");
    PutList("plain.dict", "Word\n");
    // Only the first 256 lines can be picked: a word on line 257 is unreachable.
    PutList("late.dict", std::string(kRandomProposalsBomUtf8) + std::string(256, '\n') + "Late\n");
    // Each bad list is tried as either half: one with only empty lines, one without a mark, a
    // missing one and one whose only word lies beyond the reachable lines. Each must give an empty
    // result and return.
    for (const char* list : {"blank.dict", "plain.dict", "missing.dict", "late.dict"}) {
        EXPECT_TRUE(GenerateRandomWordCombination("words.dict", list).IsEmpty()) << list;
        EXPECT_TRUE(GenerateRandomWordCombination(list, "words.dict").IsEmpty()) << list;
    }
    // One list may serve as both halves.
    EXPECT_EQ(Utf8(GenerateRandomWordCombination("words.dict", "words.dict")), "WordWord");

    // The random source fails once with NTE_FAIL, and the word draw then gives an empty result.
    machine->failures().Fail("CryptGenRandom", NTE_FAIL, 1);
    EXPECT_TRUE(GenerateRandomWordCombination("words.dict", "words.dict").IsEmpty());
    // The failure is armed again because the word draw used up the first one; the password is then
    // empty, not shortened.
    machine->failures().Fail("CryptGenRandom", NTE_FAIL, 1);
    EXPECT_TRUE(GenerateRandomPassword(10, kPasswordAlphabet).IsEmpty());
}

// The English lists the program ships: every drawn name is a valid network name and every drawn
// guest key a valid Wi-Fi key.
TEST_F(RandomProposals, TheShippedListsMakeValidNamesAndKeys) {
    // The real English (1033) lists are read from the source tree, not from the simulated disk.
    const std::string folder = std::string(SXI_SOURCE_DIR) + "/apps/win/resources/lcid/1033/";
    for (const char* name : {"ssid.first.words.dict", "ssid.second.words.dict", "guest.password.first.words.dict",
                             "guest.password.second.words.dict"}) {
        std::ifstream file(folder + name, std::ios::binary);
        ASSERT_TRUE(file) << name;
        std::stringstream bytes;
        bytes << file.rdbuf();
        // rfind from position 0 only matches at offset 0, so this checks that the file begins with
        // the mark.
        ASSERT_EQ(bytes.str().rfind(kRandomProposalsBomUtf8, 0), 0u) << name << " starts with the UTF-8 mark";
        // Copies the real bytes onto the simulated disk so the generator draws from them.
        PutList(name, bytes.str());
        // The count includes empty lines, since ReadWordList keeps them.
        EXPECT_GE(ReadWordList(app.GetLocaleResourceFile(name)).Count(), 60u) << name;
    }
    // Fifty draws of each pair must all pass the validators from the input rules.
    for (int round = 0; round < 50; ++round) {
        const Sxi::String ssid = GenerateRandomWordCombination("ssid.first.words.dict", "ssid.second.words.dict");
        EXPECT_TRUE(IsValidSsid(ssid)) << Utf8(ssid);
        const Sxi::String key =
            GenerateRandomWordCombination("guest.password.first.words.dict", "guest.password.second.words.dict");
        EXPECT_TRUE(IsValidWirelessPassword(key)) << Utf8(key);
    }
}

}  // namespace
