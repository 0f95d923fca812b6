#include "sui/core/MarkupReader.h"

#include <algorithm>
#include <new>

#include "sui/core/MarkupDeclarations.h"
#include "sui/core/SuiText.h"

namespace {

// The reads in progress on this thread, outermost first.
struct ThreadReads {
    int active = 0;
    // The documents being read that have a key, outermost first (an empty key names nothing).
    std::vector<SuiString> chain;
    int openElements = 0;
    int includes = 0;
    int defaultsApplications = MarkupReader::kMaxDefaultsApplications;
};

thread_local ThreadReads t_reads;

constexpr char16_t kNestedTooDeeply[] = u"Includes are nested too deeply.";
constexpr char16_t kTooManyDocuments[] = u"Too many included documents (more than 256 in one document).";
static_assert(MarkupReader::kMaxIncludes == 256, "the message names the bound");

// Why a document may not be read inside the reads running on this thread, or null when it may:
// it is on the chain already, the chain is as deep as allowed, or the outermost read has read
// its share of documents. Every way in (an include, a template, content loaded by an element)
// meets the same rule, so a document that names itself by any of them fails instead of recursing.
const char16_t* NestedDocumentRefusal(const ThreadReads& reads, const char16_t* key) {
    const bool onChain = key && *key && std::any_of(reads.chain.begin(), reads.chain.end(),
                                                    [&](const SuiString& open) { return open.Equals(key); });
    if (onChain || static_cast<int>(reads.chain.size()) > MarkupReader::kMaxIncludeDepth) return kNestedTooDeeply;
    if (reads.includes >= MarkupReader::kMaxIncludes) return kTooManyDocuments;
    return nullptr;
}

// The last character beyond ASCII asked about on this thread during a read, and the answer: a
// glyph's character (an em dash, a no-break space) is asked about again and again at the end of the
// text gathered. Forgotten when a read begins.
thread_local char16_t t_lastWideChar = 0;
thread_local bool t_lastWideCharIsSpace = false;

// The platform's white space, its ASCII answers kept: text is collapsed character by character.
struct AsciiSpaces {
    // Indexed by a byte of UTF-8: the bytes from 0x80 up are never white space on their own.
    bool space[256];
    // Made once, out of line: the callers' common path stays short.
    [[gnu::noinline]] AsciiSpaces() {
        for (char16_t c = 0; c < 256; ++c) space[c] = c < 128 && IsWhitespaceChar(c);
    }
    bool IsAsciiSpaceByte(unsigned char byte) const { return space[byte]; }
    bool operator()(char16_t c) const { return c < 128 ? space[c] : IsWideSpace(c); }
    // Out of line, so that the loops over ASCII text keep their registers.
    [[gnu::noinline]] static bool IsWideSpace(char16_t c) {
        if (c != t_lastWideChar) {
            t_lastWideCharIsSpace = IsWhitespaceChar(c);
            t_lastWideChar = c;
        }
        return t_lastWideCharIsSpace;
    }
};

const AsciiSpaces& MarkupSpaces() {
    static const AsciiSpaces ascii;
    return ascii;
}

inline bool IsSpace(char16_t c) { return MarkupSpaces()(c); }

// Names in a namespace begin with the namespace's text; the first unit settles most names.
inline bool InNamespace(const char16_t* name, const char16_t* space) {
    return name[0] == space[0] && PrefixMatches(name, space);
}

}  // namespace

const char16_t* GlyphText(const char16_t* name) {
    static const struct {
        const char16_t* name;
        const char16_t* text;
    } kGlyphs[] = {
        {u"CopyrightMark", u"\u00A9"}, {u"EmDash", u"\u2014"},       {u"EnDash", u"\u2013"},
        {u"LineBreak", u"\r\n"},        {u"NoBreakSpace", u"\u00A0"}, {u"RegisteredMark", u"\u00AE"},
        {u"Space", u" "},               {u"TradeMark", u"\u2122"},
    };
    const char16_t first = name ? name[0] : 0;
    for (const auto& glyph : kGlyphs)
        if (glyph.name[0] == first && StringsEqual(glyph.name, name)) return glyph.text;
    return nullptr;
}

int* MarkupReader::RemainingDefaultsApplications() {
    return t_reads.active > 0 ? &t_reads.defaultsApplications : nullptr;
}

