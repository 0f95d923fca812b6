// sui-expr EXPR [NAME=VALUE...] [--set NAME=VALUE...] [--trace]
//
// Parses EXPR against the framework's global object holding the given properties and prints its
// value, type and expression text. Each --set then changes a property and prints the value again;
// --trace shows the three passes of each change. A VALUE is a literal of the language ('text', 12,
// -3, true) or else taken as plain text. A parse error prints its message and exits with 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/debugoutput.h"
#include "host/win/wide.h"
#include "sui/core/ExpressionParser.h"
#include "sui/win/core/SuiRuntime.h"
#include "tools/support/CommandLine.h"

namespace {

constexpr const char* kSuiExprTool = "sui-expr";
const char kUsage[] = "usage: sui-expr EXPR [NAME=VALUE...] [--set NAME=VALUE...] [--trace]\n";

std::string Utf8(const WCHAR* text, int length) {
    return hostwin::ToUtf8(std::u16string_view(text, static_cast<size_t>(length)));
}

const char* TypeName(const ExpressionValue& value) {
    switch (value.GetType()) {
    case ExpressionValueType::String: return "string";
    case ExpressionValueType::Boolean: return "boolean";
    case ExpressionValueType::Number: return value.IsNaN() ? "number (NaN)" : "number";
    default: return "undefined";
    }
}

// Sets a global property from NAME=VALUE; false for an argument without "=" or a name.
bool Publish(GlobalExpressionPropertyCollection& global, const std::string& assignment) {
    size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    std::u16string name = hostwin::FromUtf8(assignment.substr(0, equals));
    std::u16string value = hostwin::FromUtf8(assignment.substr(equals + 1));
    PropertyValue* property = global.FindOrCreateProperty(name.c_str());
    if (!property) return false;
    ExpressionNodePtr literal = ParseExpressionLiteral(value.c_str(), nullptr);
    if (literal) property->SetFromExpression(literal.get());
    else property->SetString(value.c_str(), static_cast<int>(value.size()));
    return true;
}

void PrintTrace() {
    std::string trace = hostwin::DebugOutputText();
    hostwin::ClearDebugOutput();
    if (!trace.empty()) std::printf("%s", trace.c_str());
}

void PrintValue(const char* label, ExpressionNode& node) {
    const ExpressionValue& value = node.GetValue();
    std::printf("%s%s (%s)\n", label, Utf8(value.GetText(), value.GetTextLength()).c_str(), TypeName(value));
}

}  // namespace

int main(int argc, char** argv) {
    // The expression is the first argument, and "-h" may well be one (h negated): only --help asks.
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) return toolsupport::PrintUsage(kUsage);
    if (argc < 2) return toolsupport::UsageMistake(kSuiExprTool, "no EXPR given");
    std::vector<std::string> given, changes;
    bool trace = false, setting = false;
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--trace") trace = true;
        else if (argument == "--set") setting = true;
        else (setting ? changes : given).push_back(argument);
    }
    if (setting && changes.empty()) return toolsupport::UsageMistake(kSuiExprTool, "--set needs NAME=VALUE after it");

    sim::ScopedMachine machine;
    if (!SuiInitialize(false)) {
        std::fputs("sui-expr: the framework does not start\n", stderr);
        return 70;
    }
    int status = 0;
    {
        GlobalExpressionPropertyCollection& global = *GetSuiGlobalObject();
        for (const std::string& assignment : given) {
            if (!Publish(global, assignment)) {
                SuiUninitialize();
                return toolsupport::UsageMistake(kSuiExprTool, "not NAME=VALUE: " + assignment);
            }
        }
        std::u16string text = hostwin::FromUtf8(argv[1]);
        SuiString error;
        SetExpressionTraceEnabled(trace);
        ExpressionNodePtr node = ParseExpression(text.c_str(), static_cast<int>(text.size()), nullptr, &error);
        if (!node) {
            std::fprintf(stderr, "%s\n", Utf8(error.c_str(), error.GetLength()).c_str());
            status = 1;
        } else {
            if (trace) PrintTrace();
            PrintValue("value: ", *node);
            SuiString expression = node->GetExpressionText();
            std::printf("expression: %s\n", Utf8(expression.c_str(), expression.GetLength()).c_str());
            for (const std::string& change : changes) {
                std::printf("set %s\n", change.c_str());
                if (!Publish(global, change)) {
                    status = toolsupport::UsageMistake(kSuiExprTool, "not NAME=VALUE: " + change);
                    break;
                }
                if (trace) PrintTrace();
                PrintValue("value: ", *node);
            }
        }
        SetExpressionTraceEnabled(false);
    }
    SuiUninitialize();
    return status;
}
