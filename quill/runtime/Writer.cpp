/*
 * Turns a member tree into JSON or XML text, guided by schema rows, and sends it through a
 * caller's sink. The public writers check the row, then Run wraps the sink in a counting
 * forwarder. WriteJson and WriteXml then walk the schema's child rows recursively, looking up
 * matching members in each struct's member list. Leaf values come from QUILL_Type_Serialize and,
 * unless raw, pass through an escape stream that rewrites ASCII specials and checks UTF-8. The
 * stream keeps an unfinished sequence between chunks, so it must be initialised before use and
 * closed with an End call.
 */
#include "quill/runtime/Writer.h"

#include <cstdio>
#include <cstring>

namespace {

// The replacement character's three UTF-8 bytes, written wherever broken input or an unwanted
// control byte is dropped.
const char kReplacement[] = "\xEF\xBF\xBD";

// ---- Escaping ----

struct Escaper {
    // Destination sink plus the UTF-8 decoder state that carries over between chunks.
    QUILL_EscapeStream* stream;
    // Selects JSON rules when true and XML rules when false.
    bool json;
    // Bytes handed to the inner sink during this chunk; it becomes the chunk's reported written
    // count.
    size_t total;
};

// Empty pieces are skipped, so callers can flush a zero-length run without calling the inner sink.
bool Out(Escaper& e, const char* bytes, size_t count) {
    if (count == 0) return true;
    size_t written = 0;
    if (!e.stream->sink(&written, e.stream->context, bytes, count)) return false;
    // Grows by the full count once the inner sink reports success; on failure the total is left
    // unchanged.
    e.total += count;
    return true;
}

// The replacement text of an ASCII byte, or null when it passes unchanged.
const char* EscapeAscii(bool json, unsigned char b, char* scratch) {
    // JSON escapes only control bytes, quote and backslash. Everything else, DEL included, is
    // copied as is.
    if (json) {
        if (b < 0x20) {
            snprintf(scratch, 8, "\\u%04X", b);
            return scratch;
        }
        if (b == '"') return "\\\"";
        if (b == '\\') return "\\\\";
        return nullptr;
    }
    // XML maps the five markup characters to entities and keeps tab, LF and CR. Any other byte
    // below 0x20 has no legal XML form and becomes U+FFFD.
    switch (b) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\t':
    case '\n':
    case '\r': return nullptr;
    default: return b < 0x20 ? kReplacement : nullptr;
    }
}

// Whether a complete sequence passes unchanged (JSON passes every well-formed sequence).
bool SequencePasses(bool json, int length, uint32_t cp) {
    // Under XML, overlong forms are rejected: C0 80 decodes to 0 with length 2 and fails the 0x80
    // floor. Surrogates, U+FFFE, U+FFFF and anything above U+10FFFF are also rejected.
    if (json) return true;
    if (length == 2) return cp >= 0x80;
    if (length == 3) return cp >= 0x800 && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
    // Four-byte leads F5 to F7 decode above 0x10FFFF and are rejected here.
    return cp >= 0x10000 && cp <= 0x10FFFF;
}

