/*
 * Reads an XML or JSON reply into a member tree under a schema, either fed in chunks through
 * QUILL_Parse_Create, QUILL_Parse_Feed and QUILL_Parse_Free or pulled from a read function by
 * QUILL_Parse_Stream. Expat callbacks and JsonReader handlers are both reduced to the same three
 * steps, StartElement, Text and EndElement, which walk the schema rows through c->row while a
 * stack holds the struct being filled at each depth, with null entries for skipped elements.
 * Scalar elements take no stack level: their text gathers in c->text and becomes a typed member of
 * the enclosing struct when they end. The first error sets c->status, stores a message (a quiet
 * one under QUILL_PARSE_QUIET) and stops the parser, after which every callback and feed returns
 * at once. Memory spent on values is charged against an optional cap.
 */
#include "quill/runtime/ReplyReader.h"

#include <expat.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quill/runtime/JsonReader.h"
#include "quill/runtime/Log.h"

// State of one parse, reached by every callback through the parser's user data; the calloc in
// QUILL_Parse_Create leaves every field it does not set at zero.
struct QUILL_ParseContext {
    XML_Parser xml;
    JsonReader* json;
    const QUILL_Schema* schema;
    int status;
    int phase;  // 0/1 waiting for the root (1: it becomes a new member), 2 inside, 3 after the root
    QUILL_Member* stack[QUILL_PARSE_MAX_DEPTH + 1];  // entry 0 is the caller's node; null = skipped
    int depth;
    // Stack depth of the root struct: 0 when the caller's node itself is the root, 1 when the root
    // is appended to it; ending a struct at this depth ends the document.
    int rootDepth;
    int32_t row;  // current schema row
    int32_t startRow;
    QUILL_Buffer text;  // the current value's text; after an error, the message
    // Bytes already handed to expat, so the byte index of an error can be turned into an offset
    // inside the piece being parsed.
    size_t fed;
    // Running total kept by Charge; a cap of zero means no limit.
    uint64_t charged;
    uint32_t cap;
    int flags;
    // Set by the first final feed; any later feed returns the stored status without parsing.
    bool finalFed;
};

