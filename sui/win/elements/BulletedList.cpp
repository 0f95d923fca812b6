/*
 * Lays out its children as a vertical stack and draws a bullet in a column beside each shown
 * child. Measure first calls MeasureBullets, which counts the shown children and sizes the bullet
 * column from the bullet text, the bullet image or both. Measure and Arrange then stack the
 * children to the right of that column, each at least one bullet high. Paint draws each bullet at
 * the arranged top of its child before painting the children. The bullet font is built lazily by
 * BulletFont and cached in font_ until FontChanged drops it. Bullet texts are cached in
 * bulletTexts_, which MeasureBullets clears on every pass.
 */
#include "sui/win/elements/BulletedList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "sui/core/EnumTables.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/elements/ElementFont.h"

SUI_DEFINE_ELEMENT_TYPE(BulletedList, MultiChildPanel, u"BulletedList")

namespace {

// The "Symbol" face draws this character as a round bullet.
constexpr char16_t kDefaultBullet[] = u"\u00B7";
// BulletFont uses this face only when there is no format and the bullet has no face of its own.
constexpr const WCHAR* kBulletFace = u"Symbol";
// A bullet before an item whose own Disabled is set is faded.
constexpr uint8_t kDisabledItemOpacity = 64;

// Built once, on first use. SetProperty and GetProperty give names missing from these rows to
// MultiChildPanel.
const PropertyTable<BulletedList>& BulletedListProperties() {
    using B = BulletedList;
    static const PropertyRow<BulletedList> rows[] = {
        Property<LengthValue, B, &B::SetPaddingBetweenChildren, &B::GetPaddingBetweenChildren>(u"PaddingBetweenChildren"),
        Property<LengthValue, B, &B::SetBulletTextPadding, &B::GetBulletTextPadding>(u"BulletTextPadding"),
        Property<EnumValue<kHorizontalAlignmentNames>, B, &B::SetBulletHorizontalAlignment,
                 &B::GetBulletHorizontalAlignment>(u"BulletHorizontalAlignment"),
        Property<TextValue, B, &B::SetBulletImageId, &B::GetBulletImageId>(u"BulletImageId"),
        Property<TextValue, B, &B::SetBulletFormat, &B::GetBulletFormat>(u"BulletFormat"),
        Property<BooleanValue, B, &B::SetShowBulletForSingleChild, &B::GetShowBulletForSingleChild>(
            u"ShowBulletForSingleChild"),
        Property<TextValue, B, &B::SetBulletFontName, &B::GetBulletFontName>(u"BulletFontName"),
        Property<FloatValue, B, &B::SetBulletFontSize, &B::GetBulletFontSize>(u"BulletFontSize"),
        Property<EnumValue<kFontWeightNames>, B, &B::SetBulletFontWeight, &B::GetBulletFontWeight>(u"BulletFontWeight"),
        Property<BooleanValue, B, &B::SetBulletItalic, &B::GetBulletItalic>(u"BulletItalic"),
        Property<BooleanValue, B, &B::SetBulletUnderline, &B::GetBulletUnderline>(u"BulletUnderline"),
        Property<ColorValue, B, &B::SetBulletColor, &B::GetBulletColor>(u"BulletColor"),
        Property<ColorValue, B, &B::SetDisabledBulletColor, &B::GetDisabledBulletColor>(u"DisabledBulletColor"),
        Property<ColorValue, B, &B::SetHighlightedBulletColor, &B::GetHighlightedBulletColor>(u"HighlightedBulletColor"),
    };
    static const PropertyTable<BulletedList> table(rows);
    return table;
}

// A '#' that is not the first of a "##" pair numbers the items.
bool FormatNumbersItems(const SuiString& format) {
    const WCHAR* text = format.c_str();
    for (int i = 0; text[i]; ++i) {
        if (text[i] != u'#') continue;
        // Reading text[i + 1] stays within the string because text[i] is not the terminator. "#."
        // gives true, "##" gives false, and in "###" the pair is skipped and the third '#' gives
        // true.
        if (text[i + 1] != u'#') return true;
        ++i;
    }
    return false;
}

}  // namespace

