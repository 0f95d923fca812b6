// The other forms of a string table: "Strings.sus" written back, resource scripts, WiX
// localization files and text files of quoted strings.
#include <new>
#include <vector>

#include "sui/core/LocalizableStringTable.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/core/SuiXmlParser.h"

namespace {

// ---- Writing ------------------------------------------------------------------------------------

// XML escapes, and a tab as its reference too: a reader turns a plain one into a space.
bool AppendEscapedAttribute(SuiString& out, const char16_t* name, const char16_t* value) {
    // A null value is written as an empty attribute. The XML escape runs before the tab replace,
    // so the ampersand of the tab reference is not escaped a second time.
    SuiString escaped(value ? value : u"");
    return escaped.XmlEscape() && escaped.Replace(u"\t", u"&#9;") && out.Append(u" ") && out.Append(name) && out.Append(u"='") && out.Append(escaped) &&
           out.Append(u"'");
}

// The entry's text in the language: its translation, else its BaseText.
const char16_t* ExportedText(const LocalizableString& entry, int32_t lcid) {
    // An empty translation counts as missing, so it falls back to the base text as well.
    const char16_t* translated = entry.GetTranslationText(lcid);
    return IsNullOrEmpty(translated) ? entry.GetBaseText() : translated;
}

// ---- Lines of a text ----------------------------------------------------------------------------

// The lines of a text without their ends (CR LF, LF or CR); a final line end starts no line.
std::vector<SuiString> SplitTableLines(const char16_t* text) {
    std::vector<SuiString> lines;
    const char16_t* start = text ? text : u"";
    const char16_t* p = start;
    for (;;) {
        if (*p == 0 || *p == u'\r' || *p == u'\n') {
            // A line is added at each line end, and at the end of the text only when the line is
            // not empty. So "a\r\nb\r\n" gives "a" and "b", while "a\n\nb" gives "a", "" and "b".
            if (*p || p != start) lines.emplace_back(start, static_cast<int>(p - start));
            if (*p == 0) break;
            // CR LF is taken as a single end, while a lone CR or LF ends a line by itself.
            if (p[0] == u'\r' && p[1] == u'\n') ++p;
            start = ++p;
            continue;
        }
        ++p;
    }
    return lines;
}

// The text between the line's first two double quotes, or false.
bool FirstQuotedText(const char16_t* line, SuiString& quoted) {
    int open = FindChar(line, u'"');
    if (open < 0) return false;
    int close = FindChar(line + open + 1, u'"');
    // close is an offset past the opening quote, so adjacent quotes give 0 and count as no text.
    // For `x "ab" y` the result is "ab".
    if (close <= 0) return false;
    return quoted.Assign(line + open + 1, close);
}

// ---- WiX localization files ---------------------------------------------------------------------

class WxlTableReader : public SuiXmlParserBase {
public:
    // The expected names are built as namespace, ":" and local name, which is the form compared
    // against the names the parser hands to OnStartElement.
    explicit WxlTableReader(LocalizableStringList& list) : list_(list) {
        rootName_.Assign(kWixLocalizationNamespace);
        rootName_.Append(u":WixLocalization");
        stringName_.Assign(kWixLocalizationNamespace);
        stringName_.Append(u":String");
    }
    bool Read(const void* bytes, size_t length) {
        Reset();
        return Parse(bytes, length);
    }

protected:
    void OnStartElement(const char16_t* name, const char16_t** attributes) override {
        // depth_ is 1 at the root and 2 at its direct children.
        ++depth_;
        if (rootName_.Equals(name)) {
            // A second element with the root's name anywhere in the document is an error.
            if (sawRoot_) return ReportError(u"WixLocalization must be the root element.");
            sawRoot_ = true;
            return;
        }
        if (!sawRoot_) return ReportError(u"WixLocalization must be the root element.");
        if (!stringName_.Equals(name)) return ReportError(u"Unknown element.");
        // A set entry_ means a String is still open, so a String met now is nested inside it.
        // depth_ 2 means a direct child of the root.
        if (entry_ || depth_ != 2) return ReportError(u"String can only be a child of WixLocalization.");
        entry_.reset(new (std::nothrow) LocalizableString);
        if (!entry_) return StopWithError();
        // Attributes come as name and value pairs ending at a null name. Id is the only name
        // accepted, and it is stored as the entry's rc file id.
        for (int i = 0; attributes[i]; i += 2) {
            if (!StringsEqual(attributes[i], u"Id")) return ReportError(u"Unknown Attribute found.");
            if (entry_->SetField(LocalizableString::kRcFileId, attributes[i + 1]) != kSuiOk) return StopWithError();
        }
        // Character data of one String can arrive over several calls, so it collects into text_
        // from empty.
        text_.Empty();
    }
    void OnEndElement(const char16_t*) override {
        --depth_;
        // Only the end of an open String, where depth drops back to 1, finishes an entry; any
        // other end only lowers the depth.
        if (!entry_ || depth_ != 1) return;
        // The collected text becomes the base text, and its hash is computed before the entry
        // joins the list.
        if (entry_->SetField(LocalizableString::kBaseText, text_.c_str()) != kSuiOk || !entry_->ComputeBaseTextHash())
            return StopWithError();
        try {
            list_.push_back(std::move(entry_));
        } catch (const std::bad_alloc&) {
            StopWithError();
        }
        // This leaves entry_ empty on both paths, so the next String is accepted.
        entry_.reset();
    }
    void OnCharacterData(const char16_t* text, int length) override {
        // Text inside an open String is kept whole, white space included. Anywhere else only white
        // space is allowed.
        if (entry_ && depth_ == 2) {
            if (!text_.Append(text, length)) StopWithError();
            return;
        }
        for (int i = 0; i < length; ++i)
            if (!IsWhitespaceChar(text[i])) return ReportError(u"Text content is not allowed in anything but String elements.");
    }

private:
    LocalizableStringList& list_;
    SuiString rootName_, stringName_, text_;
    std::unique_ptr<LocalizableString> entry_;
    int depth_ = 0;
    bool sawRoot_ = false;
};

// ---- Resource scripts ---------------------------------------------------------------------------

bool RcLineProblem(SuiString* errorText, int line, int character, const char16_t* message) {
    // This always answers false, so readers can return it directly. The line and character numbers
    // go in front of the message.
    if (errorText) errorText->Format(u"Line %1!d!, character %2!d!: %3", line, character, message);
    return false;
}

}  // namespace

