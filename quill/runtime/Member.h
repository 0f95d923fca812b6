#pragma once
// Member trees: every request and reply of the router protocols lives in memory as a tree of
// QUILL_Member nodes. A struct node holds an ordered list of children; each child names its schema
// element by id and carries a typed value with one exact text form (the same for XML element
// content, XML attributes and JSON values). Functions answer nonzero for success, zero for failure;
// memory comes from the C allocator.
#include <cstddef>
#include <cstdint>

struct QUILL_Schema;

// Value type ids. Negative ids are enum types: -k uses the k-th enum list of the schema.
enum {
    QUILL_TYPE_STRUCT = 0,
    QUILL_TYPE_BLANK = 1,
    QUILL_TYPE_BLOB = 2,
    QUILL_TYPE_BOOL = 3,
    QUILL_TYPE_DATETIME = 4,
    QUILL_TYPE_INT = 5,
    QUILL_TYPE_LONG = 6,
    QUILL_TYPE_STRING = 7,
    QUILL_TYPE_IPADDRESS = 8,
    QUILL_TYPE_MACADDRESS = 9,
    QUILL_TYPE_UUID = 10,
    QUILL_TYPE_IPV6ADDRESS = 11,
    QUILL_TYPE_COUNT = 12,
};

// Deserialize flag: no surrounding blank space, no empty address, enum text must be known.
// Serialize flag (enums only): the unknown value cannot be written.
// Deserialize flag QUILL_VALUE_QUIET: a refused text is not echoed in the log (it may be a secret).
enum { QUILL_VALUE_STRICT = 0x1, QUILL_VALUE_QUIET = 0x2 };

struct QUILL_Member;

struct QUILL_StructValue {
    QUILL_Member* first;
    QUILL_Member* last;  // valid only while the struct has children
};

struct QUILL_BlobValue {
    uint8_t* data;  // owned
    uint32_t length;
};

struct QUILL_Member {
    int32_t element;  // index into the schema's element names; -1 in a fresh root struct
    int32_t type;     // value type id; negative = enum type
    QUILL_Member* next;
    union {
        QUILL_StructValue structValue;
        QUILL_BlobValue blobValue;
        int32_t boolValue;
        int64_t dateTimeValue;  // seconds since 1970-01-01T00:00:00 UTC
        int32_t intValue;
        int64_t longValue;
        char* stringValue;  // owned NUL-terminated UTF-8
        uint8_t ipAddressValue[4];
        uint8_t macAddressValue[6];
        uint8_t uuidValue[16];
        uint8_t ipv6AddressValue[16];
        int32_t enumValue;  // index into the enum's list; -1 = unknown
    } value;
};

// A sink takes bytes; it answers nonzero on success. The written count is optional (may be null).
typedef int (*QUILL_Sink)(size_t* written, void* context, const char* bytes, size_t count);

// Enum string lists: lists[k-1] is the null-terminated list of texts of enum type -k.
typedef const char* const* const* QUILL_EnumLists;

// The per-type operations. An absent entry has a fixed meaning (see QUILL_Type_*).
struct QUILL_TypeOps {
    QUILL_Member* (*create)();
    void (*free)(QUILL_Member* node);
    int (*copy)(QUILL_Member* destination, const QUILL_Member* source);
    int (*deserialize)(QUILL_Member* node, const char* text, int flags);
    int (*serialize)(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int flags);
};
extern const QUILL_TypeOps QUILL_TypeTable[QUILL_TYPE_COUNT];

// Dispatch by type id; negative ids go to the enum operations with list -type.
QUILL_Member* QUILL_Type_New(int32_t type);
void QUILL_Type_Free(int32_t type, QUILL_Member* node);
int QUILL_Type_Copy(int32_t type, QUILL_Member* destination, const QUILL_Member* source);
int QUILL_Type_Deserialize(int32_t type, QUILL_EnumLists enumLists, QUILL_Member* node, const char* text, int flags);
int QUILL_Type_Serialize(int32_t type, QUILL_EnumLists enumLists, size_t* written, QUILL_Sink sink, void* context,
                         const QUILL_Member* node, int flags);
// Frees any node through its own type.
void QUILL_Member_Free(QUILL_Member* node);