Element* BulletedList::Create() { return new (std::nothrow) BulletedList; }

int BulletedList::SetProperty(const WCHAR* name, const WCHAR* value) {
    return BulletedListProperties().Set(*this, name, value, [&] { return MultiChildPanel::SetProperty(name, value); });
}

int BulletedList::EnumeratePropertyNames(NameList& names) {
    BulletedListProperties().Enumerate(names);
    // The list's own names come first, then the inherited ones.
    return MultiChildPanel::EnumeratePropertyNames(names);
}

bool BulletedList::GetProperty(const WCHAR* name, SuiString& value) {
    return BulletedListProperties().Get(*this, name, value, [&] { return MultiChildPanel::GetProperty(name, value); });
}

int BulletedList::SetLayoutLength(Length& field, Length value) {
    // An unchanged length leaves layout and paint alone.
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int BulletedList::SetBulletHorizontalAlignment(int32_t alignment) {
    // Alignment only moves the bullet within its column, so a repaint is enough and layout stays
    // as it is.
    if (bulletAlignment_ != alignment) Invalidate(nullptr);
    bulletAlignment_ = alignment;
    return kSuiOk;
}

int BulletedList::SetBulletFormat(const WCHAR* format) {
    // A null format counts as empty, so null and "" compare equal here.
    if (format_.Equals(format ? format : u"")) return kSuiOk;
    format_ = SuiString(format ? format : u"");
    formatHasNumber_ = FormatNumbersItems(format_);
    // The format decides whether BulletFont puts in the default face, and it changes the texts and
    // their sizes, so the font is dropped and layout redone.
    return FontChanged();  // an empty format changes the default face too
}

int BulletedList::SetBulletImageId(const WCHAR* id) {
    if (imageId_.Equals(id ? id : u"")) return kSuiOk;
    imageId_ = SuiString(id ? id : u"");
    // A failure to store the id in the image reference is reported as out of memory.
    if (!image_.Set(imageId_.c_str())) return kSuiOutOfMemory;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int BulletedList::SetShowBulletForSingleChild(bool on) {
    if (showForSingleChild_ == on) return kSuiOk;
    showForSingleChild_ = on;
    // Only with exactly one shown item does this flag decide whether bullets show, so only then
    // does the column width change. The count is the one from the last measure.
    if (visibleChildCount_ == 1) {
        InvalidateLayout();
        Invalidate(nullptr);
    }
    return kSuiOk;
}

// ---- The bullet's font --------------------------------------------------------------------------

int BulletedList::FontChanged() {
    // The next BulletFont call rebuilds the font from the current descriptions.
    font_.Release();
    fontHeld_ = false;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int BulletedList::SetBulletFontName(const WCHAR* face) {
    // The face passes through SuiApplyFontNameOverride before it is stored.
    if (!bulletFont_.SetFace(SuiApplyFontNameOverride(face))) return kSuiOutOfMemory;
    return FontChanged();
}

const WCHAR* BulletedList::GetBulletFontName() const {
    // Returns the bullet's own face when it has one. Otherwise the list's face is resolved into
    // resolvedFace_, which keeps the returned text alive after the call, until the next call
    // replaces it.
    if (bulletFont_.HasAll(FontDescription::kFace)) return bulletFont_.GetFace();
    FontDescription resolved;
    ResolveFont(resolved, FontDescription::kFace);
    resolvedFace_ = SuiString(resolved.GetFace());
    return resolvedFace_.c_str();
}

int BulletedList::SetBulletFontSize(float points) {
    // NaN and infinite sizes are refused before anything is stored.
    if (!std::isfinite(points)) return kSuiInvalidValue;
    bulletFont_.SetSize(SuiApplyMinimumFontSize(points));
    return FontChanged();
}

float BulletedList::GetBulletFontSize() const {
    if (bulletFont_.HasAll(FontDescription::kSize)) return bulletFont_.GetSize();
    FontDescription resolved;
    ResolveFont(resolved, FontDescription::kSize);
    return resolved.GetSize();
}

int BulletedList::SetBulletFontWeight(int32_t weight) {
    bulletFont_.SetWeight(weight);
    return FontChanged();
}

int32_t BulletedList::GetBulletFontWeight() const {
    if (bulletFont_.HasAll(FontDescription::kWeight)) return bulletFont_.GetWeight();
    FontDescription resolved;
    ResolveFont(resolved, FontDescription::kWeight);
    return resolved.GetWeight();
}

int BulletedList::SetBulletItalic(bool on) {
    bulletFont_.SetItalic(on);
    return FontChanged();
}

bool BulletedList::GetBulletItalic() const {
    if (bulletFont_.HasAll(FontDescription::kItalic)) return bulletFont_.GetItalic();
    FontDescription resolved;
    ResolveFont(resolved, FontDescription::kItalic);
    return resolved.GetItalic();
}

int BulletedList::SetBulletUnderline(bool on) {
    bulletFont_.SetUnderline(on);
    return FontChanged();
}

bool BulletedList::GetBulletUnderline() const {
    if (bulletFont_.HasAll(FontDescription::kUnderline)) return bulletFont_.GetUnderline();
    FontDescription resolved;
    ResolveFont(resolved, FontDescription::kUnderline);
    return resolved.GetUnderline();
}

int BulletedList::SetBulletColor(Color color) {
    // Colours are not font attributes, so the font is kept and only a repaint follows.
    bulletFont_.SetTextColor(color);
    Invalidate(nullptr);
    return kSuiOk;
}

Color BulletedList::GetBulletColor() const {
    return bulletFont_.HasAll(FontDescription::kTextColor) ? bulletFont_.GetTextColor() : GetTextColor();
}

int BulletedList::SetDisabledBulletColor(Color color) {
    bulletFont_.SetDisabledTextColor(color);
    Invalidate(nullptr);
    return kSuiOk;
}

Color BulletedList::GetDisabledBulletColor() const {
    return bulletFont_.HasAll(FontDescription::kDisabledTextColor) ? bulletFont_.GetDisabledTextColor()
                                                                    : GetDisabledTextColor();
}

int BulletedList::SetHighlightedBulletColor(Color color) {
    bulletFont_.SetHighlightedTextColor(color);
    Invalidate(nullptr);
    return kSuiOk;
}

Color BulletedList::GetHighlightedBulletColor() const {
    return bulletFont_.HasAll(FontDescription::kHighlightedTextColor) ? bulletFont_.GetHighlightedTextColor()
                                                                       : GetHighlightedTextColor();
}

// Only a single known bit matches a case; any other value, a mix of bits included, returns with
// nothing changed.
void BulletedList::ResetBulletFontAttribute(uint32_t bit) {
    switch (bit) {
        case FontDescription::kFace: bulletFont_.ClearFace(); break;
        case FontDescription::kSize: bulletFont_.ClearSize(); break;
        case FontDescription::kWeight: bulletFont_.ClearWeight(); break;
        case FontDescription::kItalic: bulletFont_.ClearItalic(); break;
        case FontDescription::kUnderline: bulletFont_.ClearUnderline(); break;
        case FontDescription::kTextColor: bulletFont_.ClearTextColor(); break;
        case FontDescription::kDisabledTextColor: bulletFont_.ClearDisabledTextColor(); break;
        case FontDescription::kHighlightedTextColor: bulletFont_.ClearHighlightedTextColor(); break;
        default: return;
    }
    // Clearing a font attribute rebuilds the font and redoes layout; clearing a colour only
    // repaints.
    if (bit & FontDescription::kFontBits) FontChanged();
    else Invalidate(nullptr);
}

HFONT BulletedList::BulletFont() {
    if (!fontHeld_) {
        FontDescription description;
        // Starts from the list's own resolved font, lays over it each attribute the bullet sets,
        // and then, for the default bullet, swaps in the Symbol face even over the list's own
        // face.
        ResolveFont(description, FontDescription::kFontBits);
        description.TakeFrom(bulletFont_, FontDescription::kFontBits);
        if (format_.IsEmpty() && !bulletFont_.HasAll(FontDescription::kFace)) description.SetFace(kBulletFace);
        font_.SetFromDescription(description);
        fontHeld_ = true;
    }
    return font_.GetHandle();
}

void BulletedList::OnFontChanged() {
    MultiChildPanel::OnFontChanged();
    FontChanged();
}

void BulletedList::OnTextColorChanged() {
    MultiChildPanel::OnTextColorChanged();
    Invalidate(nullptr);
}

// ---- Layout -------------------------------------------------------------------------------------

BitmapRef* BulletedList::BulletImage() {
    // With no id the lookup is skipped. A reference that does not resolve, or resolves to no
    // handle, also gives null, so callers fall back to text.
    if (imageId_.IsEmpty()) return nullptr;
    BitmapRef* bitmap = image_.Resolve(this);
    return bitmap && bitmap->GetHandle() ? bitmap : nullptr;
}

SuiString BulletedList::BulletText(int index) {
    // Without a numbering '#', every item has the same text, so all share index 0 and one cache
    // entry.
    if (!formatHasNumber_) index = 0;
    if (index < 0) return SuiString();
    // An empty cache entry counts as not yet built, so an empty text is built again on each call.
    if (static_cast<size_t>(index) < bulletTexts_.size() && !bulletTexts_[static_cast<size_t>(index)].IsEmpty())
        return bulletTexts_[static_cast<size_t>(index)];
    const WCHAR* format = format_.IsEmpty() ? kDefaultBullet : format_.c_str();
    SuiString text;
    for (int i = 0; format[i]; ++i) {
        if (format[i] == u'#' && format[i + 1] == u'#') {
            text.Append(u"#");
            ++i;
        } else if (format[i] == u'#') {
            SuiString number;
            // The number is index + 1, widened so that the largest index cannot overflow. Format
            // "#." gives "3." for index 2.
            number.Format(u"%1!d!", static_cast<int64_t>(index) + 1);
            text.Append(number.c_str());
        } else {
            const WCHAR unit[2] = {format[i], 0};
            text.Append(unit);
        }
    }
    // Growing the vector leaves the skipped entries empty until their own texts are built.
    if (bulletTexts_.size() <= static_cast<size_t>(index)) bulletTexts_.resize(static_cast<size_t>(index) + 1);
    bulletTexts_[static_cast<size_t>(index)] = text;
    return text;
}

void BulletedList::MeasureBullets() {
    // Everything is reset first, so a collapsed list ends with no column, no bullet height and no
    // shown items.
    bulletColumnWidth_ = bulletHeight_ = visibleChildCount_ = 0;
    bulletTexts_.clear();
    if (IsEffectivelyCollapsed()) return;
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i); child && !child->IsEffectivelyCollapsed()) ++visibleChildCount_;
    // ShowsBullets depends on the count just taken.
    if (!ShowsBullets()) return;
    MeasuringDc dc(GetHostHwnd());
    BitmapRef* image = BulletImage();
    const Size imageSize = image ? image->GetSize() : Size{};
    Size bullet{};
    // The image alone sets the size only when there is no format. With a format, the text is
    // measured and the box grows to cover the image too.
    if (format_.IsEmpty() && image) {
        bullet = imageSize;
    } else {
        HFONT font = BulletFont();
        // Numbered texts differ in width ("9." against "10."), so every shown item's text is
        // measured; a fixed text needs one. Without a measuring DC no text is measured and the
        // text size stays zero.
        const int measured = formatHasNumber_ ? visibleChildCount_ : 1;
        for (int k = 0; k < measured && dc.Get(); ++k) {
            const Size size = MeasureText(dc.Get(), BulletText(k).c_str(), font, 0, IsRightToLeft());
            bullet.width = std::max(bullet.width, size.width);
            bullet.height = std::max(bullet.height, size.height);
        }
        bullet.width = std::max(bullet.width, imageSize.width);
        bullet.height = std::max(bullet.height, imageSize.height);
    }
    // The column holds the bullet plus the padding: a 7-pixel bullet with 9 pixels of padding
    // gives 16.
    bulletColumnWidth_ = SaturatePixels(int64_t{bullet.width} + LengthToPixels(bulletTextPadding_));
    bulletHeight_ = bullet.height;
}

void BulletedList::Measure(Size available) {
    MeasureBullets();
    if (MeasureCollapsed()) return;
    Size offered = DeflateByInnerPadding(ConstrainAvailableSize(available));
    // Children are offered the width left over after the bullet column.
    offered.width = std::max(0, offered.width - bulletColumnWidth_);
    offered.ClampToZero();
    const int64_t gap = LengthToPixels(gap_);
    int64_t height = 0, width = 0;
    int shown = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child) continue;
        // Every child is measured, collapsed ones too; only the children that are shown after
        // measuring count.
        child->Measure(offered);
        if (child->IsEffectivelyCollapsed()) continue;
        ++shown;
        const Size desired = child->GetDesiredSize();
        // Each item is at least one bullet high, so a child shorter than the bullet takes the
        // bullet's height.
        const int64_t itemHeight = std::max<int64_t>(desired.height, bulletHeight_);
        height += itemHeight;
        width = std::max<int64_t>(width, desired.width);
        // Later children are offered only the height still left: 100 offered, a 30-pixel item and
        // a gap of 5 leave 65.
        offered.height = SaturatePixels(std::max<int64_t>(0, offered.height - itemHeight - gap));
    }
    // Gaps fall only between shown items, so three items with a gap of 5 add 10.
    if (shown > 1) height += (shown - 1) * gap;
    width += bulletColumnWidth_;
    SetDesiredSize(ConstrainDesiredSize(InflateByInnerPadding(Size{SaturatePixels(width), SaturatePixels(height)})));
}

