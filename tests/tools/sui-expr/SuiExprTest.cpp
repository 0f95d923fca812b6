/*
 * Runs the sui-expr tool as a separate process and checks its exact text output. That output is an
 * expression's value and type, then its fully parenthesised form, then a new value after each
 * assignment that follows --set. The tests also check the trace of the three passes and the exit
 * codes: 1 for a parse error and 2 for malformed arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Command.h"

namespace {

// The tool's path comes from the SUI_EXPR_PATH macro, and "2>&1" folds error messages into the
// returned text so a parse error can be compared as output. The exit code lands in status.
std::string RunTool(const std::string& arguments, int* status) {
    return testsupport::RunCommand(std::string(SUI_EXPR_PATH) + " " + arguments + " 2>&1", status);
}

TEST(SuiExpr, PrintsValueTypeAndTextThenFollowsEachChange) {
    int status = -1;
    // With x=5, 5 + 1 > 2 gives "big 5". After --set, each argument is echoed as "set ..." and
    // followed by a fresh value: x=1 makes 2 > 2 false, so "small"; x='9' gives "big 9"; x=MinInt
    // gives "small".
    std::string output = RunTool("\"x + 1 > 2 ? Concat('big ', x) : 'small'\" x=5 --set x=1 \"x='9'\" x=MinInt", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output,
              "value: big 5 (string)\n"
              "expression: (((x + 1) > 2) ? Concat(\"big \", x) : \"small\")\n"
              "set x=1\nvalue: small (string)\n"
              "set x='9'\nvalue: big 9 (string)\n"
              "set x=MinInt\nvalue: small (string)\n");
    // The expected 2 is Ann's length 3 plus n, so 0xFFFFFFFF is read as -1. Method-call syntax
    // prints as a plain function call.
    output = RunTool("\"name.GetLength() + n\" name=Ann n=0xFFFFFFFF", &status);
    EXPECT_EQ(output, "value: 2 (number)\nexpression: (GetLength(name) + n)\n");
    // Dividing by zero and an unset name still evaluate without failing; the comparison just comes
    // out false.
    output = RunTool("\"1 / 0 == missing\"", &status);
    EXPECT_EQ(output, "value: false (boolean)\nexpression: ((1 / 0) == missing)\n");
}

TEST(SuiExpr, TraceShowsTheThreePasses) {
    int status = -1;
    std::string output = RunTool("\"a * 2\" a=3 --set a=4 --trace", &status);
    EXPECT_EQ(status, 0);
    for (const char* part : {"BEGIN PASS 1", "Invalidated.", "BEGIN PASS 2", "An input changed, recomputing value...",
                             "BEGIN PASS 3", "; (a * 2); 8] - Revalidated.", "value: 8 (number)"})
        EXPECT_NE(output.find(part), std::string::npos) << part << " in:\n" << output;
}

TEST(SuiExpr, AParseErrorPrintsItsMessageAndFails) {
    int status = -1;
    EXPECT_EQ(RunTool("\"Concat('a', 'b'\"", &status), "Expected ',' between function call arguments.\n");
    EXPECT_EQ(status, 1);
    // --set with nothing after it, and an argument without '=', are usage errors with status 2,
    // apart from a parse error's 1.
    RunTool("\"1\" --set", &status);
    EXPECT_EQ(status, 2);
    RunTool("\"1\" novalue", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
