/*
 * Looks up elements, namespaces and rows in a schema's tables, and checks a member tree against
 * the schema's rows. Names are held sorted by namespace index and then by name, namespaces in
 * strcmp order, and rows by parent, and the lookups binary-search them with counted keys.
 * Validation starts at the public entry points, which check the node against its row and then hand
 * struct nodes to QUILL_Validate. QUILL_Validate checks child counts and types and then recurses
 * into struct children. Failures go through QUILL_FormatError, which logs the message and copies
 * it, cut at a UTF-8 boundary, into the caller's buffer.
 */
#include "quill/runtime/Schema.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "quill/runtime/Log.h"

namespace {

// Length of text cut to at most max bytes without splitting a UTF-8 sequence.
size_t Utf8Cut(const char* text, size_t length, size_t max) {
    if (length <= max) return length;
    // text[cut] is the first byte dropped, and while it is a continuation byte the whole sequence
    // it belongs to is dropped. Example: "aé" (61 C3 A9) with max 2 gives cut 2, then 1, keeping
    // only "a".
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Compares a counted key with a NUL-terminated table entry in strcmp order.
int CompareCounted(const char* key, size_t length, const char* entry) {
    // A key that runs past the end of the entry compares greater (1), and a key that is a proper
    // prefix of the entry compares less (-1), as strcmp does at the NUL that ends the shorter
    // string.
    for (size_t i = 0; i < length; ++i) {
        if (entry[i] == '\0') return 1;
        int diff = static_cast<unsigned char>(key[i]) - static_cast<unsigned char>(entry[i]);
        if (diff != 0) return diff;
    }
    return entry[length] == '\0' ? 0 : -1;
}

// A null end means text is NUL-terminated; otherwise [text, end) is counted and need not be
// terminated.
size_t KeyLength(const char* text, const char* end) { return end ? static_cast<size_t>(end - text) : strlen(text); }

// A BLANK member matches a row of any type as long as the element agrees, so the counts and type
// checks in validation accept it.
bool Matches(const QUILL_Member* node, const QUILL_SchemaRow& row) {
    return node->element == row.element && (node->type == row.type || node->type == QUILL_TYPE_BLANK);
}

}  // namespace

const char* QUILL_Schema_ElementName(const QUILL_Schema* schema, int32_t element) {
    // A null schema or an out-of-range index gives "" instead of failing, so the result can always
    // be passed to %s.
    if (!schema || element < 0 || element >= schema->nameCount) return "";
    return schema->names[element].name;
}

const char* QUILL_Schema_ElementNamespace(const QUILL_Schema* schema, int32_t element) {
    if (!schema || element < 0 || element >= schema->nameCount) return "";
    int32_t ns = schema->names[element].ns;
    if (ns < 0 || ns >= schema->namespaceCount) return "";
    return schema->namespaces[ns];
}

void QUILL_CopyMessage(char* buffer, size_t size, const char* text) {
    // A null or zero-size buffer gets nothing. Otherwise at most size-1 bytes are kept, cut at a
    // UTF-8 boundary, and the result is always NUL-terminated.
    if (!buffer || size == 0) return;
    size_t length = Utf8Cut(text, strlen(text), size - 1);
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

void QUILL_FormatError(char* buffer, size_t size, const char* format, ...) {
    char message[2048];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // A negative return is treated as 0, so the truncation check below is skipped.
    if (length < 0) length = 0;
    if (static_cast<size_t>(length) >= sizeof message) {
        // vsnprintf cut the text at 2047 bytes; drop a character that the cut left incomplete.
        size_t cut = sizeof message - 1;
        size_t start = cut;
        while (start > 0 && (static_cast<unsigned char>(message[start - 1]) & 0xC0) == 0x80) --start;
        // Example: if the kept text ends with E2 82 at offsets 2045–2046, start stops at 2046 and
        // the lead is E2, so need is 3. Since 2047-2045 = 2 < 3, the string is ended at 2045.
        if (start > 0) {
            unsigned char lead = static_cast<unsigned char>(message[start - 1]);
            size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (cut - (start - 1) < need) message[start - 1] = '\0';
        }
    }
    // The message is logged even when buffer is null, so a caller that passes no buffer still gets
    // it in the log.
    QUILL_Log(0, "%s\n", message);
    QUILL_CopyMessage(buffer, size, message);
}

int QUILL_ValidateTree(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed) {
    // Starts at row 0, which the child-row search never returns as a child.
    return QUILL_ValidateEx(schema, node, relaxed, 0, nullptr, 0);
}

int QUILL_ValidateAt(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed, int32_t row) {
    return QUILL_ValidateEx(schema, node, relaxed, row, nullptr, 0);
}

int QUILL_ValidateEx(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed, int32_t row, char* error,
                     size_t errorSize) {
    if (error && errorSize) error[0] = '\0';
    // These checks belong to the entry point only. QUILL_Validate makes none and reads the struct
    // value directly, so it must get a struct member and a valid row.
    if (!schema || !node || row < 0 || row >= schema->rowCount) return 0;
    if (!Matches(node, schema->rows[row])) return 0;
    // A matching non-struct node, including a BLANK one, is accepted without looking further.
    if (node->type != QUILL_TYPE_STRUCT) return 1;
    return QUILL_Validate(schema, node, relaxed, row, error, errorSize);
}

int QUILL_Validate(const QUILL_Schema* schema, const QUILL_Member* node, int relaxed, int32_t row, char* error,
                   size_t errorSize) {
    const char* parentName = QUILL_Schema_ElementName(schema, schema->rows[row].element);
    int32_t first = 0, end = 0;
    QUILL_Schema_FindChildRows(&first, &end, schema, row);
    const QUILL_Member* children = node->value.structValue.first;
    // FindChildRows leaves first == end == 0 when the row has no children, so such a row accepts
    // only a struct with no members.
    if (first >= end) {
        if (children) {
            QUILL_FormatError(error, errorSize, "Validation failed due to child element in child-less element \"%s\"",
                              parentName);
            return 0;
        }
        return 1;
    }
    // First pass: count the matching members for each child row. Example: a row with neither
    // OPTIONAL nor UNBOUNDED set rejects 0 matches (unless relaxed and the row is not REQUIRED)
    // and rejects 2 matches, so it accepts exactly 1.
    for (int32_t r = first; r < end; ++r) {
        const QUILL_SchemaRow& childRow = schema->rows[r];
        unsigned count = 0;
        for (const QUILL_Member* child = children; child; child = child->next) {
            if (Matches(child, childRow)) ++count;
        }
        // relaxed lets a missing child pass unless its row is flagged REQUIRED. It never lifts the
        // upper limit.
        bool presentEnough = count != 0 || (childRow.flags & QUILL_ROW_OPTIONAL) ||
                             (relaxed && !(childRow.flags & QUILL_ROW_REQUIRED));
        bool notTooMany = count < 2 || (childRow.flags & QUILL_ROW_UNBOUNDED);
        if (!presentEnough || !notTooMany) {
            QUILL_FormatError(error, errorSize,
                              "Validation of element \"%s\" failed due to unexpected count (%u) of child element \"%s\"",
                              parentName, count, QUILL_Schema_ElementName(schema, childRow.element));
            return 0;
        }
    }
    // Second pass: each member must take a row with its element. On a type mismatch the search
    // goes on to later rows with the same element, so one element can appear under rows of
    // different types.
    for (const QUILL_Member* child = children; child; child = child->next) {
        int32_t taken = -1;
        for (int32_t r = first; r < end; ++r) {
            const QUILL_SchemaRow& childRow = schema->rows[r];
            if (childRow.element != child->element) continue;
            if (child->type != childRow.type && child->type != QUILL_TYPE_BLANK) {
                QUILL_Log(1, "Encountered child element \"%s\" of element \"%s\" with unexpected type %d\n",
                          QUILL_Schema_ElementName(schema, child->element), parentName, childRow.type);
                continue;
            }
            taken = r;
            break;
        }
        if (taken < 0) {
            QUILL_FormatError(error, errorSize, "Validation of element \"%s\" failed due to disallowed child element \"%s\"",
                              parentName, QUILL_Schema_ElementName(schema, child->element));
            return 0;
        }
        // Struct members recurse with the row they took. The first failure at any depth stops the
        // walk and leaves its message in error.
        if (child->type == QUILL_TYPE_STRUCT && !QUILL_Validate(schema, child, relaxed, taken, error, errorSize)) {
            return 0;
        }
    }
    return 1;
}

namespace {

// Some row whose parent is `row`, found by binary search (rows are sorted by parent), or -1.
int32_t AnyChildRow(const QUILL_Schema* schema, int32_t row) {
    if (!schema || schema->rowCount < 2) return -1;
    // The search starts at 1, so row 0 is never reported as a child. It is valid only while rows
    // are sorted by parent.
    int32_t low = 1, high = schema->rowCount - 1;
    while (low <= high) {
        int32_t mid = low + (high - low) / 2;
        int32_t parent = schema->rows[mid].parent;
        if (parent < row) {
            low = mid + 1;
        } else if (parent > row) {
            high = mid - 1;
        } else {
            return mid;
        }
    }
    return -1;
}

}  // namespace

const QUILL_SchemaRow* QUILL_Schema_FindChildRows(int32_t* first, int32_t* end, const QUILL_Schema* schema,
                                                  int32_t row) {
    *first = *end = 0;
    int32_t hit = AnyChildRow(schema, row);
    if (hit < 0) return nullptr;
    // Widens the hit to the whole contiguous run of rows with this parent, giving [first, end)
    // with first at least 1.
    int32_t a = hit, b = hit + 1;
    while (a > 1 && schema->rows[a - 1].parent == row) --a;
    while (b < schema->rowCount && schema->rows[b].parent == row) ++b;
    *first = a;
    *end = b;
    return &schema->rows[a];
}

const QUILL_SchemaRow* QUILL_Schema_FindChildRow(int32_t* index, const QUILL_Schema* schema, int32_t parentRow,
                                                 int32_t element) {
    // The children are scanned from the row the search found, first towards the start, then past it.
    int32_t hit = AnyChildRow(schema, parentRow);
    if (hit < 0) return nullptr;
    // When two child rows share an element, the one returned is the nearest at or before hit, so
    // which one it is depends on where the search landed.
    for (int32_t r = hit; r >= 1 && schema->rows[r].parent == parentRow; --r) {
        if (schema->rows[r].element == element) {
            // index is written only on a match.
            if (index) *index = r;
            return &schema->rows[r];
        }
    }
    for (int32_t r = hit + 1; r < schema->rowCount && schema->rows[r].parent == parentRow; ++r) {
        if (schema->rows[r].element == element) {
            if (index) *index = r;
            return &schema->rows[r];
        }
    }
    return nullptr;
}

const QUILL_SchemaRow* QUILL_Schema_FindChildRowByName(int32_t* index, const QUILL_Schema* schema, int32_t parentRow,
                                                       const char* name) {
    int32_t first = 0, end = 0;
    // Scans the run in row order and compares names only, so the first row with that name wins
    // whatever its namespace.
    if (!QUILL_Schema_FindChildRows(&first, &end, schema, parentRow)) return nullptr;
    for (int32_t r = first; r < end; ++r) {
        if (strcmp(QUILL_Schema_ElementName(schema, schema->rows[r].element), name) == 0) {
            if (index) *index = r;
            return &schema->rows[r];
        }
    }
    return nullptr;
}

int QUILL_Schema_FindNamespace(int32_t* index, const QUILL_Schema* schema, const char* text, const char* end) {
    if (!schema || !text) return 0;
    size_t length = KeyLength(text, end);
    // Needs the namespaces sorted in strcmp order. The counted compare lets the key be a slice of
    // a longer string.
    int32_t low = 0, high = schema->namespaceCount - 1;
    while (low <= high) {
        int32_t mid = low + (high - low) / 2;
        int cmp = CompareCounted(text, length, schema->namespaces[mid]);
        if (cmp == 0) {
            if (index) *index = mid;
            return 1;
        }
        if (cmp > 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return 0;
}

int QUILL_Schema_FindElement(int32_t* element, const QUILL_Schema* schema, const char* ns, const char* nsEnd,
                             const char* name, const char* nameEnd) {
    int32_t nsIndex = 0;
    // A null ns is searched as the empty string. An unknown namespace fails before any name is
    // searched.
    if (!QUILL_Schema_FindNamespace(&nsIndex, schema, ns ? ns : "", ns ? nsEnd : nullptr)) return 0;
    if (!name) return 0;
    size_t length = KeyLength(name, nameEnd);
    int32_t low = 0, high = schema->nameCount - 1;
    while (low <= high) {
        int32_t mid = low + (high - low) / 2;
        const QUILL_SchemaName& entry = schema->names[mid];
        // Entries are ordered by namespace index first, then by name in strcmp order within one
        // namespace.
        int cmp = nsIndex < entry.ns ? -1 : nsIndex > entry.ns ? 1 : CompareCounted(name, length, entry.name);
        if (cmp == 0) {
            if (element) *element = mid;
            return 1;
        }
        if (cmp > 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return 0;
}

int QUILL_Schema_FindQualifiedElement(int32_t* element, const QUILL_Schema* schema, const char* text,
                                      const char* end) {
    if (!text) return 0;
    const char* stop = end ? end : text + strlen(text);
    // The last '/' splits namespace from name; text without a slash never matches.
    const char* slash = nullptr;
    for (const char* p = text; p < stop; ++p) {
        if (*p == '/') slash = p;
    }
    if (!slash) return 0;
    // The namespace is tried first with its trailing slash and then without it. Example: "a/b/c"
    // looks for name "c" in namespace "a/b/" and then in "a/b".
    return QUILL_Schema_FindElement(element, schema, text, slash + 1, slash + 1, stop) ||
           QUILL_Schema_FindElement(element, schema, text, slash, slash + 1, stop);
}
