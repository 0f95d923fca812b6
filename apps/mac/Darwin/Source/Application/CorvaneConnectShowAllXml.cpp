/*
 * Reads a parsed XML tree for the screen gallery. Attribute text is converted from UTF-8 into
 * UTF-16, and child elements are filtered by name. An XPath lookup resolves to one node, logging
 * when it finds nothing or several matches and taking the first. XPathLiteral wraps a value in
 * quotes it does not contain, so the value can be placed inside such a query.
 */
#include "apps/mac/Darwin/Source/Application/CorvaneConnectShowAllXml.h"

#include "host/mac/CFArray.h"
#include "host/mac/CFString.h"
#include "setup/engine/SetupLog.h"

namespace showall {

namespace {

std::u16string ShowAllXmlUnits(const std::string& utf8) {
    Sxi::String text = Sxi::String::FromUtf8(utf8.c_str());
    // An empty conversion yields an empty string without reading Units() at all.
    return text.Length() > 0 ? std::u16string(text.Units(), static_cast<size_t>(text.Length())) : std::u16string();
}

}  // namespace

// This overload tells an absent attribute from an empty one, and only the first attribute with a
// matching name counts; the overload below folds both cases into an empty string.
bool valueFromAttributeName(const NSXMLNode* node, const char* name, std::u16string& value) {
    if (!node || node->kind() != NSXMLElementKind) return false;
    for (const NSXMLNode* attribute : node->Attributes()) {
        if (attribute->Name() != name) continue;
        value = ShowAllXmlUnits(attribute->Text());
        return true;
    }
    return false;
}

std::u16string valueFromAttributeName(const NSXMLNode* node, const char* name) {
    std::u16string value;
    valueFromAttributeName(node, name, value);
    return value;
}

std::vector<NSXMLElement*> enumerateChildrenByName(const NSXMLNode* node, const char* name) {
    std::vector<NSXMLElement*> found;
    if (!node) return found;
    for (NSXMLNode* child : node->Children())
        if (child->kind() == NSXMLElementKind && child->Name() == name) found.push_back(static_cast<NSXMLElement*>(child));
    return found;
}

NSXMLNode* nodeForXPath(const NSXMLNode* node, const std::u16string& xpath) {
    // The query text is built before the null check so that both failure paths can log it.
    Sxi::String query(xpath.c_str(), static_cast<int32_t>(xpath.size()));
    if (!node) {
        SetupLog(2, "No matches for navigated xpath '%1'", query);
        return nullptr;
    }
    NSError* error = nullptr;
    NSArray* nodes = node->nodesForXPath(query.ToCFString(), &error);
    if (!nodes || nodes->count() == 0) {
        SetupLog(2, "No matches for navigated xpath '%1'", query);
        return nullptr;
    }
    if (nodes->count() > 1) SetupLog(2, "Multiple matches for navigated xpath '%1'", query);
    return static_cast<NSXMLNode*>(nodes->objectAtIndex(0));
}

std::u16string XPathLiteral(const std::u16string& value) {
    // Single quotes are preferred. For example, abc becomes 'abc', while O'Brien contains one, so
    // it becomes "O'Brien" in double quotes.
    if (value.find(u'\'') == std::u16string::npos) return u"'" + value + u"'";
    if (value.find(u'"') == std::u16string::npos) return u"\"" + value + u"\"";
    return u"'\x1F'";  // no name of the document holds a unit separator
}

}  // namespace showall
