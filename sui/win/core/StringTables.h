#pragma once
// The Windows program's localized string tables: the table file named by a path (through the
// resource identifier "file:" + path, so a relative path goes through the path resolver) and the
// lookup of a text in the framework's table file (SuiSetStringTableFile); and the files of the
// localisation tools, read into a LocalizableStringTable.
#include "host/win/types.h"
#include "sui/core/LocalizableStringTable.h"
#include "sui/core/LocalizableStrings.h"

// Reads the string table at the path and appends its entries to the list (entries finished before
// an error stay). `errorText` (optional) is emptied and receives the reader's message on failure.
bool LoadLocalizableStringTable(LocalizableStringList& list, const WCHAR* path, SuiString* errorText);
bool LoadLocalizableStringTable(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText);

// The program's lookup of a localized text: LoadTableString (SuiStringSources.h).
bool SuiLoadLocalizedString(SuiString& text, const WCHAR* key, LANGID language);

// The tools' other files, each appended to the table with the same error rules: a WiX
// localization file, a resource script's string tables, a text file of quoted strings.
bool LoadWxlStringTable(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText);
bool ReadRcStringTable(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText);
bool ReadQuotedStrings(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText);
// The text file at the path with its quoted texts translated (LocalizableStringTable::TranslateQuoted).
bool TranslateQuotedStrings(const LocalizableStringTable& table, LANGID language, const WCHAR* path, SuiString& text,
                            SuiString* errorText);