// Copies unchanged bytes in runs, from runStart to the current byte, and only breaks a run where a
// replacement or escape goes in. A sequence begun and finished in this chunk stays inside the run
// when it passes. Trace for "A" E2 82, then AC: the first chunk sends only "A" and keeps E2 82
// pending. The second chunk completes code point 0x20AC and sends the three pending bytes.
int EscapeChunk(size_t* written, QUILL_EscapeStream* stream, const char* text, size_t count, bool json) {
    Escaper e = {stream, json, 0};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t runStart = 0;  // first byte of the current unchanged run
    // Start of the open sequence in this chunk, or SIZE_MAX when it began in an earlier chunk.
    size_t seqStart = SIZE_MAX;
    char scratch[8];
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i) {
        unsigned char b = bytes[i];
        // A multi-byte sequence is open, either begun earlier in this chunk or carried over from a
        // previous call.
        if (stream->seen > 0) {
            if ((b & 0xC0) == 0x80) {
                stream->pending[stream->seen++] = b;
                stream->codePoint = (stream->codePoint << 6) | (b & 0x3F);
                // For a carried-over sequence, the byte is already in pending, so the run must
                // start after it or it would be sent twice.
                if (seqStart == SIZE_MAX) runStart = i + 1;  // held in pending, not in this chunk's run
                if (stream->seen < stream->expected) continue;
                bool passes = SequencePasses(json, stream->expected, stream->codePoint);
                // Begun in this chunk: a passing sequence is left in the run. A failing one ends
                // the run at its lead byte and is replaced.
                if (seqStart != SIZE_MAX) {
                    if (!passes) {
                        ok = Out(e, text + runStart, seqStart - runStart) && Out(e, kReplacement, 3);
                        runStart = i + 1;
                    }
                } else {
                    // Began in an earlier chunk: re-encode the whole character.
                    ok = passes ? Out(e, reinterpret_cast<const char*>(stream->pending), stream->seen)
                                : Out(e, kReplacement, 3);
                    runStart = i + 1;
                }
                stream->seen = 0;
                seqStart = SIZE_MAX;
                continue;
            }
            // Cut short: the sequence becomes U+FFFD and this byte is scanned afresh.
            size_t end = seqStart != SIZE_MAX ? seqStart : i;
            ok = Out(e, text + runStart, end - runStart) && Out(e, kReplacement, 3);
            // The interrupting byte is not consumed; it falls through below and is handled as the
            // start of something new.
            runStart = i;
            stream->seen = 0;
            seqStart = SIZE_MAX;
            if (!ok) break;
        }
        if (b < 0x80) {
            if (const char* escaped = EscapeAscii(json, b, scratch)) {
                ok = Out(e, text + runStart, i - runStart) && Out(e, escaped, strlen(escaped));
                runStart = i + 1;
            }
        } else if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0) {
            // Leads C0-DF, E0-EF and F0-F7 give lengths 2, 3 and 4. Their low 5, 4 or 3 bits start
            // the code point.
            stream->expected = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
            stream->codePoint = b & (stream->expected == 2 ? 0x1F : stream->expected == 3 ? 0x0F : 0x07);
            stream->pending[0] = b;
            stream->seen = 1;
            seqStart = i;
        } else {
            ok = Out(e, text + runStart, i - runStart) && Out(e, kReplacement, 3);
            runStart = i + 1;
        }
    }
    if (ok) {
        // Bytes of a sequence still open at the end stay out of this flush. They are held in
        // pending and written when the sequence completes, or as U+FFFD.
        size_t end = stream->seen > 0 && seqStart != SIZE_MAX ? seqStart : count;
        if (end > runStart) ok = Out(e, text + runStart, end - runStart);
    }
    // Reports the escaped byte count, which can differ from the input count.
    if (written) *written = e.total;
    return ok;
}

// Closes a stream. An unfinished sequence is sent as U+FFFD, and the decoder state is cleared so
// the stream can be reused.
int EscapeEnd(size_t* written, QUILL_EscapeStream* stream) {
    size_t total = 0;
    int ok = 1;
    if (stream->seen > 0) {
        size_t count = 0;
        ok = stream->sink(&count, stream->context, kReplacement, 3);
        total = 3;
    }
    stream->seen = 0;
    stream->expected = 0;
    stream->codePoint = 0;
    // A failed replacement write reports zero bytes.
    if (written) *written = ok ? total : 0;
    return ok;
}

// ---- Writers ----

struct Out_ {
    // Sink and context that all writer output goes to; in practice these are CountingForward and
    // its counter.
    QUILL_Sink sink;
    void* context;
    size_t total;
};

bool WriterPut(Out_& out, const char* bytes, size_t count) {
    size_t written = 0;
    // Each piece of markup is one sink call; any failure stops the writer at once.
    if (!out.sink(&written, out.context, bytes, count)) return false;
    out.total += count;
    return true;
}

bool WriterPut(Out_& out, const char* text) { return WriterPut(out, text, strlen(text)); }

bool WriterIsAttributeRow(const QUILL_SchemaRow& row) {
    // Struct rows are never attributes, even when flagged, because they cannot be written as one
    // attribute value.
    return row.type != QUILL_TYPE_STRUCT && (row.flags & QUILL_ROW_ATTRIBUTE);
}

int ValueFlags(const QUILL_Schema* schema, int32_t row) {
    // Passes the row's strict flag on to the serializer as the matching value flag.
    return (schema->rows[row].flags & QUILL_ROW_STRICT) ? QUILL_VALUE_STRICT : 0;
}

