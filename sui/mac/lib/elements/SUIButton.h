#pragma once
// The markup element "Button": a skinned push button. One image strip (BackgroundImageId, a width
// that is a multiple of 5) is cut into five slices (normal, hover, pushed, disabled, default), the
// slice of the current state stretched over the whole button as a nine-grid, with a centred
// caption or one markup child on top. It is an overlap panel of three internal elements (the
// picture, a column holding the caption, a column holding the child) over a cell-less control view
// that fires the click, plus an invisible Cocoa button that takes the keyboard focus. A click opens
// a Target beginning "http:" or "https:" with the system's URL handler and reports nothing;
// otherwise the host hears controlHit. Return and the keypad's Enter click the default button
// (IsDefaultButton); a space clicks the focused one.
#include <mutex>

#include "host/mac/NSImage.h"
#include "sui/mac/lib/elements/SUIPanel.h"
#include "sui/mac/lib/util/SUIAnimatedImage.h"
#include "sui/mac/lib/views/SNControlView.h"

class SUIImage;
class SNButton;

class SUIButton : public SUIOverlapPanel, public SUIMouseTarget {
public:
    static constexpr int kStateHover = 2;
    static constexpr int kStatePushed = 16;

    const char16_t* elementName() const override { return u"Button"; }
    SUIDefaults* elementDefaults() const override;
    ViewFactory viewClass() const override;
    int maxChildren() const override { return 3; }
    void initializeView(NSView* view) override;
    void arrangeChildrenInRect(NSRect rect) override;
    // At least as wide as the caption on one line and its side padding, as a Mac push button sizes
    // itself to its title (a button without its picture is a link, whose caption may wrap).
    NSSize desiredContentSizeWithMax(NSSize size) override;
    void updateView(NSView* view) override;
    bool handlePropertyChanged(const char16_t* name) override;
    bool isFocusable() override { return !isTrueDisabled(); }
    NSView* focusProxy() override;

    void mouseEnteredView(NSEvent* event) override;
    void mouseExitedView(NSEvent* event) override;
    void mouseDownInView(NSEvent* event) override;
    void mouseUpInView(NSEvent* event) override;
    void controlAction(NSObject* sender);

    bool ensureBackgroundLoaded();
    bool parseStatesFromImage(NSImage* image);
    void redraw();

    // Open to tests.
    int mouseState() const { return m_state; }
    SUIAnimatedImage* shownSlice() const;
    SUIAnimatedImage* slice(int index) const;
    SUIImage* backgroundElement() const { return m_bgImage.get(); }
    SUIBaseElement* captionColumn() const { return m_txtView.get(); }
    SUIBaseElement* childColumn() const { return m_childView.get(); }
    SUIBaseElement* caption() const { return m_txt.get(); }
    SNButton* focusButton() const { return m_button; }

protected:
    ~SUIButton() override;

private:
    SNControlView* ControlView() const { return dynamic_cast<SNControlView*>(outerContentView()); }

    SUIRef<SUIAnimatedImage> m_background, m_pushedBackground, m_hoverBackground, m_disabledBackground, m_defaultBackground;
    SUIRef<NSImage> m_sourceImage;
    bool m_fParsedImage = false;
    std::mutex m_parserLock;
    int m_state = 0;
    SUIRef<SUIImage> m_bgImage;
    SUIRef<SUIBaseElement> m_child;
    SUIRef<SUIBaseElement> m_childView;
    SUIRef<SUIBaseElement> m_txtView;
    SUIRef<SUIBaseElement> m_txt;
    SNButton* m_button = nullptr;  // owned
};
