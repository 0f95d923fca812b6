#pragma once
// The cell-less control view of a Button: it forwards the mouse to its element (hover and pushed
// pictures), fires its action itself when the mouse is released inside it, when its key
// equivalent is typed (a Return key equivalent also answers the keypad's Enter; a held key fires
// once) and when a space is typed while its element has the focus (a held space fires again at
// each repeat). A control without a cell keeps no target or action of its own, so the view
// remembers what it was given and fires with that. Its tracking rectangle over the visible
// rectangle is rebuilt only when that rectangle changed.
#include <string>

#include "host/mac/NSControl.h"
#include "host/mac/NSEvent.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SUIBaseElement;

// What an element that receives its views' mouse calls answers (the Button).
class SUIMouseTarget {
public:
    virtual void mouseEnteredView(NSEvent* event) { (void)event; }
    virtual void mouseExitedView(NSEvent* event) { (void)event; }
    virtual void mouseDownInView(NSEvent* event) { (void)event; }
    virtual void mouseUpInView(NSEvent* event) { (void)event; }

protected:
    ~SUIMouseTarget() = default;
};

class SNControlView : public NSControl, public SUIView {
public:
    // [[SNControlView alloc] initWithFrame:]: one reference, the caller's.
    explicit SNControlView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }

    void setTarget(NSObject* target) override;
    void setAction(SEL action) override;
    void setEventTarget(SUIBaseElement* target) { m_eventTarget = target; }
    SUIBaseElement* eventTarget() const { return m_eventTarget; }
    void setKeyEquivalent(const std::u16string& key) { m_keyStr = key; }
    const std::u16string& keyEquivalent() const { return m_keyStr; }
    // Fires the action with the pair chosen from the control's own and the remembered ones.
    void forceMouseClick();
    // YES when the key-down fired the control.
    bool handleKeyEvent(NSEvent* event);

    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;
    void mouseDown(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    bool performKeyEquivalent(NSEvent* event) override;
    bool acceptsFirstMouse(NSEvent* event) { (void)event; return true; }
    bool isOpaque() const override { return m_helper->isOpaque(); }
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;

    void resetTrackingRect();
    void clearTrackingRect();
    NSTrackingRectTag trackingNumber() const { return m_rolloverTrackingRectTag; }

protected:
    ~SNControlView() override;

private:
    SUIMouseTarget* MouseTarget() const;

    SUIViewHelper* m_helper;  // retained
    SUIBaseElement* m_eventTarget = nullptr;
    NSObject* m_targetOverride = nullptr;
    SEL m_actionOverride = nullptr;
    std::u16string m_keyStr;
    NSTrackingRectTag m_rolloverTrackingRectTag = 0;
    NSRect m_lastRolloverTrackingRect{};
};

// The characters of a key-down as UTF-16 units.
std::u16string SUIEventCharacters(NSEvent* event);
