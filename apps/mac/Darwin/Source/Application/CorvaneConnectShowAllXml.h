#pragma once
// What the screen gallery asks of its description document, as a category of NSXMLElement would
// add it: an attribute's text, the child elements of a name, and the one node of an XPath query
// (none and several are logged: "No matches for navigated xpath '%1'", "Multiple matches for
// navigated xpath '%1'", and the first of several is taken).
#include <string>
#include <vector>

#include "host/mac/NSXMLDocument.h"

namespace showall {

// The attribute's text; false when the node is no element or has no such attribute.
bool valueFromAttributeName(const NSXMLNode* node, const char* name, std::u16string& value);
// The attribute's text, empty when absent.
std::u16string valueFromAttributeName(const NSXMLNode* node, const char* name);
// The child elements of that name, in document order.
std::vector<NSXMLElement*> enumerateChildrenByName(const NSXMLNode* node, const char* name);
// The first node the query finds from `node`, or null; a missing node finds nothing.
NSXMLNode* nodeForXPath(const NSXMLNode* node, const std::u16string& xpath);
// The query's text with a value put between quotes that it cannot end (a value holding both kinds
// of quote matches nothing).
std::u16string XPathLiteral(const std::u16string& value);

}  // namespace showall
