// Arbitrary documents through the element parser, into panels that already hold a child, with the
// program's own element classes (so that each one's property values are read) and the lenient
// fallback of the checking tool for any other name: nothing may crash or leak, and a failed parse
// leaves the parent's children exactly as they were. The documents of MarkupFuzzDocuments.h ("Self.sui",
// the input itself, "Part.sui" and the tab template "Tabs.sui") can be included, so that includes,
// cycles and their limits are reached too. The same document is read for translation as well: its
// texts extracted into a table, and written back (untranslated, which never fails).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/sui/win/core/MarkupFuzzDocuments.h"
#include "host/sim/Machine.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/SuiElements.h"
#include "sui/win/translation/SuiTranslatingParser.h"
#include "tools/sui-markup-check/LenientElements.h"

namespace {

using fuzzsupport::Check;

const std::string& g_input = fuzzsupport::MarkupInput();

std::vector<Element*> Children(Element& parent) {
    std::vector<Element*> children;
    for (int i = 0; i < parent.GetChildCount(); ++i) children.push_back(parent.GetChild(i));
    return children;
}

void ParseInto(Element& parent) {
    std::vector<Element*> before = Children(parent);
    LenientFallback fallback;
    ElementParser parser;
    parser.SetFallback(&fallback);
    Element* result = parser.ParseBuffer(g_input.data(), g_input.size(), &parent);
    Check((result != nullptr) == !parser.HasError());
    if (!result) Check(Children(parent) == before);
    Check(!IsNullOrEmpty(parser.GetErrorText()) == parser.HasError());
}

void ReadForTranslation() {
    SuiTranslatingParser parser;
    std::unique_ptr<Element> root(parser.ParseBuffer(g_input.data(), g_input.size(), nullptr));
    Check((root != nullptr) == !parser.HasError());
    FakeElement* fake = root ? root->As<FakeElement>() : nullptr;
    if (!fake) return;
    LocalizableStringTable table;
    fake->ExtractStrings(table, u"", u"");
    SuiString text;
    Check(WriteTranslatedMarkup(*fake, nullptr, 0, text, nullptr));
    Check(WriteTranslatedMarkup(*fake, &table, 1031, text, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    if (size > (1 << 16)) return 0;
    Check(SuiInitialize(false));
    Check(RegisterSuiElements());  // the real element classes, each with its own property readers
    SuiSetAllowFileResources(true);
    SuiSetResourceDataProvider(&fuzzsupport::ServeMarkupDocument);
    GetSuiGlobalObject()->SetBoolean(u"Shown", true);
    fuzzsupport::MarkupInput().assign(reinterpret_cast<const char*>(data), size);
    {
        Container single;
        Check(single.AddChild(Container::Create()) == 0);
        ParseInto(single);
        OverlapPanel multiple;
        Check(multiple.AddChild(Container::Create()) == 0);
        ParseInto(multiple);
        GetSuiGlobalObject()->SetBoolean(u"Shown", false);  // bindings made by the parse follow
    }
    ReadForTranslation();
    SuiUninitialize();
    return 0;
}
