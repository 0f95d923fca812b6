#include "sui/win/core/StringTables.h"

#include "sui/core/SuiXmlParser.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/SuiStringSources.h"

namespace {

// The bytes of the file at the path, through the framework's resource loading; false with the
// loader's message.
bool LoadTableFileBytes(const WCHAR* path, ResourceData& data, SuiString* errorText) {
    if (errorText) errorText->Empty();
    SuiString identifier(u"file:");
    if (!identifier.Append(path ? path : u"")) return false;
    data = LoadResourceData(ResourceReference(identifier.c_str()), kMarkupResourceType);
    if (data.result == 0) return true;
    if (errorText) FormatResourceLoadError(data.result, identifier.c_str(), *errorText);
    return false;
}

// The decoded text of the file at the path; false with a message naming it.
bool LoadTableFileText(const WCHAR* path, SuiString& text, SuiString* errorText) {
    if (errorText) errorText->Empty();
    if (LoadFromFile(text, path, nullptr)) return true;
    if (errorText) errorText->Format(u"The file '%1' could not be read.", path ? path : u"");
    return false;
}

}  // namespace

bool LoadLocalizableStringTable(LocalizableStringList& list, const WCHAR* path, SuiString* errorText) {
    ResourceData data;
    if (!LoadTableFileBytes(path, data, errorText)) return false;
    bool read = ReadLocalizableStringTable(data.data, data.size, list, errorText);
    data.Free();
    return read;
}

bool LoadLocalizableStringTable(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText) {
    return LoadLocalizableStringTable(table.Entries(), path, errorText);
}

bool SuiLoadLocalizedString(SuiString& text, const WCHAR* key, LANGID language) {
    // Whatever fails (no table file, a table that does not read, no such key), the text is empty.
    text.Empty();
    return LoadTableString(text, key, language);
}

bool LoadWxlStringTable(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText) {
    ResourceData data;
    if (!LoadTableFileBytes(path, data, errorText)) return false;
    bool read = table.ReadWxl(data.data, data.size, errorText);
    data.Free();
    return read;
}

bool ReadRcStringTable(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText) {
    SuiString text;
    return LoadTableFileText(path, text, errorText) && table.ReadRc(text.c_str(), errorText);
}

bool ReadQuotedStrings(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText) {
    SuiString text;
    return LoadTableFileText(path, text, errorText) && table.ReadQuoted(text.c_str());
}

bool TranslateQuotedStrings(const LocalizableStringTable& table, LANGID language, const WCHAR* path, SuiString& text,
                            SuiString* errorText) {
    SuiString source;
    return LoadTableFileText(path, source, errorText) && table.TranslateQuoted(language, source.c_str(), text);
}
