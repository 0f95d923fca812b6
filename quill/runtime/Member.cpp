/*
 * Builds and edits the member tree, where each node is a tagged value with an element id, a type
 * id and a next pointer. Non-negative type ids index QUILL_TypeTable for creating, freeing,
 * copying and text coding. Negative ids mark enum values, which are allocated, freed and copied as
 * plain bytes and coded by the enum functions with the negated id. A struct owns a singly linked
 * child list with first and last pointers, and freeing a node frees its whole subtree through the
 * table. The Set functions reuse the first child with the same element and type, while the Append
 * functions always add a new child at the end.
 */
#include "quill/runtime/Member.h"

#include <cstdlib>
#include <cstring>

#include "quill/runtime/Log.h"
#include "quill/runtime/Values.h"

// ---- Per-type operations that do not touch text (the codecs are in Values.cpp) ----

namespace {

// calloc zeroes the whole node, so the value union, next and a struct's first and last all start
// null; element -1 marks a node not yet placed under a parent, and type may be negative for an
// enum.
QUILL_Member* NewNode(int32_t type) {
    auto* node = static_cast<QUILL_Member*>(calloc(1, sizeof(QUILL_Member)));
    if (!node) return nullptr;
    node->element = -1;
    node->type = type;
    return node;
}

// Each generated New function takes no argument so that it fits the create slot of a table row.
#define QUILL_NEW_FUNCTION(name, type) \
    QUILL_Member* New##name() { return NewNode(type); }
QUILL_NEW_FUNCTION(Struct, QUILL_TYPE_STRUCT)
QUILL_NEW_FUNCTION(Blank, QUILL_TYPE_BLANK)
QUILL_NEW_FUNCTION(Blob, QUILL_TYPE_BLOB)
QUILL_NEW_FUNCTION(Bool, QUILL_TYPE_BOOL)
QUILL_NEW_FUNCTION(DateTime, QUILL_TYPE_DATETIME)
QUILL_NEW_FUNCTION(Int, QUILL_TYPE_INT)
QUILL_NEW_FUNCTION(Long, QUILL_TYPE_LONG)
QUILL_NEW_FUNCTION(String, QUILL_TYPE_STRING)
QUILL_NEW_FUNCTION(IPAddress, QUILL_TYPE_IPADDRESS)
QUILL_NEW_FUNCTION(MACAddress, QUILL_TYPE_MACADDRESS)
QUILL_NEW_FUNCTION(UUID, QUILL_TYPE_UUID)
QUILL_NEW_FUNCTION(IPv6Address, QUILL_TYPE_IPV6ADDRESS)
#undef QUILL_NEW_FUNCTION

void FreeStruct(QUILL_Member* node) {
    // The children go first, while the node still holds their list.
    QUILL_XML_Struct_Free(node);
    free(node);
}

// Blank, scalar and fixed-size byte values own no heap memory, so only the node itself is
// released.
void FreePlain(QUILL_Member* node) { free(node); }

// A null data pointer is possible here, and free(nullptr) does nothing.
void FreeBlob(QUILL_Member* node) {
    free(node->value.blobValue.data);
    free(node);
}

void FreeString(QUILL_Member* node) {
    free(node->value.stringValue);
    free(node);
}

// A deep copy that replaces any children the destination already has.
int CopyStruct(QUILL_Member* destination, const QUILL_Member* source) { return QUILL_XML_Copy_Struct(destination, source); }

// Plain values are copied as their bytes; the union member is the same for source and destination.
int CopyPlain(QUILL_Member* destination, const QUILL_Member* source) {
    // The whole union is copied whatever field is in use, while next, element and type of the
    // destination stay as they are.
    memcpy(&destination->value, &source->value, sizeof destination->value);
    return 1;
}

// The new buffer is built before the old one is freed, so a failed allocation returns 0 with the
// destination unchanged.
int CopyBlob(QUILL_Member* destination, const QUILL_Member* source) {
    uint8_t* data = nullptr;
    uint32_t length = source->value.blobValue.length;
    if (source->value.blobValue.data) {
        // A non-null empty blob gets a one-byte allocation so it stays distinct from an absent one
        // (null data); malloc(0) may answer null, which would read as failure.
        data = static_cast<uint8_t*>(malloc(length ? length : 1));
        if (!data) return 0;
        if (length) memcpy(data, source->value.blobValue.data, length);
    }
    free(destination->value.blobValue.data);
    destination->value.blobValue.data = data;
    // When the source has no data the length is forced to 0, so a null pointer always pairs with
    // length 0.
    destination->value.blobValue.length = data ? length : 0;
    return 1;
}

// Same order as CopyBlob: the old text is released only after strdup succeeds; a null source
// string gives a null destination string.
int CopyString(QUILL_Member* destination, const QUILL_Member* source) {
    char* text = nullptr;
    if (source->value.stringValue) {
        text = strdup(source->value.stringValue);
        if (!text) return 0;
    }
    free(destination->value.stringValue);
    destination->value.stringValue = text;
    return 1;
}

}  // namespace

