#pragma once
// "Include": the element tree of another markup file as its one child. ResourceId names the file,
// found through the host's resourceFileWithName as a Sui-Include's is; it is read with a new parser
// of the same host when the element is made, inside the read that makes it, so the thread's chain
// of documents being read refuses a file already on it and a chain more than 16 deep. A missing
// file, or one that does not read, leaves the element empty and is logged once (a refused or broken
// document by its reader, a missing one here). Laid out as a single-child container: its size is
// its child's, the child at the origin of its layout rectangle, without alignment.
#include "sui/mac/lib/elements/SUIPanel.h"

class SUIInclude : public SUIPanel {
public:
    const char16_t* elementName() const override { return u"Include"; }
    int maxChildren() const override { return 1; }
    SUIDefaults* elementDefaults() const override;
    void finishCreateElement() override;
    NSSize addChildSizeToLayoutSize(NSSize child, NSSize) override { return child; }
    NSPoint getOriginForNextChildOfSize(NSSize, NSRect& block) override { return block.origin; }
};
