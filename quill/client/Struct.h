#pragma once
// QUILL::Struct: the typed face of one struct node of a member tree. A wrapper either owns its node
// (embedded in the wrapper; it frees the children) or only views a node that lives in another tree
// (it frees nothing and must not outlive that tree). Every generated structure class derives from
// it and adds typed accessors by element id. QUILL::GrowBuffer is a growable byte sink for the
// writers.
#include <cstdint>
#include <string>

#include "quill/runtime/Buffer.h"
#include "quill/runtime/Member.h"
#include "quill/runtime/Schema.h"

namespace QUILL {

class IPAddressValue;

class GrowBuffer {
public:
    GrowBuffer() { QUILL_Buffer_Init(&buffer_, 0); }
    GrowBuffer(const GrowBuffer&) = delete;
    GrowBuffer& operator=(const GrowBuffer&) = delete;
    virtual ~GrowBuffer() { QUILL_Buffer_Free(&buffer_); }

    const char* Data() const { return buffer_.data; }
    uint32_t Length() const { return static_cast<uint32_t>(buffer_.length); }
    // The sink context for QUILL_Buffer_Append.
    QUILL_Buffer* Buffer() { return &buffer_; }

private:
    QUILL_Buffer buffer_;
};

class Struct {
public:
    // Owning, empty, with this element id.
    explicit Struct(int32_t elementId);
    // Owning, empty, element id -1.
    Struct();
    // A view of node (null allowed).
    explicit Struct(QUILL_Member* node);
    // A copy of a view views the same node; a copy of an owner owns a deep copy.
    Struct(const Struct& other);
    Struct& operator=(const Struct& other);
    virtual ~Struct();

    QUILL_Member* Get() const { return node_; }
    bool IsOwner() const { return owns_; }

    // Owner: drops every child. View: becomes an owning, empty wrapper (element -1); the viewed tree
    // is not touched.
    void Reset();
    // Drops every child of the node (the element id stays).
    void Clear();
    // Reset, then deep copies of the source's children (and its element id). False, and the wrapper
    // empty, when a child cannot be copied.
    bool CopyFrom(const QUILL_Member* source);
    bool CopyFrom(const Struct& other);

    // The node as an XML document with schema row rowIndex as its document element.
    bool WriteXml(const QUILL_Schema* schema, std::string* out, int32_t flags, int32_t rowIndex) const;
    // Clear, then reads one XML document with row rowIndex as its document element.
    bool ParseXml(const QUILL_Schema* schema, const char* data, uint32_t length, int32_t rowIndex);
    // The same with the reader's creation flags (QUILL_PARSE_QUIET for documents that hold secrets).
    bool ParseXml(const QUILL_Schema* schema, const char* data, uint32_t length, int32_t rowIndex, int parseFlags);

    // The dotted text of an address value into a caller's buffer (16 bytes always suffice); null
    // when it does not fit.
    static char* WriteText(const IPAddressValue& value, char* out, uint32_t size);

protected:
    // Helpers of the generated accessors: replace or add a struct member with a copy of source (an
    // empty one for a null source), or empty (or add) one; null when the wrapper has no node or
    // memory runs out.
    QUILL_Member* SetStructMember(int32_t element, const QUILL_Member* source);
    QUILL_Member* ResetStructMember(int32_t element);

    QUILL_Member* node_;

private:
    void InitOwner(int32_t elementId);

    QUILL_Member embedded_;
    bool owns_;
};

}  // namespace QUILL