// Structs and generic members.
void QUILL_XML_Struct_Init(QUILL_Member* node);
void QUILL_XML_Struct_Free(QUILL_Member* node);
QUILL_Member* QUILL_XML_Get_Member(QUILL_Member* parent, int32_t element, int32_t type);
QUILL_Member* QUILL_XML_Get_Struct(QUILL_Member* parent, int32_t element);
QUILL_Member* QUILL_XML_Member_AsStruct(QUILL_Member* node);
void QUILL_XML_Append_Member(QUILL_Member* parent, QUILL_Member* node, int32_t element, int32_t type);
QUILL_Member* QUILL_XML_Append_Struct(QUILL_Member* parent, int32_t element);
QUILL_Member* QUILL_XML_Reset_Struct(QUILL_Member* parent, int32_t element);
QUILL_Member* QUILL_XML_Set_Struct(QUILL_Member* parent, int32_t element, const QUILL_Member* source);
QUILL_Member* QUILL_XML_Append_Copy(QUILL_Member* parent, int32_t element, const QUILL_Member* source);
QUILL_Member* QUILL_XML_Append(QUILL_Member* parent, int32_t element, const QUILL_Member* source);
int QUILL_XML_Copy_Struct(QUILL_Member* destination, const QUILL_Member* source);
int QUILL_XML_Remove_Member(QUILL_Member* parent, QUILL_Member* node);
QUILL_Member* QUILL_XML_Set_Blank(QUILL_Member* parent, int32_t element);
QUILL_Member* QUILL_XML_Append_Blank(QUILL_Member* parent, int32_t element);

// Typed accessors: Set updates the first matching member or appends one; Append always appends;
// Find gives a pointer to the value; Get the value or a default; Member_As the value of a node.
#define QUILL_DECLARE_SCALAR_ACCESSORS(T, ctype)                                          \
    QUILL_Member* QUILL_XML_Set_##T(QUILL_Member* parent, int32_t element, ctype value);    \
    QUILL_Member* QUILL_XML_Append_##T(QUILL_Member* parent, int32_t element, ctype value); \
    ctype* QUILL_XML_Find_##T(QUILL_Member* parent, int32_t element);                       \
    ctype QUILL_XML_Get_##T(QUILL_Member* parent, int32_t element, ctype defaultValue);     \
    ctype* QUILL_XML_Member_As##T(QUILL_Member* node);
QUILL_DECLARE_SCALAR_ACCESSORS(Bool, int32_t)
QUILL_DECLARE_SCALAR_ACCESSORS(DateTime, int64_t)
QUILL_DECLARE_SCALAR_ACCESSORS(Int, int32_t)
QUILL_DECLARE_SCALAR_ACCESSORS(Long, int64_t)
#undef QUILL_DECLARE_SCALAR_ACCESSORS

// Address-like values are passed as pointers to their bytes (4, 6, 16 and 16 bytes).
#define QUILL_DECLARE_BYTES_ACCESSORS(T)                                                                 \
    QUILL_Member* QUILL_XML_Set_##T(QUILL_Member* parent, int32_t element, const uint8_t* value);          \
    QUILL_Member* QUILL_XML_Append_##T(QUILL_Member* parent, int32_t element, const uint8_t* value);       \
    uint8_t* QUILL_XML_Find_##T(QUILL_Member* parent, int32_t element);                                    \
    const uint8_t* QUILL_XML_Get_##T(QUILL_Member* parent, int32_t element, const uint8_t* defaultValue); \
    uint8_t* QUILL_XML_Member_As##T(QUILL_Member* node);
QUILL_DECLARE_BYTES_ACCESSORS(IPAddress)
QUILL_DECLARE_BYTES_ACCESSORS(MACAddress)
QUILL_DECLARE_BYTES_ACCESSORS(UUID)
QUILL_DECLARE_BYTES_ACCESSORS(IPv6Address)
#undef QUILL_DECLARE_BYTES_ACCESSORS

QUILL_Member* QUILL_XML_Set_String(QUILL_Member* parent, int32_t element, const char* value);
QUILL_Member* QUILL_XML_Append_String(QUILL_Member* parent, int32_t element, const char* value);
char** QUILL_XML_Find_String(QUILL_Member* parent, int32_t element);
const char* QUILL_XML_Get_String(QUILL_Member* parent, int32_t element);
const char* QUILL_XML_Get_StringOr(QUILL_Member* parent, int32_t element, const char* defaultValue);
char** QUILL_XML_Member_AsString(QUILL_Member* node);

