// The seeds and the dictionary of fuzz-sui-markup against the element classes as they are: the
// dictionary holds every registered element name and every property name those classes know (or
// mutations seldom make a whole one), and every seed meant to be read parses with the real classes,
// so that each of its attributes reached a property reader (an unknown name or a value no reader
// takes fails the parse). Seeds whose name holds "bad" or "cycle" are meant to fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "fuzz/sui/win/core/MarkupFuzzDocuments.h"
#include "host/win/wide.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/ElementTypes.h"
#include "sui/win/core/Panels.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

std::string MarkupFuzzFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The quoted entries of a libFuzzer dictionary, with \\, \" and \xNN unescaped.
std::set<std::string> MarkupDictionaryEntries(const std::string& text) {
    std::set<std::string> entries;
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        const size_t open = text.find('"', line);
        if (open < end && text[line] != '#') {
            std::string entry;
            for (size_t i = open + 1; i < end && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < end && text[i + 1] == 'x' && i + 3 < end) {
                    entry += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                } else if (text[i] == '\\' && i + 1 < end) {
                    entry += text[++i];
                } else {
                    entry += text[i];
                }
            }
            entries.insert(entry);
        }
        line = end + 1;
    }
    return entries;
}

class MarkupFuzzSeeds : public elementtest::ElementsTest {
protected:
    void TearDown() override {
        SuiSetResourceDataProvider(nullptr);
        ElementsTest::TearDown();
    }
};

TEST_F(MarkupFuzzSeeds, TheDictionaryNamesEveryElementAndEveryPropertyTheyKnow) {
    const std::set<std::string> entries =
        MarkupDictionaryEntries(MarkupFuzzFileBytes(std::filesystem::path(SXI_SOURCE_DIR) / "fuzz/dictionaries/fuzz-sui-markup.dict"));
    std::set<std::string> missing;
    ASSERT_GT(GetElementTypeCount(), 40);
    for (int type = 0; type < GetElementTypeCount(); ++type) {
        const std::u16string name = GetElementTypeName(type);
        if (!entries.count(hostwin::ToUtf8(name))) missing.insert(hostwin::ToUtf8(name));
        std::unique_ptr<Element> element(LookupElementFactory(name.c_str())());
        ASSERT_NE(element, nullptr) << hostwin::ToUtf8(name);
        NameList names;
        element->EnumeratePropertyNames(names);
        for (int i = 0; i < names.GetCount(); ++i) {
            const std::string property = hostwin::ToUtf8(names.Get(i));
            if (!entries.count(property)) missing.insert(property);
        }
    }
    std::string list;
    for (const std::string& name : missing) list += "\n\"" + name + "\"";
    EXPECT_TRUE(missing.empty()) << "not in fuzz/dictionaries/fuzz-sui-markup.dict:" << list;
}

TEST_F(MarkupFuzzSeeds, EverySeedMeantToBeReadParsesWithTheRealClasses) {
    SuiSetResourceDataProvider(&fuzzsupport::ServeMarkupDocument);
    GetSuiGlobalObject()->SetBoolean(u"Shown", true);
    int read = 0;
    const std::filesystem::path seeds = std::filesystem::path(SXI_SOURCE_DIR) / "fuzz/seeds/fuzz-sui-markup";
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string name = entry.path().filename().string();
        if (name.find("bad") != std::string::npos || name.find("cycle") != std::string::npos) continue;
        std::string& seed = fuzzsupport::MarkupInput();
        seed = MarkupFuzzFileBytes(entry.path());
        ElementParser parser;
        std::unique_ptr<Element> root(parser.ParseBuffer(seed.data(), seed.size(), nullptr));
        EXPECT_NE(root, nullptr) << name << ": " << hostwin::ToUtf8(parser.GetErrorText());
        ++read;
    }
    EXPECT_GE(read, 8);
}

}  // namespace