bool MarkupReader::Read(const void* bytes, size_t length, bool utf16, void* parent, const char16_t* documentKey) {
    Reset();
    stack_.clear();
    tags_.clear();
    tagsEnd_ = 0;
    pendingText_.clear();
    endsWithGlyph_ = false;
    root_ = nullptr;
    kind_ = Kind::None;
    skipDepth_ = 0;
    leafTextReported_ = false;
    KeepTag(u"");
    t_lastWideChar = 0;
    ThreadReads& reads = t_reads;
    if (reads.active == 0) {
        reads.includes = 0;
        reads.defaultsApplications = kMaxDefaultsApplications;
    } else if (documentKey) {
        // A document read while another is being read counts as one of its includes.
        if (const char16_t* refusal = NestedDocumentRefusal(reads, documentKey)) {
            FailToBegin(refusal);
            return false;
        }
        ++reads.includes;
    }
    ++reads.active;
    const size_t chainLength = reads.chain.size();
    try {
        if (documentKey) reads.chain.emplace_back(documentKey);
        if (parent) {
            stack_.push_back(Entry{parent, nullptr, 0, false});
            tags_.push_back(0);
            tagsEnd_ = tags_.size();
            root_ = parent;
        }
        Parse(bytes, length, utf16);
    } catch (const std::bad_alloc&) {
        StopWithError();
    }
    reads.chain.resize(chainLength);
    for (const Entry& entry : stack_)
        if (entry.counted) --reads.openElements;
    stack_.clear();
    KeepTag(CurrentTag());  // the tag outlives the read's own texts
    tags_.clear();
    tagsEnd_ = 0;
    pendingText_.clear();
    --reads.active;
    kind_ = Kind::None;
    skipDepth_ = 0;
    return !HasError();
}

void MarkupReader::FailToBegin(const char16_t* message) {
    Reset();
    root_ = nullptr;
    if (IsNullOrEmpty(message)) StopWithError();
    else ReportError(message);
}

bool MarkupReader::ReadPastProblem(const char16_t* positioned) {
    return builder_.ReadPast(*this, positioned, CurrentTag());
}

void MarkupReader::Pop() {
    if (stack_.back().counted) --t_reads.openElements;
    tagsEnd_ = stack_.back().tagStart;
    stack_.pop_back();
}

void MarkupReader::KeepTag(const char16_t* text) {
    if (text != tagCopy_.c_str()) tagCopy_.assign(text);
    tagText_ = tagCopy_.c_str();
    tagAt_ = kNoTagAt;
}

// ---- Elements -----------------------------------------------------------------------------------

void MarkupReader::OnStartElement(const char16_t* name, const char16_t** attributes) {
    if (skipDepth_ > 0) {
        ++skipDepth_;
        return;
    }
    // The name as read serves the messages of this event; after it, the element's tag on the
    // stack does, and only a name that is not kept there is copied.
    tagText_ = name;
    tagAt_ = kNoTagAt;
    const size_t depth = stack_.size();
    DispatchStart(name, attributes);
    if (stack_.size() > depth) tagAt_ = stack_.back().tagStart;
    else KeepTag(name);
}

void MarkupReader::DispatchStart(const char16_t* name, const char16_t** attributes) {
    const char16_t* refused = kind_ == Kind::Glyph      ? u"Glyph elements cannot have children."
                              : kind_ == Kind::Resource ? u"Resource elements cannot have children."
                              : kind_ == Kind::Property ? u"Property elements cannot have children."
                                                        : nullptr;
    if (refused) {
        if (Problem(refused)) Skip();
        return;
    }
    if (IsResourceElementName(name)) return StartResource(name, attributes);
    if (InNamespace(name, kSuiExpressionsNamespace)) return StartPropertyDeclaration(name, attributes);
    if (const char16_t* glyph = GlyphText(name)) return StartGlyph(name, glyph, attributes);
    StartUiElement(name, attributes);
}

void MarkupReader::StartResource(const char16_t* name, const char16_t** attributes) {
    SuiString message;
    void* current = CurrentElement();
    if (!IsRootStarted() || !current) {
        message.Format(u"'%1' cannot be the root element.", name);
        if (Problem(message.c_str())) Skip();
        return;
    }
    builder_.DeclareResource(*this, current, name, attributes);
    if (HasError()) return;
    kind_ = Kind::Resource;
    leafTextReported_ = false;
}

void MarkupReader::StartPropertyDeclaration(const char16_t* name, const char16_t** attributes) {
    if (!StringsEqual(name, kSuiPropertyElement)) {
        SuiString message;
        message.Format(u"Unknown element type '%1'.", name);
        if (Problem(message.c_str())) Skip();
        return;
    }
    builder_.DeclareProperty(*this, CurrentElement(), attributes);
    if (HasError()) return;
    kind_ = Kind::Property;
    leafTextReported_ = false;
}

