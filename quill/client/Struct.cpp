/*
 * Wraps one struct node of a member tree in one of two modes, chosen by the constructor and
 * changed only by Reset, copying and assignment. An owner keeps its node in embedded_ and node_
 * points there. A view points node_ at a node held elsewhere. Every operation works through node_.
 * Copying, reading and writing hand the node to the runtime's copy, XML writer and XML reader
 * routines.
 */
#include "quill/client/Struct.h"

#include <cstring>

#include "quill/client/Values.h"
#include "quill/runtime/ReplyReader.h"
#include "quill/runtime/Writer.h"

namespace QUILL {

Struct::Struct(int32_t elementId) { InitOwner(elementId); }

Struct::Struct() { InitOwner(-1); }

// The embedded node is zeroed only so that it holds no stray bytes; a view never reads it.
Struct::Struct(QUILL_Member* node) : node_(node), owns_(false) { memset(&embedded_, 0, sizeof embedded_); }

Struct::Struct(const Struct& other) {
    if (other.owns_) {
        InitOwner(other.node_->element);
        // InitOwner leaves the new node empty, and CopyFrom then gives it the other owner's
        // element id and deep copies of its children.
        CopyFrom(other);
    } else {
        memset(&embedded_, 0, sizeof embedded_);
        node_ = other.node_;
        owns_ = false;
    }
}

Struct& Struct::operator=(const Struct& other) {
    if (this == &other) return *this;
    // When this is a view, CopyFrom's Reset first turns it into an owner, so the viewed tree is
    // never written. When this already views other's node, CopyFrom returns at once and this stays
    // a view.
    if (other.owns_) {
        CopyFrom(other);
    } else {
        // An owner frees its own children before it becomes a view, since nothing else would free
        // them.
        if (owns_) QUILL_XML_Struct_Free(&embedded_);
        memset(&embedded_, 0, sizeof embedded_);
        node_ = other.node_;
        owns_ = false;
    }
    return *this;
}

Struct::~Struct() { Reset(); }

void Struct::InitOwner(int32_t elementId) {
    QUILL_XML_Struct_Init(&embedded_);
    embedded_.element = elementId;
    node_ = &embedded_;
    owns_ = true;
}

void Struct::Reset() {
    if (owns_) {
        Clear();
        return;
    }
    InitOwner(-1);
}

void Struct::Clear() {
    if (node_) QUILL_XML_Struct_Free(node_);
}

bool Struct::CopyFrom(const QUILL_Member* source) {
    // Without this guard, Reset would free the very children the loop is about to copy.
    if (source == node_) return true;
    Reset();
    if (!source) return true;
    node_->element = source->element;
    for (const QUILL_Member* child = source->value.structValue.first; child; child = child->next) {
        if (!QUILL_XML_Append_Copy(node_, child->element, child)) {
            // The element id copied above stays, and the children copied so far are dropped.
            Clear();
            return false;
        }
    }
    return true;
}

bool Struct::CopyFrom(const Struct& other) { return CopyFrom(other.node_); }

bool Struct::WriteXml(const QUILL_Schema* schema, std::string* out, int32_t flags, int32_t rowIndex) const {
    if (!schema || !out || !node_) return false;
    GrowBuffer buffer;
    if (!QUILL_XML_WriteDocument(nullptr, &QUILL_Buffer_Append, buffer.Buffer(), schema, node_, flags, rowIndex)) {
        return false;
    }
    // The buffer's data may be null when nothing was appended, so the empty string stands in with
    // the length.
    out->assign(buffer.Data() ? buffer.Data() : "", buffer.Length());
    return true;
}

bool Struct::ParseXml(const QUILL_Schema* schema, const char* data, uint32_t length, int32_t rowIndex) {
    return ParseXml(schema, data, length, rowIndex, 0);
}

bool Struct::ParseXml(const QUILL_Schema* schema, const char* data, uint32_t length, int32_t rowIndex, int parseFlags) {
    // Null data is accepted only with length 0, which then reads an empty input.
    if (!schema || !node_ || (!data && length)) return false;
    Clear();
    QUILL_MemoryReader reader = {data, length, 0};
    return QUILL_XML_ReadStream(&QUILL_MemoryReader_Read, &reader, schema, node_, 0, parseFlags, rowIndex, 0) ==
           QUILL_PARSE_OK;
}

char* Struct::WriteText(const IPAddressValue& value, char* out, uint32_t size) { return value.ToText(out, size); }

QUILL_Member* Struct::SetStructMember(int32_t element, const QUILL_Member* source) {
    if (!node_) return nullptr;
    // A null source empties the member, or adds an empty one, instead of copying.
    if (!source) return ResetStructMember(element);
    return QUILL_XML_Set_Struct(node_, element, source);
}

QUILL_Member* Struct::ResetStructMember(int32_t element) {
    if (!node_) return nullptr;
    return QUILL_XML_Reset_Struct(node_, element);
}

}  // namespace QUILL
