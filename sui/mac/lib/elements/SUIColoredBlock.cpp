/*
 * Backs "ColoredBlock" and the two separator lines with a ColoredBlockView. The lines pin their
 * fill flags to their orientation whatever value is set. ApplyColor pushes TextColor into the view
 * at initializeView and updateView, and again when TextColor changes, and skips the write when the
 * view already shows an equal colour.
 */
#include "sui/mac/lib/elements/SUIColoredBlock.h"

#include "sui/core/SuiText.h"
#include "sui/mac/lib/views/ColoredBlockView.h"

namespace {

NSView* ColoredBlockMakeView(NSRect frame) { return new ColoredBlockView(frame); }

}  // namespace

SUIBaseElement::ViewFactory SUIColoredBlock::viewClass() const { return &ColoredBlockMakeView; }

ColoredBlockView* SUIColoredBlock::blockView() const { return dynamic_cast<ColoredBlockView*>(outerContentView()); }

void SUILine::setValueForProperty(const char16_t* text, const char16_t* name) {
    // The given value is discarded for the fill flags. FillVertical "true" on a horizontal line is
    // stored as "false".
    if (StringsEqual(name, u"FillHorizontal")) text = isHorizontal() ? u"true" : u"false";
    else if (StringsEqual(name, u"FillVertical")) text = isHorizontal() ? u"false" : u"true";
    SUIBaseElement::setValueForProperty(text, name);
}

void SUILine::ApplyColor(NSView* view) {
    if (auto* block = dynamic_cast<ColoredBlockView*>(view)) {
        auto* colour = dynamic_cast<NSColor*>(valueForProperty(u"TextColor"));
        const NSColor* shown = block->color();
        // Equal colours, including both null, return without a write or a redisplay.
        if (shown == colour || (shown && colour && shown->isEqual(colour))) return;  // every pass sets it
        block->setColor(colour);
        block->setNeedsDisplay(true);
    }
}

void SUILine::initializeView(NSView* view) {
    SUIColoredBlock::initializeView(view);
    ApplyColor(view);
}

void SUILine::updateView(NSView* view) {
    SUIColoredBlock::updateView(view);
    ApplyColor(view);
}

bool SUILine::handlePropertyChanged(const char16_t* name) {
    // Every other property goes to the base; TextColor is handled here alone.
    if (!StringsEqual(name, u"TextColor")) return SUIColoredBlock::handlePropertyChanged(name);
    ApplyColor(outerContentView());
    return true;
}

SUIDefaults* SUIHorizontalLine::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys(
            {{u"true", u"FillHorizontal"}, {u"false", u"FillVertical"}, {u"darkgrey", u"TextColor"}});
        made->setName(u"HorizontalLine");
        return made;
    }();
    return defaults;
}

SUIDefaults* SUIVerticalLine::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys(
            {{u"true", u"FillVertical"}, {u"false", u"FillHorizontal"}, {u"darkgrey", u"TextColor"}});
        made->setName(u"VerticalLine");
        return made;
    }();
    return defaults;
}