// ---- Writers ------------------------------------------------------------------------------------

bool LocalizableStringTable::ExportLocalizableStrings(SuiString& out) const {
    out.Empty();
    // An empty table gives a single self-closed element.
    if (entries_.empty()) return out.Assign(u"<LocalizableStrings/>");
    // Every Append is chained through ok, so after the first failure the remaining steps are
    // skipped and the export answers false.
    bool ok = out.Append(u"<LocalizableStrings>\r\n");
    for (const auto& entry : entries_) {
        ok = ok && out.Append(u"    <LocalizableString");
        for (int i = 0; i < LocalizableString::kFieldCount; ++i)
            if (!IsNullOrEmpty(entry->GetField(i)))
                ok = ok && AppendEscapedAttribute(out, LocalizableString::FieldName(i), entry->GetField(i));
        // An entry without translations closes itself on the same line.
        if (entry->GetTranslationCount() == 0) {
            ok = ok && out.Append(u"/>\r\n");
            continue;
        }
        ok = ok && out.Append(u">\r\n");
        for (int t = 0; t < entry->GetTranslationCount(); ++t) {
            const Translation* translation = entry->GetTranslation(t);
            SuiString lcid;
            // The Lcid is written as decimal text, alongside the translation's timestamp and text,
            // each as an escaped attribute.
            ok = ok && lcid.Format(u"%1!d!", translation->GetLcid()) && out.Append(u"        <Translation") &&
                 AppendEscapedAttribute(out, u"Lcid", lcid.c_str()) &&
                 AppendEscapedAttribute(out, u"LastModifiedUtc", translation->GetLastModifiedUtc()) &&
                 AppendEscapedAttribute(out, u"Text", translation->GetText()) && out.Append(u"/>\r\n");
        }
        ok = ok && out.Append(u"    </LocalizableString>\r\n");
    }
    return ok && out.Append(u"</LocalizableStrings>");
}