namespace {

enum { PHASE_ROOT_IS_NODE = 0, PHASE_ROOT_IS_NEW = 1, PHASE_INSIDE = 2, PHASE_DONE = 3 };

const QUILL_SchemaRow& Row(const QUILL_ParseContext* c, int32_t index) { return c->schema->rows[index]; }

const char* RowName(const QUILL_ParseContext* c, int32_t index) {
    return QUILL_Schema_ElementName(c->schema, Row(c, index).element);
}

// A struct row never counts as an attribute, even when it carries the attribute flag.
bool IsAttributeRow(const QUILL_SchemaRow& row) {
    return row.type != QUILL_TYPE_STRUCT && (row.flags & QUILL_ROW_ATTRIBUTE);
}

// Replaces the content instead of appending, so a message never trails earlier value text.
void SetText(QUILL_Buffer* buffer, const char* text) {
    buffer->length = 0;
    if (buffer->data) buffer->data[0] = '\0';
    QUILL_Buffer_Append(nullptr, buffer, text, strlen(text));
}

// Formats a message into a heap buffer that doubles until the text fits.
char* FormatMessage(const char* format, va_list args) {
    // Trace: a 300-character message fails at 256 bytes (vsnprintf answers 300, not below 256),
    // the buffer is freed, and the second try at 512 bytes fits.
    size_t size = 256;
    for (;;) {
        auto* buffer = static_cast<char*>(malloc(size));
        if (!buffer) return nullptr;
        va_list copy;
        // vsnprintf consumes the list it is given, so each try works on a fresh copy and args
        // stays usable for the next, larger try.
        va_copy(copy, args);
        int length = vsnprintf(buffer, size, format, copy);
        va_end(copy);
        if (length < 0) {
            free(buffer);
            return nullptr;
        }
        if (static_cast<size_t>(length) < size) return buffer;
        free(buffer);
        size *= 2;
    }
}

// The quiet form of every message: the status and where the reader stood, nothing of the input
// (names and values may be secrets).
char* QuietMessage(const QUILL_ParseContext* c) {
    char line[96];
    // Only the XML parser can tell a line and column; the JSON form gives the status alone.
    if (c->xml) {
        snprintf(line, sizeof line, "Parsing failed with status %d at line %lu, column %lu", c->status,
                 static_cast<unsigned long>(XML_GetCurrentLineNumber(c->xml)),
                 static_cast<unsigned long>(XML_GetCurrentColumnNumber(c->xml)));
    } else {
        snprintf(line, sizeof line, "Parsing failed with status %d", c->status);
    }
    return strdup(line);
}

__attribute__((format(printf, 2, 3))) void SetMessage(QUILL_ParseContext* c, const char* format, ...) {
    char* message = nullptr;
    if (c->flags & QUILL_PARSE_QUIET) {
        message = QuietMessage(c);
    } else {
        va_list args;
        va_start(args, format);
        message = FormatMessage(format, args);
        va_end(args);
    }
    // When no message could be built, the text is emptied so that leftover value text is not
    // reported as the message.
    if (!message) {
        c->text.length = 0;
        if (c->text.data) c->text.data[0] = '\0';
        return;
    }
    SetText(&c->text, message);
    QUILL_Log(0, "%s\n", message);
    free(message);
}

void Stop(QUILL_ParseContext* c) {
    // With XML_FALSE expat ends the current parse call with an abort error; the JSON handlers stop
    // instead by returning 0, which each of them does after FAIL.
    if (c->xml) XML_StopParser(c->xml, XML_FALSE);
}

// The status is set before SetMessage so that the quiet form reports the new status.
#define FAIL(c, code, ...)            \
    do {                              \
        (c)->status = (code);         \
        SetMessage((c), __VA_ARGS__); \
        Stop(c);                      \
    } while (0)

// The charge is cumulative over the whole parse: with a cap of 1000 and 990 already charged, a
// 20-byte text brings the total to 1010 and fails.
bool Charge(QUILL_ParseContext* c, uint64_t bytes) {
    c->charged += bytes;
    if (c->cap && c->charged > c->cap) {
        FAIL(c, QUILL_PARSE_MALFORMED, "Maximum parsing allocation (%u bytes) exeeded", c->cap);
        return false;
    }
    return true;
}

bool ReplyReaderPush(QUILL_ParseContext* c, QUILL_Member* node, const char* name) {
    // The stack has QUILL_PARSE_MAX_DEPTH + 1 entries with entry 0 taken by the caller's node, so
    // depth may reach the maximum but not pass it; this failure is reported as
    // QUILL_PARSE_OUT_OF_MEMORY.
    if (c->depth >= QUILL_PARSE_MAX_DEPTH) {
        FAIL(c, QUILL_PARSE_OUT_OF_MEMORY, "Encountered element \"%s\" nested too deeply", name);
        return false;
    }
    c->stack[++c->depth] = node;
    return true;
}

// Starts an element (or attribute) already mapped to an element id (found = false: no such name).
void StartElement(QUILL_ParseContext* c, bool found, int32_t element, bool isAttribute, const char* name) {
    if (c->status) return;
    if (c->phase == PHASE_DONE) {
        FAIL(c, QUILL_PARSE_MALFORMED, "Encountered element \"%s\" after output struct already populated", name);
        return;
    }
    // Every descendant of a skipped element is skipped too; pushing null keeps the pops in
    // EndElement balanced with these starts.
    if (!c->stack[c->depth]) {
        ReplyReaderPush(c, nullptr, name);  // inside a skipped element
        return;
    }
    int32_t rowIndex = -1;
    if (c->phase == PHASE_INSIDE) {
        if (found) QUILL_Schema_FindChildRow(&rowIndex, c->schema, c->row, element);
    } else {
        // Before the root only the start row's element is accepted, whatever the schema holds
        // elsewhere.
        if (!found || element != Row(c, c->startRow).element) {
            FAIL(c, QUILL_PARSE_UNEXPECTED, "Encountered unexpected initial element \"%s\"", RowName(c, c->startRow));
            return;
        }
        rowIndex = c->startRow;
    }
    // A name that maps to a row of the other kind (element against attribute row or the reverse)
    // counts as unknown.
    if (rowIndex < 0 || isAttribute != IsAttributeRow(Row(c, rowIndex))) {
        // Unknown attributes are always skipped; unknown elements only when the current row
        // carries QUILL_ROW_SKIP_UNKNOWN, otherwise they fail.
        if (c->phase == PHASE_INSIDE && (isAttribute || (Row(c, c->row).flags & QUILL_ROW_SKIP_UNKNOWN))) {
            ReplyReaderPush(c, nullptr, name);
            return;
        }
        FAIL(c, QUILL_PARSE_UNEXPECTED, "Encountered unexpected element \"%s\"", name);
        return;
    }
    const QUILL_SchemaRow& row = Row(c, rowIndex);
    if (row.type == QUILL_TYPE_STRUCT) {
        // The caller's node becomes the root: its old children are freed and its element id set;
        // no push happens because it already sits at stack[0].
        if (c->phase == PHASE_ROOT_IS_NODE) {
            QUILL_Member* node = c->stack[0];
            QUILL_XML_Struct_Free(node);
            node->element = row.element;
        } else {
            if (!Charge(c, 20)) return;
            // Checked before appending so no struct is created that could not be pushed; pushing
            // null here only produces the depth failure.
            if (c->depth >= QUILL_PARSE_MAX_DEPTH) {
                ReplyReaderPush(c, nullptr, name);  // reports the depth
                return;
            }
            QUILL_Member* node = QUILL_XML_Append_Struct(c->stack[c->depth], row.element);
            if (!node) {
                FAIL(c, QUILL_PARSE_OUT_OF_MEMORY, "Out of memory");
                return;
            }
            ReplyReaderPush(c, node, name);
        }
    } else if (c->phase == PHASE_ROOT_IS_NODE) {
        // The caller's node is a struct, so a scalar cannot take its place as the root.
        FAIL(c, QUILL_PARSE_MALFORMED, "Unexpected error: initial non-struct");
        return;
    }
    // Scalars get no push: the stack top stays the enclosing struct, which EndElement appends the
    // value to.
    c->row = rowIndex;
    if (c->phase != PHASE_INSIDE) c->phase = PHASE_INSIDE;
    c->text.length = 0;
    if (c->text.data) c->text.data[0] = '\0';
}

void Text(QUILL_ParseContext* c, const char* bytes, size_t length) {
    // Text is ignored in skipped elements and in structs (whitespace between children); expat may
    // split one element's text over several calls, so pieces are appended.
    if (c->status || !c->stack[c->depth] || Row(c, c->row).type == QUILL_TYPE_STRUCT) return;
    if (!Charge(c, length)) return;
    if (!QUILL_Buffer_Append(nullptr, &c->text, bytes, length)) {
        FAIL(c, QUILL_PARSE_OUT_OF_MEMORY, "Out of memory");
    }
}

// Makes a member of the row's type from a text and appends it to parent. Answers a status.
// Quiet: the refused text is neither logged nor put in the message (the caller reports the place).
int AddValue(const QUILL_Schema* schema, QUILL_Member* parent, int32_t rowIndex, const char* text, QUILL_Buffer* message,
             bool quiet = false) {
    const QUILL_SchemaRow& row = schema->rows[rowIndex];
    QUILL_Member* node = QUILL_Type_New(row.type);
    if (!node) return QUILL_PARSE_OUT_OF_MEMORY;
    // A strict row makes the codec refuse surrounding blanks, empty addresses and unknown enum
    // texts; quiet keeps the refused text out of the codec's log.
    int valueFlags = ((row.flags & QUILL_ROW_STRICT) ? QUILL_VALUE_STRICT : 0) | (quiet ? QUILL_VALUE_QUIET : 0);
    if (!QUILL_Type_Deserialize(row.type, schema->enumLists, node, text, valueFlags)) {
        QUILL_Type_Free(row.type, node);
        // In quiet mode no message is built here; the caller reports the failure without the text.
        if (quiet) return QUILL_PARSE_BAD_VALUE;
        const char* format = "Failed to deserialize value \"%s\" into element \"%s\"";
        const char* name = QUILL_Schema_ElementName(schema, row.element);
        // The message is measured first and then formatted into an exact buffer; if malloc fails
        // the message buffer is left untouched.
        int length = snprintf(nullptr, 0, format, text, name);
        auto* buffer = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
        if (buffer) {
            snprintf(buffer, static_cast<size_t>(length) + 1, format, text, name);
            SetText(message, buffer);
            QUILL_Log(0, "%s\n", buffer);
            free(buffer);
        }
        return QUILL_PARSE_BAD_VALUE;
    }
    // Appending at the end keeps children in document order.
    QUILL_XML_Append_Member(parent, node, row.element, row.type);
    return QUILL_PARSE_OK;
}

void EndElement(QUILL_ParseContext* c) {
    if (c->status) return;
    if (!c->stack[c->depth]) {
        --c->depth;  // a skipped level
        return;
    }
    const QUILL_SchemaRow& row = Row(c, c->row);
    if (row.type == QUILL_TYPE_STRUCT) {
        // Ending the root struct finishes the document: any later element fails, and a new root at
        // depth 1 pops back to the caller's node.
        if (c->depth == c->rootDepth) {
            c->phase = PHASE_DONE;
            if (c->depth > 0) --c->depth;
        } else {
            --c->depth;
        }
    } else {
        // Each scalar value is charged a fixed amount on top of its text.
        if (!Charge(c, 12)) return;
        QUILL_Buffer message;
        QUILL_Buffer_Init(&message, 0);
        bool quiet = c->flags & QUILL_PARSE_QUIET;
        // The text buffer may hold no allocation yet, so an empty text is passed then.
        int status = AddValue(c->schema, c->stack[c->depth], c->row, c->text.data ? c->text.data : "", &message, quiet);
        if (status) {
            c->status = status;
            // Under QUILL_PARSE_QUIET SetMessage builds the quiet form with the status, so the
            // words "Out of memory" only reach the message for a real allocation failure when not
            // quiet.
            if (status == QUILL_PARSE_OUT_OF_MEMORY || quiet) {
                SetMessage(c, "Out of memory");
            } else {
                // Otherwise the value codec's message becomes the parse message; it is empty when
                // AddValue could not allocate it.
                SetText(&c->text, message.data ? message.data : "");
            }
            QUILL_Buffer_Free(&message);
            Stop(c);
            return;
        }
        QUILL_Buffer_Free(&message);
    }
    // Going back to the parent row makes the next sibling be looked up among the parent's
    // children.
    c->row = row.parent;
}

// ---- XML ----

// Expat reports "namespace!local", or just "local" without a namespace.
void SplitName(const XML_Char* name, const char** ns, const char** nsEnd, const char** local) {
    // Expat was created with '!' as namespace separator, so "urn:x!reply" gives namespace "urn:x"
    // and local name "reply"; a name without the mark has an empty namespace.
    const char* mark = strchr(name, '!');
    if (mark) {
        *ns = name;
        *nsEnd = mark;
        *local = mark + 1;
    } else {
        *ns = "";
        *nsEnd = nullptr;
        *local = name;
    }
}

void XMLCALL OnXmlStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* c = static_cast<QUILL_ParseContext*>(user);
    if (c->status) return;
    const char *ns, *nsEnd, *local;
    SplitName(name, &ns, &nsEnd, &local);
    int32_t element = -1;
    // A name the schema does not know still reaches StartElement with found false, which then
    // skips or fails it.
    bool found = QUILL_Schema_FindElement(&element, c->schema, ns, nsEnd, local, nullptr);
    StartElement(c, found, element, false, local);
    // Each attribute becomes a complete scalar child, started, given its value and ended, before
    // any content of its element; the loop stops at the first error.
    for (int i = 0; attributes[i] && !c->status; i += 2) {
        const char* attribute = attributes[i];
        int32_t attributeElement = -1;
        // An unprefixed attribute is looked up in the element's namespace; a namespaced one matches nothing.
        bool attributeFound = !strchr(attribute, '!') &&
                              QUILL_Schema_FindElement(&attributeElement, c->schema, ns, nsEnd, attribute, nullptr);
        // An attribute that was not found is skipped, never a failure, because isAttribute is
        // true.
        StartElement(c, attributeFound, attributeElement, true, attribute);
        Text(c, attributes[i + 1], strlen(attributes[i + 1]));
        EndElement(c);
    }
}