// The value's text form through an escape sink (or raw).
bool PutValue(Out_& out, const QUILL_Schema* schema, const QUILL_Member* node, int32_t row, bool json, bool raw) {
    size_t written = 0;
    if (raw) {
        return QUILL_Type_Serialize(node->type, schema->enumLists, &written, out.sink, out.context, node,
                                    ValueFlags(schema, row));
    }
    QUILL_EscapeStream stream;
    QUILL_EscapeStream_Init(&stream, out.sink, out.context);
    QUILL_Sink escape = json ? QUILL_JSON_EscapeSink : QUILL_XML_EscapeSink;
    if (!QUILL_Type_Serialize(node->type, schema->enumLists, &written, escape, &stream, node,
                              ValueFlags(schema, row))) {
        return false;
    }
    size_t tail = 0;
    // Without this call, a value ending in a partial UTF-8 sequence would lose those bytes instead
    // of getting U+FFFD.
    if (!(json ? QUILL_JSON_EscapeEnd(&tail, &stream) : QUILL_XML_EscapeEnd(&tail, &stream))) return false;
    return true;
}

// Counts what reaches the real sink, so written totals include escaped text.
struct CountingContext {
    // The caller's real sink and context, plus the bytes that sink accepted.
    QUILL_Sink sink;
    void* context;
    size_t total;
};

// Every byte reaching the caller's sink passes here, whether it comes from markup, a serializer or
// an escape stream, so the total covers all of it.
int CountingForward(size_t* written, void* context, const char* bytes, size_t count) {
    auto* c = static_cast<CountingContext*>(context);
    size_t inner = 0;
    if (!c->sink(&inner, c->context, bytes, count)) return 0;
    c->total += count;
    if (written) *written = count;
    return 1;
}

bool WriteJson(Out_& out, const QUILL_Schema* schema, const QUILL_Member* node, int flags, int32_t row);

// Writes a struct as a JSON object with one member per schema child row. If the struct has exactly
// one child row and it is unbounded, it is written as an array of that row's values without names.
// Pretty output only adds line breaks: { then newline, "a": 1, comma newline, "b": "x", newline }.
// An empty struct is {} with no breaks.
bool WriteJsonStruct(Out_& out, const QUILL_Schema* schema, const QUILL_Member* node, int flags, int32_t row) {
    bool pretty = !(flags & QUILL_WRITE_COMPACT);
    int32_t first = 0, end = 0;
    QUILL_Schema_FindChildRows(&first, &end, schema, row);
    bool isArray = end - first == 1 && (schema->rows[first].flags & QUILL_ROW_UNBOUNDED);
    if (!WriterPut(out, isArray ? "[" : "{")) return false;
    // RAW applies only at the top; nested values are always quoted and escaped.
    int childFlags = flags & ~QUILL_WRITE_RAW;
    unsigned members = 0;
    const QUILL_Member* scan = node->value.structValue.first;
    for (int32_t r = first; r < end; ++r) {
        const QUILL_SchemaRow& childRow = schema->rows[r];
        // Attributes have no JSON form and are left out. REQUIRED_ONLY also drops rows without the
        // required flag.
        bool skipRow = WriterIsAttributeRow(childRow) ||
                       ((flags & QUILL_WRITE_REQUIRED_ONLY) && !(childRow.flags & QUILL_ROW_REQUIRED));
        if (!skipRow) {
            // The search runs from scan to the end of the list. Bounded rows take only the first
            // matching member; unbounded rows take every match.
            for (const QUILL_Member* child = scan; child; child = child->next) {
                if (child->element != childRow.element) continue;
                if (!WriterPut(out, members == 0 ? (pretty ? "\n" : "") : (pretty ? ",\n" : ","))) return false;
                if (!isArray) {
                    if (!WriterPut(out, "\"") || !WriterPut(out, QUILL_Schema_ElementName(schema, childRow.element)) ||
                        !WriterPut(out, pretty ? "\": " : "\":")) {
                        return false;
                    }
                }
                if (!WriteJson(out, schema, child, childFlags, r)) return false;
                ++members;
                if (!(childRow.flags & QUILL_ROW_UNBOUNDED)) break;
            }
        }
        // Children in schema order are passed once: the scan starts after those already handled.
        while (scan && scan->element == childRow.element) scan = scan->next;
    }
    // The closing break is only written when something was opened on a new line.
    if (pretty && members > 0 && !WriterPut(out, "\n")) return false;
    return WriterPut(out, isArray ? "]" : "}");
}

