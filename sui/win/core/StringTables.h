#pragma once
// The Windows program's localized string tables: the table file named by a path (through the
// resource identifier "file:" + path, so a relative path goes through the path resolver) and the
// lookup of a text in the framework's table file (SuiSetStringTableFile).
#include "host/win/types.h"
#include "sui/core/LocalizableStrings.h"

// Reads the string table at the path and appends its entries to the list (entries finished before
// an error stay). `errorText` (optional) is emptied and receives the reader's message on failure.
bool LoadLocalizableStringTable(LocalizableStringList& list, const WCHAR* path, SuiString* errorText);

// The program's lookup of a localized text: LoadTableString (SuiStringSources.h).
bool SuiLoadLocalizedString(SuiString& text, const WCHAR* key, LANGID language);
