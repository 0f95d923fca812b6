/*
 * Checks a resources file by tracking element depth across the parser's start, end and text
 * callbacks. Depth 0 must be the Resources root, and depth 1 elements go to OnResource. Deeper
 * elements and non-whitespace text are reported as problems. When Problem answers true, skipDepth_
 * counts the nesting of the element being left out, so its whole subtree is ignored until its
 * matching end.
 */
#include "sui/core/ResourceFileReader.h"

#include "sui/core/SuiText.h"

void ResourceFileReader::OnStartElement(const char16_t* name, const char16_t** attributes) {
    // depth is this element's level before the increment: 0 for the root, 1 for a resource
    // element. depth_ rises even inside a skipped subtree, so the decrement in OnEndElement stays
    // balanced.
    int depth = depth_++;
    if (skipDepth_ > 0) {
        ++skipDepth_;
        return;
    }
    SuiString message;
    if (depth == 0) {
        bool plain = StringsEqual(name, u"Resources");
        if (plain && GetVersion() > 0) {
            // Read past, the root still holds the file's resources.
            Problem(u"Resources need to be declared in the 'urn:schemas:sable-net:sui:resources' namespace.");
            return;
        }
        if (!plain && !StringsEqual(name, u"urn:schemas:sable-net:sui:resources:Resources")) {
            if (Problem(u"The root element must be Resources.")) skipDepth_ = 1;
            return;
        }
        // attributes is a null-ended list, so a non-null first entry means the root has at least
        // one attribute, and only that first name is reported.
        if (attributes[0]) {
            message.Format(u"Resources does not have a '%1' property.", attributes[0]);
            Problem(message.c_str());
        }
        return;
    }
    if (depth >= 2) {
        if (Problem(u"Resource elements cannot have children.")) skipDepth_ = 1;
        return;
    }
    // This is cleared for each resource element, so a single element with scattered text reports
    // it at most once.
    textReported_ = false;
    OnResource(name, attributes);
}

void ResourceFileReader::OnEndElement(const char16_t*) {
    --depth_;
    if (skipDepth_ > 0) --skipDepth_;
}

void ResourceFileReader::OnCharacterData(const char16_t* text, int length) {
    if (skipDepth_ > 0 || textReported_) return;
    for (int i = 0; i < length; ++i) {
        if (!IsWhitespaceChar(text[i])) {
            if (Problem(u"Resource elements cannot contain text.")) textReported_ = true;
            return;
        }
    }
}
