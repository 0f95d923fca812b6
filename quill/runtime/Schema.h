#pragma once
// Generated constant tables that drive the runtime: schemas (which elements may appear where, with
// which type and multiplicity), method descriptors (one remote action each) and modules. Also the
// validator that checks a member tree against a schema, and the binary-search lookups.
#include <cstddef>
#include <cstdint>

#include "quill/runtime/Member.h"

// Row flags.
enum {
    QUILL_ROW_OPTIONAL = 0x01,
    QUILL_ROW_UNBOUNDED = 0x02,  // may occur more than once; a struct whose only child row is unbounded is an array
    QUILL_ROW_SKIP_UNKNOWN = 0x04,  // the XML reader skips unknown child elements here
    QUILL_ROW_REQUIRED = 0x08,      // required even in relaxed validation
    QUILL_ROW_ATTRIBUTE = 0x10,     // XML attribute (non-struct rows)
    QUILL_ROW_STRICT = 0x20,        // text parsed strictly; the unknown enum value cannot be written
};

struct QUILL_SchemaName {
    int32_t ns;        // index into the schema's namespaces
    const char* name;  // local element name
};

struct QUILL_SchemaRow {
    int32_t parent;   // index of the parent row; row 0 is the root (its parent is 0)
    int32_t element;  // element id
    int32_t type;     // value type id; 0 for elements with children
    int32_t flags;
};

// Namespaces are sorted in strcmp order; names by namespace index, then name; rows 1..count-1 by parent,
// children of one parent in document order.
struct QUILL_Schema {
    int32_t namespaceCount;
    const char* const* namespaces;
    int32_t nameCount;
    const QUILL_SchemaName* names;
    int32_t rowCount;
    const QUILL_SchemaRow* rows;
    QUILL_EnumLists enumLists;
};

// Method flags.
enum {
    QUILL_METHOD_NO_AUTHORIZATION = 0x1,
    QUILL_METHOD_NO_BODY = 0x2,
    QUILL_METHOD_ORLA = 0x4,  // JSON body and reply, X-ORLA-Action; clear = SOAP XML, SOAPAction
    QUILL_METHOD_FLAG_8 = 0x8,
};

struct QUILL_MethodInfo {
    const char* method;     // "POST" or "GET"
    const char* path;       // joined to the device URL; null = the URL as it is
    const char* actionUri;  // sent in the action header; may be null
    const QUILL_Schema* inputSchema;
    const int32_t* inputPath;  // element ids from the root row down, ended by -1; null = the root
    int32_t inputPathLength;   // entries including the -1; 0 without a path
    const QUILL_Schema* outputSchema;
    const int32_t* outputPath;
    int32_t outputPathLength;
    uint32_t flags;
    int32_t resultElement;   // -1 = no result member
    int32_t resultEnumType;
    int32_t okValue;
    int32_t rebootValue;
};

struct QUILL_Service {
    const char* uri;                          // null in the ending pair
    const QUILL_MethodInfo* const* methods;  // null-terminated
};

struct QUILL_Module {
    const QUILL_Service* services;
    const QUILL_MethodInfo* methods;  // an action is named by its index here
};

// Validation (never changes the tree). Nonzero when valid.
int QUILL_ValidateTree(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed);
int QUILL_ValidateAt(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed, int32_t row);
int QUILL_ValidateEx(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed, int32_t row, char* error,
                     size_t errorSize);
int QUILL_Validate(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed, int32_t row, char* error,
                   size_t errorSize);
// Formats a validation message (2048 bytes at most, never a partial UTF-8 sequence), logs it and
// copies it into the caller's buffer when there is one.
void QUILL_FormatError(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Copies a text into a buffer cut to size-1 bytes without splitting a UTF-8 sequence; NUL-terminated.
void QUILL_CopyMessage(char* buffer, size_t size, const char* text);

// Lookups; they answer not-found (null or 0) and never log.
const QUILL_SchemaRow* QUILL_Schema_FindChildRows(int32_t* first, int32_t* end, const QUILL_Schema* schema,
                                                  int32_t row);
const QUILL_SchemaRow* QUILL_Schema_FindChildRow(int32_t* index, const QUILL_Schema* schema, int32_t parentRow,
                                                 int32_t element);
const QUILL_SchemaRow* QUILL_Schema_FindChildRowByName(int32_t* index, const QUILL_Schema* schema, int32_t parentRow,
                                                       const char* name);
// Keys are counted texts: text up to end, or NUL-terminated when end is null.
int QUILL_Schema_FindNamespace(int32_t* index, const QUILL_Schema* schema, const char* text, const char* end);
int QUILL_Schema_FindElement(int32_t* element, const QUILL_Schema* schema, const char* ns, const char* nsEnd,
                             const char* name, const char* nameEnd);
int QUILL_Schema_FindQualifiedElement(int32_t* element, const QUILL_Schema* schema, const char* text,
                                      const char* end);

// Convenience for messages: the local name of an element id, "" when out of range.
const char* QUILL_Schema_ElementName(const QUILL_Schema* schema, int32_t element);
// The namespace URI of an element id, "" when out of range.
const char* QUILL_Schema_ElementNamespace(const QUILL_Schema* schema, int32_t element);