void MarkupReader::StartGlyph(const char16_t* name, const char16_t* text, const char16_t** attributes) {
    SuiString message;
    if (!IsRootStarted() || stack_.empty()) {
        message.Format(u"Glyph element '%1' cannot be the root element.", name);
        if (Problem(message.c_str())) Skip();
        return;
    }
    if (attributes[0]) {
        message.Format(u"Glyph element '%1' does not have any properties.", name);
        if (!Problem(message.c_str())) return;  // read past, the glyph stands without them
    }
    // A glyph that is white space itself replaces the white space before it.
    if (!endsWithGlyph_ && IsSpace(text[0])) {
        size_t keep = pendingText_.size();
        while (keep > 0 && IsSpace(pendingText_[keep - 1])) --keep;
        pendingText_.resize(keep);
    }
    pendingText_.append(text);
    endsWithGlyph_ = true;
    kind_ = Kind::Glyph;
    leafTextReported_ = false;
}

void MarkupReader::StartUiElement(const char16_t* name, const char16_t** attributes) {
    ThreadReads& reads = t_reads;
    if (reads.openElements >= kMaxOpenElements) return ReportError(u"Elements are nested too deeply.");
    bool isRoot = !IsRootStarted();
    kind_ = Kind::Element;
    if (!stack_.empty()) {
        Flush();
        if (HasError()) return;
    }
    int dot = FindChar(name, u'.');
    if (dot == 0) {
        if (Problem(u"No element name specified.")) Skip();
        return;
    }
    const char16_t* type = name;
    const char16_t* specifier = u"";
    if (dot > 0) {
        type_.assign(name, static_cast<size_t>(dot));
        type = type_.c_str();
        specifier = name + dot + 1;
    }
    void* parent = CurrentElement();
    void* element = builder_.StartElement(*this, parent, type, isRoot);
    if (!element) {
        if (!HasError()) Skip();
        return;
    }
    if (!root_) root_ = element;
    // From here the element is the builder's (held by its parent, or the root): never dropped here.
    // Filled in place: an entry built aside and copied in costs a stalled copy on every element.
    Entry& entry = stack_.emplace_back();
    entry.element = element;
    entry.parent = parent;
    tags_.resize(tagsEnd_);
    entry.tagStart = tagsEnd_;
    entry.counted = true;
    ++reads.openElements;
    tags_.append(name);
    tags_.push_back(0);
    tagsEnd_ = tags_.size();
    if (*specifier) {
        ApplySpecifier(element, specifier);
        if (HasError()) return;
    }
    ApplyAttributes(element, attributes);
}

void MarkupReader::ApplySpecifier(void* element, const char16_t* specifier) {
    const char16_t* segment = specifier;
    for (;;) {
        int length = FindChar(segment, u'.');
        bool last = length < 0;
        if (last) length = TextLength(segment);
        if (length == 0) {
            if (!Problem(last ? u"Missing defaults specifier after '.' character."
                              : u"Missing defaults specifier between '.' characters."))
                return;
        } else {
            defaultsId_.assign(segment, static_cast<size_t>(length));
            builder_.ApplyDefaults(*this, element, defaultsId_.c_str());
            if (HasError()) return;
        }
        if (last) return;
        segment += length + 1;
    }
}

void MarkupReader::ApplyAttributes(void* element, const char16_t** attributes) {
    SuiString message;
    for (int i = 0; attributes[i] && !HasError(); i += 2) {
        const char16_t* name = attributes[i];
        const char16_t* value = attributes[i + 1];
        if (InNamespace(name, kSuiAnnotationsNamespace)) {
            const char16_t* local = name + TextLength(kSuiAnnotationsNamespace);
            if (StringsEqual(local, u"Note")) {
                builder_.Annotate(*this, element, nullptr, value);
            } else if (PrefixMatches(local, u"Note.")) {
                if (local[5]) builder_.Annotate(*this, element, local + 5, value);
                else if (!Problem(u"Missing target property name after '.' in annotation note.")) return;
            } else {
                message.Format(u"Unknown annotation property '%1'.", local);
                if (!Problem(message.c_str())) return;
            }
        } else if (value[0] == u'~' && value[1] != u'~') {
            builder_.Bind(*this, element, name, value + 1);
        } else {
            // "~~x" is the literal "~x".
            builder_.SetValue(*this, element, name, value[0] == u'~' ? value + 1 : value);
        }
    }
}

void MarkupReader::OnEndElement(const char16_t*) {
    if (skipDepth_ > 0) {
        --skipDepth_;
        return;
    }
    if (kind_ == Kind::Glyph || kind_ == Kind::Resource || kind_ == Kind::Property) {
        kind_ = Kind::Element;
        return;
    }
    if (stack_.empty()) return;
    const Entry entry = stack_.back();
    tagAt_ = entry.tagStart;
    Flush();
    if (HasError()) return;
    builder_.EndElement(*this, entry.element, entry.parent);
    if (HasError()) return;
    Pop();
}

// ---- Text ---------------------------------------------------------------------------------------

