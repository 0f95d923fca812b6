// Texts of the framework string from files, resources and the localized string table.
#include "host/win/types.h"
#include "sui/core/LocalizableStrings.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/StringTables.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/WholeFile.h"

// The path is wrapped as a "file:" identifier so that ResourceReference resolves it; a path it
// cannot resolve reports ERROR_FILE_NOT_FOUND.
bool LoadFromFile(SuiString& out, const WCHAR* path, int* encodingOut) {
    SuiString identifier(u"file:");
    if (!identifier.Append(path ? path : u"")) return false;
    ResourceReference reference(identifier.c_str());
    if (!reference.IsValid() || !reference.HasPath()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    uint8_t* bytes = nullptr;
    DWORD size = 0;
    // A failed read keeps the error set by ReadWholeFile.
    if (!ReadWholeFile(reference.GetPath().c_str(), &bytes, &size)) return false;
    bool decoded = DecodeText(out, bytes, static_cast<int>(size), encodingOut);
    // DecodeText has already written the text into `out`, so the file's bytes are freed whether or
    // not decoding succeeded.
    FreeWholeFile(bytes);
    return decoded;
}

bool LoadFromResource(SuiString& out, const WCHAR* identifier, WORD resourceType, int* encodingOut) {
    ResourceData data = LoadResourceData(ResourceReference(identifier), resourceType);
    // A nonzero result or missing data both report ERROR_FILE_NOT_FOUND.
    if (data.result != 0 || !data.data) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    bool decoded = DecodeText(out, data.data, static_cast<int>(data.size), encodingOut);
    data.Free();
    return decoded;
}

// The table file is loaded in full on every call and then searched for the key.
bool LoadTableString(SuiString& out, const WCHAR* key, LANGID language) {
    const WCHAR* file = SuiGetStringTableFile();
    if (IsNullOrEmpty(file)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    LocalizableStringList table;
    if (!LoadLocalizableStringTable(table, file, nullptr)) return false;
    // Language 0 selects the entry's base text; any other language selects its translation.
    if (const LocalizableString* entry = FindLocalizableString(table, key))
        return out.Assign(language == 0 ? entry->GetBaseText() : entry->GetTranslationText(language));
    SetLastError(ERROR_NOT_FOUND);
    return false;
}
