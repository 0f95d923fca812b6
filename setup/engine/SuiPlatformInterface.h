#pragma once
// What the portable engine asks of the screen's elements, each named by its element Id (the
// markup's Id attribute). The platform's wizard window implements it; the engine never sees a
// window or an element type.
#include "sxi/core/String.h"

class SuiPlatformInterface {
public:
    virtual ~SuiPlatformInterface() = default;

    // The element gets the keyboard focus.
    virtual void SetFocus(const Sxi::String& elementId) = 0;
    virtual void SetElementDisabled(const Sxi::String& elementId, bool disabled) = 0;
    // False when there is no such element.
    virtual bool IsElementVisible(const Sxi::String& elementId) = 0;
    virtual void SetElementVisible(const Sxi::String& elementId, bool visible) = 0;
    // Sets a boolean binding property on that element.
    virtual void SetElementProperty(const Sxi::String& elementId, const Sxi::String& property, bool value) = 0;
    // The text of an input element.
    virtual Sxi::String GetElementText(const Sxi::String& elementId) = 0;
    virtual void SetElementText(const Sxi::String& elementId, const Sxi::String& text) = 0;
    virtual bool IsCheckBoxChecked(const Sxi::String& elementId) = 0;
    virtual void SetCheckBoxChecked(const Sxi::String& elementId, bool checked) = 0;
    virtual bool IsRadioButtonChecked(const Sxi::String& elementId) = 0;
    virtual void SetRadioButtonChecked(const Sxi::String& elementId, bool checked) = 0;
};
