// The registrations of the cross-fading panels, speech bubbles, tooltips and progress bars, and
// what the element base and the window host ask of them.
#include "sui/win/core/ElementTypes.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/Seams.h"
#include "sui/win/elements/FadePanels.h"
#include "sui/win/elements/ProgressBar.h"
#include "sui/win/elements/SpeechBubble.h"
#include "sui/win/elements/SuiElements.h"
#include "sui/win/elements/ToolTipWindow.h"

namespace {

// The progress callbacks below call through this result directly, with no check of their own.
ProgressBar* AsProgressBar(Element* element) { return element->As<ProgressBar>(); }

}  // namespace

// Every registration is attempted even after one fails, and the result is true only when all five
// succeed; the tooltip window factory and the progress callbacks are handed over whatever the
// result.
bool RegisterFadeTipAndProgressElements() {
    bool ok = true;
    ok &= RegisterElementType(u"ProgressBar", ProgressBar::StaticTypeId(), &ProgressBar::Create, false);
    ok &= RegisterElementType(u"ToolTip", ToolTip::StaticTypeId(), &ToolTip::Create, false);
    ok &= RegisterElementType(u"CrossFadePanel", CrossFadePanel::StaticTypeId(), &CrossFadePanel::Create, false);
    ok &= RegisterElementType(u"SlideShowPanel", SlideShowPanel::StaticTypeId(), &SlideShowPanel::Create, false);
    ok &= RegisterElementType(u"SpeechBubble", SpeechBubble::StaticTypeId(), &SpeechBubble::Create, false);
    SetToolTipWindowFactory(&ToolTipWindow::Make);
    SetToolTipWindowTypeId(&ToolTipWindow::StaticTypeId);
    // The lambdas capture nothing, so each callback carries no state from this function and works
    // on whichever element it is given.
    ProgressTarget progress;
    progress.typeId = &ProgressBar::StaticTypeId;
    progress.setProgress = [](Element* element, int32_t value) { return AsProgressBar(element)->SetProgress(value); };
    progress.setRange = [](Element* element, int32_t value) { return AsProgressBar(element)->SetProgressRange(value); };
    progress.getProgress = [](Element* element) { return AsProgressBar(element)->GetProgress(); };
    SetProgressTarget(progress);
    return ok;
}
