/*
 * Parses XML with expat into a reference-counted node tree and answers a small subset of XPath
 * against it. initWithData drives the parser through XmlDocumentReader's callbacks, which keep a
 * stack of open elements and a buffer of pending character data. Each node is created with one
 * reference, which its parent's children or attributes list owns and the parent's destructor
 * releases; parent links are plain pointers. nodesForXPath first parses the expression into steps.
 * It then walks the steps from this node, or from the tree's top for an absolute path, turning one
 * node set into the next with duplicates removed.
 */
#include "host/mac/NSXMLDocument.h"

#include <expat.h>

#include <optional>

namespace {

// Every error here uses this domain: code 1 for a refused XPath, code 4 for empty data or no root
// element, and expat's own error code for malformed XML.
constexpr const char* kXmlErrorDomain = "NSXMLParserErrorDomain";

}  // namespace

// Builds the tree from expat's callbacks.
struct XmlDocumentReader {
    NSXMLDocument* document;
    std::vector<NSXMLNode*> open;  // the elements being read, innermost last
    std::string text;              // character data not yet made a node
    // Copied from NSXMLNodePreserveWhitespace. When false, text made only of spaces, tabs, CR and
    // LF is dropped.
    bool preserveWhitespace;

    // Sets the child's back link and hands the node's single reference to the list; the child does
    // not retain its parent.
    static void XmlAdopt(NSXMLNode* parent, std::vector<NSXMLNode*>& list, NSXMLNode* child) {
        child->parent_ = parent;  // made with its one reference, which the list keeps
        list.push_back(child);
    }

    // Called at every start and end tag, so consecutive character callbacks merge into one text
    // node and no text run crosses an element boundary.
    void FlushText() {
        if (text.empty()) return;
        bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (!blank || preserveWhitespace) {
            NSXMLNode* parent = open.empty() ? static_cast<NSXMLNode*>(document) : open.back();
            // Text outside any element is discarded, even when it is not blank.
            if (!open.empty()) XmlAdopt(parent, parent->children_, new NSXMLNode(NSXMLTextKind, {}, text));
        }
        text.clear();
    }

    static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* reader = static_cast<XmlDocumentReader*>(data);
        reader->FlushText();
        auto* element = new NSXMLElement(name);
        // expat passes attributes as a null-terminated array of name/value pairs; they are kept in
        // the order given.
        for (const XML_Char** pair = attributes; pair && pair[0]; pair += 2)
            XmlAdopt(element, element->attributes_, new NSXMLNode(NSXMLAttributeKind, pair[0], pair[1]));
        NSXMLNode* parent = reader->open.empty() ? static_cast<NSXMLNode*>(reader->document) : reader->open.back();
        // The element is adopted before it is pushed, so a top-level element becomes a child of
        // the document, where rootElement finds it.
        XmlAdopt(parent, parent->children_, element);
        reader->open.push_back(element);
    }
    static void End(void* data, const XML_Char*) {
        auto* reader = static_cast<XmlDocumentReader*>(data);
        reader->FlushText();
        // expat reports an end tag only after its matching start, so the stack holds the element
        // being closed.
        reader->open.pop_back();
    }
    static void Characters(void* data, const XML_Char* text, int length) {
        // expat's text is not null-terminated, so the given length bounds the copy.
        static_cast<XmlDocumentReader*>(data)->text.append(text, static_cast<size_t>(length));
    }
};

