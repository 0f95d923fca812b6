#pragma once
// The reader of resource files, shared by both frameworks: a root Resources (in the resources
// namespace; plain "Resources" only in documents without a version, with no attributes) holding
// resource elements, each handed to OnResource with its attributes in document order; resource
// elements cannot have children or text (white space is allowed). A reader that reads past
// problems (SuiXmlParserBase::ReadPastProblem) leaves out what a problem concerns: an element with
// what it holds, text, or the root's attributes.
#include "sui/core/SuiXmlParser.h"

class ResourceFileReader : public SuiXmlParserBase {
protected:
    // Resets the element depth; the caller then parses.
    void BeginReading() {
        depth_ = 0;
        skipDepth_ = 0;
        textReported_ = false;
    }
    // A resource element at depth 1 (name as read: namespace text, ":" and local name).
    virtual void OnResource(const char16_t* name, const char16_t** attributes) = 0;

    void OnStartElement(const char16_t* name, const char16_t** attributes) override;
    void OnEndElement(const char16_t* name) override;
    void OnCharacterData(const char16_t* text, int length) override;

private:
    int depth_ = 0;
    int skipDepth_ = 0;
    bool textReported_ = false;
};
