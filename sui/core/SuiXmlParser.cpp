#include "sui/core/SuiXmlParser.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>

#include "sui/core/ExpressionValue.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"

namespace {

// Expat's texts are UTF-8.
SuiString FromUtf8(const XML_Char* text, int length = -1) {
    SuiString s;
    if (text && !s.AssignUtf8(text, length)) throw std::bad_alloc();
    return s;
}

// Attribute lists as texts, with the pointer list the handlers receive.
struct AttributeTexts {
    std::vector<SuiString> texts;
    std::vector<const char16_t*> pointers;
    void Seal() {
        pointers.clear();
        for (const SuiString& text : texts) pointers.push_back(text.c_str());
        pointers.push_back(nullptr);
    }
};

bool IsPseudoNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'.' || c == u'_';
}

}  // namespace

namespace {

// Converts `count` bytes of expat's UTF-8 (well-formed: expat checked the document and hands out
// UTF-8 whatever the document's encoding) to UTF-16 and a terminator at `q`, which has room for
// count + 1 units (never more units than bytes); answers where the next text may go.
char16_t* ConvertUtf8(const char* text, size_t count, char16_t* q) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + count;
#if defined(__SSE2__)
    // Four to seven ASCII bytes (most names and values): the first four and the last four,
    // overlapping, widened at once; without a loop whose end depends on the length.
    if (count >= 4 && count < 8) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, end - 4, 4);
        if (((head | tail) & 0x80808080u) == 0) {
            const __m128i zero = _mm_setzero_si128();
            _mm_storel_epi64(reinterpret_cast<__m128i*>(q),
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(head)), zero));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(q + count - 4),
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(tail)), zero));
            q[count] = 0;
            return q + count + 1;
        }
    }
#endif
    // Other short texts widened byte by byte without a test per byte; one that is not all ASCII is
    // then converted again below, over the same room.
    if (count < 8) {
        unsigned char any = 0;
        for (size_t i = 0; i < count; ++i) {
            any |= p[i];
            q[i] = p[i];
        }
        if (any < 0x80) {
            q[count] = 0;
            return q + count + 1;
        }
    }
#if defined(__SSE2__)
    char16_t* const first = q;
    // Short texts (most names) go unit by unit without asking for blocks at every step.
    const bool blocks = count >= 8;
#endif
    while (p < end) {
#if defined(__SSE2__)
        if (blocks) {
            // Sixteen or eight ASCII bytes at a time, the common case of markup; a tail of fewer is
            // read as the last eight bytes of the text when they are all ASCII (the bytes before the
            // tail are then ASCII too, so their units are where the first ones went).
            if (end - p >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                if (_mm_movemask_epi8(bytes) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
                    p += 16;
                    q += 16;
                    continue;
                }
            }
            if (end - p >= 8 || q - first >= 8 - (end - p)) {
                const unsigned char* from = end - p >= 8 ? p : end - 8;
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
                if ((_mm_movemask_epi8(bytes) & 0xFF) == 0) {
                    char16_t* to = q - (p - from);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
                    p = from + 8;
                    q = to + 8;
                    continue;
                }
            }
        }
#endif
        if (*p < 0x80) {
            *q++ = *p++;
            continue;
        }
        uint32_t c;
        if (*p < 0xE0) {
            c = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
            p += 2;
        } else if (*p < 0xF0) {
            c = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            p += 3;
        } else {
            c = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            p += 4;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            *q++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *q++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *q++ = static_cast<char16_t>(c);
        }
    }
    *q++ = 0;
    return q;
}

// The same appended at `used` in `out`, which grows as needed; answers the units used now.
size_t AppendUtf8AsUtf16(const char* text, size_t count, std::vector<char16_t>& out, size_t used) {
    if (out.size() < used + count + 1) out.resize(std::max(used + count + 1, 2 * out.size()));
    return static_cast<size_t>(ConvertUtf8(text, count, out.data() + used) - out.data());
}

}  // namespace

