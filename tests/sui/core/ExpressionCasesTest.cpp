// The shared table of expression cases (tests/sui/common/expression-cases.txt), run against the
// global object on each platform, with the round trip of every expression that parses.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sui/core/ExpressionParser.h"
#include "tests/sui/core/CoreTestSupport.h"

namespace {

// One line of the table: its number, for traces, the expression, the expected text and
// name=literal pairs set on the global object before the case runs.
struct ExpressionCase {
    int line = 0;
    std::string expression;
    std::string expected;
    std::vector<std::pair<std::string, std::string>> given;  // name, literal
};

// Removes spaces and tabs at both ends, so "  a b\t" becomes "a b" and an all-blank line becomes
// empty.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Reads lines of the form "expression => expected | given a=1; b=2"; a line without "=>" is all
// expression, with an empty expected text.
std::vector<ExpressionCase> LoadCases() {
    // A missing file yields no cases, which the size check in the test catches.
    std::ifstream file(std::string(SXI_SOURCE_DIR) + "/tests/sui/common/expression-cases.txt");
    std::vector<ExpressionCase> cases;
    std::string line;
    // The number counts every line, skipped ones too, so traces point at real lines of the file.
    for (int number = 1; std::getline(file, line); ++number) {
        // Only a '#' in the first column marks a comment; an indented '#' does not.
        if (Trim(line).empty() || line[0] == '#') continue;
        ExpressionCase c;
        c.line = number;
        size_t arrow = line.find("=>");
        c.expression = Trim(line.substr(0, arrow));
        std::string rest = arrow == std::string::npos ? "" : line.substr(arrow + 2);
        size_t given = rest.find("| given ");
        c.expected = Trim(rest.substr(0, given));
        if (given != std::string::npos) {
            // Skips the 8 characters of "| given ".
            std::stringstream list(rest.substr(given + 8));
            std::string item;
            while (std::getline(list, item, ';')) {
                size_t equals = item.find('=');
                // An item without '=' gets the whole item as both name and literal, since npos + 1
                // wraps to 0.
                c.given.emplace_back(Trim(item.substr(0, equals)), Trim(item.substr(equals + 1)));
            }
        }
        cases.push_back(c);
    }
    return cases;
}

using coretest::Text;
using coretest::Utf8;
using coretest::Wide;

// The value of a literal in the language's own syntax.
ExpressionValue LiteralValue(const std::string& literal) {
    SuiString error;
    ExpressionNodePtr node = ParseExpressionLiteral(Wide(literal).c_str(), &error);
    // A literal that does not parse records a failure and gives a default value.
    EXPECT_TRUE(node) << literal << ": " << Utf8(Text(error));
    ExpressionValue value;
    if (node) value.CopyFrom(&node->GetValue());
    return value;
}

// NaN numbers read as "nan"; any other value reads as its type word followed by its text.
std::string Describe(const ExpressionValue& value) {
    std::string text = Utf8(std::u16string(value.GetText(), static_cast<size_t>(value.GetTextLength())));
    switch (value.GetType()) {
    case ExpressionValueType::Undefined: return "undefined";
    case ExpressionValueType::Boolean: return "boolean " + text;
    case ExpressionValueType::Number: return value.IsNaN() ? "nan" : "number " + text;
    case ExpressionValueType::String: return "string '" + text + "'";
    }
    return "?";
}

// The expected value in the same words as Describe.
std::string DescribeExpected(const std::string& expected) {
    // After "string ", the text is a literal in the language's own syntax, so it is parsed and
    // described; every other expected text is compared as written.
    if (expected.rfind("string ", 0) == 0) return Describe(LiteralValue(expected.substr(7)));
    return expected;
}

class ExpressionCasesTest : public coretest::CoreTest {};

TEST_F(ExpressionCasesTest, EveryCaseOfTheSharedTable) {
    std::vector<ExpressionCase> cases = LoadCases();
    ASSERT_GT(cases.size(), 100u) << "the table was not found or is cut short";
    for (const ExpressionCase& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.expression);
        // The global object is fetched again for each case because the core is restarted after
        // every case.
        GlobalExpressionPropertyCollection* global = GetSuiGlobalObject();
        ASSERT_NE(global, nullptr);
        for (const auto& [name, literal] : c.given)
            global->SetExpression(Wide(name).c_str(), ParseExpressionLiteral(Wide(literal).c_str(), nullptr).get());

        SuiString error;
        ExpressionNodePtr node = ParseExpression(Wide(c.expression).c_str(), nullptr, &error);
        // For an "error " case, the rest of the text must equal the parser's message exactly.
        if (c.expected.rfind("error ", 0) == 0) {
            EXPECT_FALSE(node);
            EXPECT_EQ(Utf8(Text(error)), c.expected.substr(6));
        } else if (!node) {
            ADD_FAILURE() << "does not parse: " << Utf8(Text(error));
        } else {
            EXPECT_TRUE(error.IsEmpty());
            EXPECT_EQ(Describe(node->GetValue()), DescribeExpected(c.expected));
            // Round trip: the written form parses back to this very node.
            SuiString text = node->GetExpressionText();
            ExpressionNodePtr again = ParseExpression(text.c_str(), nullptr, &error);
            // Pointers are compared, so parsing the written form must give back the very same
            // node.
            EXPECT_EQ(again.get(), node.get()) << Utf8(Text(text)) << ": "
                                               << Utf8(Text(error));
        }
        // Released before the core stops, so that after the stop no node may remain.
        node.Reset();
        SuiCoreStop();  // a fresh global object for the next case
        EXPECT_EQ(GetExpressionNodeCount(), 0);
        // A failed restart ends the test; TearDown then stops the core.
        ASSERT_TRUE(SuiCoreStart());
    }
}

}  // namespace
