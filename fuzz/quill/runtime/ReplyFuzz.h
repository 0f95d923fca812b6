#pragma once
// Shared body of the reply-reader fuzz targets: parse the input whole and in chunks under a sample
// schema; the status and the tree must not depend on the chunking, and the tree that comes out can
// always be validated and written again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quill/runtime/ReplyReader.h"
#include "quill/runtime/Writer.h"
#include "tests/quill/runtime/StringSink.h"

namespace quillfuzz {

using quilltest::AppendToString;

struct Outcome {
    int status;
    std::string message;
    std::string written;
};

inline Outcome ParseOnce(const QUILL_Schema* schema, int flags, int32_t row, uint32_t cap, const char* data,
                         size_t size, size_t chunk) {
    Outcome outcome;
    QUILL_Member tree;
    QUILL_XML_Struct_Init(&tree);
    QUILL_ParseContext* context = QUILL_Parse_Create(schema, &tree, flags, row, cap);
    if (!context) abort();
    for (size_t at = 0; at < size; at += chunk) {
        if (QUILL_Parse_FeedChunk(context, data + at, size - at < chunk ? size - at : chunk)) break;
    }
    QUILL_Parse_Feed(context, nullptr, 0, 1);
    outcome.message = QUILL_Parse_GetMessage(context);
    outcome.status = QUILL_Parse_Free(context);
    // Whatever was built is a tree the runtime can check and write.
    char error[256];
    bool newRoot = flags & QUILL_PARSE_NEW_ROOT;
    QUILL_ValidateEx(schema, newRoot ? tree.value.structValue.first : &tree, 1, row, error, sizeof error);
    if (!newRoot && tree.element >= 0) {
        QUILL_XML_WriteDocument(nullptr, AppendToString, &outcome.written, schema, &tree, QUILL_WRITE_JSON, row);
        QUILL_XML_WriteDocument(nullptr, AppendToString, &outcome.written, schema, &tree, 0, row);
    }
    QUILL_XML_Struct_Free(&tree);
    return outcome;
}

// The first input byte picks the options; the rest is the document.
inline void Run(const QUILL_Schema* schema, int baseFlags, int32_t deviceRow, const uint8_t* data, size_t size,
                bool compareMessages) {
    if (size == 0) return;
    uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    size_t length = size - 1;
    int flags = baseFlags | ((options & 0x1) ? QUILL_PARSE_NEW_ROOT : 0);
    int32_t row = (options & 0x2) ? deviceRow : 0;
    uint32_t cap = (options & 0x4) ? 64u + (options >> 3) * 16u : 0;
    Outcome whole = ParseOnce(schema, flags, row, cap, text, length, length ? length : 1);
    size_t chunk = 1 + (options >> 3) % 7;
    Outcome split = ParseOnce(schema, flags, row, cap, text, length, chunk);
    if (whole.status != split.status || whole.written != split.written) abort();
    if (compareMessages && whole.message != split.message) abort();
}

}  // namespace quillfuzz