// Expat's callbacks, turned into the parser's events.
struct SuiXmlHandlers {
    template <class Body>
    static void Guard(void* user, Body body) {
        auto* parser = static_cast<SuiXmlParserBase*>(user);
        if (parser->error_) return;
        try {
            body(parser);
        } catch (const std::bad_alloc&) {
            parser->StopWithError();
        }
        // Nothing more happens after an error; stopping spares reading the rest.
        if (parser->error_ && parser->reader_) XML_StopParser(parser->reader_, XML_FALSE);
    }

    // Expat's texts into the parser's scratch: the first at text_.data(), the others through
    // pointers_ (null-terminated). Their lengths first, so that the room is made once; the lists
    // keep the size of the longest tag so far and are written by index.
    static size_t Convert(SuiXmlParserBase* parser, const XML_Char* first, const XML_Char** more) {
        size_t count = 0;
        if (more)
            while (more[count]) ++count;
        std::vector<size_t>& lengths = parser->lengths_;
        std::vector<const char16_t*>& pointers = parser->pointers_;
        if (pointers.size() < count + 1) {
            lengths.resize(count + 1);
            pointers.resize(count + 1);
        }
        const size_t firstLength = std::strlen(first);
        size_t total = firstLength + 1;
        for (size_t i = 0; i < count; ++i) {
            lengths[i] = std::strlen(more[i]);
            total += lengths[i] + 1;
        }
        std::vector<char16_t>& text = parser->text_;
        if (text.size() < total) text.resize(std::max(total, 2 * text.size()));
        char16_t* q = ConvertUtf8(first, firstLength, text.data());
        const size_t firstUsed = static_cast<size_t>(q - text.data());
        for (size_t i = 0; i < count; ++i) {
            pointers[i] = q;
            q = ConvertUtf8(more[i], lengths[i], q);
        }
        pointers[count] = nullptr;
        return firstUsed;
    }

    // An end tag names what its start tag named (expat refuses the document otherwise), so the
    // names converted at the starts are kept, terminated, one after another, for the ends.
    static void Start(void* user, const XML_Char* name, const XML_Char** attributes) {
        Guard(user, [&](SuiXmlParserBase* parser) {
            const size_t nameUsed = Convert(parser, name, attributes);
            if (parser->endNamesWanted_) {
                parser->openNameStarts_.push_back(parser->openNames_.size());
                parser->openNames_.insert(parser->openNames_.end(), parser->text_.data(),
                                          parser->text_.data() + nameUsed);
            }
            parser->OnStartElement(parser->text_.data(), parser->pointers_.data());
            parser->rootStarted_ = true;
        });
    }
    static void End(void* user, const XML_Char* name) {
        Guard(user, [&](SuiXmlParserBase* parser) {
            if (!parser->endNamesWanted_) {
                parser->OnEndElement(u"");
                return;
            }
            if (parser->openNameStarts_.empty()) {  // not reached: every end has its start
                Convert(parser, name, nullptr);
                parser->OnEndElement(parser->text_.data());
                return;
            }
            const size_t start = parser->openNameStarts_.back();
            parser->OnEndElement(parser->openNames_.data() + start);
            parser->openNames_.resize(start);
            parser->openNameStarts_.pop_back();
        });
    }
    static void Characters(void* user, const XML_Char* text, int length) {
        // Most character data between tags is indentation that the reader ignores: asked first,
        // outside the guard (IgnoresText only looks).
        auto* reader = static_cast<SuiXmlParserBase*>(user);
        if (reader->error_ || reader->IgnoresText(text, length)) return;
        Guard(user, [&](SuiXmlParserBase* parser) {
            const size_t used = AppendUtf8AsUtf16(text, static_cast<size_t>(length), parser->text_, 0);
            parser->OnCharacterData(parser->text_.data(), static_cast<int>(used - 1));
        });
    }
    static void Instruction(void* user, const XML_Char* target, const XML_Char* data) {
        Guard(user, [&](SuiXmlParserBase* parser) {
            parser->HandleProcessingInstruction(FromUtf8(target).c_str(), FromUtf8(data).c_str());
        });
    }
};

