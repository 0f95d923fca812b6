#pragma once
// The window elements. "Window" owns a window of its own: its single child is the window's
// content, its properties give the title, the background colour and the title bar's buttons
// (the base element's style mask), and the host decides whether a click on the close box closes
// it (hidden, never released). "SableDialog" and "SableWizard" are the shared vocabulary's dialog
// and wizard frames; on the Mac the program's window and sheets give the frames, so they are plain
// overlap panels.
#include "host/mac/NSWindow.h"
#include "sui/mac/lib/elements/SUIPanel.h"

class SUIWindow : public SUIBaseElement, public NSWindowDelegate {
public:
    const char16_t* elementName() const override { return u"Window"; }
    int maxChildren() const override { return 1; }
    bool isWindow() const override { return true; }
    // The window takes the BackgroundColor and answers to the element as its delegate.
    void initializeView(NSView* view) override;
    // The window's background colour and title follow the properties.
    void updateView(NSView* view) override;
    bool handlePropertyChanged(const char16_t* name) override;
    // The child's size; nothing without a child.
    NSSize desiredContentSizeWithMax(NSSize size) override;
    // The host's answer.
    bool windowShouldClose(NSWindow* sender) override;

protected:
    ~SUIWindow() override;

private:
    NSWindow* ContentWindow() const;
};

class SUISableDialog : public SUIOverlapPanel {
public:
    const char16_t* elementName() const override { return u"SableDialog"; }
};

class SUISableWizard : public SUIOverlapPanel {
public:
    const char16_t* elementName() const override { return u"SableWizard"; }
};