QUILL_Member* QUILL_XML_Set_Blob(QUILL_Member* parent, int32_t element, const uint8_t* data, uint32_t length);
QUILL_Member* QUILL_XML_Append_Blob(QUILL_Member* parent, int32_t element, const uint8_t* data, uint32_t length);
QUILL_BlobValue* QUILL_XML_Find_Blob(QUILL_Member* parent, int32_t element);
const uint8_t* QUILL_XML_Get_Blob(QUILL_Member* parent, int32_t element, uint32_t* length);
QUILL_BlobValue* QUILL_XML_Member_AsBlob(QUILL_Member* node);

QUILL_Member* QUILL_XML_Set_Enum(QUILL_Member* parent, int32_t element, int32_t enumType, int32_t value);
QUILL_Member* QUILL_XML_Append_Enum(QUILL_Member* parent, int32_t element, int32_t enumType, int32_t value);
int32_t* QUILL_XML_Find_Enum(QUILL_Member* parent, int32_t element, int32_t enumType);
int32_t QUILL_XML_Get_Enum(QUILL_Member* parent, int32_t element, int32_t enumType, int32_t defaultValue);
int32_t* QUILL_XML_Member_AsEnum(QUILL_Member* node, int32_t enumType);

// Equality and conversion helpers.
int QUILL_IPAddress_Equal(const uint8_t* a, const uint8_t* b);
int QUILL_MACAddress_Equal(const uint8_t* a, const uint8_t* b);
int QUILL_UUID_Equal(const uint8_t* a, const uint8_t* b);
int QUILL_IPv6Address_Equal(const uint8_t* a, const uint8_t* b);
uint32_t QUILL_IPAddress_ToUInt32(const uint8_t* address);
void QUILL_IPAddress_FromUInt32(uint8_t* address, uint32_t value);

// Standalone text to value, not strict. Failures are logged like the member codecs do.
int QUILL_Parse_Bool(int32_t* out, const char* text);
int QUILL_Parse_DateTime(int64_t* out, const char* text);
int QUILL_Parse_Int(int32_t* out, const char* text);
int QUILL_Parse_Long(int64_t* out, const char* text);
int QUILL_Parse_IPAddress(uint8_t* out, const char* text);
int QUILL_Parse_MACAddress(uint8_t* out, const char* text);
int QUILL_Parse_UUID(uint8_t* out, const char* text);
int QUILL_Parse_IPv6Address(uint8_t* out, const char* text);
// Decodes Base64; *length is set to the decoded size; succeeds only when buffer holds it all.
int QUILL_Parse_Blob(uint8_t* buffer, uint32_t* length, const char* text);
int QUILL_Parse_Enum(int32_t* out, const QUILL_Schema* schema, int32_t enumType, const char* text);

// Standalone value to text through a sink; addNul writes (and counts) one NUL byte after it.
int QUILL_Serialize_Blob(size_t* written, QUILL_Sink sink, void* context, const uint8_t* data, uint32_t length,
                         int addNul);
int QUILL_Serialize_Bool(size_t* written, QUILL_Sink sink, void* context, int32_t value, int addNul);
int QUILL_Serialize_DateTime(size_t* written, QUILL_Sink sink, void* context, int64_t value, int addNul);
int QUILL_Serialize_Int(size_t* written, QUILL_Sink sink, void* context, int32_t value, int addNul);
int QUILL_Serialize_Long(size_t* written, QUILL_Sink sink, void* context, int64_t value, int addNul);
int QUILL_Serialize_String(size_t* written, QUILL_Sink sink, void* context, const char* value, int addNul);
int QUILL_Serialize_IPAddress(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul);
int QUILL_Serialize_MACAddress(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul);
int QUILL_Serialize_UUID(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul);
int QUILL_Serialize_IPv6Address(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul);
int QUILL_Serialize_Enum(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                         int32_t enumType, int32_t value, int strict, int addNul);

// Streaming Base64 (standard alphabet, '=' padding). Encoding uses states 0-2, decoding 0-5.
struct QUILL_Base64Stream {
    QUILL_Sink sink;
    void* context;
    int state;
    uint32_t bits;
};
int QUILL_Base64_Encode(size_t* written, QUILL_Base64Stream* stream, const uint8_t* bytes, size_t count);
int QUILL_Base64_EncodeEnd(size_t* written, QUILL_Base64Stream* stream);
int QUILL_Base64_Decode(size_t* written, QUILL_Base64Stream* stream, const char* text, size_t count);
int QUILL_Base64_DecodeEnd(QUILL_Base64Stream* stream);
