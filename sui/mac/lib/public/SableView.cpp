/*
 * Builds the embedding view. The constructor makes a parser for the host, turns the file into a
 * URL and loads the tree. It then retains the root, tells it that its view will be installed,
 * adopts that view's frame and adds the view as the only subview. The destructor tells the root
 * that its view was removed, then releases it.
 */
#include "sui/mac/lib/public/SableView.h"

#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sui/mac/lib/util/SUIRef.h"

namespace {

// The file's URL: a path as it is, a bare name through the host.
CFURLRef SableViewUrlOf(const NSString* file, SUIHost* host) {
    // A nil file gives no URL, so the constructor leaves an empty view.
    if (!file) return nullptr;
    const std::u16string& units = file->Units();
    // A leading slash marks an absolute POSIX path. A name such as "page.sui" goes to the host's
    // resourceFileWithName instead.
    if (!units.empty() && units[0] == u'/') {
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, file, kCFURLPOSIXPathStyle, false);
        return url ? static_cast<CFURLRef>(const_cast<NSURL*>(url)->autorelease()) : nullptr;
    }
    return host ? host->resourceFileWithName(file) : nullptr;
}

}  // namespace

SableView* SableView::sableViewFromSuiFile(const NSString* file, SUIHost* host) {
    return static_cast<SableView*>((new SableView(file, host))->autorelease());
}

SableView::SableView(const NSString* file, SUIHost* host) : NSView(NSRect{}) {
    SUIParser* parser = SUIParser::parserWithHost(host);
    CFURLRef url = SableViewUrlOf(file, host);
    // A root that is not an SUIBaseElement is treated like a failed load.
    auto* root = dynamic_cast<SUIBaseElement*>(url && parser ? parser->loadFile(url) : nullptr);
    if (!root) return;  // an empty frame and no subview
    // The parser keeps the root only until its next file, and the parser itself is autoreleased,
    // so the view takes its own reference.
    root->retain();
    root_ = root;
    root->viewWillBeInstalled();
    NSView* shown = root->view();
    if (!shown) return;
    setFrame(shown->frame());
    addSubview(shown);
}

SableView::~SableView() {
    if (auto* root = dynamic_cast<SUIBaseElement*>(root_)) {
        root->viewHasBeenRemoved();
        root->release();
    }
}