// Row i serves type id i, so QUILL_Type_New(QUILL_TYPE_BOOL) calls the NewBool of that row; struct
// and blank rows have no codecs, and the dispatchers below then answer 1 without touching the node
// or sink.
const QUILL_TypeOps QUILL_TypeTable[QUILL_TYPE_COUNT] = {
    {NewStruct, FreeStruct, CopyStruct, nullptr, nullptr},
    {NewBlank, FreePlain, CopyPlain, nullptr, nullptr},
    {NewBlob, FreeBlob, CopyBlob, QUILL_Value_DeserializeBlob, QUILL_Value_SerializeBlob},
    {NewBool, FreePlain, CopyPlain, QUILL_Value_DeserializeBool, QUILL_Value_SerializeBool},
    {NewDateTime, FreePlain, CopyPlain, QUILL_Value_DeserializeDateTime, QUILL_Value_SerializeDateTime},
    {NewInt, FreePlain, CopyPlain, QUILL_Value_DeserializeInt, QUILL_Value_SerializeInt},
    {NewLong, FreePlain, CopyPlain, QUILL_Value_DeserializeLong, QUILL_Value_SerializeLong},
    {NewString, FreeString, CopyString, QUILL_Value_DeserializeString, QUILL_Value_SerializeString},
    {NewIPAddress, FreePlain, CopyPlain, QUILL_Value_DeserializeIPAddress, QUILL_Value_SerializeIPAddress},
    {NewMACAddress, FreePlain, CopyPlain, QUILL_Value_DeserializeMACAddress, QUILL_Value_SerializeMACAddress},
    {NewUUID, FreePlain, CopyPlain, QUILL_Value_DeserializeUUID, QUILL_Value_SerializeUUID},
    {NewIPv6Address, FreePlain, CopyPlain, QUILL_Value_DeserializeIPv6Address, QUILL_Value_SerializeIPv6Address},
};

// A negative id is an enum and needs no table row, so any negative value gets a zeroed node with
// that type; ids at or past QUILL_TYPE_COUNT, or rows without create, give null.
QUILL_Member* QUILL_Type_New(int32_t type) {
    if (type < 0) return NewNode(type);
    if (type >= QUILL_TYPE_COUNT || !QUILL_TypeTable[type].create) return nullptr;
    return QUILL_TypeTable[type].create();
}

// The type is passed apart from node->type and decides how the node is freed; for an unknown
// non-negative id nothing is released.
void QUILL_Type_Free(int32_t type, QUILL_Member* node) {
    if (!node) return;
    if (type < 0) {
        free(node);
        return;
    }
    if (type < QUILL_TYPE_COUNT && QUILL_TypeTable[type].free) QUILL_TypeTable[type].free(node);
}

// Enums copy as bytes; an unknown type answers 0, which callers treat as a failed copy.
int QUILL_Type_Copy(int32_t type, QUILL_Member* destination, const QUILL_Member* source) {
    if (type < 0) return CopyPlain(destination, source);
    if (type >= QUILL_TYPE_COUNT || !QUILL_TypeTable[type].copy) return 0;
    return QUILL_TypeTable[type].copy(destination, source);
}

// The enum list is chosen by the negated id, so type -3 reads its text against enum list 3; a type
// without a deserializer answers 1 and leaves the node as it was.
int QUILL_Type_Deserialize(int32_t type, QUILL_EnumLists enumLists, QUILL_Member* node, const char* text, int flags) {
    if (type < 0) return QUILL_Value_DeserializeEnum(enumLists, -type, node, text, flags);
    if (type >= QUILL_TYPE_COUNT || !QUILL_TypeTable[type].deserialize) return 1;
    return QUILL_TypeTable[type].deserialize(node, text, flags);
}

