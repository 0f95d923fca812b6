#pragma once
// NSXMLDocument, NSXMLElement and NSXMLNode: an XML document read whole into a tree, and the XPath
// queries programs put to it.
// Kept from the platform: initWithData:options:error: reads the bytes (any encoding the XML
// declaration names that expat reads) and answers nil with an error for malformed XML; text that is
// only white space is dropped unless NSXMLNodePreserveWhitespace is given; CDATA sections become
// text; the root element, children in document order, an element's attributes (attributeForName:
// answers nil when absent), elementsForName:, name, stringValue (an element's: its text, all
// descendants' joined) and parent. nodesForXPath:error: answers the matching nodes in document order
// for the location paths programs use: absolute ("/a/b"), anywhere below ("//a", also after a
// step), relative to the node ("./a", "a", ".."), "*" for any element, a last step "@name" for an
// attribute, and predicates "[@name='value']" (or with double quotes), "[@name]" and "[N]" (the
// N-th match of the step, from 1); any other expression is refused with an error and nil.
// Not kept: namespaces, processing instructions and comments in the tree, XQuery, XPath functions
// and axes beyond those above, writing documents out.
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/CFArray.h"
#include "host/mac/CFData.h"
#include "host/mac/CFString.h"
#include "host/mac/NSError.h"

enum : NSUInteger {
    NSXMLNodeOptionsNone = 0,
    NSXMLNodePreserveCDATA = 1u << 24,
    NSXMLNodePreserveWhitespace = 1u << 25,
};

enum NSXMLNodeKind : NSUInteger {
    NSXMLInvalidKind = 0,
    NSXMLDocumentKind = 1,
    NSXMLElementKind = 2,
    NSXMLAttributeKind = 3,
    NSXMLTextKind = 7,
};

class NSXMLElement;

class NSXMLNode : public NSObject {
public:
    NSXMLNodeKind kind() const { return kind_; }
    // Autoreleased; nil for text and documents.
    NSString* name() const;
    // Autoreleased.
    NSString* stringValue() const;
    NSXMLNode* parent() const { return parent_; }
    NSUInteger childCount() const { return children_.size(); }
    NSXMLNode* childAtIndex(NSUInteger index) const { return index < children_.size() ? children_[index] : nullptr; }
    // Autoreleased array of the children.
    NSArray* children() const;
    // Autoreleased array of the matching nodes, or nil with *error set.
    NSArray* nodesForXPath(const NSString* xpath, NSError** error) const;

    // For the reader and the queries.
    const std::string& Name() const { return name_; }
    const std::vector<NSXMLNode*>& Children() const { return children_; }
    const std::vector<NSXMLNode*>& Attributes() const { return attributes_; }
    std::string Text() const;

protected:
    NSXMLNode(NSXMLNodeKind kind, std::string name, std::string value) : kind_(kind), name_(std::move(name)), value_(std::move(value)) {}
    ~NSXMLNode() override;
    friend class NSXMLDocument;
    friend struct XmlDocumentReader;

    NSXMLNodeKind kind_;
    std::string name_;
    std::string value_;                   // the text of text and attribute nodes
    NSXMLNode* parent_ = nullptr;         // not retained
    std::vector<NSXMLNode*> children_;    // retained
    std::vector<NSXMLNode*> attributes_;  // retained
};

class NSXMLElement : public NSXMLNode {
public:
    // Autoreleased, or nil.
    NSXMLNode* attributeForName(const NSString* name) const;
    // Autoreleased array of the child elements of that name.
    NSArray* elementsForName(const NSString* name) const;

private:
    explicit NSXMLElement(std::string name) : NSXMLNode(NSXMLElementKind, std::move(name), {}) {}
    friend struct XmlDocumentReader;
};

class NSXMLDocument : public NSXMLNode {
public:
    // [[NSXMLDocument alloc] initWithData:options:error:]: one reference, the caller's, or nil.
    static NSXMLDocument* initWithData(const NSData* data, NSUInteger options, NSError** error);
    static NSXMLDocument* initWithXMLString(const NSString* text, NSUInteger options, NSError** error);
    NSXMLElement* rootElement() const;

private:
    NSXMLDocument() : NSXMLNode(NSXMLDocumentKind, {}, {}) {}
};