void BulletedList::Arrange(const Rect& rect) {
    SetBounds(rect);
    const Rect border = GetBorderRect();
    const Rect inner = GetInnerPadding();
    // The width left for children after the padding and the bullet column; the same column appears
    // in Measure and Paint.
    const int64_t available = std::max<int64_t>(0, int64_t{border.Width()} - inner.left - bulletColumnWidth_ - inner.right);
    int64_t remaining = std::max<int64_t>(0, int64_t{border.Height()} - inner.top - inner.bottom);
    const int64_t gap = LengthToPixels(gap_);
    int64_t content = 0;
    int shown = 0, fills = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child || child->IsEffectivelyCollapsed()) continue;
        ++shown;
        if (child->GetFillVertical()) ++fills;
        // This first pass totals the block's height by the same rule as Measure, so that the spare
        // height can be shared out below.
        content += std::max<int64_t>(child->GetDesiredSize().height, bulletHeight_);
    }
    if (shown > 1) content += (shown - 1) * gap;
    int64_t extra = std::max<int64_t>(0, remaining - content);
    int64_t top = int64_t{border.top} + inner.top;
    // The block moves only when no child fills the height: value 1 moves it down by half the spare
    // height, 2 by all of it, and any other value keeps it at the top.
    if (fills == 0) top += GetVerticalAlignment() == 1 ? extra / 2 : GetVerticalAlignment() == 2 ? extra : 0;
    const int64_t left = int64_t{border.left} + inner.left + bulletColumnWidth_;
    for (int i = 0; i < GetChildCount(); ++i) {
        Element* child = GetChild(i);
        if (!child) continue;
        if (child->IsEffectivelyCollapsed()) {
            // A collapsed child gets an empty rectangle at the current position and takes no
            // space.
            child->Arrange(Rect{SaturatePixels(left), SaturatePixels(top), SaturatePixels(left), SaturatePixels(top)});
            continue;
        }
        const Size desired = child->GetDesiredSize();
        int64_t x = left, width = available;
        if (!child->GetFillHorizontal()) {
            width = std::min<int64_t>(desired.width, available);
            const int64_t free = available - width;
            // A child that does not fill the width gets its desired width, capped at the space
            // available, and is placed within that space by the same values 1 and 2.
            x += GetHorizontalAlignment() == 1 ? free / 2 : GetHorizontalAlignment() == 2 ? free : 0;
        }
        // An item is never taller than the height still left.
        int64_t height = std::min<int64_t>(std::max<int64_t>(desired.height, bulletHeight_), remaining);
        if (child->GetFillVertical() && fills > 0) {
            // Spare height is split among the filling children, and the last one takes what
            // division leaves: 10 spare over 3 gives 3, 3 and 4.
            const int64_t share = extra / fills;
            height += share;
            extra -= share;
            --fills;
        }
        int64_t childLeft = x, childRight = x + width;
        if (IsRightToLeft()) {
            // Mirrors x within the border. With a border from 0 to 200, x 20 and width 50 give 130
            // to 180.
            childLeft = int64_t{border.left} + border.right - (x + width);
            childRight = int64_t{border.left} + border.right - x;
        }
        child->Arrange(Rect{SaturatePixels(childLeft), SaturatePixels(top), SaturatePixels(childRight), SaturatePixels(top + height)});
        remaining = std::max<int64_t>(0, remaining - height);
        top += height;
        // The gap is cut to the height left, so top and remaining never run past the content area.
        const int64_t step = std::min(remaining, gap);
        top += step;
        remaining -= step;
    }
}