// The name is not needed: the current row already says which element ends.
void XMLCALL OnXmlEnd(void* user, const XML_Char*) { EndElement(static_cast<QUILL_ParseContext*>(user)); }

void XMLCALL OnXmlText(void* user, const XML_Char* text, int length) {
    Text(static_cast<QUILL_ParseContext*>(user), text, static_cast<size_t>(length));
}

// Logs the line of the chunk around the error position with a caret under it.
void LogXmlExcerpt(QUILL_ParseContext* c, const char* bytes, size_t length) {
    XML_Error code = XML_GetErrorCode(c->xml);
    // Expat's byte index counts from the start of the document; subtracting the bytes fed before
    // this piece gives an offset inside it.
    long index = static_cast<long>(XML_GetCurrentByteIndex(c->xml)) - static_cast<long>(c->fed);
    // For an abort raised by a handler the position is taken one byte earlier, when there is one.
    if (code == XML_ERROR_ABORTED && index > 0) --index;
    size_t position = index < 0 ? 0 : static_cast<size_t>(index);
    if (position > length) position = length;
    // The excerpt reaches at most 32 bytes to each side of the error and never crosses a line
    // break.
    size_t begin = position, end = position;
    while (begin > 0 && position - begin < 32 && bytes[begin - 1] != '\n') --begin;
    while (end < length && end - position < 32 && bytes[end] != '\n') ++end;
    // A side that stopped neither at a line break nor at an edge of the piece is marked with
    // "...".
    bool cutLeft = begin > 0 && bytes[begin - 1] != '\n';
    bool cutRight = end < length && bytes[end] != '\n';
    char excerpt[160];
    size_t n = 0;
    if (cutLeft) n += static_cast<size_t>(snprintf(excerpt + n, sizeof excerpt - n, "..."));
    // The caret column counts the "..." prefix: an error 50 bytes into a long line gives begin 18,
    // three prefix bytes and a caret at column 35.
    size_t caretColumn = n + (position - begin);
    for (size_t i = begin; i < end && n + 1 < sizeof excerpt; ++i) {
        char ch = bytes[i];
        // Tabs and carriage returns become spaces so each byte takes one column and the caret
        // stays under the error.
        excerpt[n++] = ch == '\r' || ch == '\t' ? ' ' : ch;
    }
    // Every write checks room in the 160-byte buffer, so a long excerpt is cut rather than
    // overrun.
    if (cutRight && n + 4 < sizeof excerpt) n += static_cast<size_t>(snprintf(excerpt + n, sizeof excerpt - n, "..."));
    if (n + 1 < sizeof excerpt) excerpt[n++] = '\n';
    for (size_t i = 0; i < caretColumn && n + 2 < sizeof excerpt; ++i) excerpt[n++] = ' ';
    if (n + 1 < sizeof excerpt) excerpt[n++] = '^';
    excerpt[n < sizeof excerpt ? n : sizeof excerpt - 1] = '\0';
    QUILL_Log(0, "[%p] XML data parsing failed with parser error %d ('%s') at line %lu, column %lu:\n%s\n",
              static_cast<void*>(c), static_cast<int>(code), XML_ErrorString(code),
              static_cast<unsigned long>(XML_GetCurrentLineNumber(c->xml)),
              static_cast<unsigned long>(XML_GetCurrentColumnNumber(c->xml)), excerpt);
}

