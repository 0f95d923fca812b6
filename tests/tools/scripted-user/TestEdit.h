#pragma once
// A character-taking element for the scripted user's tests ("TestEdit" in markup): a tab stop
// that keeps what is typed into it as its accessible value, named by its Id, role editable text.
#include "sui/win/core/Element.h"

class TestEdit : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create() { return new TestEdit; }
    TestEdit() { SetIsTabStop(true); }
    void Measure(Size) override { SetDesiredSize(Size{120, 20}); }
    bool WantsCharacters() override { return true; }
    bool OnChar(WCHAR c, Element* source) override {
        if (source != this) return true;
        WCHAR unit[2] = {c, 0};
        text_.Append(unit);
        NotifyAccessibleValueChange();
        return false;
    }
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override { name = SuiString(GetId()); }
    void GetAccessibleValue(SuiString& value) override { value = text_; }
    int GetAccessibleRole() override { return 42; }  // editable text

private:
    SuiString text_;
};

bool RegisterTestEdit();
