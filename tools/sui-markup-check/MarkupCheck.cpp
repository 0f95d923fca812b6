/*
 * Parses one markup screen or resource file with the framework's own readers and reports whether
 * it parsed, the reader's error text, or a description of what the document set. For the length of
 * one check, a global pointer to a HostFiles holder lets ServeHostFile act as the framework's
 * resource data provider, so included documents and referenced files are read from the checked
 * file's folder and kept in memory. RecordingParser and RecordingResourceParser let the base
 * reader run each step first and record a note only when that step left no error. Describe and
 * WarnAboutUngroupedRadioButtons then walk the built tree and read those notes. CheckMarkupFile
 * installs the provider before parsing and puts the previous one back afterwards.
 */
#include "tools/sui-markup-check/MarkupCheck.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "host/input/InputFile.h"
#include "host/win/wide.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/ResourceElements.h"
#include "sui/win/core/ResourceParser.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/SuiElements.h"
#include "tools/sui-markup-check/LenientElements.h"

namespace {

// ---- Host files behind resource identifiers -------------------------------------------------

// The folder of the checked document and the files read from it during one check.
struct HostFiles {
    // Every name the provider serves is resolved against this folder, which is the parent of the
    // checked document.
    std::filesystem::path folder;
    // The key is the full path string. These strings own the bytes handed out through `data`, so
    // those pointers stay valid until the HostFiles in CheckMarkupFile goes out of scope.
    std::map<std::string, std::string> loaded;
};
// Set only while CheckMarkupFile runs. Outside a check it is null, so the provider declines every
// request.
HostFiles* g_files = nullptr;

// Serves "Name", "file:Name" and "Name?params" from the document's folder; module identifiers
// and missing files are left to the framework (which then reports them missing).
bool ServeHostFile(const WCHAR* identifier, const WCHAR*, const void** data, DWORD* size, HANDLE*) {
    // Declining hands the identifier back to the framework's own lookup.
    if (!g_files) return false;
    std::string name = hostwin::ToUtf8(identifier);
    // Normalizes the identifier, for example "file: Logo.png?size=2" loses "file:", then
    // everything from '?', then the surrounding blanks, and ends as "Logo.png".
    if (name.rfind("file:", 0) == 0) name.erase(0, 5);
    name = name.substr(0, name.find('?'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
    // An empty name or one holding '#' is declined rather than looked up on disk.
    if (name.empty() || name.find('#') != std::string::npos) return false;
    // Backslashes become '/', so "img\a.png" resolves to a subfolder under the host folder.
    for (char& c : name)
        if (c == '\\') c = '/';
    std::filesystem::path path = g_files->folder / name;
    // Each path is read once per check and later requests reuse the cached bytes.
    auto it = g_files->loaded.find(path.string());
    if (it == g_files->loaded.end()) {
        std::string bytes, why;
        // Unlike the top-level document, an empty referenced file is accepted and served as zero
        // bytes.
        if (!hostinput::ReadInputFile(path.string(), bytes, why, hostinput::EmptyFile::kAllowed)) return false;
        it = g_files->loaded.emplace(path.string(), std::move(bytes)).first;
    }
    *data = it->second.data();
    *size = static_cast<DWORD>(it->second.size());
    return true;
}

// ---- What the document set ----------------------------------------------------------------

std::string Quoted(const WCHAR* text) {
    std::string out = "\"";
    for (const WCHAR* p = text; p && *p; ++p) {
        char16_t c = *p;
        switch (c) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\r': out += "\\r"; break;
            case u'\n': out += "\\n"; break;
            case u'\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += hostwin::ToUtf8(std::u16string(1, c));
                }
        }
    }
    return out + "\"";
}

std::string Attributes(const WCHAR** attributes) {
    std::string out;
    // `attributes` is a null-terminated list of name/value pairs. Each pair becomes `
    // name="value"`.
    for (int i = 0; attributes[i]; i += 2) out += " " + hostwin::ToUtf8(attributes[i]) + "=" + Quoted(attributes[i + 1]);
    return out;
}

// The local name of a resource element ("String" of "Resource.String" or the namespaced name).
std::string ResourceKind(const WCHAR* name) {
    std::string text = hostwin::ToUtf8(name);
    // The cut is at the last '.' or ':', so "Resource.String" and "x:String" both give "String". A
    // name without either separator is kept whole.
    size_t cut = text.find_last_of(".:");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Records every property, binding, text, resource and declaration as the document sets them,
// per element.
struct Records {
    // Per element, in the order the document set them: name="value" for properties,
    // name=~"expression" for bindings, and text "..." for texts. Describe prints these on the
    // element's own line.
    std::map<Element*, std::vector<std::string>> notes;
    // Resource and property declarations, which Describe prints on their own lines one level
    // deeper than the element.
    std::map<Element*, std::vector<std::string>> declarations;
};

class RecordingParser : public ElementParser {
public:
    explicit RecordingParser(Records& records) : records_(records) {}
    const Records& GetRecords() const { return records_; }

protected:
    // An included document gets a recording parser that shares these Records, so its elements show
    // up in the dump and in the warnings as well.
    ElementParser* MakeIncludedParser() override { return new RecordingParser(records_); }
    ElementResource* CreateResource(const WCHAR* name, const WCHAR** attributes) override {
        ElementResource* resource = ElementParser::CreateResource(name, attributes);
        // Filed under CurrentElement(), the element the resource is declared in, and only when the
        // base reader created the resource.
        if (resource) records_.declarations[CurrentElement()].push_back("resource " + ResourceKind(name) + Attributes(attributes));
        return resource;
    }
    void DeclareProperty(Element* element, const WCHAR** attributes) override {
        ElementParser::DeclareProperty(element, attributes);
        if (!HasError()) records_.declarations[element].push_back("property" + Attributes(attributes));
    }
    void SetProperty(Element* element, const WCHAR* name, const WCHAR* value) override {
        ElementParser::SetProperty(element, name, value);
        if (!HasError()) records_.notes[element].push_back(hostwin::ToUtf8(name) + "=" + Quoted(value));
    }
    void BindProperty(Element* element, const WCHAR* name, const WCHAR* expression) override {
        ElementParser::BindProperty(element, name, expression);
        if (!HasError()) records_.notes[element].push_back(hostwin::ToUtf8(name) + "=~" + Quoted(expression));
    }
    void SetText(Element* element, const WCHAR* text) override {
        ElementParser::SetText(element, text);
        if (!HasError()) records_.notes[element].push_back("text " + Quoted(text));
    }

private:
    Records& records_;
};

// Writes one line per element, indented two spaces per level (depth 2 gives four spaces): the role
// prefix, the type name, then the notes. The element's declarations follow, then its tooltip with
// the role "tooltip: ", then its children, each one level deeper.
void Describe(Element* element, int depth, const Records& parser, const char* role, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += role;
    out += hostwin::ToUtf8(element->GetTypeName());
    auto it = parser.notes.find(element);
    if (it != parser.notes.end())
        for (const std::string& note : it->second) out += " " + note;
    out += "\n";
    auto declared = parser.declarations.find(element);
    if (declared != parser.declarations.end())
        for (const std::string& line : declared->second)
            out.append(static_cast<size_t>(depth + 1) * 2, ' ').append(line).append("\n");
    if (ToolTip* tip = element->GetToolTip()) Describe(tip, depth + 1, parser, "tooltip: ", out);
    for (int i = 0; i < element->GetChildCount(); ++i) Describe(element->GetChild(i), depth + 1, parser, "", out);
}

// Records the resources of a resource file in document order (the file is not published).
class RecordingResourceParser : public ResourceParser {
public:
    std::vector<std::string> lines;

protected:
    void OnStartElement(const WCHAR* name, const WCHAR** attributes) override {
        // depth_ counts the elements open before this one. Depth 1 means a direct child of the
        // root, which is a resource entry; deeper elements are the entries' contents and are not
        // listed.
        bool resource = depth_ == 1;
        ++depth_;
        ResourceParser::OnStartElement(name, attributes);
        if (resource && !HasError()) lines.push_back(ResourceKind(name) + Attributes(attributes));
    }
    void OnEndElement(const WCHAR* name) override {
        --depth_;
        ResourceParser::OnEndElement(name);
    }

private:
    int depth_ = 0;
};

// A radio button's group is its RadioGroupId; buttons without one all share the empty group, so
// two pages that leave it out clear each other's selection.
void WarnAboutUngroupedRadioButtons(Element* element, const Records& records, std::string& warnings) {
    // A button counts as grouped when any note starts with "RadioGroupId=", which includes a
    // binding ("RadioGroupId=~..."). The Id keeps its quotes, so the warning reads `RadioButton
    // Id="ok" has no RadioGroupId...`.
    if (std::u16string_view(element->GetTypeName()) == u"RadioButton") {
        bool grouped = false;
        std::string id;
        auto it = records.notes.find(element);
        if (it != records.notes.end())
            for (const std::string& note : it->second) {
                if (note.rfind("RadioGroupId=", 0) == 0) grouped = true;
                if (note.rfind("Id=", 0) == 0) id = note.substr(3);
            }
        if (!grouped)
            warnings += "warning: RadioButton" + (id.empty() ? std::string() : " Id=" + id) +
                        " has no RadioGroupId: it shares one group with every other such button of the screen\n";
    }
    // Only children are visited, not tooltips.
    for (int i = 0; i < element->GetChildCount(); ++i) WarnAboutUngroupedRadioButtons(element->GetChild(i), records, warnings);
}

}  // namespace

bool StartMarkupCheckFramework() {
    // Element types are registered only after the framework has started.
    if (!SuiInitialize(false)) return false;
    RegisterSuiElements();
    return true;
}

// Same check, with the warnings thrown away.
bool CheckMarkupFile(const std::string& path, const MarkupCheckOptions& options, std::string& output) {
    std::string warnings;
    return CheckMarkupFile(path, options, output, warnings);
}

bool CheckMarkupFile(const std::string& path, const MarkupCheckOptions& options, std::string& output,
                     std::string& warnings) {
    // Both outputs are cleared first, so a failure leaves only the error text.
    output.clear();
    warnings.clear();
    std::string bytes, why;
    // The file is read up front so an unreadable document gives the "cannot read PATH: WHY" line.
    // For resource files these bytes are also what gets parsed.
    if (!hostinput::ReadInputFile(path, bytes, why)) {
        output = hostinput::CannotRead(path, why);
        return false;
    }
    HostFiles files{std::filesystem::path(path).parent_path(), {}};
    g_files = &files;
    SuiSetAllowFileResources(true);
    // The previous provider is kept so it can be put back after the check.
    SuiResourceDataProvider previous = SuiGetResourceDataProvider();
    SuiSetResourceDataProvider(&ServeHostFile);

    bool parsed = false;
    if (options.resources) {
        RecordingResourceParser parser;
        parser.SetPublish(false);
        parsed = parser.ParseBuffer(bytes.data(), bytes.size());
        if (!parsed) output = hostwin::ToUtf8(parser.GetErrorText());
        else if (options.dump)
            for (const std::string& line : parser.lines) output += line + "\n";
    } else {
        // Read by its name, as a program loads its screens, so that a document including itself is
        // caught at once.
        Records records;
        RecordingParser parser(records);
        LenientFallback fallback;
        if (options.lenient) parser.SetFallback(&fallback);
        // Only the file name is passed. ServeHostFile resolves it against `folder`, so the
        // document is read a second time through the provider and cached in `loaded`.
        std::u16string name = hostwin::FromUtf8(std::filesystem::path(path).filename().string());
        // The root owns the tree and frees it at the end of this branch. The Records are keyed by
        // Element* and are used only while the tree is alive.
        std::unique_ptr<Element> root(parser.ParseResource(name.c_str(), nullptr));
        parsed = root != nullptr;
        if (!parsed) output = hostwin::ToUtf8(parser.GetErrorText());
        else if (options.dump) Describe(root.get(), 0, records, "", output);
        // Warnings are collected for every screen that parsed, whether or not dump is set.
        if (parsed) WarnAboutUngroupedRadioButtons(root.get(), records, warnings);
    }
    // Runs after both outcomes. After this point g_files no longer points at the local HostFiles.
    SuiSetResourceDataProvider(previous);
    g_files = nullptr;
    return parsed;
}