int QUILL_Type_Serialize(int32_t type, QUILL_EnumLists enumLists, size_t* written, QUILL_Sink sink, void* context,
                         const QUILL_Member* node, int flags) {
    // Zeroed first so that callers read 0 bytes written for every path, including types that write
    // nothing.
    if (written) *written = 0;
    if (type < 0) return QUILL_Value_SerializeEnum(enumLists, -type, written, sink, context, node, flags);
    if (type >= QUILL_TYPE_COUNT || !QUILL_TypeTable[type].serialize) return 1;
    return QUILL_TypeTable[type].serialize(written, sink, context, node, flags);
}

// Dispatches on the node's own type, so a struct releases its subtree and a string its text.
void QUILL_Member_Free(QUILL_Member* node) {
    if (node) QUILL_Type_Free(node->type, node);
}

// ---- Structs ----

void QUILL_XML_Struct_Init(QUILL_Member* node) {
    // Sets up a struct node that did not come from NewNode; any children already listed are
    // dropped from the list, not freed, so use it only on a node holding none.
    node->element = -1;
    node->type = QUILL_TYPE_STRUCT;
    node->next = nullptr;
    node->value.structValue.first = nullptr;
    node->value.structValue.last = nullptr;
}

// The list is emptied before the walk, so the node stays a valid empty struct; the node itself is
// not freed.
void QUILL_XML_Struct_Free(QUILL_Member* node) {
    QUILL_Member* child = node->value.structValue.first;
    node->value.structValue.first = nullptr;
    node->value.structValue.last = nullptr;
    while (child) {
        QUILL_Member* next = child->next;
        QUILL_Member_Free(child);
        child = next;
    }
}

// Linear scan that answers the first child with both the element and the type; each child with the
// element but another type logs a warning at level 1 and the scan goes on, so two mismatches give
// two warnings.
QUILL_Member* QUILL_XML_Get_Member(QUILL_Member* parent, int32_t element, int32_t type) {
    if (!parent) return nullptr;
    for (QUILL_Member* child = parent->value.structValue.first; child; child = child->next) {
        if (child->element != element) continue;
        if (child->type == type) return child;
        QUILL_Log(1,
                  "QUILL_XML_Get_Member() found a member matching the requested element, but with a different type "
                  "than requested.  Verify the type and element parameters are correct.\n");
    }
    return nullptr;
}

QUILL_Member* QUILL_XML_Get_Struct(QUILL_Member* parent, int32_t element) {
    return QUILL_XML_Get_Member(parent, element, QUILL_TYPE_STRUCT);
}

// Null for a null node or any non-struct node.
QUILL_Member* QUILL_XML_Member_AsStruct(QUILL_Member* node) {
    return node && node->type == QUILL_TYPE_STRUCT ? node : nullptr;
}

// Overwrites the node's element, type and next, so the node must not sit in another list; parent
// must be a struct. The last pointer makes appending constant time.
void QUILL_XML_Append_Member(QUILL_Member* parent, QUILL_Member* node, int32_t element, int32_t type) {
    node->element = element;
    node->type = type;
    node->next = nullptr;
    QUILL_StructValue& list = parent->value.structValue;
    // An empty list is recognised by first alone; last is not consulted then.
    if (list.first) {
        list.last->next = node;
    } else {
        list.first = node;
    }
    list.last = node;
}

QUILL_Member* QUILL_XML_Append_Struct(QUILL_Member* parent, int32_t element) {
    QUILL_Member* node = QUILL_Type_New(QUILL_TYPE_STRUCT);
    if (!node) return nullptr;
    QUILL_XML_Append_Member(parent, node, element, QUILL_TYPE_STRUCT);
    return node;
}

// The first struct child with the element is emptied and kept in its place, so order among
// siblings is preserved; otherwise a new struct is appended, and null means allocation failed.
QUILL_Member* QUILL_XML_Reset_Struct(QUILL_Member* parent, int32_t element) {
    for (QUILL_Member* child = parent->value.structValue.first; child; child = child->next) {
        if (child->element == element && child->type == QUILL_TYPE_STRUCT) {
            QUILL_XML_Struct_Free(child);
            return child;
        }
    }
    return QUILL_XML_Append_Struct(parent, element);
}

