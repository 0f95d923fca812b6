/*
 * The RtfViewer element's implementation. ensureRtfLoaded finds the RtfFile resource through the
 * host, reads its bytes with a bounded read, gives them to the RTF reader and keeps the resulting
 * attributed string. attributedText, text and updateView all go through ensureRtfLoaded, so
 * whichever of them runs first does the load. A failure is reported through LogLoadProblem and
 * leaves attributedText_ empty, so the next of those calls tries the whole load again.
 */
#include "sui/mac/lib/elements/SUIRtfViewer.h"

#include "host/mac/NSAttributedStringRTF.h"
#include "host/mac/posix_io.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/views/SUIScrollingTextView.h"
#include "sxi/core/Trace.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

NSView* RtfViewerMakeView(NSRect frame) { return new SUIScrollingTextView(frame); }

// The file's bytes, but never more than one byte past the RTF reader's ceiling: a larger document
// is refused by the reader without being held whole. False when it cannot be read.
bool RtfViewerReadBounded(const std::string& path, std::string& bytes) {
    // Cleared first, so a read that fails partway never leaves the bytes of an earlier call
    // behind.
    bytes.clear();
    int fd = posix::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char buffer[65536];
    // The test comes before each read, so the last read can overshoot by up to a buffer. For
    // example, with a ceiling of N and a size of N-10, one more 65536-byte read runs, the size
    // passes N, the loop ends, and the resize below keeps N+1 bytes: enough for the reader to see
    // that the document is too large.
    while (bytes.size() <= hostmac::kRtfMaxBytes) {
        ssize_t got = posix::read(fd, buffer, sizeof buffer);
        // A read error closes the descriptor before reporting failure, so no descriptor is left
        // open.
        if (got < 0) {
            posix::close(fd);
            return false;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    posix::close(fd);
    if (bytes.size() > hostmac::kRtfMaxBytes + 1) bytes.resize(hostmac::kRtfMaxBytes + 1);
    return true;
}

}  // namespace

SUIDefaults* SUIRtfViewer::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"", u"RtfFile"}});
        made->setName(u"RtfViewer");
        return made;
    }();
    return defaults;
}

SUIBaseElement::ViewFactory SUIRtfViewer::viewClass() const { return &RtfViewerMakeView; }

SUIScrollingTextView* SUIRtfViewer::scrollingTextView() const { return dynamic_cast<SUIScrollingTextView*>(outerContentView()); }

void SUIRtfViewer::LogLoadProblem(const std::string& what) {
    // problemLogged_ is never cleared in this code, so only the first problem for this element is
    // logged, however many retries fail.
    if (problemLogged_) return;
    problemLogged_ = true;
    std::string line = "RtfViewer " + SUIUtf8(elementId().c_str()) + ": " + what + ": the viewer stays empty";
    Sxi::Trace(1, "%1", Sxi::String::FromUtf8(line.c_str()));
}

bool SUIRtfViewer::ensureRtfLoaded() {
    // Only a successful load fills attributedText_, so a kept document skips every step below.
    if (attributedText_) return true;
    std::u16string name = stringValueForProperty(u"RtfFile");
    if (name.empty()) return false;
    const std::string shown = "\"" + SUIUtf8(name.c_str()) + "\"";
    // With no host, or no URL from it, the path comes out empty and the "no file" branch reports
    // it.
    CFURLRef url = host() ? host()->resourceFileWithName(SUIMakeNSString(name)) : nullptr;
    std::string path = SUIPathOfURL(url), bytes, error;
    if (path.empty() || !RtfViewerReadBounded(path, bytes)) {
        LogLoadProblem("no file " + shown);
        return false;
    }
    NSAttributedString* text = hostmac::ReadRtfDocument(bytes, &error);
    if (!text) {
        LogLoadProblem(shown + " is refused (" + error + ")");
        return false;
    }
    attributedText_ = SUIRef<NSAttributedString>::Adopt(text);
    return true;
}

NSAttributedString* SUIRtfViewer::attributedText() { return ensureRtfLoaded() ? attributedText_.get() : nullptr; }

std::u16string SUIRtfViewer::text() {
    NSAttributedString* document = attributedText();
    return document ? document->Units() : std::u16string();
}

void SUIRtfViewer::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    auto* scrolling = dynamic_cast<SUIScrollingTextView*>(view);
    // The text is set only when a document is loaded; after a failed load the view keeps whatever
    // it showed before.
    if (scrolling && ensureRtfLoaded()) scrolling->setAttributedString(attributedText_.get());
}