namespace {

// One step of a location path.
struct XPathStep {
    // Descendant comes only from a '//' before the step. Self and Parent take no name or
    // predicates.
    enum class Axis { Child, Descendant, Self, Parent, Attribute } axis = Axis::Child;
    std::string name;  // "*" for any
    // Set by [@name]. The value field below is set only for the [@name='value'] form.
    std::optional<std::string> attribute;  // [@name] or [@name='value']
    std::optional<std::string> value;
    int position = 0;  // [N], 0 for none
};

// Splits the path at slashes outside quotes and brackets, one step per segment, and a '//' makes
// the next step Descendant. For example, '//item[@id="2"]/name' gives absolute true, then a
// Descendant step 'item' with attribute id and value 2, then a Child step 'name'. Any form it does
// not know makes it answer false.
bool XPathParse(const std::string& path, bool& absolute, std::vector<XPathStep>& steps) {
    size_t at = 0;
    absolute = !path.empty() && path[0] == '/';
    bool descendant = false;
    if (absolute) {
        at = 1;
        if (at < path.size() && path[at] == '/') {
            descendant = true;
            ++at;
        }
    }
    while (at <= path.size()) {
        size_t end = at;
        int depth = 0;
        char quote = 0;
        // Quotes hide brackets and slashes, so [@href='a/b'] stays inside one step.
        while (end < path.size() && (depth > 0 || quote || path[end] != '/')) {
            char c = path[end];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            }
            ++end;
        }
        // An unclosed quote or an unbalanced bracket causes the whole expression to be refused.
        if (quote || depth != 0) return false;
        std::string text = path.substr(at, end - at);
        // A bare '/' or a path such as '///a' produces an empty segment and is refused.
        if (text.empty()) return false;
        XPathStep step;
        if (text == ".") {
            step.axis = XPathStep::Axis::Self;
        } else if (text == "..") {
            step.axis = XPathStep::Axis::Parent;
        } else if (text[0] == '@') {
            step.axis = XPathStep::Axis::Attribute;
            step.name = text.substr(1);
            // '@*' passes this check and later matches every attribute.
            if (step.name.empty() || step.name.find_first_of("[]/@'\"") != std::string::npos) return false;
        } else {
            step.axis = descendant ? XPathStep::Axis::Descendant : XPathStep::Axis::Child;
            size_t bracket = text.find('[');
            step.name = text.substr(0, bracket);
            // A function call such as 'text()' is refused because of its parentheses.
            if (step.name.empty() || step.name.find_first_of("@'\"()=") != std::string::npos) return false;
            while (bracket != std::string::npos) {
                size_t close = text.find(']', bracket);
                if (close == std::string::npos) return false;
                std::string predicate = text.substr(bracket + 1, close - bracket - 1);
                if (!predicate.empty() && predicate[0] == '@') {
                    size_t equals = predicate.find('=');
                    // '[@id]' sets only the attribute name, while [@id='7'] also sets the value to
                    // 7.
                    step.attribute = predicate.substr(1, equals == std::string::npos ? std::string::npos : equals - 1);
                    if (step.attribute->empty()) return false;
                    if (equals != std::string::npos) {
                        std::string quoted = predicate.substr(equals + 1);
                        if (quoted.size() < 2 || (quoted[0] != '\'' && quoted[0] != '"') || quoted.back() != quoted[0]) return false;
                        step.value = quoted.substr(1, quoted.size() - 2);
                    }
                } else if (!predicate.empty() && predicate.find_first_not_of("0123456789") == std::string::npos && predicate.size() < 9) {
                    // '[3]' sets position 3. Allowing at most eight digits keeps stoi within int
                    // range, and '[0]' is refused.
                    step.position = std::stoi(predicate);
                    if (step.position == 0) return false;
                } else {
                    return false;
                }
                bracket = close + 1 < text.size() ? close + 1 : std::string::npos;
                // Predicates may follow each other, as in 'a[@x][2]', but any text after a ']'
                // other than '[' is refused.
                if (bracket != std::string::npos && text[bracket] != '[') return false;
            }
        }
        // After '//' only a named element step is allowed, so '//.', '//..' and '//@id' are
        // refused.
        if (descendant && step.axis != XPathStep::Axis::Descendant) return false;
        steps.push_back(std::move(step));
        descendant = false;
        if (end >= path.size()) break;
        at = end + 1;
        if (at < path.size() && path[at] == '/') {
            descendant = true;
            ++at;
        }
        if (at >= path.size()) return false;  // a path may not end in a slash
    }
    // An attribute can only be the last step.
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        if (steps[i].axis == XPathStep::Axis::Attribute) return false;
    return !steps.empty();
}

