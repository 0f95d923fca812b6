#pragma once
// What the expression and binding tests share: an element that records what its bindings write,
// and the trace read back from the machine's debugger output.
#include <map>
#include <string>
#include <vector>

#include "host/win/debugoutput.h"
#include "sui/core/ExpressionNodes.h"
#include "sui/core/PropertyValues.h"
#include "sui/win/core/Element.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace suitest {

// An element with two bindable properties: Text (any text) and Count (an integer; other texts are
// refused with 4). Every write is recorded.
class Probe : public Element {
public:
    int SetProperty(const WCHAR* name, const WCHAR* value) override {
        std::u16string property = name ? name : u"";
        if (property == u"Text" || property == u"Count") {
            writes.push_back(Utf8(property) + "=" + Utf8(value ? value : u""));
            if (property == u"Text") {
                text = value ? value : u"";
                return 0;
            }
            bool ok = false;
            int32_t parsed = ParseIntegerText(value, &ok);
            if (!ok) return 4;
            count = parsed;
            return 0;
        }
        return Element::SetProperty(name, value);
    }

    std::vector<std::string> writes;
    std::u16string text;
    int32_t count = 0;
};

// The trace lines written since the last Clear (each: prefix, message and line end as written).
inline std::vector<std::string> TraceLines() {
    std::vector<std::string> lines;
    std::string current;
    for (const std::u16string& piece : hostwin::DebugOutput()) {
        current += hostwin::ToUtf8(piece);
        if (piece == u"\r\n") {
            lines.push_back(current.substr(0, current.size() - 2));
            current.clear();
        }
    }
    return lines;
}

// How many trace lines name the node and carry the message.
inline int CountTrace(const ExpressionNode* node, const std::string& message) {
    char address[32];
    std::snprintf(address, sizeof address, "[Expression 0x%llx;", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(node)));
    int count = 0;
    for (const std::string& line : TraceLines())
        if (line.find(address) != std::string::npos && line.find("] - " + message) != std::string::npos) ++count;
    return count;
}

}  // namespace suitest
