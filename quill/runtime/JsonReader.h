#pragma once
// The streaming JSON reader of the reply path: the caller creates a parser with ten handlers, feeds
// the document in chunks of any size (split anywhere, even inside a character or a number) and
// receives one handler call per syntactic event. It detects UTF-8, UTF-16 and UTF-32 in either byte
// order, checks the encoding strictly, hands strings over as NUL-terminated UTF-8, delivers numbers
// as a double (the nearest one to the decimal value) and as a 64-bit integer with exactness flags,
// allocates only through caller-supplied hooks and uses inline buffers before the heap (a number
// with more than 19 significant digits keeps the further ones in the token buffer).
#include <cstddef>
#include <cstdint>

struct JsonReader;

// Every handler answers nonzero to go on and zero to abort the parse (error 3).
struct JsonReader_Handlers {
    int (*null)(void* user);
    int (*boolean)(void* user, int value);
    int (*string)(void* user, const char* bytes, size_t length, unsigned flags);
    int (*number)(void* user, double value, int64_t integer, unsigned flags);
    int (*startObject)(void* user);
    int (*endObject)(void* user);
    int (*memberName)(void* user, const char* bytes, size_t length, unsigned flags);
    int (*startArray)(void* user);
    int (*endArray)(void* user);
    int (*arrayItem)(void* user);  // before each element of an array
};

// String flags: characters seen in the string.
enum {
    JSON_STRING_HAS_NUL = 0x1,          // U+0000 (the bytes hold an embedded NUL)
    JSON_STRING_HAS_CONTROL = 0x2,      // U+0000 to U+001F
    JSON_STRING_HAS_NON_ASCII = 0x4,    // U+0080 or above
    JSON_STRING_HAS_SUPPLEMENTARY = 0x8,  // above U+FFFF
};

// Number flags: 0 the integer is exact; 1 inexact (fraction or lost digits); 3 overflow (the
// integer is then INT64_MAX or INT64_MIN).
enum {
    JSON_NUMBER_INEXACT = 0x1,
    JSON_NUMBER_OVERFLOW = 0x2,
};

// The parser passes itself as the first argument, except for its own record (then null).
struct JsonReader_Allocator {
    void* (*allocate)(JsonReader* parser, size_t size);
    void* (*reallocate)(JsonReader* parser, void* pointer, size_t size);
    void (*free)(JsonReader* parser, void* pointer);
};

enum {
    JSON_ENCODING_UNKNOWN = 0,
    JSON_ENCODING_UTF8 = 1,
    JSON_ENCODING_UTF16LE = 2,
    JSON_ENCODING_UTF16BE = 3,
    JSON_ENCODING_UTF32LE = 4,
    JSON_ENCODING_UTF32BE = 5,
};

enum {
    JSON_ERROR_NONE = 0,
    JSON_ERROR_OUT_OF_MEMORY = 1,
    JSON_ERROR_FINISHED = 2,
    JSON_ERROR_ABORTED = 3,
    JSON_ERROR_INCOMPLETE = 4,
    JSON_ERROR_TRAILING = 5,
    JSON_ERROR_SYNTAX = 6,
    JSON_ERROR_UNKNOWN_SYMBOL = 7,
    JSON_ERROR_UNKNOWN_KEYWORD = 8,
    JSON_ERROR_INVALID_NUMBER = 9,
    JSON_ERROR_INVALID_ESCAPE = 10,
    JSON_ERROR_CONTROL_CHARACTER = 11,
    JSON_ERROR_LONE_HIGH_SURROGATE = 12,
    JSON_ERROR_LONE_LOW_SURROGATE = 13,
    JSON_ERROR_INVALID_UTF8 = 14,
    JSON_ERROR_INCOMPLETE_UTF8 = 15,
    JSON_ERROR_OVERLONG_UTF8 = 16,
    JSON_ERROR_ENCODED_SURROGATE = 17,
    JSON_ERROR_OUT_OF_RANGE = 18,
};

// Status flags (JsonReader_Free and JsonReader_Reset return the guard flags when refused).
enum {
    JSON_STATUS_STARTED = 0x1,
    JSON_STATUS_FINISHED = 0x2,
    JSON_STATUS_IN_ALLOCATOR = 0x80,
    JSON_STATUS_IN_HANDLER = 0x100,
};

// Null when a handler or hook is missing or memory runs out; allocator null = the C heap.
JsonReader* JsonReader_Create(const JsonReader_Handlers* handlers, const JsonReader_Allocator* allocator);
// 0 when done; the guard flags (and nothing done) when called from the parser's own handler or hook.
unsigned JsonReader_Free(JsonReader* parser);
unsigned JsonReader_Reset(JsonReader* parser);
void JsonReader_SetUserData(JsonReader* parser, void* user);
void* JsonReader_GetUserData(const JsonReader* parser);
// Only before the first chunk; otherwise ignored (answers 0).
int JsonReader_SetEncoding(JsonReader* parser, int encoding);
int JsonReader_GetEncoding(const JsonReader* parser);
// 1 on success, 0 on failure. Chunks may be empty; final marks the last one.
int JsonReader_Parse(JsonReader* parser, const void* bytes, size_t length, int final);
int JsonReader_GetError(const JsonReader* parser);
size_t JsonReader_GetErrorOffset(const JsonReader* parser);
int JsonReader_IsStarted(const JsonReader* parser);
int JsonReader_IsFinished(const JsonReader* parser);
// Byte offset where the current token starts; meaningful only inside a handler, 0 otherwise.
size_t JsonReader_GetTokenOffset(const JsonReader* parser);
const char* JsonReader_ErrorString(int error);
