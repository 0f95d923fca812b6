#include "tools/sui-markup-check/MarkupCheck.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "host/win/wide.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/SuiRuntime.h"
#include "tools/sui-markup-check/LenientElements.h"

namespace {

// ---- Host files behind resource identifiers -------------------------------------------------

// The folder of the checked document and the files read from it during one check.
struct HostFiles {
    std::filesystem::path folder;
    std::map<std::string, std::string> loaded;
};
HostFiles* g_files = nullptr;

// Serves "Name", "file:Name" and "Name?params" from the document's folder; module identifiers
// and missing files are left to the framework (which then reports them missing).
bool ServeHostFile(const WCHAR* identifier, const WCHAR*, const void** data, DWORD* size, HANDLE*) {
    if (!g_files) return false;
    std::string name = hostwin::ToUtf8(identifier);
    if (name.rfind("file:", 0) == 0) name.erase(0, 5);
    name = name.substr(0, name.find('?'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
    if (name.empty() || name.find('#') != std::string::npos) return false;
    for (char& c : name)
        if (c == '\\') c = '/';
    std::filesystem::path path = g_files->folder / name;
    auto it = g_files->loaded.find(path.string());
    if (it == g_files->loaded.end()) {
        std::ifstream in(path, std::ios::binary);
        if (!in || std::filesystem::is_directory(path)) return false;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

// Records every property, binding and text as the document sets them, per element.
class RecordingParser : public ElementParser {
public:
    std::map<Element*, std::vector<std::string>> notes;

protected:
    void SetProperty(Element* element, const WCHAR* name, const WCHAR* value) override {
        ElementParser::SetProperty(element, name, value);
        if (!HasError()) notes[element].push_back(hostwin::ToUtf8(name) + "=" + Quoted(value));
    }
    void BindProperty(Element* element, const WCHAR* name, const WCHAR* expression) override {
        ElementParser::BindProperty(element, name, expression);
        if (!HasError()) notes[element].push_back(hostwin::ToUtf8(name) + "=~" + Quoted(expression));
    }
    void SetText(Element* element, const WCHAR* text) override {
        ElementParser::SetText(element, text);
        if (!HasError()) notes[element].push_back("text " + Quoted(text));
    }
};

void Describe(Element* element, int depth, const RecordingParser& parser, const char* role, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += role;
    out += hostwin::ToUtf8(element->GetTypeName());
    auto it = parser.notes.find(element);
    if (it != parser.notes.end())
        for (const std::string& note : it->second) out += " " + note;
    out += "\n";
    if (ToolTip* tip = element->GetToolTip()) Describe(tip, depth + 1, parser, "tooltip: ", out);
    for (int i = 0; i < element->GetChildCount(); ++i) Describe(element->GetChild(i), depth + 1, parser, "", out);
}

}  // namespace

bool CheckMarkupFile(const std::string& path, const MarkupCheckOptions& options, std::string& output) {
    output.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        output = "cannot read " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HostFiles files{std::filesystem::path(path).parent_path(), {}};
    g_files = &files;
    SuiSetAllowFileResources(true);
    SuiResourceDataProvider previous = SuiGetResourceDataProvider();
    SuiSetResourceDataProvider(&ServeHostFile);

    bool parsed = false;
    {
        RecordingParser parser;
        LenientFallback fallback;
        if (options.lenient) parser.SetFallback(&fallback);
        std::unique_ptr<Element> root(parser.ParseBuffer(bytes.data(), bytes.size(), nullptr));
        parsed = root != nullptr;
        if (!parsed) output = hostwin::ToUtf8(parser.GetErrorText());
        else if (options.dump) Describe(root.get(), 0, parser, "", output);
    }
    SuiSetResourceDataProvider(previous);
    g_files = nullptr;
    return parsed;
}