// ---- JSON ----

QUILL_ParseContext* Context(void* user) { return static_cast<QUILL_ParseContext*>(user); }

// Starts an element by its schema row (the row's own element and namespace).
void StartRowElement(QUILL_ParseContext* c, int32_t rowIndex) {
    // Rows come from the schema lookup, so the element is passed as found.
    StartElement(c, true, Row(c, rowIndex).element, false, RowName(c, rowIndex));
}

void StartJsonRoot(QUILL_ParseContext* c) {
    // A JSON document has no name for its root, so the first value of the document starts the
    // start row's element; later elements are started by member names and array items.
    if (c->phase == PHASE_ROOT_IS_NODE || c->phase == PHASE_ROOT_IS_NEW) StartRowElement(c, c->startRow);
}

int OnJsonContainer(void* user, const char* what) {
    QUILL_ParseContext* c = Context(user);
    if (c->status) return 0;
    // Before the root c->row is the start row, so a scalar start row refuses an object or array at
    // the top.
    if (Row(c, c->row).type != QUILL_TYPE_STRUCT) {
        FAIL(c, QUILL_PARSE_BAD_VALUE, "Invalid %s member value for element \"%s\"", what, RowName(c, c->row));
        return 0;
    }
    StartJsonRoot(c);
    return c->status == 0;
}

