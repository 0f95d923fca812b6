#pragma once
// HorizontalSlider and VerticalSlider: a whole number from 0 to MaxPosition chosen by dragging a
// thumb along a track, pressing the track (LineSize a step, repeated while held: after 500 ms,
// then every 50 ms) or with the keys (arrows LineSize, Page Up/Down PageSize, Home/End). Drawn
// from skin images (a five-frame thumb, a two-frame track), the visual style's "TrackBar" parts or
// classic controls, with a tick per position (at most one per pixel). A horizontal slider in a
// right-to-left layout runs from the right. Every change raises OnSliderValueChanged once.
#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/UiTimer.h"

class Slider : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    enum Part { kNoPart = 0, kTrackBefore = 1, kTrackAfter = 2, kThumb = 3 };

    explicit Slider(bool horizontal);
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void GetAccessibleValue(SuiString& value) override;
    int GetAccessibleRole() override { return 51; }  // slider
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnMouseLeave() override;
    void OnMouseMove(POINT screenPoint, Element* source) override;
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source) override {
        return OnMouseDown(button, screenPoint, source);
    }
    void OnCaptureLost() override { EndPress(); }
    void OnGotFocus() override { Invalidate(nullptr); }
    void OnLostFocus() override { Invalidate(nullptr); }
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;

    int SetPosition(int32_t position);
    int32_t GetPosition() const { return position_; }
    int SetMaxPosition(int32_t value);
    int32_t GetMaxPosition() const { return maxPosition_; }
    int SetLineSize(int32_t value) { return SetStep(lineSize_, value); }
    int32_t GetLineSize() const { return lineSize_; }
    int SetPageSize(int32_t value) { return SetStep(pageSize_, value); }
    int32_t GetPageSize() const { return pageSize_; }
    // Moves by a delta, computed in 64 bits and kept in the range.
    void MoveBy(int64_t delta);
    int SetThumbImageId(const WCHAR* id) { return SetImage(thumbImage_, id); }
    const WCHAR* GetThumbImageId() const { return thumbImage_.GetText(); }
    int SetTrackImageId(const WCHAR* id) { return SetImage(trackImage_, id); }
    const WCHAR* GetTrackImageId() const { return trackImage_.GetText(); }
    int SetTickMarkColor(Color c) { return SetPaintColor(tickColor_, c); }
    Color GetTickMarkColor() const { return tickColor_; }
    int SetDisabledTickMarkColor(Color c) { return SetPaintColor(disabledTickColor_, c); }
    Color GetDisabledTickMarkColor() const { return disabledTickColor_; }
    int SetPaddingBetweenTickMarks(Length v) { return SetLayoutLength(tickSpacing_, v); }
    Length GetPaddingBetweenTickMarks() const { return tickSpacing_; }
    int SetTickMarkThumbPadding(Length v) { return SetLayoutLength(tickThumbPadding_, v); }
    Length GetTickMarkThumbPadding() const { return tickThumbPadding_; }
    int SetTickMarkLength(Length v) { return SetLayoutLength(tickLength_, v); }
    Length GetTickMarkLength() const { return tickLength_; }

    bool IsHorizontal() const { return horizontal_; }
    Size GetThumbSize() const { return thumbSize_; }
    Size GetTrackSize() const { return trackSize_; }
    int GetHoverPart() const { return hoverPart_; }
    int GetPressedPart() const { return pressedPart_; }
    int HitTestPart(POINT screenPoint);
    // The x positions (y for vertical sliders) of the ticks drawn, in the element's coordinates.
    void TickPositions(const Rect& area, int32_t thumbLength, int32_t* out, int* count, int capacity) const;

private:
    int SetStep(int32_t& field, int32_t value);
    int SetPaintColor(Color& field, Color value);
    int SetLayoutLength(Length& field, Length value);
    int SetImage(ImageReference& image, const WCHAR* id);
    BitmapRef* Bitmap(ImageReference& image);
    void UpdatePartSizes();
    // The band the thumb moves in (element coordinates) and the thumb's offset and length in it.
    Rect Band();
    void ThumbSpan(const Rect& band, int32_t* offset, int32_t* length) const;
    void EndPress();
    void StepPage();
    void DragTo(POINT screenPoint);
    static void OnTimer(UiTimer* timer, void* self);
    Rect ToScreen(Rect r);

    bool horizontal_;
    int32_t maxPosition_ = 1;
    int32_t lineSize_ = 1;
    int32_t pageSize_ = 1;
    int32_t position_ = 0;
    int hoverPart_ = kNoPart;
    int pressedPart_ = kNoPart;
    UiTimer timer_;
    int32_t dragOffset_ = 0;
    int32_t dragStartPosition_ = 0;
    ImageReference thumbImage_;
    Size thumbSize_;
    ImageReference trackImage_;
    Size trackSize_;
    Color tickColor_, disabledTickColor_;
    Length tickSpacing_ = 20;
    Length tickThumbPadding_ = 1;
    Length tickLength_ = 5;
};

class HorizontalSlider : public Slider {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    HorizontalSlider() : Slider(true) {}
    static Element* Create();
};

class VerticalSlider : public Slider {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    VerticalSlider() : Slider(false) {}
    static Element* Create();
};
