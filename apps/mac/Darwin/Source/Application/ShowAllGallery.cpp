/*
 * Pictures every state of every item in the bundle's ShowAll.xml and collects what looks wrong in
 * each. RunScreenGallery builds the screens controller from the description, then for each state
 * queues two nested run-loop requests and loads the state. If the state opens a pop-up sheet, the
 * requests picture it from inside the sheet's modal loop and end that loop. Otherwise the page is
 * pictured after a few run-loop turns. A ShowAllGalleryStep, shared by the loop and the requests,
 * tells them apart. The checks (overflow, "undefined" text, texts that do not fit) append to the
 * caller's ShowAllGalleryRun under the picture's path.
 */
#include "apps/mac/Darwin/Source/Application/ShowAllGallery.h"

#include <cstdio>
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include <memory>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectShowAllScreensController.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizardTheme.h"
#include "apps/mac/Darwin/Source/Application/ShowAllTextFit.h"
#include "apps/mac/Darwin/Source/MacResources.h"
#include "host/mac/CFArray.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/util/SUIRef.h"

namespace {

// Gives a picture its file name. Example: index 7, item u"Wi-Fi Setup", state u"ok" gives
// "007-Wi-Fi_Setup-ok.png".
std::string ShowAllGalleryFileName(int index, const std::u16string& item, const std::u16string& state) {
    // Works on UTF-16 units, not characters. "é" becomes one "_", and a character outside the
    // basic plane becomes "__".
    auto clean = [](const std::u16string& name) {
        std::string text;
        for (char16_t unit : name) {
            bool kept = (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
                        unit == u'.' || unit == u'-' || unit == u'_';
            text += kept ? static_cast<char>(unit) : '_';
        }
        return text;
    };
    char number[16];
    // "%03d" pads to at least three digits. Index 1000 and above simply gets more digits, which
    // still fits the 16-byte buffer.
    std::snprintf(number, sizeof number, "%03d", index);
    return std::string(number) + "-" + clean(item) + "-" + clean(state) + ".png";
}

CFURLRef ShowAllGalleryUrl(const Sxi::String& path) {
    // An empty path means the resource was not found; the caller turns null into its "no
    // ShowAll.xml" error.
    if (path.IsEmpty()) return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.ToCFString(), kCFURLPOSIXPathStyle, false);
    // Autoreleased, so the URL lives until the pool that RunScreenGallery drains at its end.
    return url ? static_cast<CFURLRef>(url->autorelease()) : nullptr;
}

// Lets the run loop run what is due (layout passes asked for).
void ShowAllGalleryTurns() {
    // Three passes, so that work queued by one pass, such as a layout asked for during another,
    // still gets its turn before the picture.
    for (int i = 0; i < 3; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
}

// One state's picture.
struct ShowAllGalleryStep {
    // Cleared once loadItem returns. A request that runs after that, because no sheet ran its
    // modal loop, then does nothing.
    bool active = true;
    // Set when the sheet's request pictured the state, so the loop writes no second picture of the
    // page.
    bool taken = false;
};

bool ShowAllGalleryWrite(const ShowAllPngWriter& writer, NSWindow* wizard, NSWindow* sheet, const std::string& path,
                         ShowAllGalleryRun& run) {
    // Draws both windows now, so the writer captures the state just laid out rather than the last
    // drawn one.
    if (wizard) wizard->display();
    if (sheet) sheet->display();
    // An empty writer counts as a failure, so the path still lands in run.failed.
    bool ok = writer && writer(wizard, sheet, path);
    (ok ? run.written : run.failed).push_back(path);
    return ok;
}

// The first shown element whose view reaches out of the view it sits in (by more than rounding),
// as "<Class id='Id'/>"; empty when everything fits. `bounds` is the size of the view the
// element's children are shown in. A grid's row and column groups are not laid out (no size, no
// views of their own): their cells are shown in the grid's view, so they are held to its bounds.
std::string ShowAllGalleryOverflow(SUIElement* element, NSSize bounds) {
    for (SUIElement* child : element->children()) {
        // A hidden or collapsed element is skipped together with its whole subtree.
        if (child->boolValueForProperty(u"Collapsed") || !child->boolValueForProperty(u"Visible")) continue;
        NSSize inner = bounds;
        const NSSize size = child->borderRect().size;
        // An element with no size (a grid's row or column group) has its view left unchecked, and
        // its children keep the outer bounds.
        NSView* view = size.width > 0 || size.height > 0 ? child->view() : nullptr;
        if (view) {
            const NSRect frame = view->frame();
            // Allows one point of rounding. With bounds width 300, a frame ending at x 301 passes
            // and one ending at 301.5 is reported; an origin x of -1.5 is reported as well.
            const bool out = frame.origin.x < -1 || frame.origin.y < -1 || NSMaxX(frame) > bounds.width + 1 ||
                             NSMaxY(frame) > bounds.height + 1;
            if (out) return ShowAllElementName(child);
            inner = size;  // the child's children are shown in its border view
        }
        std::string found = ShowAllGalleryOverflow(child, inner);
        if (!found.empty()) return found;
    }
    return {};
}

// The first shown element whose text reads "undefined", as "<Class id='Id'/>"; empty when none.
std::string ShowAllGalleryUndefinedValue(SUIElement* element) {
    for (SUIElement* child : element->children()) {
        if (child->boolValueForProperty(u"Collapsed") || !child->boolValueForProperty(u"Visible")) continue;
        // Only an exact "undefined" counts; a text that merely contains the word is not reported.
        if (child->stringValueForProperty(u"Text") == u"undefined") return ShowAllElementName(child);
        std::string inner = ShowAllGalleryUndefinedValue(child);
        if (!inner.empty()) return inner;
    }
    return {};
}

void ShowAllGalleryListTexts(SUIElement* root, const std::string& path, ShowAllGalleryRun& run) {
    for (const std::string& text : ShowAllTextsThatDoNotFit(root)) run.textsThatDoNotFit.push_back(path + ": " + text);
}

}  // namespace

int ShowAllPseudoModeForFactor(const std::string& factor) {
    std::string text = factor;
    // Drops one trailing ".0", so "2.0" reads as "2". A bare ".0" (length 2) is kept and gives -1,
    // as does "1.50".
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    if (text == "1" || text == "none") return CorvaneConnectShowAllScreensController::kPseudoNone;
    if (text == "random") return CorvaneConnectShowAllScreensController::kPseudoRandom;
    if (text == "1.5") return CorvaneConnectShowAllScreensController::kPseudoOneAndAHalf;
    if (text == "2") return CorvaneConnectShowAllScreensController::kPseudoTwice;
    if (text == "3") return CorvaneConnectShowAllScreensController::kPseudoThrice;
    return -1;
}

bool RunScreenGallery(const std::string& outDir, int pseudoMode, const ShowAllPngWriter& writer, ShowAllGalleryRun& run,
                      std::string& error) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    ShowAllEnvironment environment = ShowAllEnvironment::OfRunningProgram();
    // The resources path and locale are read here, before the environment is moved into the
    // controller below.
    CFURLRef description = ShowAllGalleryUrl(macsetup::FindResourceFile(environment.resources, environment.locale,
                                                                        Sxi::String("ShowAll"), Sxi::String("xml")));
    if (!description) {
        error = "the bundle has no ShowAll.xml";
        // Each early return drains the pool, because the URL and arrays made so far are
        // autoreleased into it.
        pool->drain();
        return false;
    }
    NSArray* resources = CorvaneConnectThemeResourceURLs(environment.resources, environment.locale);
    SUIRef<CorvaneConnectShowAllScreensController> gallery = SUIRef<CorvaneConnectShowAllScreensController>::Adopt(
        CorvaneConnectShowAllScreensController::initWithURL(description, resources, std::move(environment)));
    if (!gallery) {
        error = "ShowAll.xml could not be read";
        pool->drain();
        return false;
    }
    gallery->setPseudoLocalized(pseudoMode);
    int index = 0;
    // The index is raised before use, so the first file is numbered 001 and numbering runs on
    // across items.
    for (const std::u16string& item : gallery->itemNames()) {
        for (const std::u16string& state : gallery->pagesDictionary().at(item)) {
            std::string path = outDir + "/" + ShowAllGalleryFileName(++index, item, state);
            // Held by a shared pointer because the queued requests may run after this pass of the
            // loop has moved on.
            auto step = std::make_shared<ShowAllGalleryStep>();
            CorvaneConnectShowAllScreensController* shown = gallery.get();
            // Queued before the state is shown: the first turn of a pop-up's modal loop. The picture
            // is taken one turn later, after the layout passes the state asked for.
            performSelectorAfterDelay(
                shown,
                [shown, step, path, &writer, &run] {
                    CorvaneConnectSheet* sheet = shown->cachedSheet();
                    // With no loaded sheet, this state is a page; the step is left to the loop
                    // below.
                    if (!step->active || !sheet || !sheet->isLoaded()) return;
                    // Queued one turn later, so the layout passes the pop-up asked for have run
                    // before it is pictured.
                    performSelectorAfterDelay(
                        shown,
                        [shown, step, path, &writer, &run] {
                            CorvaneConnectSheet* current = shown->cachedSheet();
                            if (!step->active || !current || !current->isLoaded()) return;
                            step->taken = true;
                            if (SUIElement* root = current->rootElement()) {
                                const std::string overflow = ShowAllGalleryOverflow(root, root->borderRect().size);
                                if (!overflow.empty()) run.clipped.push_back(path + ": " + overflow);
                                const std::string undefined = ShowAllGalleryUndefinedValue(root);
                                if (!undefined.empty()) run.undefinedValues.push_back(path + ": " + undefined);
                                ShowAllGalleryListTexts(root, path, run);
                            }
                            ShowAllGalleryWrite(writer, shown->window(), current->window(), path, run);
                            // Ends the sheet's modal loop, so loadItem returns and the gallery
                            // goes on without a person closing the pop-up.
                            current->abortSheet();
                        },
                        0, {kCFRunLoopCommonModes});
                },
                0, {kCFRunLoopCommonModes});
            // For a pop-up state this returns only once the sheet has been aborted by the requests
            // above.
            gallery->loadItem(item, state);
            ++run.states;
            step->active = false;
            if (step->taken) continue;
            ShowAllGalleryTurns();
            if (CorvaneConnectWizard* wizard = gallery->wizard()) wizard->updateSUINow();
            // The page checks only the text fit; overflow and "undefined" values are checked on
            // pop-up sheets only.
            ShowAllGalleryListTexts(gallery->SUI(), path, run);
            // No sheet is passed, so the writer pictures the wizard's window alone.
            ShowAllGalleryWrite(writer, gallery->window(), nullptr, path, run);
        }
    }
    // The pending requests capture the controller and references to `writer` and `run`. They are
    // cancelled before the controller is released and this function returns, so none can run on
    // either afterwards.
    cancelPreviousPerformRequestsWithTarget(gallery.get());
    gallery.Reset();
    pool->drain();
    return true;
}