SuiXmlParserBase::~SuiXmlParserBase() {
    if (reader_) XML_ParserFree(reader_);
}

const char16_t* SuiXmlParserBase::GetErrorText() const {
    return outOfMemory_ ? GetSuiResultMessage(kSuiOutOfMemory) : errorText_.c_str();
}

bool SuiXmlParserBase::FormatPositioned(const char16_t* text, SuiString& out) const {
    return reader_ ? out.Format(u"Line %1!d!, character %2!d!: %3", static_cast<int64_t>(XML_GetCurrentLineNumber(reader_)),
                                static_cast<int64_t>(XML_GetCurrentColumnNumber(reader_)), text)
                   : out.Assign(text);
}

void SuiXmlParserBase::ReportError(const char16_t* text) {
    if (error_) return;
    error_ = true;
    if (!FormatPositioned(text, errorText_)) outOfMemory_ = true;
}

bool SuiXmlParserBase::Problem(const char16_t* text) {
    if (error_) return false;
    SuiString positioned;
    if (!FormatPositioned(text, positioned)) {
        StopWithError();
        return false;
    }
    if (ReadPastProblem(positioned.c_str())) return true;
    ReportError(text);
    return false;
}

void SuiXmlParserBase::StopWithError() {
    error_ = true;
    outOfMemory_ = true;
}

void SuiXmlParserBase::OnProcessingInstruction(const char16_t*, const char16_t**) {}

void SuiXmlParserBase::Reset() {
    version_ = 0;
    rootStarted_ = false;
    error_ = false;
    outOfMemory_ = false;
    errorText_.Empty();
}

