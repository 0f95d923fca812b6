#pragma once
// Elements that markup tests build: "Text" and "Bold" keep the texts they are given, "Frame" is
// a top-level type (a window loading its own document); the hook makes the first two, the
// registry the last.
#include <string>
#include <vector>

#include "sui/win/core/ElementParser.h"
#include "sui/win/core/Panels.h"

namespace suitest {

class TextProbe : public MultiChildPanel {
public:
    explicit TextProbe(const WCHAR* name) : name_(name) {}
    const WCHAR* GetTypeName() const override { return name_.c_str(); }
    int SetTextContent(const WCHAR* text) override {
        texts.emplace_back(text);
        return kSuiOk;
    }
    void OnMarkupLoaded() override { loaded = true; }
    std::vector<std::u16string> texts;
    bool loaded = false;

private:
    std::u16string name_;
};

inline Element* MakeProbe(const WCHAR* typeName, void*) {
    std::u16string name(typeName);
    if (name == u"Text" || name == u"Bold") return new TextProbe(typeName);
    return nullptr;
}

class Frame : public Container {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create() { return new Frame; }
};

// Registers "Frame" as a top-level type (the registry lives until SuiUninitialize).
void RegisterFrame();

}  // namespace suitest