// The element comes from the argument, not from the source; on a failed copy the half-built node
// is freed and the parent is left unchanged.
QUILL_Member* QUILL_XML_Append_Copy(QUILL_Member* parent, int32_t element, const QUILL_Member* source) {
    QUILL_Member* node = QUILL_Type_New(source->type);
    if (!node) return nullptr;
    if (!QUILL_Type_Copy(source->type, node, source)) {
        QUILL_Member_Free(node);
        return nullptr;
    }
    QUILL_XML_Append_Member(parent, node, element, source->type);
    return node;
}

QUILL_Member* QUILL_XML_Append(QUILL_Member* parent, int32_t element, const QUILL_Member* source) {
    return QUILL_XML_Append_Copy(parent, element, source);
}

// Works for any type, not only structs: the first child with the element and the source's type is
// overwritten in place, and when the child is the source itself nothing is copied. If the copy
// fails, that child is removed and freed and null is returned, so the old value is gone even for
// strings and blobs whose copy left it intact.
QUILL_Member* QUILL_XML_Set_Struct(QUILL_Member* parent, int32_t element, const QUILL_Member* source) {
    for (QUILL_Member* child = parent->value.structValue.first; child; child = child->next) {
        if (child->element != element || child->type != source->type) continue;
        if (child == source) return child;
        if (QUILL_Type_Copy(source->type, child, source)) return child;
        QUILL_XML_Remove_Member(parent, child);
        return nullptr;
    }
    return QUILL_XML_Append_Copy(parent, element, source);
}

// Copying a struct onto itself is a no-op; otherwise the destination is emptied first, a null
// source leaves it empty, and on failure it keeps the children copied so far while 0 is returned.
int QUILL_XML_Copy_Struct(QUILL_Member* destination, const QUILL_Member* source) {
    if (destination == source) return 1;
    QUILL_XML_Struct_Free(destination);
    if (!source) return 1;
    for (const QUILL_Member* child = source->value.structValue.first; child; child = child->next) {
        if (!QUILL_XML_Append_Copy(destination, child->element, child)) return 0;
    }
    return 1;
}

// Finds the node by identity, unlinks it and frees its subtree; 1 when found, 0 when node is not a
// child of parent, in which case nothing is freed.
int QUILL_XML_Remove_Member(QUILL_Member* parent, QUILL_Member* node) {
    QUILL_StructValue& list = parent->value.structValue;
    QUILL_Member* previous = nullptr;
    for (QUILL_Member* child = list.first; child; previous = child, child = child->next) {
        if (child != node) continue;
        if (previous) {
            previous->next = child->next;
        } else {
            list.first = child->next;
        }
        // Removing the tail moves last back to the previous child; for the list A, B, removing B
        // leaves first and last both A.
        if (list.last == child) list.last = previous;
        if (!list.first) list.last = nullptr;
        QUILL_Member_Free(child);
        return 1;
    }
    return 0;
}

// An existing blank child is returned unchanged; only when none exists is one appended.
QUILL_Member* QUILL_XML_Set_Blank(QUILL_Member* parent, int32_t element) {
    for (QUILL_Member* child = parent->value.structValue.first; child; child = child->next) {
        if (child->element == element && child->type == QUILL_TYPE_BLANK) return child;
    }
    return QUILL_XML_Append_Blank(parent, element);
}

QUILL_Member* QUILL_XML_Append_Blank(QUILL_Member* parent, int32_t element) {
    QUILL_Member* node = QUILL_Type_New(QUILL_TYPE_BLANK);
    if (!node) return nullptr;
    QUILL_XML_Append_Member(parent, node, element, QUILL_TYPE_BLANK);
    return node;
}

// ---- Typed accessors ----

