#pragma once
// Request writers: a member tree becomes a JSON body or an XML (SOAP) document, guided by the schema.
// Members appear in schema order, not tree order; members the schema does not know are not written.
#include <cstddef>
#include <cstdint>

#include "quill/runtime/Buffer.h"
#include "quill/runtime/Member.h"
#include "quill/runtime/Schema.h"

// Writer flags.
enum {
    QUILL_WRITE_REQUIRED_ONLY = 0x1,  // only members whose row has QUILL_ROW_REQUIRED
    QUILL_WRITE_COMPACT = 0x2,        // no line breaks (XML: none after the declaration either)
    QUILL_WRITE_RAW = 0x4,            // a non-struct top-level value as its bare text; XML: no declaration
    QUILL_WRITE_JSON = 0x8,           // JSON; clear = XML
};

int QUILL_XML_WriteDocument(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                            const QUILL_Member* root, int flags, int32_t row);
int QUILL_Write(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema, const QUILL_Member* root,
                int flags);
int QUILL_JSON_WriteValue(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                          const QUILL_Member* node, int flags, int32_t row);
int QUILL_XML_WriteElement(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                           const QUILL_Member* node, int flags, int32_t row, int isRoot);

// Escaping sinks over an inner sink. A multi-byte character split across calls is handled; broken
// UTF-8 becomes U+FFFD. The End functions flush a sequence left open (as U+FFFD).
struct QUILL_EscapeStream {
    QUILL_Sink sink;
    void* context;
    uint8_t pending[4];  // bytes of an unfinished UTF-8 sequence
    int seen;
    int expected;
    uint32_t codePoint;
};
void QUILL_EscapeStream_Init(QUILL_EscapeStream* stream, QUILL_Sink sink, void* context);
int QUILL_XML_EscapeSink(size_t* written, void* stream, const char* bytes, size_t count);
int QUILL_XML_EscapeEnd(size_t* written, QUILL_EscapeStream* stream);
int QUILL_JSON_EscapeSink(size_t* written, void* stream, const char* bytes, size_t count);
int QUILL_JSON_EscapeEnd(size_t* written, QUILL_EscapeStream* stream);