int OnJsonStartObject(void* user) { return OnJsonContainer(user, "object"); }
int OnJsonStartArray(void* user) { return OnJsonContainer(user, "array"); }

// Serves as end handler for both objects and arrays.
int OnJsonEnd(void* user) {
    QUILL_ParseContext* c = Context(user);
    EndElement(c);
    return c->status == 0;
}

int OnJsonArrayItem(void* user) {
    QUILL_ParseContext* c = Context(user);
    if (c->status) return 0;
    int32_t first = 0, end = 0;
    // The child rows of the current row come back as the range from first up to end.
    QUILL_Schema_FindChildRows(&first, &end, c->schema, c->row);
    // An array is only allowed for a struct whose single child row is unbounded; each item starts
    // that child, so an array of two strings gives two child members.
    if (Row(c, c->row).type != QUILL_TYPE_STRUCT || end - first != 1 ||
        !(Row(c, first).flags & QUILL_ROW_UNBOUNDED)) {
        FAIL(c, QUILL_PARSE_BAD_VALUE, "Encountered unexpected array item for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    StartRowElement(c, first);
    return c->status == 0;
}

int OnJsonMemberName(void* user, const char* bytes, size_t, unsigned flags) {
    QUILL_ParseContext* c = Context(user);
    if (c->status) return 0;
    // Names with control or non-ASCII characters are refused before any lookup.
    if (flags & (JSON_STRING_HAS_CONTROL | JSON_STRING_HAS_NON_ASCII)) {
        FAIL(c, QUILL_PARSE_UNEXPECTED, "Invalid member name for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    int32_t rowIndex = -1;
    if (!QUILL_Schema_FindChildRowByName(&rowIndex, c->schema, c->row, bytes)) {
        FAIL(c, QUILL_PARSE_UNEXPECTED, "Encountered unexpected member \"%s\" for element \"%s\"", bytes,
             RowName(c, c->row));
        return 0;
    }
    int32_t element = Row(c, rowIndex).element;
    // The current struct's existing children are scanned, so a member name given twice in one
    // object fails; repeats of an element must come as array items.
    for (QUILL_Member* child = c->stack[c->depth]->value.structValue.first; child; child = child->next) {
        if (child->element == element) {
            FAIL(c, QUILL_PARSE_UNEXPECTED, "Encountered duplicate member element \"%s\"", bytes);
            return 0;
        }
    }
    StartRowElement(c, rowIndex);
    return c->status == 0;
}

// A scalar value: the checks of its kind passed; it becomes the element's text and ends it.
int JsonValue(QUILL_ParseContext* c, const char* text, size_t length) {
    // A scalar at the top of the document is the root itself.
    StartJsonRoot(c);
    Text(c, text, length);
    EndElement(c);
    return c->status == 0;
}

int OnJsonNull(void* user) {
    QUILL_ParseContext* c = Context(user);
    if (c->status) return 0;
    int32_t type = Row(c, c->row).type;
    // Null is accepted only for address types and becomes the empty text, which the address codec
    // refuses when the row is strict.
    if (type != QUILL_TYPE_IPADDRESS && type != QUILL_TYPE_IPV6ADDRESS && type != QUILL_TYPE_MACADDRESS) {
        FAIL(c, QUILL_PARSE_BAD_VALUE, "Invalid null member value for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    return JsonValue(c, "", 0);
}

int OnJsonBoolean(void* user, int value) {
    QUILL_ParseContext* c = Context(user);
    if (c->status) return 0;
    if (Row(c, c->row).type != QUILL_TYPE_BOOL) {
        FAIL(c, QUILL_PARSE_BAD_VALUE, "Invalid boolean member value for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    // The boolean is handed over as the same text an XML element would hold.
    return value ? JsonValue(c, "true", 4) : JsonValue(c, "false", 5);
}

int OnJsonString(void* user, const char* bytes, size_t length, unsigned flags) {
    QUILL_ParseContext* c = Context(user);
    if (c->status) return 0;
    // Value texts are NUL-terminated, so an embedded NUL would silently cut the value short.
    if (flags & JSON_STRING_HAS_NUL) {
        FAIL(c, QUILL_PARSE_BAD_VALUE,
             "Invalid string value (string contains embedded null character) for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    int32_t type = Row(c, c->row).type;
    // Every other type takes its text from a JSON string, including enums (negative ids),
    // datetimes, blobs, UUIDs and addresses.
    if (type == QUILL_TYPE_STRUCT || type == QUILL_TYPE_BOOL || type == QUILL_TYPE_INT || type == QUILL_TYPE_LONG) {
        FAIL(c, QUILL_PARSE_BAD_VALUE, "Invalid string member value for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    return JsonValue(c, bytes, length);
}

int OnJsonNumber(void* user, double, int64_t integer, unsigned flags) {
    QUILL_ParseContext* c = Context(user);
    if (c->status) return 0;
    int32_t type = Row(c, c->row).type;
    if (type != QUILL_TYPE_INT && type != QUILL_TYPE_LONG) {
        FAIL(c, QUILL_PARSE_BAD_VALUE, "Invalid number member value for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    // Example: 3000000000 fails for an Int row, being above INT32_MAX, but passes for a Long row.
    if ((flags & JSON_NUMBER_OVERFLOW) || (type == QUILL_TYPE_INT && (integer < INT32_MIN || integer > INT32_MAX))) {
        FAIL(c, QUILL_PARSE_BAD_VALUE, "Invalid number value (integer overflow) for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    // A number with a fractional part, such as 1.5, is refused rather than truncated.
    if (flags & JSON_NUMBER_INEXACT) {
        FAIL(c, QUILL_PARSE_BAD_VALUE,
             "Invalid number value (number contains a fractional component) for element \"%s\"", RowName(c, c->row));
        return 0;
    }
    char text[64];
    // The integer is written back as decimal text so the Int or Long codec parses it exactly as it
    // would XML content; the double argument is not used.
    int length = snprintf(text, sizeof text, "%lld", static_cast<long long>(integer));
    return JsonValue(c, text, static_cast<size_t>(length));
}

// The order follows JsonReader_Handlers; OnJsonEnd fills both the object-end and array-end slots.
const JsonReader_Handlers kJsonHandlers = {
    OnJsonNull,      OnJsonBoolean, OnJsonString,      OnJsonNumber, OnJsonStartObject,
    OnJsonEnd,       OnJsonMemberName, OnJsonStartArray, OnJsonEnd,  OnJsonArrayItem,
};

}  // namespace

QUILL_ParseContext* QUILL_Parse_Create(const QUILL_Schema* schema, QUILL_Member* node, int flags, int32_t startRow,
                                       uint32_t allocationCap) {
    bool json = flags & QUILL_PARSE_JSON;
    // The start row must lie inside the schema's rows; the failure is logged as a parser creation
    // failure.
    if (!schema || !node || startRow < 0 || startRow >= schema->rowCount) {
        QUILL_Log(0, json ? "Failed to create JSON parser\n" : "Failed to create XML parser\n");
        return nullptr;
    }
    auto* c = static_cast<QUILL_ParseContext*>(calloc(1, sizeof(QUILL_ParseContext)));
    if (!c) {
        QUILL_Log(0, json ? "Failed to create JSON parser\n" : "Failed to create XML parser\n");
        return nullptr;
    }
    c->schema = schema;
    c->stack[0] = node;
    c->row = startRow;
    c->startRow = startRow;
    // A raw value or a new root is appended to the caller's node; otherwise the caller's node
    // itself is filled as the root struct.
    c->phase = (flags & (QUILL_PARSE_RAW_VALUE | QUILL_PARSE_NEW_ROOT)) ? PHASE_ROOT_IS_NEW : PHASE_ROOT_IS_NODE;
    c->rootDepth = c->phase == PHASE_ROOT_IS_NEW ? 1 : 0;
    c->cap = allocationCap;
    c->flags = flags;
    QUILL_Buffer_Init(&c->text, 256);
    if (json) {
        c->json = JsonReader_Create(&kJsonHandlers, nullptr);
        if (c->json) JsonReader_SetUserData(c->json, c);
    } else {
        // The '!' separator is the one SplitName expects.
        c->xml = XML_ParserCreateNS(nullptr, '!');
        if (c->xml) {
            XML_SetUserData(c->xml, c);
            XML_SetElementHandler(c->xml, OnXmlStart, OnXmlEnd);
            XML_SetCharacterDataHandler(c->xml, OnXmlText);
        }
    }
    // Only one reader is created, chosen by QUILL_PARSE_JSON; if that one failed, the context is
    // given up.
    if (!c->json && !c->xml) {
        QUILL_Log(0, json ? "Failed to create JSON parser\n" : "Failed to create XML parser\n");
        free(c);
        return nullptr;
    }
    QUILL_Log(3, json ? "[%p] Created JSON parser\n" : "[%p] Created XML parser\n", static_cast<void*>(c));
    return c;
}

QUILL_ParseContext* QUILL_Parse_CreateSimple(const QUILL_Schema* schema, QUILL_Member* node) {
    // XML, start row 0, no cap: the caller's node itself is filled as the root.
    return QUILL_Parse_Create(schema, node, 0, 0, 0);
}

int QUILL_Parse_Feed(QUILL_ParseContext* c, const char* bytes, size_t length, int final) {
    if (!c) return QUILL_PARSE_OUT_OF_MEMORY;
    // After an error every feed answers the stored status without parsing.
    if (c->status) return c->status;
    if (c->finalFed) return c->status;
    if (final) c->finalFed = true;
    // Null bytes are read as an empty feed, which still passes on the final flag.
    if (!bytes) length = 0;
    if (c->json) {
        if (!JsonReader_Parse(c->json, bytes, length, final)) {
            int error = JsonReader_GetError(c->json);
            if (error == JSON_ERROR_OUT_OF_MEMORY) {
                c->status = QUILL_PARSE_OUT_OF_MEMORY;
            } else if (c->status == 0) {
                c->status = QUILL_PARSE_MALFORMED;
            }
            // JSON_ERROR_ABORTED means a handler returned 0 and already stored its message, which
            // is kept.
            if (error != JSON_ERROR_ABORTED) {
                SetMessage(c, "Invalid JSON at byte %u: %s", static_cast<unsigned>(JsonReader_GetErrorOffset(c->json)),
                           JsonReader_ErrorString(error));
            }
            return c->status;
        }
    } else {
        // expat takes an int length: feed very large inputs in pieces.
        size_t done = 0;
        // The do-while makes even a zero-length feed call XML_Parse once, so a final empty feed
        // lets expat report an unfinished document.
        do {
            // Pieces are at most 1 GiB; only the last piece of a final feed is marked as final.
            size_t piece = length - done > (1u << 30) ? (1u << 30) : length - done;
            bool last = final && done + piece == length;
            if (XML_Parse(c->xml, bytes ? bytes + done : nullptr, static_cast<int>(piece), last) == XML_STATUS_ERROR) {
                XML_Error code = XML_GetErrorCode(c->xml);
                if (code == XML_ERROR_NO_MEMORY) {
                    c->status = QUILL_PARSE_OUT_OF_MEMORY;
                } else if (c->status == 0) {
                    c->status = QUILL_PARSE_MALFORMED;
                }
                // Unlike the JSON branch, this message replaces one a handler stored before
                // stopping the parser, while the handler's status is kept.
                SetMessage(c, "XML data parsing failed at byte %ld: %s",
                           static_cast<long>(XML_GetCurrentByteIndex(c->xml)), XML_ErrorString(code));
                // The excerpt is built only when a log hook is installed, the piece holds bytes
                // and quiet mode is off.
                if (QUILL_LogHook_Read(QUILL_Log_GetHook()).callback && piece && !(c->flags & QUILL_PARSE_QUIET)) {
                    LogXmlExcerpt(c, bytes + done, piece);
                }
                return c->status;
            }
            // fed grows per piece so LogXmlExcerpt can place an error inside the next piece.
            c->fed += piece;
            done += piece;
        } while (done < length);
        return c->status;
    }
    c->fed += length;
    return c->status;
}

int QUILL_Parse_FeedChunk(QUILL_ParseContext* c, const char* bytes, size_t length) {
    return QUILL_Parse_Feed(c, bytes, length, 0);
}

int QUILL_Parse_Free(QUILL_ParseContext* c) {
    if (!c) return QUILL_PARSE_OUT_OF_MEMORY;
    // The final empty feed reports an unfinished document; after an error or an earlier final feed
    // it does nothing.
    QUILL_Parse_Feed(c, nullptr, 0, 1);
    int status = c->status;
    QUILL_Log(3, "[%p] Destroying parser\n", static_cast<void*>(c));
    if (c->json) JsonReader_Free(c->json);
    if (c->xml) XML_ParserFree(c->xml);
    QUILL_Buffer_Free(&c->text);
    free(c);
    return status;
}

int QUILL_Parse_GetStatus(const QUILL_ParseContext* c) { return c ? c->status : QUILL_PARSE_OUT_OF_MEMORY; }

const char* QUILL_Parse_GetMessage(const QUILL_ParseContext* c) {
    // A message is only given for a failed parse; on success the text buffer holds value text, not
    // a message.
    return c && c->status && c->text.data ? c->text.data : "";
}

int QUILL_Parse_Stream(QUILL_ReadFunction read, void* stream, const QUILL_Schema* schema, QUILL_Member* node,
                       uint32_t contentLength, int flags, int32_t startRow, uint32_t allocationCap, char* message,
                       size_t messageSize) {
    if (message && messageSize) message[0] = '\0';
    if (!schema || !node || startRow < 0 || startRow >= schema->rowCount) return QUILL_PARSE_OUT_OF_MEMORY;
    // Raw mode takes the whole input as the text of one scalar value, without XML or JSON syntax;
    // a struct start row is always parsed.
    bool raw = (flags & QUILL_PARSE_RAW_VALUE) && schema->rows[startRow].type != QUILL_TYPE_STRUCT;
    QUILL_ParseContext* c = nullptr;
    if (!raw) {
        c = QUILL_Parse_Create(schema, node, flags, startRow, allocationCap);
        if (!c) {
            QUILL_CopyMessage(message, messageSize, "Out of memory");
            return QUILL_PARSE_OUT_OF_MEMORY;
        }
    }
    QUILL_Buffer text, text2;
    QUILL_Buffer_Init(&text, 1024);   // raw value text
    QUILL_Buffer_Init(&text2, 256);   // message
    int status = QUILL_PARSE_OK;
    size_t total = 0;
    char chunk[1024];
    for (;;) {
        size_t want = sizeof chunk;
        // A content length of zero reads until a short read or a read failure.
        if (contentLength) {
            if (total >= contentLength) break;
            if (contentLength - total < want) want = contentLength - total;
        }
        size_t got = 0;
        if (!read(&got, stream, chunk, want)) {
            status = QUILL_PARSE_READ_FAILED;
            char line[96];
            snprintf(line, sizeof line, "Failed to read %u bytes from input stream", static_cast<unsigned>(want));
            SetText(&text2, line);
            break;
        }
        // A read function answering more than asked is clamped to the request.
        if (got > want) got = want;
        if (got) {
            total += got;
            if (raw) {
                if (!QUILL_Buffer_Append(nullptr, &text, chunk, got)) {
                    status = QUILL_PARSE_OUT_OF_MEMORY;
                } else if (allocationCap && text.length > allocationCap) {
                    status = QUILL_PARSE_MALFORMED;
                    SetText(&text2, "Exceeded maximum allocation allowance");
                }
            } else {
                status = QUILL_Parse_FeedChunk(c, chunk, got);
                // The message is copied now because the parser context is freed before the
                // function returns.
                if (status) SetText(&text2, QUILL_Parse_GetMessage(c));
            }
            if (status) break;
        }
        // A short read is taken as the end of the stream.
        if (got < want) break;
    }
    if (c) {
        // The final feed inside QUILL_Parse_Free catches unclosed elements; any failure it reports
        // is described as incomplete input.
        int freed = QUILL_Parse_Free(c);
        if (status == QUILL_PARSE_OK && freed != QUILL_PARSE_OK) {
            status = freed;
            SetText(&text2, "Input is incomplete");
        }
    } else if (status == QUILL_PARSE_OK) {
        // The raw text is decoded by the start row's codec and appended to the caller's node.
        status = AddValue(schema, node, startRow, text.data ? text.data : "", &text2);
    }
    if (status == QUILL_PARSE_OUT_OF_MEMORY) SetText(&text2, "Out of memory");
    // Checked last: a stream announcing 500 bytes that ends after 300 fails here even though its
    // content parsed.
    if (status == QUILL_PARSE_OK && contentLength && total != contentLength) {
        status = QUILL_PARSE_LENGTH_MISMATCH;
        char line[96];
        snprintf(line, sizeof line, "Content length %u differs from expected %u", static_cast<unsigned>(contentLength),
                 static_cast<unsigned>(total));
        SetText(&text2, line);
    }
    // The caller's buffer receives a message only on failure; it was emptied at the start.
    if (status != QUILL_PARSE_OK && message && messageSize) QUILL_CopyMessage(message, messageSize, text2.data ? text2.data : "");
    QUILL_Buffer_Free(&text);
    QUILL_Buffer_Free(&text2);
    return status;
}

int QUILL_XML_ReadStream(QUILL_ReadFunction read, void* stream, const QUILL_Schema* schema, QUILL_Member* node,
                         uint32_t contentLength, int flags, int32_t startRow, uint32_t allocationCap) {
    return QUILL_Parse_Stream(read, stream, schema, node, contentLength, flags, startRow, allocationCap, nullptr, 0);
}

int QUILL_Parse_StreamSimple(QUILL_ReadFunction read, void* stream, const QUILL_Schema* schema, QUILL_Member* node,
                             uint32_t contentLength) {
    // XML, start row 0, no cap and no message buffer: the caller's node itself is filled as the
    // root.
    return QUILL_Parse_Stream(read, stream, schema, node, contentLength, 0, 0, 0, nullptr, 0);
}
