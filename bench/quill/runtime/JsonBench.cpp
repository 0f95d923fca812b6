// Throughput of the runtime's streaming JSON reader against YAJL and RapidJSON (both in their SAX
// form, validating UTF-8, converting numbers) on the same inputs: a router reply of a few KB, a 1 MB
// reply with many devices and a number-heavy document; fed whole and one byte per call. RapidJSON
// pulls its input from a stream, so it is measured on whole buffers only. The reply reader that
// builds a member tree is measured too, for the cost above the bare reader.
#include <benchmark/benchmark.h>
#include <rapidjson/reader.h>
#include <yajl/yajl_parse.h>

#include <cstdio>
#include <string>

#include "quill/runtime/JsonReader.h"
#include "quill/runtime/ReplyReader.h"
#include "tests/quill/runtime/SampleSchema.h"

namespace {

std::string Device(int i) {
    char text[1024];
    snprintf(text, sizeof text,
             "{\"deviceID\": \"%08x-0405-0607-0809-0a0b0c0d0e0f\", \"lastChangeRevision\": %d,\n"
             " \"friendlyName\": \"Living room PC %d \\u00e9\", \"isAuthority\": %s,\n"
             " \"ipAddress\": \"192.168.%d.%d\", \"macAddress\": \"00:1A:2B:%02X:%02X:%02X\",\n"
             " \"ipv6Address\": \"fe80::%x\", \"firmwareDate\": \"2012-03-04T05:06:07Z\",\n"
             " \"knownMACAddresses\": [\"00:1A:2B:3C:4D:5E\", \"00:1A:2B:3C:4D:5F\"], \"kind\": \"Computer\"}",
             i, 1000 + i, i, i % 7 == 0 ? "true" : "false", (i >> 8) & 255, i & 255, (i >> 16) & 255, (i >> 8) & 255,
             i & 255, i);
    return text;
}

// Adds devices until the text reaches targetBytes, so the result is larger than the target by up
// to one device plus the closing "]}}".
std::string Reply(size_t targetBytes) {
    std::string text =
        "{\"result\": \"OK\", \"sideEffects\": [\"DHCPRestart\"],\n\"output\": {\"revision\": 42, \"devices\": [\n";
    for (int i = 0; text.size() < targetBytes; ++i) {
        // A comma goes only between devices and never before the first, so the array stays valid
        // JSON.
        if (i) text += ",\n";
        text += Device(i);
    }
    // Closes the devices array, the output object and the outer object, in that order.
    text += "]}}";
    return text;
}

// Cycles through four number shapes, chosen by i % 4: a plain integer, a negative decimal with
// three fraction digits, a mantissa with an exponent from -15 to 14, and a 64-bit integer. For
// example, i = 5 gives "-5.005", i = 6 gives "6.6e-9", and i = 3 gives 3703703670369.
std::string Numbers(size_t targetBytes) {
    std::string text = "[";
    char number[64];
    for (int i = 0; text.size() < targetBytes; ++i) {
        switch (i % 4) {
        case 0: snprintf(number, sizeof number, "%d", i * 7919); break;
        case 1: snprintf(number, sizeof number, "-%d.%03d", i, i % 1000); break;
        case 2: snprintf(number, sizeof number, "%d.%de%d", i % 10, i, i % 30 - 15); break;
        default: snprintf(number, sizeof number, "%lld", 1234567890123LL * i); break;
        }
        if (i) text += ",";
        text += number;
    }
    text += "]";
    return text;
}

// The function-local statics are built together on the first call, before any timed loop, and are
// reused from then on. Any index other than 0 or 1 selects the numbers input.
const std::string& Input(int which) {
    static const std::string small = Reply(4 * 1024);
    static const std::string large = Reply(1024 * 1024);
    static const std::string numbers = Numbers(1024 * 1024);
    return which == 0 ? small : which == 1 ? large : numbers;
}

// Indexed by state.range(0), with the same order as Input.
const char* kNames[] = {"reply_4KB", "reply_1MB", "numbers_1MB"};

// ---- The runtime's reader ----

int Yes(void*) { return 1; }
int YesBool(void*, int) { return 1; }
int YesText(void*, const char*, size_t, unsigned) { return 1; }
int YesNumber(void*, double, int64_t, unsigned) { return 1; }
// Each of the ten handlers returns 1 without doing any work, so the timing covers the reader
// alone.
const JsonReader_Handlers kHandlers = {Yes, YesBool, YesText, YesNumber, Yes, Yes, YesText, Yes, Yes, Yes};

// range(1) is the number of bytes per call, and 0 means the whole buffer. The reader is created
// once and reset on each iteration, so its allocation is not timed, unlike the YAJL handle.
void Quill(benchmark::State& state) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    size_t chunk = state.range(1) ? static_cast<size_t>(state.range(1)) : input.size();
    JsonReader* parser = JsonReader_Create(&kHandlers, nullptr);
    for (auto _ : state) {
        JsonReader_Reset(parser);
        bool ok = true;
        // Stops at the first chunk that is rejected. With chunk 1, a 4 KB input takes one call per
        // byte.
        for (size_t at = 0; ok && at < input.size(); at += chunk) {
            // std::min trims the last chunk when the input size is not a multiple of the chunk
            // size.
            ok = JsonReader_Parse(parser, input.data() + at, std::min(chunk, input.size() - at), 0);
        }
        // A closing call with no bytes and a last argument of 1; it runs only if every chunk was
        // accepted.
        ok = ok && JsonReader_Parse(parser, nullptr, 0, 1);
        if (!ok) state.SkipWithError("rejected");
    }
    JsonReader_Free(parser);
    // Counts the full input size for each iteration, including an iteration that was skipped.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// ---- YAJL ----

int YajlNull(void*) { return 1; }
int YajlBool(void*, int) { return 1; }
int YajlInteger(void*, long long) { return 1; }
int YajlDouble(void*, double) { return 1; }
int YajlString(void*, const unsigned char*, size_t) { return 1; }
int YajlMap(void*) { return 1; }
// The callbacks are positional. The number slot is nullptr so that YAJL converts numbers itself
// and calls the integer or double callback. YajlString serves both strings and map keys, and
// YajlMap serves the start and end of both maps and arrays.
const yajl_callbacks kYajl = {YajlNull, YajlBool,  YajlInteger, YajlDouble, nullptr, YajlString,
                              YajlMap,  YajlString, YajlMap,    YajlMap,    YajlMap};

void Yajl(benchmark::State& state) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    size_t chunk = state.range(1) ? static_cast<size_t>(state.range(1)) : input.size();
    for (auto _ : state) {
        // The handle is allocated and freed inside the loop, so its setup cost is part of each
        // timed pass.
        yajl_handle handle = yajl_alloc(&kYajl, nullptr, nullptr);
        bool ok = true;
        for (size_t at = 0; ok && at < input.size(); at += chunk) {
            ok = yajl_parse(handle, reinterpret_cast<const unsigned char*>(input.data()) + at,
                            std::min(chunk, input.size() - at)) == yajl_status_ok;
        }
        // Completing the parse is what makes YAJL reject input that ends inside a value.
        ok = ok && yajl_complete_parse(handle) == yajl_status_ok;
        yajl_free(handle);
        if (!ok) state.SkipWithError("rejected");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// ---- RapidJSON ----

struct Sax : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Sax> {};

// Registered twice, with and without encoding validation. There is no chunk argument, because
// StringStream reads the whole buffer up to the NUL that c_str() supplies.
template <unsigned Flags>
void RapidJson(benchmark::State& state) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Reader reader;
        rapidjson::StringStream stream(input.c_str());
        // The handlers inherited from BaseReaderHandler accept every event.
        Sax handler;
        if (reader.Parse<Flags>(stream, handler).IsError()) state.SkipWithError("rejected");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// ---- The reply reader into a member tree ----

void ReplyReader(benchmark::State& state) {
    const std::string& input = Input(static_cast<int>(state.range(0)));
    size_t chunk = state.range(1) ? static_cast<size_t>(state.range(1)) : input.size();
    for (auto _ : state) {
        // The tree is initialized and freed on every pass, so building the member tree is part of
        // the timing.
        QUILL_Member tree;
        QUILL_XML_Struct_Init(&tree);
        QUILL_ParseContext* context = QUILL_Parse_Create(&sample::kReply, &tree, QUILL_PARSE_JSON, 0, 0);
        // Every chunk is fed without checking for failure; a rejection shows up only in the result
        // of QUILL_Parse_Free.
        for (size_t at = 0; at < input.size(); at += chunk) {
            QUILL_Parse_FeedChunk(context, input.data() + at, std::min(chunk, input.size() - at));
        }
        // The context was created with &tree, so it is freed first, while the tree still exists.
        if (QUILL_Parse_Free(context) != 0) state.SkipWithError("rejected");
        QUILL_XML_Struct_Free(&tree);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// Arguments: input (0 reply 4 KB, 1 reply 1 MB, 2 numbers 1 MB), bytes per call (0 = whole).
void Feeds(benchmark::internal::Benchmark* b) {
    // Each of the three inputs is run whole (0) and one byte per call (1).
    for (int input = 0; input < 3; ++input) {
        b->Args({input, 0});
        b->Args({input, 1});
    }
}

BENCHMARK(Quill)->Apply(Feeds);
BENCHMARK(Yajl)->Apply(Feeds);
// DenseRange gives only range(0), from 0 to 2, which is all that RapidJson reads.
BENCHMARK(RapidJson<rapidjson::kParseValidateEncodingFlag>)->DenseRange(0, 2);
BENCHMARK(RapidJson<rapidjson::kParseDefaultFlags>)->DenseRange(0, 2);
// Reply inputs only: 4 KB whole, then 1 MB whole, in 4096-byte chunks and in single bytes.
BENCHMARK(ReplyReader)->Args({0, 0})->Args({1, 0})->Args({1, 4096})->Args({1, 1});

}  // namespace