bool LocalizableStringTable::ExportRc(int32_t lcid, SuiString& script, SuiString& header) const {
    // A dialog id gets its position in this list plus one (IDOK 1, IDNO 7) and is guarded by
    // #ifndef, so a definition made earlier is kept.
    static const char16_t* const kDialogIds[] = {u"IDOK",     u"IDCANCEL", u"IDABORT", u"IDRETRY",
                                                 u"IDIGNORE", u"IDYES",    u"IDNO"};
    script.Assign(u"STRINGTABLE\r\nBEGIN\r\n");
    header.Empty();
    // Other ids are numbered from 10000 in table order, so the first gets 10000 and the second
    // 10001; dialog ids use no number.
    int next = 10000;
    for (const auto& entry : entries_) {
        const char16_t* id = entry->GetRcFileId();
        // An entry without an id fails the whole export, leaving script and header partly written.
        if (IsNullOrEmpty(id)) return false;
        SuiString text(ExportedText(*entry, lcid)), line;
        // Each entry becomes `    ID "text"` with the text RC-escaped.
        if (!text.RcEscape() || !line.Format(u"    %1 \"%2\"\r\n", id, text) || !script.Append(line)) return false;
        int standard = 0;
        for (int i = 0; i < 7 && !standard; ++i)
            if (StringsEqual(kDialogIds[i], id)) standard = i + 1;
        if (standard) line.Format(u"#ifndef %1\r\n#define %1 %2!d!\r\n#endif\r\n", id, standard);
        else line.Format(u"#define %1 %2!d!\r\n", id, next++);
        if (!header.Append(line)) return false;
    }
    return script.Append(u"END");
}

bool LocalizableStringTable::ExportWxl(int32_t lcid, SuiString& out) const {
    // The wix prefix is bound to the localization namespace, and every String element is written
    // with that prefix.
    out.Assign(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<wix:WixLocalization xmlns:wix=\"");
    out.Append(kWixLocalizationNamespace);
    out.Append(u"\">\r\n");
    for (const auto& entry : entries_) {
        // An entry without an id fails the export, leaving out partly written.
        if (IsNullOrEmpty(entry->GetRcFileId())) return false;
        SuiString id(entry->GetRcFileId()), text(ExportedText(*entry, lcid)), line;
        if (!id.XmlEscape() || !text.XmlEscape() ||
            !line.Format(u"    <wix:String Id=\"%1\">%2</wix:String>\r\n", id, text) || !out.Append(line))
            return false;
    }
    return out.Append(u"</wix:WixLocalization>\r\n");
}

bool LocalizableStringTable::TranslateQuoted(int32_t lcid, const char16_t* text, SuiString& out) const {
    out.Empty();
    SuiString quoted, hash;
    for (SuiString& line : SplitTableLines(text)) {
        // Each line's first quoted text is hashed and compared with the stored base text hashes.
        // The first entry that matches supplies the replacement.
        if (FirstQuotedText(line.c_str(), quoted) && LocalizableTextHashText(quoted.c_str(), hash)) {
            for (const auto& entry : entries_) {
                if (!hash.Equals(entry->GetField(LocalizableString::kBaseTextHash))) continue;
                // Replace changes every occurrence of the quoted text in the line, including any
                // outside the quotes.
                if (!line.Replace(quoted.c_str(), ExportedText(*entry, lcid))) return false;
                break;
            }
        }
        // Lines with no match are copied unchanged. Every output line ends with CR LF, the last
        // one included.
        if (!out.Append(line) || !out.Append(u"\r\n")) return false;
    }
    return true;
}

