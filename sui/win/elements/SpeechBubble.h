#pragma once
// A callout around one child: a nine-grid bubble image for the body and, on the chosen edge, an
// arrow image drawn unscaled at ArrowOffset along that edge (from the top of the element for the
// left and right edges, from its left for the top and bottom ones). The element reserves room for
// the part of the arrow that sticks out beyond the bubble's corner, so body and arrow fill it
// together. With HasHoverState both images hold two frames side by side, the second shown while
// the mouse is over the bubble. Only the body takes the mouse: a click on the arrow hits nothing.
#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"

class SpeechBubble : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    enum Placement : int32_t { kNone = 0, kLeft = 1, kTop = 2, kRight = 3, kBottom = 4 };

    static Element* Create();
    ~SpeechBubble() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    Element* HitTest(POINT point) override;
    // One child only: a second one is 7.
    int AddChild(Element* child) override;
    void OnHostWindowChanged() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    Element* GetChild(int index) override { return index == 0 ? child_ : nullptr; }
    int GetChildCount() override { return child_ ? 1 : 0; }
    Element* RemoveChild(int index) override;

    int SetArrowPlacement(int32_t placement);
    int32_t GetArrowPlacement() const { return placement_; }
    int SetBubbleImageId(const WCHAR* id);
    const WCHAR* GetBubbleImageId() const { return bubbleId_.c_str(); }
    int SetArrowImageId(const WCHAR* id);
    const WCHAR* GetArrowImageId() const { return arrowId_.c_str(); }
    int SetArrowOffset(Length offset);
    Length GetArrowOffset() const { return arrowOffset_; }
    int SetHasHoverState(bool hasHoverState);
    bool GetHasHoverState() const { return hasHoverState_; }

    // Where the body is drawn and the child placed (set by Arrange).
    Rect GetBodyRect() const { return body_; }
    bool IsHovered() const { return hovered_; }

private:
    // One frame of an image (half of it with a hover state); 0 × 0 without the image.
    Size FrameSize(ImageReference& image);
    BitmapRef* Resolved(ImageReference& image);
    int ArrowRoom();
    void DrawBubble(HDC dc);

    int32_t placement_ = kNone;
    SuiString bubbleId_;
    ImageReference bubble_;
    SuiString arrowId_;
    ImageReference arrow_;
    Length arrowOffset_ = 0;
    bool hasHoverState_ = false;
    Element* child_ = nullptr;
    Rect body_;
    bool hovered_ = false;
};
