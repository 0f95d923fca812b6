// Reading a 1 MB screen: the element parser building the whole tree (elements, properties, text
// with glyphs, bindings to a global property, resources) beside expat alone reading the same bytes
// with empty handlers, the floor any reader on it has.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <memory>
#include <string>

#include "host/sim/Machine.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/SuiRuntime.h"
#include "tools/sui-markup-check/LenientElements.h"

namespace {

// A screen of repeated sections, a little over `bytes` long.
std::string MakeScreen(size_t bytes) {
    std::string screen =
        "<?Sui Version=\"1\"?>\n<VerticalPanel Id=\"Root\" xmlns:r=\"urn:schemas:sable-net:sui:resources\">\n"
        "  <r:Defaults Id=\"Row\" MinHeight=\"@20\" FillHorizontal=\"true\"/>\n";
    for (int i = 0; screen.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        screen += "  <OverlapPanel.Row Id=\"Section" + n + "\" Visible=\"~ShowAll\" PaddingLeft=\"4\">\n"
                  "    <r:String Id=\"Label" + n + "\" Text=\"Section " + n + "\"/>\n"
                  "    <Text Id=\"Title" + n + "\" FontSize=\"12\">Wireless   network\n      name<EmDash/>" + n +
                  "<LineBreak/>second line</Text>\n"
                  "    <Container MaxWidth=\"@300\"><Button Id=\"Go" + n + "\">Go</Button></Container>\n"
                  "  </OverlapPanel.Row>\n";
    }
    return screen + "</VerticalPanel>\n";
}

void SuiMarkupParse(benchmark::State& state) {
    sim::ScopedMachine machine;
    SuiInitialize(false);
    GetSuiGlobalObject()->SetBoolean(u"ShowAll", true);
    std::string screen = MakeScreen(static_cast<size_t>(state.range(0)));
    LenientFallback fallback;
    for (auto _ : state) {
        ElementParser parser;
        parser.SetFallback(&fallback);
        std::unique_ptr<Element> root(parser.ParseBuffer(screen.data(), screen.size(), nullptr));
        if (!root) state.SkipWithError("the screen did not parse");
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(screen.size()));
    SuiUninitialize();
}
BENCHMARK(SuiMarkupParse)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void ExpatOnly(benchmark::State& state) {
    std::string screen = MakeScreen(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreateNS(nullptr, ':');
        XML_SetElementHandler(parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
        bool ok = XML_Parse(parser, screen.data(), static_cast<int>(screen.size()), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (!ok) state.SkipWithError("expat refused the screen");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(screen.size()));
}
BENCHMARK(ExpatOnly)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
