#pragma once
// A test element that starts drags of its text and takes drops, recording both sides: the effects
// the source heard, the allowed effects each drag-over and drop came with, and the texts and file
// names dropped on it. Its accessible name is its text, so a scripted user can find it.
#include <functional>
#include <string>
#include <vector>

#include "sui/win/core/DataObjects.h"
#include "sui/win/core/Element.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace suitest {

class DragChip : public Element {
public:
    explicit DragChip(std::u16string chipText = u"payload") : text(std::move(chipText)) {}
    void Measure(Size available) override { SetDesiredSize(available); }
    bool OnMouseDown(MouseButtons button, POINT, Element*) override {
        RequestDragDetection(button);
        return true;
    }
    DWORD GetDragData(DragData& data, MouseButtons) override {
        data.SetText(text.c_str(), CF_UNICODETEXT);
        return allowed;
    }
    void OnDragFinished(MouseButtons, DWORD effect) override { finished.push_back(effect); }
    DWORD OnDragOver(IUnknown*, DWORD allowedEffects, ModifierKeys, MouseButtons, POINT, Element*) override {
        offered.push_back(allowedEffects);
        if (onDragOver) onDragOver();
        return answer;
    }
    DWORD OnDrop(IUnknown* data, DWORD allowedEffects, ModifierKeys, MouseButtons, POINT, Element*) override {
        SuiString dropText;
        dropped.push_back(GetTextFromDataObject(data, CF_UNICODETEXT, dropText) ? U16Text(dropText) : u"<none>");
        offered.push_back(allowedEffects);
        StringList files;
        if (GetFileListFromDataObject(data, files))
            for (int i = 0; i < files.GetCount(); ++i) droppedFiles.push_back(U16Text(*files.GetAt(i)));
        return answer;
    }
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override { name = SuiString(text.c_str()); }
    int GetAccessibleRole() override { return 40; }  // graphic

    std::u16string text;
    DWORD allowed = DROPEFFECT_COPY;  // what the chip offers as a source
    DWORD answer = DROPEFFECT_COPY;   // what it answers as a target
    std::vector<DWORD> finished;      // the effects the source heard
    std::vector<DWORD> offered;       // the allowed effects each drag-over and drop came with
    std::vector<std::u16string> dropped;
    std::vector<std::u16string> droppedFiles;
    std::function<void()> onDragOver;
};

}  // namespace suitest
