// quill-json-check [--chunk N] [--events] FILE
//
// Feeds FILE to the runtime's streaming JSON reader and exits 0 when the document is accepted and 1
// when it is rejected (2 for a usage or file error). --chunk N feeds N bytes per call (default: the
// whole file in one call); --events prints one line per handler event and a closing result line,
// a transcript that does not depend on how the input was split.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quill/runtime/JsonReader.h"

namespace {

bool g_events = false;

// Strings are printed between double quotes with every byte outside printable ASCII (and the quote
// and backslash) as \xHH, so the transcript is plain ASCII.
void PrintText(const char* bytes, size_t length) {
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "\"";
    fputs(out.c_str(), stdout);
}

int OnNull(void*) {
    if (g_events) puts("null");
    return 1;
}

int OnBoolean(void*, int value) {
    if (g_events) puts(value ? "boolean true" : "boolean false");
    return 1;
}

int OnString(void*, const char* bytes, size_t length, unsigned flags) {
    if (g_events) {
        fputs("string ", stdout);
        PrintText(bytes, length);
        printf(" flags=%u\n", flags);
    }
    return 1;
}

int OnNumber(void*, double value, int64_t integer, unsigned flags) {
    if (g_events) printf("number %.17g integer=%" PRId64 " flags=%u\n", value, integer, flags);
    return 1;
}

int OnStartObject(void*) {
    if (g_events) puts("start_object");
    return 1;
}

int OnEndObject(void*) {
    if (g_events) puts("end_object");
    return 1;
}

int OnMemberName(void*, const char* bytes, size_t length, unsigned flags) {
    if (g_events) {
        fputs("member ", stdout);
        PrintText(bytes, length);
        printf(" flags=%u\n", flags);
    }
    return 1;
}

int OnStartArray(void*) {
    if (g_events) puts("start_array");
    return 1;
}

int OnEndArray(void*) {
    if (g_events) puts("end_array");
    return 1;
}

int OnArrayItem(void*) {
    if (g_events) puts("item");
    return 1;
}

int Usage() {
    fputs("usage: quill-json-check [--chunk N] [--events] FILE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    size_t chunk = 0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--events") == 0) {
            g_events = true;
        } else if (strcmp(argv[i], "--chunk") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long long n = strtoll(argv[++i], &end, 10);
            if (!end || *end != '\0' || n <= 0) return Usage();
            chunk = static_cast<size_t>(n);
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path) return Usage();
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "quill-json-check: cannot open %s\n", path);
        return 2;
    }
    std::vector<char> data;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    fclose(file);

    const JsonReader_Handlers handlers = {OnNull,      OnBoolean,     OnString,     OnNumber,   OnStartObject,
                                          OnEndObject, OnMemberName, OnStartArray, OnEndArray, OnArrayItem};
    JsonReader* parser = JsonReader_Create(&handlers, nullptr);
    if (!parser) {
        fputs("quill-json-check: out of memory\n", stderr);
        return 2;
    }
    bool ok = true;
    size_t step = chunk ? chunk : (data.empty() ? 1 : data.size());
    for (size_t at = 0; ok && at < data.size(); at += step) {
        size_t n = data.size() - at < step ? data.size() - at : step;
        ok = JsonReader_Parse(parser, data.data() + at, n, 0) != 0;
    }
    if (ok) ok = JsonReader_Parse(parser, nullptr, 0, 1) != 0;
    int error = JsonReader_GetError(parser);
    size_t offset = JsonReader_GetErrorOffset(parser);
    JsonReader_Free(parser);
    if (g_events) {
        if (ok) {
            puts("accepted");
        } else {
            printf("rejected error=%d offset=%zu (%s)\n", error, offset, JsonReader_ErrorString(error));
        }
    }
    fflush(stdout);
    return ok ? 0 : 1;
}
