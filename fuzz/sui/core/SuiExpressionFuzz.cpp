// Arbitrary text (UTF-8) parsed as a binding expression against a global object with a few
// properties. A parse either gives a tree, whose value can be read, which follows a change of a
// property and whose written form parses back to the very same node, or fails with exactly one
// message of the language's list. Every node is gone once the framework shuts down.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/core/ExpressionParser.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiText.h"

namespace {

using fuzzsupport::Check;

bool IsKnownMessage(const SuiString& message) {
    static const char16_t* const fixed[] = {
        u"Invalid token.", u"Invalid number literal.", u"Unterminated string literal.",
        u"Invalid unicode escape sequence in string literal.", u"String literals cannot contain embedded null characters.",
        u"Invalid escape sequence in string literal.", u"Empty expression.", u"Extra token after expression.",
        u"Unexpected token.", u"Missing ')'.", u"Expected ':'.", u"Incorrect number of arguments to function call.",
        u"Expected ',' between function call arguments.", u"Expected function call.", u"Out of memory.",
        u"Expression is too long.", u"Expression is nested too deeply.",
    };
    for (const char16_t* text : fixed)
        if (message.Equals(text)) return true;
    return message.StartsWith(u"Call to unknown function '") && message.EndsWith(u"'.");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    if (size > (1 << 17)) return 0;
    Check(SuiCoreStart());
    {
        SuiString text;
        text.AssignUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
        GlobalExpressionPropertyCollection& global = *GetSuiGlobalObject();
        global.SetNumber(u"x", 5);
        global.SetString(u"s", u"abc");
        global.SetBoolean(u"b", true);

        SuiString error;
        ExpressionNodePtr node = ParseExpression(text.c_str(), text.GetLength(), nullptr, &error);
        if (node) {
            Check(error.IsEmpty());
            Check(node->GetDepth() <= kMaxExpressionDepth);
            node->GetValue();
            global.SetNumber(u"x", -7);
            global.SetString(u"s", u"");
            global.SetBoolean(u"b", false);
            const ExpressionValue& value = node->GetValue();
            Check(TextLength(value.GetText()) <= value.GetTextLength());
            Check(ReparseExpression(node.get(), nullptr, &error).get() == node.get());
        } else {
            Check(IsKnownMessage(error));
        }
    }
    SuiCoreStop();
    Check(GetExpressionNodeCount() == 0);
    return 0;
}
