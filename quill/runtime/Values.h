/*
 * Declares the text codecs that the runtime's type table points at, one deserializer and one
 * serializer per value type. Each deserializer parses a NUL-terminated text into the matching
 * value field of a member and answers 1 or 0; its flags choose strict parsing and quiet logging.
 * Each serializer writes a member's value as text to a sink and reports the byte count through
 * written. The enum pair also takes the schema's enum lists and a 1-based list number ahead of the
 * usual arguments.
 */
#pragma once
// The text codecs of the value types, as rows of the type table (internal to the runtime).
#include "quill/runtime/Member.h"

// On failure the member keeps its old value; the blob and string readers replace their owned heap
// pointer only once the new value is ready.
int QUILL_Value_DeserializeBlob(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeBool(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeDateTime(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeInt(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeLong(QUILL_Member* node, const char* text, int flags);
// Flags are ignored: the text is copied as it stands, and a failed copy answers 0 without logging.
int QUILL_Value_DeserializeString(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeIPAddress(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeMACAddress(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeUUID(QUILL_Member* node, const char* text, int flags);
int QUILL_Value_DeserializeIPv6Address(QUILL_Member* node, const char* text, int flags);
// Unmatched text stores -1 and answers 1 unless QUILL_VALUE_STRICT is set.
int QUILL_Value_DeserializeEnum(QUILL_EnumLists lists, int32_t listNumber, QUILL_Member* node, const char* text,
                                int flags);

// Row writers never append a NUL, and all of them but the enum writer ignore flags.
int QUILL_Value_SerializeBlob(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int flags);
int QUILL_Value_SerializeBool(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int flags);
int QUILL_Value_SerializeDateTime(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node,
                                  int flags);
int QUILL_Value_SerializeInt(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int flags);
int QUILL_Value_SerializeLong(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int flags);
int QUILL_Value_SerializeString(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node,
                                int flags);
int QUILL_Value_SerializeIPAddress(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node,
                                   int flags);
int QUILL_Value_SerializeMACAddress(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node,
                                    int flags);
int QUILL_Value_SerializeUUID(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int flags);
int QUILL_Value_SerializeIPv6Address(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node,
                                     int flags);
// Writes the empty text for -1 or any index outside the list, or fails instead when
// QUILL_VALUE_STRICT is set.
int QUILL_Value_SerializeEnum(QUILL_EnumLists lists, int32_t listNumber, size_t* written, QUILL_Sink sink,
                              void* context, const QUILL_Member* node, int flags);