namespace {

// Same match as QUILL_XML_Get_Member but silent: children with the element and another type are
// skipped without a warning.
QUILL_Member* FindTyped(QUILL_Member* parent, int32_t element, int32_t type) {
    if (!parent) return nullptr;
    for (QUILL_Member* child = parent->value.structValue.first; child; child = child->next) {
        if (child->element == element && child->type == type) return child;
    }
    return nullptr;
}

QUILL_Member* AppendNew(QUILL_Member* parent, int32_t element, int32_t type) {
    QUILL_Member* node = QUILL_Type_New(type);
    if (!node) return nullptr;
    QUILL_XML_Append_Member(parent, node, element, type);
    return node;
}

// A found node is returned untouched; the caller then writes the value over the old one.
QUILL_Member* SetOrAppend(QUILL_Member* parent, int32_t element, int32_t type) {
    QUILL_Member* node = FindTyped(parent, element, type);
    return node ? node : AppendNew(parent, element, type);
}

}  // namespace

// Set overwrites the first matching child or appends one; Find hands out a pointer into the node
// for in-place edits, valid while the node stays in the tree; Get returns the default when no
// child matches and logs type mismatches; As checks only the node's type. Set and Append answer
// null only when allocation fails.
#define QUILL_DEFINE_SCALAR_ACCESSORS(T, ctype, typeId, field)                                       \
    QUILL_Member* QUILL_XML_Set_##T(QUILL_Member* parent, int32_t element, ctype value) {              \
        QUILL_Member* node = SetOrAppend(parent, element, typeId);                                     \
        if (node) node->value.field = value;                                                           \
        return node;                                                                                   \
    }                                                                                                  \
    QUILL_Member* QUILL_XML_Append_##T(QUILL_Member* parent, int32_t element, ctype value) {           \
        QUILL_Member* node = AppendNew(parent, element, typeId);                                       \
        if (node) node->value.field = value;                                                           \
        return node;                                                                                   \
    }                                                                                                  \
    ctype* QUILL_XML_Find_##T(QUILL_Member* parent, int32_t element) {                                 \
        QUILL_Member* node = FindTyped(parent, element, typeId);                                       \
        return node ? &node->value.field : nullptr;                                                    \
    }                                                                                                  \
    ctype QUILL_XML_Get_##T(QUILL_Member* parent, int32_t element, ctype defaultValue) {               \
        QUILL_Member* node = QUILL_XML_Get_Member(parent, element, typeId);                            \
        return node ? node->value.field : defaultValue;                                                \
    }                                                                                                  \
    ctype* QUILL_XML_Member_As##T(QUILL_Member* node) {                                                \
        return node && node->type == typeId ? &node->value.field : nullptr;                            \
    }
QUILL_DEFINE_SCALAR_ACCESSORS(Bool, int32_t, QUILL_TYPE_BOOL, boolValue)
QUILL_DEFINE_SCALAR_ACCESSORS(DateTime, int64_t, QUILL_TYPE_DATETIME, dateTimeValue)
QUILL_DEFINE_SCALAR_ACCESSORS(Int, int32_t, QUILL_TYPE_INT, intValue)
QUILL_DEFINE_SCALAR_ACCESSORS(Long, int64_t, QUILL_TYPE_LONG, longValue)
#undef QUILL_DEFINE_SCALAR_ACCESSORS

#define QUILL_DEFINE_BYTES_ACCESSORS(T, typeId, field)                                                           \
    QUILL_Member* QUILL_XML_Set_##T(QUILL_Member* parent, int32_t element, const uint8_t* value) {                 \
        QUILL_Member* node = SetOrAppend(parent, element, typeId);                                                 \
        if (node) memcpy(node->value.field, value, sizeof node->value.field);                                      \
        return node;                                                                                               \
    }                                                                                                              \
    QUILL_Member* QUILL_XML_Append_##T(QUILL_Member* parent, int32_t element, const uint8_t* value) {              \
        QUILL_Member* node = AppendNew(parent, element, typeId);                                                   \
        if (node) memcpy(node->value.field, value, sizeof node->value.field);                                      \
        return node;                                                                                               \
    }                                                                                                              \
    uint8_t* QUILL_XML_Find_##T(QUILL_Member* parent, int32_t element) {                                           \
        QUILL_Member* node = FindTyped(parent, element, typeId);                                                   \
        return node ? node->value.field : nullptr;                                                                 \
    }                                                                                                              \
    const uint8_t* QUILL_XML_Get_##T(QUILL_Member* parent, int32_t element, const uint8_t* defaultValue) {         \
        QUILL_Member* node = QUILL_XML_Get_Member(parent, element, typeId);                                        \
        return node ? node->value.field : defaultValue;                                                            \
    }                                                                                                              \
    uint8_t* QUILL_XML_Member_As##T(QUILL_Member* node) {                                                          \
        return node && node->type == typeId ? node->value.field : nullptr;                                         \
    }
