// Arbitrary documents through the element parser, into panels that already hold a child, with the
// program's own element classes (so that each one's property values are read) and the lenient
// fallback of the checking tool for any other name: nothing may crash or leak, and a failed parse
// leaves the parent's children exactly as they were. The documents of MarkupFuzzDocuments.h ("Self.sui",
// the input itself, "Part.sui" and the tab template "Tabs.sui") can be included, so that includes,
// cycles and their limits are reached too. The same document is read for translation as well: its
// texts extracted into a table and written back, and what was written read and written again, which
// must give the same text.
#include <cstddef>
#include <cstdint>
#include <functional>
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

bool SameText(const SuiString& a, const SuiString& b) {
    return std::u16string(a.c_str(), static_cast<size_t>(a.GetLength())) ==
           std::u16string(b.c_str(), static_cast<size_t>(b.GetLength()));
}

// The placeholder tree of a document read for translation (null when it does not parse), its root
// marked as a file's is.
std::unique_ptr<FakeElement> ReadFake(SuiTranslatingParser& parser, const std::function<Element*()>& parse) {
    std::unique_ptr<Element> root(parse());
    Check((root != nullptr) == !parser.HasError());
    FakeElement* fake = root ? root->As<FakeElement>() : nullptr;
    if (!fake) return nullptr;
    root.release();
    fake->SetRoot(true);
    return std::unique_ptr<FakeElement>(fake);
}

// Written back untranslated, a document reads again as the same tree: a second write of what the
// first wrote is the same text. Only a rich text whose text cannot tell a child's number from a
// digit after it refuses, both to be extracted and to be written.
void ReadForTranslation() {
    SuiTranslatingParser parser;
    std::unique_ptr<FakeElement> fake =
        ReadFake(parser, [&] { return parser.ParseBuffer(g_input.data(), g_input.size(), nullptr); });
    if (!fake) return;
    const bool ambiguous = !FindRichTextNumberingProblem(*fake).IsEmpty();
    LocalizableStringTable table;
    const int extracted = fake->ExtractStrings(table, u"", u"");
    if (ambiguous) Check(extracted != 0);
    SuiString first;
    Check(WriteTranslatedMarkup(*fake, nullptr, 0, first, nullptr) == !ambiguous);
    if (ambiguous) return;
    SuiString translated;
    Check(WriteTranslatedMarkup(*fake, &table, 1031, translated, nullptr));
    Check(SameText(translated, first));  // the table has no German texts

    SuiTranslatingParser reader;
    std::unique_ptr<FakeElement> again = ReadFake(reader, [&] { return reader.ParseText(first.c_str(), nullptr); });
    Check(again != nullptr);
    SuiString second;
    Check(WriteTranslatedMarkup(*again, nullptr, 0, second, nullptr));
    Check(SameText(second, first));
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