bool WriteJson(Out_& out, const QUILL_Schema* schema, const QUILL_Member* node, int flags, int32_t row) {
    if (node->type == QUILL_TYPE_STRUCT) return WriteJsonStruct(out, schema, node, flags, row);
    // Only reached for a top-level non-struct value with RAW set: its text goes out bare, without
    // quotes or escaping.
    if (flags & QUILL_WRITE_RAW) return PutValue(out, schema, node, row, true, true);
    // Booleans and integer types are JSON literals; every other type is quoted and escaped, so a"b
    // becomes "a\"b".
    bool bare = node->type == QUILL_TYPE_BOOL || node->type == QUILL_TYPE_INT || node->type == QUILL_TYPE_LONG;
    if (!bare && !WriterPut(out, "\"")) return false;
    if (!PutValue(out, schema, node, row, true, false)) return false;
    return bare || WriterPut(out, "\"");
}

// XML-escapes a plain C string in one chunk and then closes the stream, so a malformed trailing
// sequence is replaced.
bool PutEscapedText(Out_& out, const char* text) {
    QUILL_EscapeStream stream;
    QUILL_EscapeStream_Init(&stream, out.sink, out.context);
    return QUILL_XML_EscapeSink(nullptr, &stream, text, strlen(text)) && QUILL_XML_EscapeEnd(nullptr, &stream);
}

// Writes one element: the opening tag, an xmlns when needed, attributes from attribute rows, then
// child elements or the escaped value, then the closing tag. No indentation is added. Without
// COMPACT, the opening tag of a struct and every closing tag except the root's are followed by a
// line break.
bool WriteXml(Out_& out, const QUILL_Schema* schema, const QUILL_Member* node, int flags, int32_t row, bool isRoot) {
    const QUILL_SchemaRow& rowInfo = schema->rows[row];
    bool compact = flags & QUILL_WRITE_COMPACT;
    bool isStruct = node->type == QUILL_TYPE_STRUCT;
    // A raw top-level leaf is written as its bare text with no tags at all.
    if (!isStruct && (flags & QUILL_WRITE_RAW) && isRoot) return PutValue(out, schema, node, row, false, true);
    const char* name = QUILL_Schema_ElementName(schema, rowInfo.element);
    if (!WriterPut(out, "<") || !WriterPut(out, name)) return false;
    const QUILL_SchemaRow& parentRow = schema->rows[rowInfo.parent];
    // xmlns is written on the root, when either element index is negative, or when this element's
    // namespace differs from its parent's. A child in its parent's namespace inherits it.
    bool ownNamespace = isRoot || rowInfo.element < 0 || parentRow.element < 0 ||
                        schema->names[rowInfo.element].ns != schema->names[parentRow.element].ns;
    if (ownNamespace) {
        if (!WriterPut(out, " xmlns=\"") || !PutEscapedText(out, QUILL_Schema_ElementNamespace(schema, rowInfo.element)) ||
            !WriterPut(out, "\"")) {
            return false;
        }
    }
    int childFlags = flags & ~QUILL_WRITE_RAW;
    if (isStruct) {
        int32_t first = 0, end = 0;
        QUILL_Schema_FindChildRows(&first, &end, schema, row);
        auto wanted = [&](const QUILL_SchemaRow& r) {
            return !(flags & QUILL_WRITE_REQUIRED_ONLY) || (r.flags & QUILL_ROW_REQUIRED);
        };
        for (int32_t r = first; r < end; ++r) {
            const QUILL_SchemaRow& childRow = schema->rows[r];
            if (!WriterIsAttributeRow(childRow) || !wanted(childRow)) continue;
            // Only the first member matching an attribute row is written, because an attribute may
            // appear once per tag.
            for (const QUILL_Member* child = node->value.structValue.first; child; child = child->next) {
                if (child->element != childRow.element) continue;
                if (!WriterPut(out, " ") || !WriterPut(out, QUILL_Schema_ElementName(schema, childRow.element)) ||
                    !WriterPut(out, "=\"") || !PutValue(out, schema, child, r, false, false) || !WriterPut(out, "\"")) {
                    return false;
                }
                break;
            }
        }
        if (!WriterPut(out, ">")) return false;
        if (!compact && !WriterPut(out, "\n")) return false;
        // Child elements follow the same schema-order scan as the JSON writer.
        const QUILL_Member* scan = node->value.structValue.first;
        for (int32_t r = first; r < end; ++r) {
            const QUILL_SchemaRow& childRow = schema->rows[r];
            if (!WriterIsAttributeRow(childRow) && wanted(childRow)) {
                for (const QUILL_Member* child = scan; child; child = child->next) {
                    if (child->element != childRow.element) continue;
                    if (!WriteXml(out, schema, child, childFlags, r, false)) return false;
                    if (!(childRow.flags & QUILL_ROW_UNBOUNDED)) break;
                }
            }
            while (scan && scan->element == childRow.element) scan = scan->next;
        }
    } else {
        // A leaf's text follows the opening tag directly, with no break, so no whitespace enters
        // the value.
        if (!WriterPut(out, ">") || !PutValue(out, schema, node, row, false, false)) return false;
    }
    if (!WriterPut(out, "</") || !WriterPut(out, name) || !WriterPut(out, ">")) return false;
    // The root gets no trailing break, so a document ends at its closing tag.
    return isRoot || compact || WriterPut(out, "\n");
}

