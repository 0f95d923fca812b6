// Reading screens: the element parser building the whole tree (elements, properties, text with
// glyphs, bindings to a global property, resources) beside expat alone reading the same bytes with
// empty handlers, the floor any reader on it has. A screen of repeated sections at 1 and 4 MB (the
// time should grow with the size, no faster), and a wizard page of the program's own size (about
// 20 KB: declarations, bound panels, paragraphs and a row of buttons). Beyond expat's own work the
// parse makes the tree: an element, its properties and children, resources and bindings per tag,
// and the UTF-16 texts they are given; that, not the reading, is what the ratio to expat measures.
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

// A screen of repeated sections, a little over `bytes` long. Every other section takes the Row
// defaults, so that even the 4 MB screen stays within a document's 10,000 Defaults applications.
std::string MakeScreen(size_t bytes) {
    std::string screen =
        "<?Sui Version=\"1\"?>\n<VerticalPanel Id=\"Root\" xmlns:r=\"urn:schemas:sable-net:sui:resources\">\n"
        "  <r:Defaults Id=\"Row\" MinHeight=\"@20\" FillHorizontal=\"true\"/>\n";
    for (int i = 0; screen.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        const std::string section = i % 2 == 0 ? "OverlapPanel.Row" : "OverlapPanel";
        screen += "  <" + section + " Id=\"Section" + n + "\" Visible=\"~ShowAll\" PaddingLeft=\"4\">\n"
                  "    <r:String Id=\"Label" + n + "\" Text=\"Section " + n + "\"/>\n"
                  "    <Text Id=\"Title" + n + "\" FontSize=\"12\">Wireless   network\n      name<EmDash/>" + n +
                  "<LineBreak/>second line</Text>\n"
                  "    <Container MaxWidth=\"@300\"><Button Id=\"Go" + n + "\">Go</Button></Container>\n"
                  "  </" + section + ">\n";
    }
    return screen + "</VerticalPanel>\n";
}

// A wizard page: resources and expression properties up front, then steps of which one shows at a
// time, each a heading, paragraphs with glyphs, a column of options bound to the page's state and a
// row of buttons.
std::string MakeWizardPage() {
    std::string page =
        "<?Sui Version=\"1\"?>\n"
        "<Container Id=\"WizardPage\" xmlns:r=\"urn:schemas:sable-net:sui:resources\"\n"
        "           xmlns:e=\"urn:schemas:sable-net:sui:expressions\"\n"
        "           xmlns:a=\"urn:schemas:sable-net:sui:annotations\" a:Note=\"The router setup wizard\">\n"
        "  <r:Defaults Id=\"Heading\" FontSize=\"14\" FontWeight=\"Bold\"/>\n"
        "  <r:Defaults Id=\"Body\" FontSize=\"9\" PaddingTop=\"4\" FillHorizontal=\"true\"/>\n"
        "  <r:Defaults Id=\"Action\" MinWidth=\"@80\" PaddingLeft=\"6\"/>\n"
        "  <e:Property Name=\"Step\" NumberValue=\"1\"/>\n"
        "  <e:Property Name=\"Busy\" BooleanValue=\"false\"/>\n"
        "  <VerticalPanel Id=\"Steps\" FillHorizontal=\"true\" FillVertical=\"true\">\n";
    for (int step = 1; step <= 9; ++step) {
        const std::string n = std::to_string(step);
        page += "    <r:String Id=\"StepTitle" + n + "\" Text=\"Step " + n + " of 9: connect your router\"/>\n"
                "    <VerticalPanel Id=\"Step" + n + "\" Visible=\"~Step == " + n + "\" PaddingLeft=\"12\" PaddingRight=\"12\">\n"
                "      <Text.Heading Id=\"Title" + n + "\" Text=\"~StepTitle" + n + "\"/>\n";
        for (int paragraph = 0; paragraph < 3; ++paragraph)
            page += "      <Text.Body>Plug the network cable that came with your router into the yellow port\n"
                    "        on the back of the router<EmDash/>then plug its power cable in and wait until the\n"
                    "        light on the front shows steady green.<LineBreak/>This can take a minute or two.</Text.Body>\n";
        page += "      <VerticalPanel Id=\"Options" + n + "\" Disabled=\"~Busy\" PaddingTop=\"8\">\n";
        for (int option = 0; option < 4; ++option) {
            const std::string o = std::to_string(option);
            page += "        <Container Id=\"Option" + n + "_" + o + "\" MinHeight=\"@20\" FillHorizontal=\"true\">"
                    "<Text.Body Id=\"OptionText" + n + "_" + o + "\">Option " + o + " for this step</Text.Body></Container>\n";
        }
        page += "      </VerticalPanel>\n"
                "      <OverlapPanel Id=\"Buttons" + n + "\" PaddingTop=\"12\">\n"
                "        <Button.Action Id=\"Back" + n + "\" Disabled=\"~Step == 1\">Back</Button.Action>\n"
                "        <Button.Action Id=\"Next" + n + "\" Disabled=\"~Busy\">Next</Button.Action>\n"
                "        <Button.Action Id=\"Cancel" + n + "\">Cancel</Button.Action>\n"
                "      </OverlapPanel>\n"
                "    </VerticalPanel>\n";
    }
    return page + "  </VerticalPanel>\n</Container>\n";
}

// Arguments: the screen's size in bytes, or 0 for the wizard page.
std::string MakeBenchScreen(int64_t bytes) { return bytes == 0 ? MakeWizardPage() : MakeScreen(static_cast<size_t>(bytes)); }

void SuiMarkupParse(benchmark::State& state) {
    sim::ScopedMachine machine;
    SuiInitialize(false);
    GetSuiGlobalObject()->SetBoolean(u"ShowAll", true);
    std::string screen = MakeBenchScreen(state.range(0));
    state.counters["bytes"] = static_cast<double>(screen.size());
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
BENCHMARK(SuiMarkupParse)->Arg(0)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void ExpatOnly(benchmark::State& state) {
    std::string screen = MakeBenchScreen(state.range(0));
    state.counters["bytes"] = static_cast<double>(screen.size());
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
BENCHMARK(ExpatOnly)->Arg(0)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
