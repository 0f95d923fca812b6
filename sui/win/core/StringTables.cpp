#include "sui/win/core/StringTables.h"

#include "sui/core/SuiXmlParser.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/SuiStringSources.h"

bool LoadLocalizableStringTable(LocalizableStringList& list, const WCHAR* path, SuiString* errorText) {
    if (errorText) errorText->Empty();
    SuiString identifier(u"file:");
    if (!identifier.Append(path ? path : u"")) return false;
    ResourceData data = LoadResourceData(ResourceReference(identifier.c_str()), kMarkupResourceType);
    if (data.result != 0) {
        if (errorText) FormatResourceLoadError(data.result, identifier.c_str(), *errorText);
        return false;
    }
    bool read = ReadLocalizableStringTable(data.data, data.size, list, errorText);
    data.Free();
    return read;
}

bool SuiLoadLocalizedString(SuiString& text, const WCHAR* key, LANGID language) {
    return LoadTableString(text, key, language);
}