// ---- Readers ------------------------------------------------------------------------------------

bool LocalizableStringTable::ReadWxl(const void* bytes, size_t length, SuiString* errorText) {
    if (errorText) errorText->Empty();
    // The reader appends straight to entries_, so entries read before an error stay in the table.
    WxlTableReader reader(entries_);
    if (reader.Read(bytes, length)) return true;
    if (errorText) errorText->Assign(reader.GetErrorText());
    return false;
}

bool LocalizableStringTable::ReadRc(const char16_t* text, SuiString* errorText) {
    if (errorText) errorText->Empty();
    std::vector<SuiString> lines;
    try {
        // Splitting can throw when the vector grows, and that is turned into a false answer with
        // no error text.
        lines = SplitTableLines(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool inTable = false;
    int lineNumber = 0;
    for (const SuiString& raw : lines) {
        ++lineNumber;
        SuiString line(raw);
        line.Trim();
        if (line.IsEmpty()) continue;
        // This is the column of the line's first non-whitespace character, used as the character
        // position in error texts.
        const int indent = FindNonWhitespace(raw.c_str());
        if (!inTable) {
            // Lines outside a table are ignored until a line that is exactly STRINGTABLE.
            inTable = line.Equals(u"STRINGTABLE");
            continue;
        }
        if (line.Equals(u"BEGIN")) continue;
        if (line.Equals(u"END")) {
            inTable = false;
            continue;
        }
        // Comment and preprocessor lines inside the table are skipped.
        if (line.StartsWith(u"//") || line.StartsWith(u"#")) continue;
        const char16_t* p = line.c_str();
        // The id runs up to the first white space, and what follows must open with a quote, as in
        // `IDS_X "Hi"`.
        int idLength = FindWhitespace(p);
        const char16_t* rest = idLength > 0 ? SkipWhitespace(p + idLength) : u"";
        if (idLength <= 0 || *rest != u'"')
            return RcLineProblem(errorText, lineNumber, indent, u"A string-table line must be an id followed by a quoted text.");
        const char16_t* body = rest + 1;
        // A doubled quote is stepped over as a pair, and the scan stops at a lone quote. So
        // `"a""b" x` ends after b, and the text after the closing quote is ignored.
        const char16_t* q = body;
        while (*q && !(q[0] == u'"' && q[1] != u'"')) q += q[0] == u'"' ? 2 : 1;
        // The reported position is the opening quote: the indent plus its offset within the
        // trimmed line.
        if (*q != u'"')
            return RcLineProblem(errorText, lineNumber, indent + static_cast<int>(rest - p), u"The quoted text is not terminated.");
        SuiString id(p, idLength), value(body, static_cast<int>(q - body));
        if (!value.RcUnescape())
            return RcLineProblem(errorText, lineNumber, indent + static_cast<int>(rest - p),
                                 u"The quoted text holds an escape that is not valid.");
        if (Add(value.c_str(), nullptr, nullptr, nullptr, nullptr, id.c_str(), nullptr, true) != kSuiOk) return false;
    }
    // A table still open at the end is reported on the line after the last one.
    if (inTable) return RcLineProblem(errorText, lineNumber + 1, 0, u"The string table has no END.");
    return true;
}

bool LocalizableStringTable::ReadQuoted(const char16_t* text) {
    SuiString quoted;
    for (SuiString& line : SplitTableLines(text)) {
        line.Trim();
        // Lines with no quoted text are skipped. Each quoted text is added with no id.
        if (line.IsEmpty() || !FirstQuotedText(line.c_str(), quoted)) continue;
        if (Add(quoted.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true) != kSuiOk) return false;
    }
    return true;
}