// Only elements match. With an attribute predicate, the first attribute of that name decides, and
// a given value must match it exactly.
bool XPathMatches(const NSXMLNode* node, const XPathStep& step) {
    if (node->kind() != NSXMLElementKind) return false;
    if (step.name != "*" && node->Name() != step.name) return false;
    if (!step.attribute) return true;
    for (const NSXMLNode* attribute : node->Attributes())
        if (attribute->Name() == *step.attribute) return !step.value || attribute->Text() == *step.value;
    return false;
}

// Preorder walk, so matches come out in document order; the start node itself is never tested.
void XPathDescend(const NSXMLNode* node, const XPathStep& step, std::vector<const NSXMLNode*>& found) {
    for (const NSXMLNode* child : node->Children()) {
        if (XPathMatches(child, step)) found.push_back(child);
        XPathDescend(child, step, found);
    }
}

// Needed because a path such as '//a//b' can reach the same node through two different a elements.
// The linear scan keeps the order in which nodes were first seen.
void XPathAddUnique(std::vector<const NSXMLNode*>& into, const NSXMLNode* node) {
    for (const NSXMLNode* known : into)
        if (known == node) return;
    into.push_back(node);
}

}  // namespace

// Each child and attribute holds the single reference its parent's list was given, so releasing
// the document frees the whole tree.
NSXMLNode::~NSXMLNode() {
    for (NSXMLNode* child : children_) child->release();
    for (NSXMLNode* attribute : attributes_) attribute->release();
}

NSString* NSXMLNode::name() const {
    if (kind_ != NSXMLElementKind && kind_ != NSXMLAttributeKind) return nullptr;
    return NSString::stringWithUTF8String(name_.c_str());
}

std::string NSXMLNode::Text() const {
    // For an element or document, the text is all descendant text joined in order; attributes add
    // nothing, since only children are walked.
    if (kind_ == NSXMLTextKind || kind_ == NSXMLAttributeKind) return value_;
    std::string text;
    for (const NSXMLNode* child : children_) text += child->Text();
    return text;
}

NSString* NSXMLNode::stringValue() const { return NSString::stringWithUTF8String(Text().c_str()); }

NSArray* NSXMLNode::children() const {
    NSMutableArray* array = NSMutableArray::array();
    for (NSXMLNode* child : children_) array->addObject(child);
    return array;
}

NSArray* NSXMLNode::nodesForXPath(const NSString* xpath, NSError** error) const {
    std::string path = xpath ? hostmac::Utf8(xpath) : std::string();
    bool absolute = false;
    std::vector<XPathStep> steps;
    if (!XPathParse(path, absolute, steps)) {
        NSError::Report(error, kXmlErrorDomain, 1, "XPath expression not supported: " + path);
        return nullptr;
    }
    const NSXMLNode* start = this;
    // An absolute path climbs parent links to the top node, which is the document for a parsed
    // tree.
    if (absolute)
        while (start->parent()) start = start->parent();
    std::vector<const NSXMLNode*> current{start};
    for (const XPathStep& step : steps) {
        std::vector<const NSXMLNode*> next;
        for (const NSXMLNode* node : current) {
            std::vector<const NSXMLNode*> found;
            switch (step.axis) {
            case XPathStep::Axis::Self: found.push_back(node); break;
            case XPathStep::Axis::Parent:
                if (node->parent()) found.push_back(node->parent());
                break;
            case XPathStep::Axis::Attribute:
                for (const NSXMLNode* attribute : node->Attributes())
                    if (step.name == "*" || attribute->Name() == step.name) found.push_back(attribute);
                break;
            case XPathStep::Axis::Child:
                for (const NSXMLNode* child : node->Children())
                    if (XPathMatches(child, step)) found.push_back(child);
                break;
            case XPathStep::Axis::Descendant: XPathDescend(node, step, found); break;
            }
            // [N] counts separately for each context node. With 'item[1]', each parent contributes
            // its own first item, and a parent with fewer matches contributes nothing.
            if (step.position > 0) {
                if (static_cast<size_t>(step.position) > found.size()) continue;
                found = {found[static_cast<size_t>(step.position) - 1]};
            }
            // Merging keeps each node's first occurrence, so results follow the order of the
            // context nodes and then each node's own match order.
            for (const NSXMLNode* each : found) XPathAddUnique(next, each);
        }
        current = std::move(next);
    }
    NSMutableArray* array = NSMutableArray::array();
    for (const NSXMLNode* node : current) array->addObject(node);
    return array;
}

