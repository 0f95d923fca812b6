#pragma once
// What every view the framework makes for an element conforms to: a view helper that draws its
// border and background (SUIView), and, for views that take the keyboard focus, the
// first-responder answers (SUIInteractable, which NSResponder's own methods already are).
class SUIViewHelper;

class SUIView {
public:
    virtual SUIViewHelper* viewHelper() const = 0;

protected:
    ~SUIView() = default;
};