bool SuiXmlParserBase::Parse(const void* bytes, size_t length, bool utf16) {
    if (length > static_cast<size_t>(INT_MAX)) {
        ReportError(u"Invalid XML (document too large).");
        return false;
    }
    XML_Parser reader = XML_ParserCreateNS(utf16 ? "UTF-16LE" : nullptr, ':');
    if (!reader) {
        ReportError(u"Could not create XML parser object.");
        return false;
    }
    // No external entity or DTD is ever read (no handler for them is installed either).
    XML_SetParamEntityParsing(reader, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUserData(reader, this);
    openNames_.clear();
    openNameStarts_.clear();
    XML_SetElementHandler(reader, &SuiXmlHandlers::Start, &SuiXmlHandlers::End);
    XML_SetCharacterDataHandler(reader, &SuiXmlHandlers::Characters);
    XML_SetProcessingInstructionHandler(reader, &SuiXmlHandlers::Instruction);
    reader_ = reader;
    XML_Status status = XML_Parse(reader, static_cast<const char*>(bytes), static_cast<int>(length), XML_TRUE);
    if (status != XML_STATUS_OK && !error_) {
        SuiString message;
        SuiString reason = FromUtf8(XML_ErrorString(XML_GetErrorCode(reader)));
        if (message.Format(u"Invalid XML (%1).", reason)) ReportError(message.c_str());
        else StopWithError();
    }
    reader_ = nullptr;
    XML_ParserFree(reader);
    return !error_;
}

void FormatResourceLoadError(int code, const char16_t* identifier, SuiString& text) {
    bool made = true;
    switch (code) {
        case kSuiInvalidResourceId: made = text.Format(u"'%1' is not a valid resource identifier.", identifier); break;
        case kSuiResourceFileMissing: made = text.Format(u"The file '%1' does not exist.", identifier); break;
        case kSuiResourceMissing: made = text.Format(u"The resource '%1' could not be loaded.", identifier); break;
        default: made = text.Assign(GetSuiResultMessage(code)); break;
    }
    if (!made) text.Empty();
}

bool ParsePseudoAttributes(const char16_t* data, std::vector<SuiString>& pairs, SuiString& error) {
    pairs.clear();
    const char16_t* p = data ? data : u"";
    auto fail = [&](const char16_t* message) {
        error.Assign(message);
        return false;
    };
    for (;;) {
        p = SkipWhitespace(p);
        if (!*p) return true;
        const char16_t* nameStart = p;
        while (IsPseudoNameChar(*p)) ++p;
        if (p == nameStart) return fail(u"Attribute in processing instruction has an invalid name.");
        SuiString name(nameStart, static_cast<int>(p - nameStart));
        for (size_t i = 0; i < pairs.size(); i += 2)
            if (StringsEqual(pairs[i].c_str(), name.c_str())) return fail(u"Duplicate attribute in processing instruction.");
        p = SkipWhitespace(p);
        if (*p != u'=') return fail(u"Attribute in processing instruction must have a value.");
        p = SkipWhitespace(p + 1);
        char16_t quote = *p;
        if (quote != u'"' && quote != u'\'') return fail(u"Attribute value in processing instruction must be enclosed in quotes.");
        ++p;
        SuiString value;
        for (;;) {
            if (!*p) return fail(u"Attribute value in processing instruction missing closing quote.");
            if (*p == quote) {
                ++p;
                break;
            }
            if (*p == u'&') {
                static const struct {
                    const char16_t* entity;
                    char16_t c;
                } kEntities[] = {{u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&lt;", u'<'}, {u"&gt;", u'>'}};
                bool known = false;
                for (const auto& entity : kEntities)
                    if (PrefixMatches(p, entity.entity)) {
                        if (!value.Append(&entity.c, 1)) throw std::bad_alloc();
                        p += TextLength(entity.entity);
                        known = true;
                        break;
                    }
                if (!known) return fail(u"Attribute value in processing instruction contains invalid character entity.");
                continue;
            }
            if (!value.Append(p, 1)) throw std::bad_alloc();
            ++p;
        }
        pairs.push_back(std::move(name));
        pairs.push_back(std::move(value));
    }
}

void SuiXmlParserBase::HandleProcessingInstruction(const char16_t* target, const char16_t* data) {
    if (!PrefixMatches(target, u"Sui")) return;
    std::vector<SuiString> pairs;
    SuiString error;
    if (!ParsePseudoAttributes(data, pairs, error)) {
        // Read past, a version instruction that does not read still says this is a versioned document.
        if (Problem(error.c_str()) && StringsEqual(target, u"Sui")) version_ = 1;
        return;
    }
    AttributeTexts list;
    list.texts = std::move(pairs);
    list.Seal();
    if (StringsEqual(target, u"Sui")) HandleVersion(list.pointers.data());
    else OnProcessingInstruction(target, list.pointers.data());
}

void SuiXmlParserBase::HandleVersion(const char16_t** attributes) {
    if (rootStarted_) {
        Problem(u"The 'Sui' processing instruction must precede the root element of the document.");
        return;
    }
    SuiString message;
    // A version that cannot be read, read past, is read as 1: the only version there is.
    for (int i = 0; attributes[i]; i += 2) {
        const char16_t* name = attributes[i];
        const char16_t* value = attributes[i + 1];
        if (!StringsEqual(name, u"Version")) {
            message.Format(u"Unknown attribute '%1' on 'Sui' processing instruction.", name);
            if (Problem(message.c_str())) version_ = 1;
            return;
        }
        int32_t version = 0;
        if (!ParseExpressionInteger(value, TextLength(value), &version) || version <= 0) {
            message.Format(u"'%1' is not a valid value for the 'Version' attribute.", value);
            if (Problem(message.c_str())) version_ = 1;
            return;
        }
        if (version >= 2) {
            message.Format(u"Sui version %1!d! cannot parse documents of version %2!d!.", 1, version);
            if (Problem(message.c_str())) version_ = 1;
            return;
        }
        version_ = version;
    }
}
