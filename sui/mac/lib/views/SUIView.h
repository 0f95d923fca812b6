#pragma once
// What every view the framework makes for an element conforms to: a view helper that draws its
// border and background (SUIView), and, for views that take the keyboard focus, the
// first-responder answers (SUIInteractable, which NSResponder's own methods already are).
// A view that animates runs and stops as its element asks; the element's release stops it, as
// the view may outlive it (a window's views hold it).
class SUIViewHelper;

class SUIView {
public:
    virtual SUIViewHelper* viewHelper() const = 0;
    virtual void setAnimationRunning(bool running) { (void)running; }

protected:
    ~SUIView() = default;
};
