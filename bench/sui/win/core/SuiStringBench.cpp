// The costs the framework string promises: appending grows the block geometrically (amortised
// linear: the time per character stays flat as texts grow), Replace moves every character once,
// Format costs about what building the same text by hand does. Each beside std::u16string.
#include <benchmark/benchmark.h>

#include <string>

#include "host/sim/Machine.h"
#include "sui/core/SuiString.h"

namespace {

// Each iteration builds a new string from empty with one-character appends, so every regrowth of
// the block is timed; items processed per second is the cost per character, which stays about the
// same for 1 KiB, 64 KiB and 1 MiB only if growth is geometric.
void AppendSuiString(benchmark::State& state) {
    for (auto _ : state) {
        SuiString s;
        // The explicit length of 1 appends just the 'x' from the literal, not its terminator.
        for (int64_t i = 0; i < state.range(0); ++i) s.Append(u"x", 1);
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendSuiString)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

// The same loop with std::u16string::append, as the reference for AppendSuiString.
void AppendStdString(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string s;
        for (int64_t i = 0; i < state.range(0); ++i) s.append(u"x", 1);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendStdString)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

// Repeats the 23-character phrase until the length is reached, so the text can run up to 22
// characters over: for 1024 it takes 45 phrases, 1035 characters, holding 90 matches of "Wi-Fi".
std::u16string Sample(int64_t length) {
    std::u16string text;
    while (static_cast<int64_t>(text.size()) < length) text += u"Wi-Fi name, Wi-Fi key; ";
    return text;
}

void ReplaceSuiString(benchmark::State& state) {
    std::u16string sample = Sample(state.range(0));
    for (auto _ : state) {
        // Copying the sample into a new string happens inside the timed loop, so each iteration
        // measures that copy plus Replace.
        SuiString s(sample.c_str(), static_cast<int>(sample.size()));
        // Each 5-character match becomes 16 characters, so the text grows: for 1024, 1035 plus 90
        // times 11 gives 2025 characters.
        s.Replace(u"Wi-Fi", u"wireless network");
        benchmark::DoNotOptimize(s.c_str());
    }
    // Bytes processed uses the requested length times two bytes per char16_t, not the slightly
    // longer sample.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(ReplaceSuiString)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

void ReplaceStdString(benchmark::State& state) {
    std::u16string sample = Sample(state.range(0));
    const std::u16string find = u"Wi-Fi", with = u"wireless network";
    for (auto _ : state) {
        std::u16string out;
        // Reserving twice the sample size means out never regrows: each 23-character phrase grows
        // by only 22 characters, for example 2025 against 2070 reserved.
        out.reserve(sample.size() * 2);
        size_t at = 0;
        // Matches are found left to right without overlap; each pass copies the text between the
        // previous match and this one, then the replacement.
        for (size_t found; (found = sample.find(find, at)) != std::u16string::npos; at = found + find.size())
            out.append(sample, at, found - at).append(with);
        // Copies the tail after the last match, or the whole sample if there is none.
        out.append(sample, at);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(ReplaceStdString)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20);

void FormatSuiString(benchmark::State& state) {
    sim::ScopedMachine machine;
    // Declared outside the loop, so every Format call writes into the same object.
    SuiString s;
    for (auto _ : state) {
        s.Format(u"Line %1!d!, character %2!d!: %3", 1234, 56, u"The value is not valid for the property.");
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(FormatSuiString);

// Widens each char of to_string's output to one char16_t, which holds because that output contains
// only digits and a minus sign.
std::u16string Decimal(int value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void FormatStdString(benchmark::State& state) {
    for (auto _ : state) {
        // Builds the text that FormatSuiString produces by chained concatenation, with its
        // temporaries.
        std::u16string s = u"Line " + Decimal(1234) + u", character " + Decimal(56) + u": " +
                           u"The value is not valid for the property.";
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(FormatStdString);

}  // namespace
