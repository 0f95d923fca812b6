// One change of a global property feeding 1,000 bindings: through one shared node (a thousand
// listeners of one expression) and through a thousand nodes of their own, each recomputed once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

constexpr int kBindings = 1000;

// 1,000 elements whose MinWidth is bound; `distinct` gives each its own expression.
void ChangeFeedingBindings(benchmark::State& state, bool distinct) {
    sim::ScopedMachine machine;
    if (!SuiInitialize(false)) {
        state.SkipWithError("the framework does not start");
        return;
    }
    {
        GlobalExpressionPropertyCollection& global = *GetSuiGlobalObject();
        global.SetNumber(u"Width", 0);
        std::vector<std::unique_ptr<Element>> elements;
        for (int i = 0; i < kBindings; ++i) {
            elements.push_back(std::make_unique<Element>());
            std::u16string expression = distinct ? u"Width + " + std::u16string(1, u'0' + i % 10) +
                                                       std::u16string(1, u'0' + i / 10 % 10) +
                                                       std::u16string(1, u'0' + i / 100)
                                                 : u"Width + 1";
            if (BindProperty(elements.back().get(), u"MinWidth", expression.c_str(), elements.back().get(), nullptr) != 0) {
                state.SkipWithError("a binding was refused");
                break;
            }
        }
        int32_t width = 0;
        for (auto _ : state) global.SetNumber(u"Width", ++width % 2000);
        if (elements[kBindings - 1]->GetMinWidth() != width % 2000 + 1 && !distinct) state.SkipWithError("not followed");
        state.SetItemsProcessed(state.iterations() * kBindings);
    }
    SuiUninitialize();
}

void OneChangeThroughOneSharedNode(benchmark::State& state) { ChangeFeedingBindings(state, false); }
void OneChangeThroughAThousandNodes(benchmark::State& state) { ChangeFeedingBindings(state, true); }
BENCHMARK(OneChangeThroughOneSharedNode);
BENCHMARK(OneChangeThroughAThousandNodes);

}  // namespace