QUILL_DEFINE_BYTES_ACCESSORS(IPAddress, QUILL_TYPE_IPADDRESS, ipAddressValue)
QUILL_DEFINE_BYTES_ACCESSORS(MACAddress, QUILL_TYPE_MACADDRESS, macAddressValue)
QUILL_DEFINE_BYTES_ACCESSORS(UUID, QUILL_TYPE_UUID, uuidValue)
QUILL_DEFINE_BYTES_ACCESSORS(IPv6Address, QUILL_TYPE_IPV6ADDRESS, ipv6AddressValue)
#undef QUILL_DEFINE_BYTES_ACCESSORS

namespace {

// Replaces a string value; the old text stays when the copy cannot be made.
int StoreString(QUILL_Member* node, const char* value) {
    char* text = nullptr;
    if (value) {
        text = strdup(value);
        if (!text) return 0;
    }
    free(node->value.stringValue);
    node->value.stringValue = text;
    return 1;
}

// Same rules as CopyBlob: the old data is replaced only after the copy is made, and a non-null
// empty input keeps a non-null one-byte buffer.
int StoreBlob(QUILL_Member* node, const uint8_t* data, uint32_t length) {
    uint8_t* copy = nullptr;
    if (data) {
        copy = static_cast<uint8_t*>(malloc(length ? length : 1));
        if (!copy) return 0;
        if (length) memcpy(copy, data, length);
    }
    free(node->value.blobValue.data);
    node->value.blobValue.data = copy;
    node->value.blobValue.length = copy ? length : 0;
    return 1;
}

}  // namespace

// If the copy fails, the existing node keeps its old text and stays in the tree, but null is
// returned.
QUILL_Member* QUILL_XML_Set_String(QUILL_Member* parent, int32_t element, const char* value) {
    if (QUILL_Member* node = FindTyped(parent, element, QUILL_TYPE_STRING)) {
        return StoreString(node, value) ? node : nullptr;
    }
    return QUILL_XML_Append_String(parent, element, value);
}

// A null value gives a string node whose text is null.
QUILL_Member* QUILL_XML_Append_String(QUILL_Member* parent, int32_t element, const char* value) {
    QUILL_Member* node = QUILL_Type_New(QUILL_TYPE_STRING);
    if (!node) return nullptr;
    if (!StoreString(node, value)) {
        QUILL_Member_Free(node);
        return nullptr;
    }
    QUILL_XML_Append_Member(parent, node, element, QUILL_TYPE_STRING);
    return node;
}

// The address of the node's text pointer; text placed there is later released with free when the
// node is freed or replaced.
char** QUILL_XML_Find_String(QUILL_Member* parent, int32_t element) {
    QUILL_Member* node = FindTyped(parent, element, QUILL_TYPE_STRING);
    return node ? &node->value.stringValue : nullptr;
}

// Null both when no child matches and when the matching child holds null text.
const char* QUILL_XML_Get_String(QUILL_Member* parent, int32_t element) {
    QUILL_Member* node = QUILL_XML_Get_Member(parent, element, QUILL_TYPE_STRING);
    return node ? node->value.stringValue : nullptr;
}

// The default applies only when no child matches; a matching child with null text still gives
// null.
const char* QUILL_XML_Get_StringOr(QUILL_Member* parent, int32_t element, const char* defaultValue) {
    QUILL_Member* node = QUILL_XML_Get_Member(parent, element, QUILL_TYPE_STRING);
    return node ? node->value.stringValue : defaultValue;
}

char** QUILL_XML_Member_AsString(QUILL_Member* node) {
    return node && node->type == QUILL_TYPE_STRING ? &node->value.stringValue : nullptr;
}

QUILL_Member* QUILL_XML_Set_Blob(QUILL_Member* parent, int32_t element, const uint8_t* data, uint32_t length) {
    if (QUILL_Member* node = FindTyped(parent, element, QUILL_TYPE_BLOB)) {
        return StoreBlob(node, data, length) ? node : nullptr;
    }
    return QUILL_XML_Append_Blob(parent, element, data, length);
}