NSXMLNode* NSXMLElement::attributeForName(const NSString* name) const {
    // A nil name is looked up as the empty string.
    std::string wanted = name ? hostmac::Utf8(name) : std::string();
    for (NSXMLNode* attribute : attributes_)
        if (attribute->Name() == wanted) return attribute;
    return nullptr;
}

// Only direct children are searched, not deeper descendants.
NSArray* NSXMLElement::elementsForName(const NSString* name) const {
    std::string wanted = name ? hostmac::Utf8(name) : std::string();
    NSMutableArray* array = NSMutableArray::array();
    for (NSXMLNode* child : children_)
        if (child->kind() == NSXMLElementKind && child->Name() == wanted) array->addObject(child);
    return array;
}

NSXMLDocument* NSXMLDocument::initWithData(const NSData* data, NSUInteger options, NSError** error) {
    // Nil or empty data is refused with code 4 before any parser is created.
    if (!data || data->length() == 0) {
        NSError::Report(error, kXmlErrorDomain, 4, "Empty document");
        return nullptr;
    }
    auto* document = new NSXMLDocument;
    // The reader lives on this stack frame, and expat reaches it through the user-data pointer in
    // every callback.
    XmlDocumentReader reader{document, {}, {}, (options & NSXMLNodePreserveWhitespace) != 0};
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, &XmlDocumentReader::Start, &XmlDocumentReader::End);
    XML_SetCharacterDataHandler(parser, &XmlDocumentReader::Characters);
    const std::string& bytes = data->Bytes();
    // All the bytes go in one call marked final, so every callback has run by the time it returns.
    bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    if (!ok) {
        NSError::Report(error, kXmlErrorDomain, static_cast<NSInteger>(XML_GetErrorCode(parser)),
                        std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                            std::to_string(XML_GetCurrentLineNumber(parser)));
    }
    XML_ParserFree(parser);
    // A failed parse may have left a partial tree; releasing the document frees it along with
    // every node already adopted.
    if (!ok || !document->rootElement()) {
        // Only a parse that succeeded gets code 4 here; a parse error has already reported its own
        // code.
        if (ok) NSError::Report(error, kXmlErrorDomain, 4, "No root element");
        document->release();
        return nullptr;
    }
    return document;
}

NSXMLDocument* NSXMLDocument::initWithXMLString(const NSString* text, NSUInteger options, NSError** error) {
    std::string bytes = text ? hostmac::Utf8(text) : std::string();
    // The temporary data is released after parsing. A nil or empty string therefore fails the same
    // way empty data does, with code 4.
    NSData* data = NSData::Make(std::move(bytes));
    NSXMLDocument* document = initWithData(data, options, error);
    data->release();
    return document;
}

NSXMLElement* NSXMLDocument::rootElement() const {
    // Returns the first element child. In a parsed document it is the only one, since expat
    // rejects a second top-level element.
    for (NSXMLNode* child : children_)
        if (child->kind() == NSXMLElementKind) return static_cast<NSXMLElement*>(child);
    return nullptr;
}
