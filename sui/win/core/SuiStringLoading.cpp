// Texts of the framework string from files, resources and the localized string table.
#include "host/win/types.h"
#include "sui/win/core/LocalizableStrings.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiString.h"
#include "sui/win/core/SuiText.h"
#include "sui/win/core/WholeFile.h"

bool SuiString::LoadFromFile(const WCHAR* path, int* encodingOut) {
    SuiString identifier(u"file:");
    if (!identifier.Append(path ? path : u"")) return false;
    ResourceReference reference(identifier.c_str());
    if (!reference.IsValid() || !reference.HasPath()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    uint8_t* bytes = nullptr;
    DWORD size = 0;
    if (!ReadWholeFile(reference.GetPath().c_str(), &bytes, &size)) return false;
    bool decoded = DecodeText(bytes, static_cast<int>(size), encodingOut);
    FreeWholeFile(bytes);
    return decoded;
}

bool SuiString::LoadFromResource(const WCHAR* identifier, WORD resourceType, int* encodingOut) {
    ResourceData data = LoadResourceData(ResourceReference(identifier), resourceType);
    if (data.result != 0 || !data.data) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    bool decoded = DecodeText(data.data, static_cast<int>(data.size), encodingOut);
    data.Free();
    return decoded;
}

bool SuiString::LoadTableString(const WCHAR* key, LANGID language) {
    const WCHAR* file = SuiGetStringTableFile();
    if (IsNullOrEmpty(file)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    LocalizableStringList table;
    if (!LoadLocalizableStringTable(table, file, nullptr)) return false;
    for (const auto& entry : table) {
        if (!StringsEqualNoCase(entry->GetRcFileId(), key)) continue;
        return Assign(language == 0 ? entry->GetBaseText() : entry->GetTranslationText(language));
    }
    SetLastError(ERROR_NOT_FOUND);
    return false;
}
