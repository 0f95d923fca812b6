// The costs the text core promises: a copy is one interlocked increment, decoders and builders
// allocate once, Base64 and hex are linear.
#include <benchmark/benchmark.h>

#include <string>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "sxi/core/StringBuilder.h"

namespace {

using Sxi::ByteArray;
using Sxi::String;

// Repeats a fixed phrase holding multibyte UTF-8 sequences until at least the requested bytes, so
// it can run over by part of a phrase.
std::string SampleUtf8(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x93\xB6 Wi-Fi ";
    return text;
}

void CopyString(benchmark::State& state) {
    String s("a shared text");
    for (auto _ : state) {
        // The copy is destroyed at the end of each iteration, so the time covers both taking and
        // releasing the shared text.
        String copy = s;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(CopyString);

void DecodeUtf8(benchmark::State& state) {
    std::string text = SampleUtf8(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(String::FromUtf8(text.data(), static_cast<int32_t>(text.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(DecodeUtf8)->Arg(64)->Arg(64 << 10);

void EncodeUtf8(benchmark::State& state) {
    std::string text = SampleUtf8(static_cast<size_t>(state.range(0)));
    String s = String::FromUtf8(text.data(), static_cast<int32_t>(text.size()));
    // NoTerminator leaves the trailing terminator out of the bytes.
    for (auto _ : state) benchmark::DoNotOptimize(s.ToUtf8(Sxi::EncodeFlag::NoTerminator));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(EncodeUtf8)->Arg(64 << 10);

void Format(benchmark::State& state) {
    // %1 and %2 each appear twice, so Format must substitute an argument more than once.
    String format("Step %1 of %2: %3 (%1/%2)"), a("3"), b("7"), c("connecting to the router");
    for (auto _ : state) benchmark::DoNotOptimize(String::Format(format, a, b, c));
}
BENCHMARK(Format);

void Base64RoundTrip(benchmark::State& state) {
    std::string text = SampleUtf8(static_cast<size_t>(state.range(0)));
    ByteArray bytes(text.data(), static_cast<int32_t>(text.size()));
    // Each iteration encodes and then decodes the whole input; bytes processed counts the input
    // once.
    for (auto _ : state) benchmark::DoNotOptimize(ByteArray::FromBase64(bytes.ToBase64(1), false));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(Base64RoundTrip)->Arg(64 << 10);

void BuildString(benchmark::State& state) {
    for (auto _ : state) {
        // A new builder each iteration starts empty, so every growth up to 4096 characters is
        // timed.
        Sxi::StringBuilder builder;
        for (int i = 0; i < state.range(0); ++i) builder.Append(u'x');
        benchmark::DoNotOptimize(builder.ToString());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BuildString)->Arg(4096);

}  // namespace