void BulletedList::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    if (!PaintBackground(dc, clip)) return;
    // Bit 1 of flags asks for the highlighted look.
    const bool highlighted = (flags & 1) != 0;
    if (ShowsBullets()) {
        // A highlighted look wins over a disabled one, and a disabled one over the normal colour.
        const Color color = highlighted ? GetHighlightedBulletColor() : IsEffectivelyDisabled() ? GetDisabledBulletColor() : GetBulletColor();
        const Color disabledColor = GetDisabledBulletColor();
        const Rect border = GetBorderRect();
        const Rect inner = GetInnerPadding();
        Rect content = border;
        content.Deflate(inner);
        content.Normalize();
        // The bullet gets the column minus its padding; in right-to-left layout that part is
        // mirrored to the right edge of the border.
        const int bulletWidth = std::max(0, bulletColumnWidth_ - LengthToPixels(bulletTextPadding_));
        int columnLeft = content.left, columnRight = std::min(AddPixels(content.left, bulletWidth), content.right);
        if (IsRightToLeft()) {
            const Rect mirrored = MirroredWithin(Rect{columnLeft, 0, columnRight, 0}, border);
            columnLeft = mirrored.left;
            columnRight = mirrored.right;
        }
        BitmapRef* image = BulletImage();
        HFONT font = (!image || !format_.IsEmpty()) ? BulletFont() : nullptr;
        int item = 0;
        for (int i = 0; i < GetChildCount(); ++i) {
            Element* child = GetChild(i);
            if (!child || child->IsEffectivelyCollapsed()) continue;
            // Counts only shown children, and before the clip test, so numbers skip collapsed
            // items and stay right when some bullets are skipped.
            const int index = item++;
            // The bullet takes its child's arranged top, so bullet and item start on the same
            // line; it is one bullet high, cut at the content bottom.
            const int top = child->GetBounds().top;
            const Rect bullet{columnLeft, top, columnRight, std::min(AddPixels(top, bulletHeight_), content.bottom)};
            if (clip && !bullet.Intersects(clip)) continue;
            const bool itemDisabled = child->GetDisabled();
            // The image is stretched into the bullet box; an item whose own Disabled is set gets
            // opacity 64 instead of 255.
            if (image) image->Draw(dc, bullet, kStretchNineGrid, kStretchNineGrid, itemDisabled ? kDisabledItemOpacity : 255);
            // Text is drawn when there is no image, or over the image when there is a format.
            if (!image || !format_.IsEmpty()) {
                TextDrawRequest request;
                request.dc = dc;
                const SuiString text = BulletText(index);
                request.text = text.c_str();
                request.font = font;
                // Disabled items use the disabled colour even while the list is highlighted.
                request.textColor = itemDisabled ? disabledColor : color;
                request.horizontal = bulletAlignment_;
                request.vertical = kAlignMiddle;
                request.rightToLeft = IsRightToLeft();
                request.rect = bullet;
                DrawTextInRect(request);
            }
        }
    }
    // Children paint after the bullets.
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->Paint(dc, clip, flags);
}
