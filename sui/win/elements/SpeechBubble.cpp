/*
 * Draws a speech bubble around at most one child element: a bubble image cut into corners, edges
 * and a centre, plus an arrow image set into one edge at ArrowOffset. Measure and Arrange reserve
 * ArrowRoom, the depth by which the arrow reaches past the bubble's edge, on the arrow's side.
 * They size the body between the child's size and one bubble frame and store it in body_.
 * DrawBubble and HitTest both work from body_, so Arrange must run before either. With
 * HasHoverState each image holds two frames side by side, the second drawn while the mouse is over
 * the element.
 */
#include "sui/win/elements/SpeechBubble.h"

#include <algorithm>
#include <new>

#include "sui/core/EnumTables.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/LengthScaling.h"

SUI_DEFINE_ELEMENT_TYPE(SpeechBubble, Element, u"SpeechBubble")

namespace {

// Built once on first use; names not in the table go to the Element fallback passed in by the
// callers below.
const PropertyTable<SpeechBubble>& SpeechBubbleProperties() {
    using S = SpeechBubble;
    static const PropertyRow<SpeechBubble> rows[] = {
        Property<EnumValue<kArrowPlacementNames>, S, &S::SetArrowPlacement, &S::GetArrowPlacement>(u"ArrowPlacement"),
        Property<TextValue, S, &S::SetBubbleImageId, &S::GetBubbleImageId>(u"BubbleImageId"),
        Property<TextValue, S, &S::SetArrowImageId, &S::GetArrowImageId>(u"ArrowImageId"),
        Property<LengthValue, S, &S::SetArrowOffset, &S::GetArrowOffset>(u"ArrowOffset"),
        Property<BooleanValue, S, &S::SetHasHoverState, &S::GetHasHoverState>(u"HasHoverState"),
    };
    static const PropertyTable<SpeechBubble> table(rows);
    return table;
}

bool IsVerticalEdge(int32_t placement) {
    return placement == SpeechBubble::kLeft || placement == SpeechBubble::kRight;
}

// Stretches one source rectangle of the bubble or arrow image over a destination; empty pieces
// are skipped.
void DrawBubblePiece(BitmapRef* bitmap, HDC dc, const Rect& destination, const Rect& source, bool stretched) {
    if (destination.IsEmpty() || source.IsEmpty()) return;
    // Corners and the arrow keep their pixel size, while edges and the centre are stretched from a
    // one-pixel strip or pixel.
    const int mode = stretched ? kStretchStretch : kStretchCenter;
    bitmap->DrawPart(dc, destination, source, mode, mode, 255);
}

}  // namespace

Element* SpeechBubble::Create() { return new (std::nothrow) SpeechBubble; }

// Only a child still attached is deleted here; one taken out with RemoveChild is not.
SpeechBubble::~SpeechBubble() { delete child_; }

