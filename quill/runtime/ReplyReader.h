#pragma once
// The reply reader: builds a member tree from a JSON reply (through JsonReader) or an XML document
// (through expat's namespace-aware parser) under the control of a schema. Struct elements become struct
// members, value elements collect their text and are parsed into typed members when they end, and
// anything the schema does not allow stops the parse with a status and a message.
#include <cstddef>
#include <cstdint>

#include "quill/runtime/Buffer.h"
#include "quill/runtime/Member.h"
#include "quill/runtime/Schema.h"

// Parse status; the first error wins.
enum {
    QUILL_PARSE_OK = 0,
    QUILL_PARSE_OUT_OF_MEMORY = 1,  // also: nesting too deep
    QUILL_PARSE_MALFORMED = 2,      // malformed input, allocation cap exceeded, element after the end, non-struct root
    QUILL_PARSE_UNEXPECTED = 3,     // element or member the schema does not allow here
    QUILL_PARSE_BAD_VALUE = 4,      // value that does not fit its element
    QUILL_PARSE_READ_FAILED = 5,    // the input stream failed (stream reading only)
    QUILL_PARSE_LENGTH_MISMATCH = 6,  // stream length differs from the announced content length
};

// Creation flags.
enum {
    QUILL_PARSE_RAW_VALUE = 0x1,  // stream reading: a non-struct start row takes the whole input as its text
    QUILL_PARSE_NEW_ROOT = 0x2,   // the root element becomes a new struct member of the caller's node
    QUILL_PARSE_JSON = 0x4,       // JSON, else XML
    // Errors are logged and reported only by status, line and column: no excerpt of the input, no
    // refused value (for documents that carry secrets).
    QUILL_PARSE_QUIET = 0x8,
};

// The stack holds the caller's node and at most this many nested levels.
enum { QUILL_PARSE_MAX_DEPTH = 15 };

struct QUILL_ParseContext;

// Null when the parser cannot be made. allocationCap 0 = no cap.
QUILL_ParseContext* QUILL_Parse_Create(const QUILL_Schema* schema, QUILL_Member* node, int flags, int32_t startRow,
                                       uint32_t allocationCap);
QUILL_ParseContext* QUILL_Parse_CreateSimple(const QUILL_Schema* schema, QUILL_Member* node);
int QUILL_Parse_Feed(QUILL_ParseContext* context, const char* bytes, size_t length, int final);
int QUILL_Parse_FeedChunk(QUILL_ParseContext* context, const char* bytes, size_t length);
// Feeds the final empty chunk (unless a final one was fed), frees everything, answers the status.
int QUILL_Parse_Free(QUILL_ParseContext* context);
int QUILL_Parse_GetStatus(const QUILL_ParseContext* context);
// The message of the first error ("" when there is none); valid until the context is freed.
const char* QUILL_Parse_GetMessage(const QUILL_ParseContext* context);

// Reads a whole input through a read function (chunks of at most 1024 bytes, stopping at the content
// length when one is given) and parses it; the message is copied into the caller's buffer.
int QUILL_Parse_Stream(QUILL_ReadFunction read, void* stream, const QUILL_Schema* schema, QUILL_Member* node,
                       uint32_t contentLength, int flags, int32_t startRow, uint32_t allocationCap, char* message,
                       size_t messageSize);
int QUILL_XML_ReadStream(QUILL_ReadFunction read, void* stream, const QUILL_Schema* schema, QUILL_Member* node,
                         uint32_t contentLength, int flags, int32_t startRow, uint32_t allocationCap);
int QUILL_Parse_StreamSimple(QUILL_ReadFunction read, void* stream, const QUILL_Schema* schema, QUILL_Member* node,
                             uint32_t contentLength);
