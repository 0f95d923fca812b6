// A single-child panel's content from markup.
#include <cstring>

#include "sui/core/SuiText.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/Panels.h"

bool SingleChildPanel::LoadContentFromResource(const WCHAR* identifier) {
    DeleteAllChildren();
    ElementParser parser;
    parser.ParseResource(identifier, this);
    return !parser.HasError();
}

bool SingleChildPanel::LoadContentFromBuffer(const void* bytes, size_t count) {
    DeleteAllChildren();
    ElementParser parser;
    parser.ParseBuffer(bytes, count, this);
    return !parser.HasError();
}

bool SingleChildPanel::LoadContentFromText(const WCHAR* text) {
    // UTF-16 text is read as such whatever its first characters are (expat's guess from the byte
    // pattern needs a "<" first).
    DeleteAllChildren();
    ElementParser parser;
    parser.ParseText(text, this);
    return !parser.HasError();
}

bool SingleChildPanel::LoadContentFromAnsiText(const char* text) {
    return LoadContentFromBuffer(text ? text : "", text ? std::strlen(text) : 0);
}