void MarkupReader::OnCharacterData(const char16_t* text, int length) {
    if (skipDepth_ > 0) return;
    const char16_t* refused = kind_ == Kind::Glyph      ? u"Glyph elements cannot contain text."
                              : kind_ == Kind::Resource ? u"Resource elements cannot contain text."
                              : kind_ == Kind::Property ? u"Property elements cannot contain text."
                                                        : nullptr;
    if (refused) {
        // Even white space; read past, the text is left out.
        if (!leafTextReported_ && Problem(refused)) leafTextReported_ = true;
        return;
    }
    if (stack_.empty() || length <= 0) return;
    // A run of white space becomes one space, none at the start of the text. Collapsed into a
    // scratch buffer without a branch per character (where words end is not predictable), then
    // appended at once.
    const AsciiSpaces& isSpace = MarkupSpaces();
    std::u16string& pending = pendingText_;
    const char16_t* p = text;
    const char16_t* const end = text + length;
    bool afterSpace = pending.empty() || isSpace(pending.back());
    // White space where a space is already (the indentation between tags) adds nothing.
    if (afterSpace) {
        while (p < end && isSpace(*p)) ++p;
        if (p == end) return;
    }
    const size_t room = static_cast<size_t>(end - p);
    if (collapsed_.size() < room) collapsed_.resize(std::max(room, 2 * collapsed_.size()));
    char16_t* const base = collapsed_.data();
    char16_t* out = base;
    for (; p < end; ++p) {
        const char16_t c = *p;
        const bool space = isSpace(c);
        *out = space ? u' ' : c;
        out += static_cast<int>(!(space & afterSpace));
        afterSpace = space;
    }
    const size_t used = static_cast<size_t>(out - base);
    if (used == 0) return;
    pending.append(base, used);
    endsWithGlyph_ = false;
}

bool MarkupReader::IgnoresText(const char* utf8, int length) noexcept {
    if (skipDepth_ > 0) return true;
    // Text in a glyph, resource or Property element is a problem even when it is white space.
    if (kind_ == Kind::Glyph || kind_ == Kind::Resource || kind_ == Kind::Property) return false;
    if (stack_.empty()) return true;
    const AsciiSpaces& isSpace = MarkupSpaces();
    if (!pendingText_.empty() && !isSpace(pendingText_.back())) return false;
    // ASCII bytes are the characters themselves; any other byte is part of a character that is
    // not ASCII, which OnCharacterData judges.
    for (int i = 0; i < length; ++i)
        if (!isSpace.IsAsciiSpaceByte(static_cast<unsigned char>(utf8[i]))) return false;
    return true;
}

void MarkupReader::Flush() {
    if (!endsWithGlyph_) {
        size_t keep = pendingText_.size();
        while (keep > 0 && IsSpace(pendingText_[keep - 1])) --keep;
        pendingText_.resize(keep);
    }
    endsWithGlyph_ = false;
    if (pendingText_.empty()) return;
    // The builder gets the text with the gathering already begun afresh.
    flushedText_.swap(pendingText_);
    pendingText_.clear();
    builder_.AddText(*this, stack_.back().element, flushedText_.c_str());
}

// ---- Includes -----------------------------------------------------------------------------------

void MarkupReader::OnProcessingInstruction(const char16_t* target, const char16_t** attributes) {
    if (skipDepth_ > 0 || !StringsEqual(target, u"Sui-Include")) return;
    tagText_ = u"Sui-Include";
    tagAt_ = kNoTagAt;
    SuiString message;
    const char16_t* identifier = u"";
    for (int i = 0; attributes[i]; i += 2) {
        if (!StringsEqual(attributes[i], u"ResourceId")) {
            message.Format(u"Unknown attribute '%1' on 'Sui-Include' processing instruction.", attributes[i]);
            Problem(message.c_str());  // read past, the include is left out
            return;
        }
        identifier = attributes[i + 1];
    }
    void* current = CurrentElement();
    if (!current) {
        Problem(u"The 'Sui-Include' processing-instruction must appear inside an element.");
        return;
    }
    Include(current, identifier);
}

void MarkupReader::Include(void* current, const char16_t* identifier) {
    SuiString message;
    SuiString key = builder_.DocumentKey(identifier);
    // Refused here already, for the message that names the include; its read counts it.
    if (const char16_t* refusal = NestedDocumentRefusal(t_reads, key.c_str())) {
        if (refusal == kTooManyDocuments)
            message.Assign(refusal);
        else
            message.Format(u"Error in included file '%1' (%2).", identifier, refusal);
        Problem(message.c_str());
        return;
    }
    if (!stack_.empty()) {
        Flush();  // text before the include stays before what it adds
        if (HasError()) return;
    }
    SuiString error;
    if (builder_.Include(*this, current, identifier, error) || HasError()) return;
    message.Format(u"Error in included file '%1' (%2).", identifier, error.c_str());
    Problem(message.c_str());
}