QUILL_Member* QUILL_XML_Append_Blob(QUILL_Member* parent, int32_t element, const uint8_t* data, uint32_t length) {
    QUILL_Member* node = QUILL_Type_New(QUILL_TYPE_BLOB);
    if (!node) return nullptr;
    if (!StoreBlob(node, data, length)) {
        QUILL_Member_Free(node);
        return nullptr;
    }
    QUILL_XML_Append_Member(parent, node, element, QUILL_TYPE_BLOB);
    return node;
}

QUILL_BlobValue* QUILL_XML_Find_Blob(QUILL_Member* parent, int32_t element) {
    QUILL_Member* node = FindTyped(parent, element, QUILL_TYPE_BLOB);
    return node ? &node->value.blobValue : nullptr;
}

// With no matching child the length is set to 0 and null is returned.
const uint8_t* QUILL_XML_Get_Blob(QUILL_Member* parent, int32_t element, uint32_t* length) {
    QUILL_Member* node = QUILL_XML_Get_Member(parent, element, QUILL_TYPE_BLOB);
    if (length) *length = node ? node->value.blobValue.length : 0;
    return node ? node->value.blobValue.data : nullptr;
}

QUILL_BlobValue* QUILL_XML_Member_AsBlob(QUILL_Member* node) {
    return node && node->type == QUILL_TYPE_BLOB ? &node->value.blobValue : nullptr;
}

// enumType is the node's type id, negative for an enum; a matching child keeps its place and gets
// the new value.
QUILL_Member* QUILL_XML_Set_Enum(QUILL_Member* parent, int32_t element, int32_t enumType, int32_t value) {
    QUILL_Member* node = SetOrAppend(parent, element, enumType);
    if (node) node->value.enumValue = value;
    return node;
}

QUILL_Member* QUILL_XML_Append_Enum(QUILL_Member* parent, int32_t element, int32_t enumType, int32_t value) {
    QUILL_Member* node = AppendNew(parent, element, enumType);
    if (node) node->value.enumValue = value;
    return node;
}

int32_t* QUILL_XML_Find_Enum(QUILL_Member* parent, int32_t element, int32_t enumType) {
    QUILL_Member* node = FindTyped(parent, element, enumType);
    return node ? &node->value.enumValue : nullptr;
}

int32_t QUILL_XML_Get_Enum(QUILL_Member* parent, int32_t element, int32_t enumType, int32_t defaultValue) {
    QUILL_Member* node = QUILL_XML_Get_Member(parent, element, enumType);
    return node ? node->value.enumValue : defaultValue;
}

// The extra enumType < 0 test keeps a scalar node, such as an int, from being read as an enum when
// a non-negative id is passed.
int32_t* QUILL_XML_Member_AsEnum(QUILL_Member* node, int32_t enumType) {
    return node && node->type == enumType && enumType < 0 ? &node->value.enumValue : nullptr;
}

// ---- Helpers ----

int QUILL_IPAddress_Equal(const uint8_t* a, const uint8_t* b) { return memcmp(a, b, 4) == 0; }
// Each comparison covers a fixed byte count (4, 6, 16, 16), so both arrays must hold at least that
// many bytes.
int QUILL_MACAddress_Equal(const uint8_t* a, const uint8_t* b) { return memcmp(a, b, 6) == 0; }
int QUILL_UUID_Equal(const uint8_t* a, const uint8_t* b) { return memcmp(a, b, 16) == 0; }
int QUILL_IPv6Address_Equal(const uint8_t* a, const uint8_t* b) { return memcmp(a, b, 16) == 0; }

uint32_t QUILL_IPAddress_ToUInt32(const uint8_t* address) {
    return (uint32_t{address[0]} << 24) | (uint32_t{address[1]} << 16) | (uint32_t{address[2]} << 8) | address[3];
}

// Exact inverse of QUILL_IPAddress_ToUInt32: 0x0A000001 writes the bytes 10, 0, 0, 1.
void QUILL_IPAddress_FromUInt32(uint8_t* address, uint32_t value) {
    address[0] = static_cast<uint8_t>(value >> 24);
    address[1] = static_cast<uint8_t>(value >> 16);
    address[2] = static_cast<uint8_t>(value >> 8);
    address[3] = static_cast<uint8_t>(value);
}