// Runs a writer through a counting wrapper so the written total covers escaped text too.
template <typename Body>
int Run(size_t* written, QUILL_Sink sink, void* context, Body body) {
    // The count is taken from what the real sink accepted, so escaped text is included. The count
    // is reported even on failure, covering the bytes that went out before it.
    CountingContext counting = {sink, context, 0};
    Out_ out = {CountingForward, &counting, 0};
    bool ok = body(out);
    if (written) *written = counting.total;
    return ok ? 1 : 0;
}

bool ValidRow(const QUILL_Schema* schema, const QUILL_Member* node, int32_t row) {
    // Checks the schema and node for null and the row index against rowCount before any schema row
    // is read.
    return schema && node && row >= 0 && row < schema->rowCount;
}

}  // namespace

// Must run before a stream is used as a sink context; it clears any half-read sequence.
void QUILL_EscapeStream_Init(QUILL_EscapeStream* stream, QUILL_Sink sink, void* context) {
    stream->sink = sink;
    stream->context = context;
    stream->seen = 0;
    stream->expected = 0;
    stream->codePoint = 0;
}

// Has the sink signature so it can stand in for a sink; its context must be a QUILL_EscapeStream.
int QUILL_XML_EscapeSink(size_t* written, void* stream, const char* bytes, size_t count) {
    return EscapeChunk(written, static_cast<QUILL_EscapeStream*>(stream), bytes, count, false);
}

int QUILL_XML_EscapeEnd(size_t* written, QUILL_EscapeStream* stream) { return EscapeEnd(written, stream); }

int QUILL_JSON_EscapeSink(size_t* written, void* stream, const char* bytes, size_t count) {
    return EscapeChunk(written, static_cast<QUILL_EscapeStream*>(stream), bytes, count, true);
}

int QUILL_JSON_EscapeEnd(size_t* written, QUILL_EscapeStream* stream) { return EscapeEnd(written, stream); }

int QUILL_JSON_WriteValue(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                          const QUILL_Member* node, int flags, int32_t row) {
    // Zeroed first so a rejected call reports nothing written.
    if (written) *written = 0;
    if (!ValidRow(schema, node, row)) return 0;
    return Run(written, sink, context, [&](Out_& out) { return WriteJson(out, schema, node, flags, row); });
}

int QUILL_XML_WriteElement(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                           const QUILL_Member* node, int flags, int32_t row, int isRoot) {
    if (written) *written = 0;
    if (!ValidRow(schema, node, row)) return 0;
    return Run(written, sink, context,
               [&](Out_& out) { return WriteXml(out, schema, node, flags, row, isRoot != 0); });
}

int QUILL_XML_WriteDocument(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                            const QUILL_Member* root, int flags, int32_t row) {
    if (written) *written = 0;
    if (!ValidRow(schema, root, row)) return 0;
    // The JSON flag sends the whole request to the JSON writer, which checks the row again.
    if (flags & QUILL_WRITE_JSON) return QUILL_JSON_WriteValue(written, sink, context, schema, root, flags, row);
    return Run(written, sink, context, [&](Out_& out) {
        // RAW leaves out the XML declaration; without COMPACT a line break follows it.
        if (!(flags & QUILL_WRITE_RAW)) {
            if (!WriterPut(out, "<?xml version=\"1.0\" encoding=\"utf-8\"?>")) return false;
            if (!(flags & QUILL_WRITE_COMPACT) && !WriterPut(out, "\n")) return false;
        }
        return WriteXml(out, schema, root, flags, row, true);
    });
}

int QUILL_Write(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema, const QUILL_Member* root,
                int flags) {
    // Writes the whole document starting from schema row 0 as the root.
    return QUILL_XML_WriteDocument(written, sink, context, schema, root, flags, 0);
}
