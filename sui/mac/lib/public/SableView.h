#pragma once
// The framework's embedding view: it loads a markup file into an element tree and shows the root
// element's view as its only subview, at the root view's frame. A file that does not load leaves an
// empty frame and no subview (the parser logs its own problems). The view owns the root from its
// making to its release, tells it when its view is installed and removed, never reloads the file
// and never resizes the root's view.
#include "host/mac/CFString.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/public/SUIElement.h"
#include "sui/mac/lib/public/SUIHost.h"

class SableView : public NSView {
public:
    // A new view of the file (autoreleased). `file` is a path, or a name the host's
    // resourceFileWithName finds.
    static SableView* sableViewFromSuiFile(const NSString* file, SUIHost* host);
    // [[SableView alloc] initFromSuiFile:host:]: one reference, the caller's.
    SableView(const NSString* file, SUIHost* host);
    // The loaded tree's root, or nil.
    SUIElement* rootElement() const { return root_; }

protected:
    ~SableView() override;

private:
    SUIElement* root_ = nullptr;  // retained
};
