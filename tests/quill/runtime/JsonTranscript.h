/*
 * Turns one run of JsonReader over a string into a single comparable text. TranscriptRecorder
 * supplies a static table of callbacks, each appending one line to its out string; it reaches the
 * recorder through the reader's user-data pointer. JsonTranscript creates the reader with that
 * table and points user data at a local recorder. It then feeds the input in slices and makes one
 * closing call with no bytes. The last line is "accepted", or "rejected" with the reader's error
 * code and offset, which are read before the reader is freed.
 */
#pragma once
// A stable text transcript of the JSON reader's events over an input fed in chunks of a given size:
// one line per handler call and a closing result line. The same format as quill-json-check --events.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "quill/runtime/JsonReader.h"

namespace quilltest {

// Copies bytes by length, not up to a NUL, so embedded zero bytes survive. Control bytes, bytes
// from 0x7F up, the quote and the backslash become \xHH in upper-case hex, keeping every event on
// one line. For example, a newline gives \x0A and a quote gives \x22.
inline void AppendQuoted(std::string& out, const char* bytes, size_t length) {
    out += '"';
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
    out += '"';
}

struct TranscriptRecorder {
    std::string out;

    // Valid only after JsonReader_SetUserData has pointed the reader at a recorder, which
    // JsonTranscript does before feeding any bytes.
    static TranscriptRecorder& Of(void* user) { return *static_cast<TranscriptRecorder*>(user); }
    static int Line(void* user, const char* text) {
        Of(user).out += text;
        Of(user).out += '\n';
        return 1;
    }
    static int Null(void* user) { return Line(user, "null"); }
    static int Boolean(void* user, int value) { return Line(user, value ? "boolean true" : "boolean false"); }
    static int String(void* user, const char* bytes, size_t length, unsigned flags) {
        std::string& out = Of(user).out;
        out += "string ";
        AppendQuoted(out, bytes, length);
        out += " flags=" + std::to_string(flags) + "\n";
        return 1;
    }
    static int Number(void* user, double value, int64_t integer, unsigned flags) {
        char line[128];
        snprintf(line, sizeof line, "number %.17g integer=%" PRId64 " flags=%u", value, integer, flags);
        return Line(user, line);
    }
    static int StartObject(void* user) { return Line(user, "start_object"); }
    static int EndObject(void* user) { return Line(user, "end_object"); }
    static int MemberName(void* user, const char* bytes, size_t length, unsigned flags) {
        std::string& out = Of(user).out;
        out += "member ";
        AppendQuoted(out, bytes, length);
        out += " flags=" + std::to_string(flags) + "\n";
        return 1;
    }
    static int StartArray(void* user) { return Line(user, "start_array"); }
    static int EndArray(void* user) { return Line(user, "end_array"); }
    static int ArrayItem(void* user) { return Line(user, "item"); }

    static const JsonReader_Handlers& Handlers() {
        // Positional aggregate initialization, so the entries must follow the field order of
        // JsonReader_Handlers; being a function-local static, the table outlives every reader
        // given its address.
        static const JsonReader_Handlers handlers = {Null,      Boolean,    String,     Number,   StartObject,
                                                     EndObject, MemberName, StartArray, EndArray, ArrayItem};
        return handlers;
    }
};

// chunk 0 feeds the whole input in one call.
inline std::string JsonTranscript(const std::string& input, size_t chunk = 0) {
    TranscriptRecorder recorder;
    JsonReader* parser = JsonReader_Create(&TranscriptRecorder::Handlers(), nullptr);
    if (!parser) return "no parser";
    JsonReader_SetUserData(parser, &recorder);
    // An empty input gets step 1 only to avoid a zero step; the loop then never runs, leaving just
    // the closing call. A 10-byte input with chunk 4 gives slices of 4, 4 and 2.
    size_t step = chunk ? chunk : (input.empty() ? 1 : input.size());
    bool ok = true;
    for (size_t at = 0; ok && at < input.size(); at += step) {
        size_t n = input.size() - at < step ? input.size() - at : step;
        ok = JsonReader_Parse(parser, input.data() + at, n, 0) != 0;
    }
    // The closing call passes no bytes and 1 where every slice passed 0, and runs only if all
    // slices succeeded.
    if (ok) ok = JsonReader_Parse(parser, nullptr, 0, 1) != 0;
    if (ok) {
        recorder.out += "accepted";
    } else {
        recorder.out += "rejected error=" + std::to_string(JsonReader_GetError(parser)) +
                        " offset=" + std::to_string(JsonReader_GetErrorOffset(parser));
    }
    JsonReader_Free(parser);
    return recorder.out;
}

}  // namespace quilltest
