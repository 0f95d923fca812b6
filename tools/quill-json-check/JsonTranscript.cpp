/*
 * Feeds a JSON buffer to JsonReader in chunks and records each parser event as one text line,
 * ending with "accepted" or with "rejected error=N offset=M". Recorder is the user data behind
 * kHandlers, and its static functions turn events into lines. When events is false nothing is
 * recorded, but parsing still runs. Transcribe owns the parser from create to free: it sets the
 * user data, feeds the chunks, makes a final end-of-input call, then reads any error.
 */
#include "tools/quill-json-check/JsonTranscript.h"

#include <cinttypes>
#include <cstdio>

#include "quill/runtime/JsonReader.h"

namespace quilljson {

namespace {

// Strings are written between double quotes with every byte outside printable ASCII (and the quote
// and backslash) as \xHH, so the transcript is plain ASCII.
void AppendQuoted(std::string& out, const char* bytes, size_t length) {
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Bytes below 0x20, from 0x7F upward, and the quote and backslash are escaped. For
        // example, '"' becomes \x22, so a string's content never holds a bare quote.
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

struct Recorder {
    std::string out;
    bool events;

    // The void* is always the Recorder that Transcribe passes to JsonReader_SetUserData.
    static Recorder& Of(void* user) { return *static_cast<Recorder*>(user); }
    static int Line(void* user, const char* text) {
        Recorder& recorder = Of(user);
        if (recorder.events) {
            recorder.out += text;
            recorder.out += '\n';
        }
        // Every handler returns 1, whether or not it records anything.
        return 1;
    }
    static int Text(void* user, const char* kind, const char* bytes, size_t length, unsigned flags) {
        Recorder& recorder = Of(user);
        if (recorder.events) {
            recorder.out += kind;
            AppendQuoted(recorder.out, bytes, length);
            recorder.out += " flags=" + std::to_string(flags) + "\n";
        }
        return 1;
    }
    static int Null(void* user) { return Line(user, "null"); }
    static int Boolean(void* user, int value) { return Line(user, value ? "boolean true" : "boolean false"); }
    static int String(void* user, const char* bytes, size_t length, unsigned flags) {
        return Text(user, "string ", bytes, length, flags);
    }
    static int Number(void* user, double value, int64_t integer, unsigned flags) {
        char line[128];
        // %.17g prints enough digits to tell any two doubles apart, next to the integer form the
        // reader supplies.
        snprintf(line, sizeof line, "number %.17g integer=%" PRId64 " flags=%u", value, integer, flags);
        return Line(user, line);
    }
    static int StartObject(void* user) { return Line(user, "start_object"); }
    static int EndObject(void* user) { return Line(user, "end_object"); }
    static int MemberName(void* user, const char* bytes, size_t length, unsigned flags) {
        return Text(user, "member ", bytes, length, flags);
    }
    static int StartArray(void* user) { return Line(user, "start_array"); }
    static int EndArray(void* user) { return Line(user, "end_array"); }
    static int ArrayItem(void* user) { return Line(user, "item"); }
};

// Aggregate initialization is positional, so this order must match the fields of
// JsonReader_Handlers.
const JsonReader_Handlers kHandlers = {Recorder::Null,        Recorder::Boolean,    Recorder::String,
                                       Recorder::Number,      Recorder::StartObject, Recorder::EndObject,
                                       Recorder::MemberName,  Recorder::StartArray,  Recorder::EndArray,
                                       Recorder::ArrayItem};

}  // namespace

Transcript Transcribe(const char* data, size_t size, size_t chunk, bool events) {
    Transcript result;
    JsonReader* parser = JsonReader_Create(&kHandlers, nullptr);
    if (!parser) {
        // A failed create leaves created and accepted false, and the text is just "no parser".
        result.text = "no parser";
        return result;
    }
    result.created = true;
    Recorder recorder{std::string(), events};
    JsonReader_SetUserData(parser, &recorder);
    // A chunk of 0 means the whole buffer in one call; an empty buffer gets step 1, which the loop
    // never uses. For example, size 10 with chunk 4 feeds 4, 4 and then 2 bytes.
    size_t step = chunk ? chunk : (size == 0 ? 1 : size);
    bool ok = true;
    for (size_t at = 0; ok && at < size; at += step) {
        size_t n = size - at < step ? size - at : step;
        ok = JsonReader_Parse(parser, data + at, n, 0) != 0;
    }
    // The null, zero-length call with 1 marks end of input. It is made only when every chunk was
    // taken, so a truncated document can still be rejected here.
    if (ok) ok = JsonReader_Parse(parser, nullptr, 0, 1) != 0;
    result.accepted = ok;
    if (ok) {
        recorder.out += "accepted";
    } else {
        // The error code and byte offset come from the parser before it is freed.
        result.error = JsonReader_GetError(parser);
        result.errorOffset = JsonReader_GetErrorOffset(parser);
        recorder.out += "rejected error=" + std::to_string(result.error) +
                        " offset=" + std::to_string(result.errorOffset);
    }
    JsonReader_Free(parser);
    result.text = std::move(recorder.out);
    return result;
}

}  // namespace quilljson
