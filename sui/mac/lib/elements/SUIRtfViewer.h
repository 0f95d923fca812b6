#pragma once
// "RtfViewer": an RTF document of the application's resources (RtfFile, found through the host's
// resourceFileWithName), read-only in a bordered scroll view (SUIScrollingTextView). The document
// is read on first use and kept; a missing, unreadable or refused one (damaged, nested or sized
// beyond the RTF reader's ceiling) leaves the viewer empty, is logged once, and is tried again at
// the next use. Its size comes from MinWidth, MinHeight and filling alone.
#include <string>

#include "host/mac/NSAttributedString.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"

class SUIScrollingTextView;

class SUIRtfViewer : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"RtfViewer"; }
    SUIDefaults* elementDefaults() const override;
    ViewFactory viewClass() const override;
    // Loads the document when none is loaded yet; whether one is.
    bool ensureRtfLoaded();
    // The document, or nil.
    NSAttributedString* attributedText();
    // Its characters.
    std::u16string text() override;
    void updateView(NSView* view) override;
    NSSize desiredContentSizeWithMax(NSSize) override { return NSSize{}; }
    SUIScrollingTextView* scrollingTextView() const;

private:
    void LogLoadProblem(const std::string& what);
    SUIRef<NSAttributedString> attributedText_;
    bool problemLogged_ = false;
};
