#include "sui/win/core/WindowBase.h"

#include "sui/win/core/SuiRuntime.h"

SUI_DEFINE_ELEMENT_TYPE(WindowBase, SingleChildPanel, u"WindowBase")

WindowBase::WindowBase() = default;

WindowBase::~WindowBase() = default;

int WindowBase::NotAChildResult() {
    // Registered once for each runtime (the registered texts go with it).
    static int code = 0;
    if (code == 0) {
        code = RegisterSuiResultMessage(u"'WindowBase' elements cannot be children of other elements.");
        if (code < 0) SuiAddShutdownCallback([](void*) { code = 0; }, nullptr);
    }
    return code;
}

int WindowBase::SetParent(Element* parent) { return parent ? NotAChildResult() : Element::SetParent(parent); }

void WindowBase::Invalidate(const Rect* rect) { InvalidateClientRect(rect); }