int SpeechBubble::SetProperty(const WCHAR* name, const WCHAR* value) {
    return SpeechBubbleProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int SpeechBubble::EnumeratePropertyNames(NameList& names) {
    SpeechBubbleProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool SpeechBubble::GetProperty(const WCHAR* name, SuiString& value) {
    return SpeechBubbleProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// ---- Properties --------------------------------------------------------------------------------

int SpeechBubble::SetArrowPlacement(int32_t placement) {
    // Rejects values outside kNone..kBottom; an unchanged value returns without a relayout.
    if (placement < kNone || placement > kBottom) return kSuiInvalidValue;
    if (placement_ == placement) return kSuiOk;
    placement_ = placement;
    InvalidateLayout();
    return kSuiOk;
}

namespace {
// A null id counts as empty. The text is copied and the image set before field changes, so on
// kSuiOutOfMemory field keeps its old text.
int SetBubbleImageText(SuiString& field, ImageReference& image, const WCHAR* id) {
    if (field.Equals(id ? id : u"")) return kSuiOk;
    SuiString text;
    if (!text.Assign(id ? id : u"") || !image.Set(text.c_str())) return kSuiOutOfMemory;
    field = std::move(text);
    return kSuiOk;
}
}  // namespace

int SpeechBubble::SetBubbleImageId(const WCHAR* id) {
    if (bubbleId_.Equals(id ? id : u"")) return kSuiOk;
    int result = SetBubbleImageText(bubbleId_, bubble_, id);
    // Image sizes feed ArrowRoom, Measure and Arrange, hence the relayout.
    if (result == kSuiOk) InvalidateLayout();
    return result;
}

int SpeechBubble::SetArrowImageId(const WCHAR* id) {
    if (arrowId_.Equals(id ? id : u"")) return kSuiOk;
    int result = SetBubbleImageText(arrowId_, arrow_, id);
    if (result == kSuiOk) InvalidateLayout();
    return result;
}

int SpeechBubble::SetArrowOffset(Length offset) {
    if (arrowOffset_ == offset) return kSuiOk;
    arrowOffset_ = offset;
    InvalidateLayout();
    return kSuiOk;
}

int SpeechBubble::SetHasHoverState(bool hasHoverState) {
    if (hasHoverState_ == hasHoverState) return kSuiOk;
    hasHoverState_ = hasHoverState;
    Invalidate(nullptr);
    return kSuiOk;
}

// ---- The child ---------------------------------------------------------------------------------

int SpeechBubble::AddChild(Element* child) {
    // A null child is ignored, a second child is refused with kSuiOnlyOneChild, and a failed
    // SetParent leaves the bubble without a child.
    if (!child) return kSuiOk;
    if (child_) return kSuiOnlyOneChild;
    int result = child->SetParent(this);
    if (result != kSuiOk) return result;
    child->SetHostWindow(GetHostHwnd());
    child_ = child;
    InvalidateLayout();
    return kSuiOk;
}

Element* SpeechBubble::RemoveChild(int index) {
    // Only index 0 exists. The child is detached from host window and parent and handed back, so
    // the caller now owns it.
    if (index != 0 || !child_) return nullptr;
    Element* child = child_;
    child_ = nullptr;
    child->SetHostWindow(nullptr);
    child->SetParent(nullptr);
    InvalidateLayout();
    return child;
}

void SpeechBubble::OnHostWindowChanged() {
    if (child_) child_->SetHostWindow(GetHostHwnd());
}

void SpeechBubble::OnMouseEnter() {
    hovered_ = true;
    // hovered_ is always tracked, but a repaint matters only when the images carry a hover frame.
    if (hasHoverState_) Invalidate(nullptr);
}

void SpeechBubble::OnMouseLeave() {
    hovered_ = false;
    if (hasHoverState_) Invalidate(nullptr);
}

// ---- Layout ------------------------------------------------------------------------------------

BitmapRef* SpeechBubble::Resolved(ImageReference& image) {
    BitmapRef* bitmap = image.Resolve(this);
    // An image that does not resolve or has no bitmap handle counts as absent, so its sizes are
    // zero and drawing is skipped.
    return bitmap && bitmap->GetHandle() ? bitmap : nullptr;
}

Size SpeechBubble::FrameSize(ImageReference& image) {
    BitmapRef* bitmap = Resolved(image);
    if (!bitmap) return Size{};
    Size size = bitmap->GetSize();
    // With a hover state the two frames sit side by side, so a 40 by 20 bitmap gives a 20 by 20
    // frame.
    if (hasHoverState_) size.width /= 2;
    return size;
}

int SpeechBubble::ArrowRoom() {
    if (placement_ == kNone) return 0;
    const Size b = FrameSize(bubble_), a = FrameSize(arrow_);
    // The arrow's depth beyond half the bubble frame. For example, a 20 by 20 frame and a 16 wide
    // left arrow give 16 - 10 = 6 pixels, and an arrow no deeper than half the frame gives 0.
    return IsVerticalEdge(placement_) ? std::max(0, a.width - b.width / 2) : std::max(0, a.height - b.height / 2);
}

void SpeechBubble::Measure(Size available) {
    if (MeasureCollapsed()) return;
    const int room = ArrowRoom();
    const Size b = FrameSize(bubble_), a = FrameSize(arrow_);
    Size offered = ConstrainAvailableSize(available);
    // The child is offered what is left after the arrow's room on the arrow's axis.
    if (IsVerticalEdge(placement_)) offered.width = std::max(0, offered.width - room);
    else if (placement_ != kNone) offered.height = std::max(0, offered.height - room);
    Size content;
    if (child_) {
        child_->Measure(offered);
        content = child_->GetDesiredSize();
    }
    // The room is added back. Along the arrow's edge the size is at least the bubble frame plus
    // the arrow, which DrawBubble needs to fit the arrow between two corners.
    if (IsVerticalEdge(placement_)) {
        content.width += room;
        content.height = std::max(content.height, b.height + a.height);
    } else if (placement_ != kNone) {
        content.height += room;
        content.width = std::max(content.width, b.width + a.width);
    }
    SetDesiredSize(ConstrainDesiredSize(content));
}

void SpeechBubble::Arrange(const Rect& rect) {
    SetBounds(rect);
    const int room = ArrowRoom();
    Rect body = GetBorderRect();
    // The body is the border rect less the arrow's room on the arrow's side.
    if (placement_ == kLeft) body.left += room;
    if (placement_ == kTop) body.top += room;
    if (placement_ == kRight) body.right -= room;
    if (placement_ == kBottom) body.bottom -= room;
    body.Normalize();
    Size s;
    // A missing or collapsed child leaves s at zero, so the body shrinks to one bubble frame.
    if (child_ && !child_->IsEffectivelyCollapsed()) {
        s = child_->GetDesiredSize();
        if (child_->GetFillHorizontal()) s.width = body.Width();
        if (child_->GetFillVertical()) s.height = body.Height();
    }
    const Size b = FrameSize(bubble_);
    // The body is no larger than the rect, so both slacks below are never negative.
    s.width = std::min(std::max(s.width, b.width), body.Width());
    s.height = std::min(std::max(s.height, b.height), body.Height());
    const int offset = LengthToPixels(arrowOffset_);
    const int slackX = body.Width() - s.width, slackY = body.Height() - s.height;
    int left = body.left, top = body.top;
    // Along the arrow's edge the body is centred on ArrowOffset but kept within the slack, and
    // across it the body hugs the arrow side. A 200 wide rect, an 80 wide body and an offset of 60
    // with a top arrow give left += min(120, max(0, 60 - 40)) = 20. With no arrow the body is
    // centred both ways.
    if (placement_ == kRight) left = body.right - s.width;
    else if (placement_ == kTop || placement_ == kBottom) left += std::min(slackX, std::max(0, offset - s.width / 2));
    else if (placement_ == kNone) left += slackX / 2;
    if (placement_ == kBottom) top = body.bottom - s.height;
    else if (IsVerticalEdge(placement_)) top += std::min(slackY, std::max(0, offset - s.height / 2));
    else if (placement_ == kNone) top += slackY / 2;
    // The child is arranged into exactly this rect, which drawing and hit testing also use.
    body_ = Rect{left, top, left + s.width, top + s.height};
    if (child_) child_->Arrange(body_);
}

// ---- Painting and the mouse --------------------------------------------------------------------

void SpeechBubble::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    const Rect border = GetBorderRect();
    if (!border.Intersects(clip)) return;
    // Clipping to the border rect keeps the arrow, which reaches outside body_, inside the
    // element.
    ClipScope clipped(dc, ToRECT(border));
    DrawBubble(dc);
    if (child_) child_->Paint(dc, clip, flags);
}

void SpeechBubble::DrawBubble(HDC dc) {
    BitmapRef* bubble = Resolved(bubble_);
    if (!bubble) return;
    const Size whole = bubble->GetSize();
    const Size b = FrameSize(bubble_);
    const Rect c = body_;
    // Nothing is drawn when body_ is narrower or shorter than the whole bitmap, both hover frames
    // included.
    if (c.Width() < whole.width || c.Height() < whole.height) return;
    const int hw = b.width / 2, hh = b.height / 2;
    // bo and ao are the source x of the hover frame in each bitmap.
    const int bo = hasHoverState_ && hovered_ ? b.width : 0;
    BitmapRef* arrow = Resolved(arrow_);
    const Size a = FrameSize(arrow_);
    const int ao = hasHoverState_ && hovered_ ? a.width : 0;

    // The arrow's place along its edge, or none when it does not fit.
    int32_t placement = arrow ? placement_ : kNone;
    const bool vertical = IsVerticalEdge(placement);
    const int middle = vertical ? c.Height() - 2 * hh : c.Width() - 2 * hw;
    const int arrowLength = vertical ? a.height : a.width;
    // The arrow is dropped when its image is missing, when its depth is less than the edge's
    // thickness, or when the edge between the corners is shorter than the arrow.
    if (placement != kNone && ((vertical ? a.width < hw : a.height < hh) || middle < arrowLength)) placement = kNone;
    int pos = 0;
    if (placement != kNone) {
        const Rect border = GetBorderRect();
        const int offset = LengthToPixels(arrowOffset_);
        // pos is the arrow's start along the middle of its edge, centring the arrow on ArrowOffset
        // from the border rect's top or left, then clamped to fit. With border and body top 0, hh
        // 10, arrow height 16 and offset 40, pos = 40 - 8 - 10 = 22, so the arrow spans 32 to 48.
        pos = vertical ? offset + border.top - a.height / 2 - (c.top + hh) : offset + border.left - a.width / 2 - (c.left + hw);
        pos = std::clamp(pos, 0, middle - arrowLength);
    }

    // Corners.
    DrawBubblePiece(bubble, dc, Rect{c.left, c.top, c.left + hw, c.top + hh}, Rect{bo, 0, bo + hw, hh}, false);
    DrawBubblePiece(bubble, dc, Rect{c.right - hw, c.top, c.right, c.top + hh},
                    Rect{bo + b.width - hw, 0, bo + b.width, hh}, false);
    DrawBubblePiece(bubble, dc, Rect{c.left, c.bottom - hh, c.left + hw, c.bottom},
                    Rect{bo, b.height - hh, bo + hw, b.height}, false);
    DrawBubblePiece(bubble, dc, Rect{c.right - hw, c.bottom - hh, c.right, c.bottom},
                    Rect{bo + b.width - hw, b.height - hh, bo + b.width, b.height}, false);

    // Edges, the arrow's one in two segments around the arrow.
    struct Edge {
        int32_t side;
        Rect destination;
        Rect source;
    };
    // Each edge stretches a one-pixel strip of the frame taken just inside its corners.
    const Edge edges[] = {
        {kLeft, Rect{c.left, c.top + hh, c.left + hw, c.bottom - hh}, Rect{bo, hh, bo + hw, hh + 1}},
        {kTop, Rect{c.left + hw, c.top, c.right - hw, c.top + hh}, Rect{bo + hw, 0, bo + hw + 1, hh}},
        {kRight, Rect{c.right - hw, c.top + hh, c.right, c.bottom - hh}, Rect{bo + b.width - hw, hh, bo + b.width, hh + 1}},
        {kBottom, Rect{c.left + hw, c.bottom - hh, c.right - hw, c.bottom}, Rect{bo + hw, b.height - hh, bo + hw + 1, b.height}},
    };
    for (const Edge& edge : edges) {
        if (edge.side != placement) {
            DrawBubblePiece(bubble, dc, edge.destination, edge.source, true);
            continue;
        }
        // The arrow's edge is split into the part before pos and the part after the arrow, and the
        // arrow image fills the gap.
        Rect first = edge.destination, rest = edge.destination;
        Rect at;
        if (vertical) {
            first.bottom = first.top + pos;
            rest.top = first.bottom + a.height;
            // The arrow's inner side lines up with the edge's inner side, so it reaches outward
            // past body_ into the room Arrange left for it.
            const int x = edge.side == kLeft ? c.left + hw - a.width : c.right - hw;
            at = Rect{x, first.bottom, x + a.width, first.bottom + a.height};
        } else {
            first.right = first.left + pos;
            rest.left = first.right + a.width;
            const int y = edge.side == kTop ? c.top + hh - a.height : c.bottom - hh;
            at = Rect{first.right, y, first.right + a.width, y + a.height};
        }
        DrawBubblePiece(bubble, dc, first, edge.source, true);
        DrawBubblePiece(bubble, dc, rest, edge.source, true);
        DrawBubblePiece(arrow, dc, at, Rect{ao, 0, ao + a.width, a.height}, false);
    }

    // The centre from one pixel.
    const int cx = (b.width + 1) / 2 + bo, cy = (b.height + 1) / 2;
    DrawBubblePiece(bubble, dc, Rect{c.left + hw, c.top + hh, c.right - hw, c.bottom - hh}, Rect{cx, cy, cx + 1, cy + 1},
                    true);
}

Element* SpeechBubble::HitTest(POINT point) {
    // Points outside body_, the arrow included, do not hit the bubble, and the child is tried
    // before the bubble itself.
    if (!Element::HitTest(point)) return nullptr;
    if (!body_.Contains(point)) return nullptr;
    if (Element* hit = child_ ? child_->HitTest(point) : nullptr) return hit;
    return this;
}
