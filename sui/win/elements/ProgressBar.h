#pragma once
// How far an operation has come: a bar filled by Progress out of ProgressRange, or, with a range
// of 0, a block of eight chunks that runs across the bar on a 50 ms timer (the marquee) while the
// bar is shown in a window. It is drawn from a skin image (two halves side by side: the empty
// track, then the filled part, each a nine-grid), with the visual style's "Progress" class, or in
// the classic look of blocks in the highlight colour. Progress may pass the range: the bar is
// drawn full and the accessible value says the real percentage.
#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/UiTimer.h"

class ProgressBar : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    ~ProgressBar() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void OnHostWindowChanged() override;
    bool IsAccessibleObject() override { return range_ > 0; }
    // "45%" of Progress × 100 / ProgressRange; empty for the marquee.
    void GetAccessibleValue(SuiString& value) override;
    int GetAccessibleRole() override { return 48; }  // a progress bar
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;

    // Both refuse a negative value (4).
    int SetProgress(int32_t progress);
    int32_t GetProgress() const { return progress_; }
    int SetProgressRange(int32_t range);
    int32_t GetProgressRange() const { return range_; }
    int SetProgressImageId(const WCHAR* id);
    const WCHAR* GetProgressImageId() const { return imageId_.c_str(); }

    // The marquee's state (for tests): chunks advanced and the chunk width in pixels.
    int32_t GetMarqueePosition() const { return marqueePosition_; }
    int32_t GetChunkWidth() const { return chunkWidth_; }
    bool IsMarqueeRunning() const { return timer_.IsActive(); }
    // The filled span of a rectangle: [left, right) along x; right <= left when nothing is filled.
    void GetFillSpan(const Rect& rect, int& left, int& right) const;

private:
    static void OnTick(UiTimer* timer, void* bar);
    void Tick();
    void RestartMarquee();
    BitmapRef* Skin();
    bool PaintSkin(HDC dc, const Rect& rect);
    bool PaintThemed(HDC dc, const Rect& rect);
    void PaintClassic(HDC dc, const Rect& rect);
    Rect FilledPart(const Rect& rect) const;

    int32_t progress_ = 0;
    int32_t range_ = 100;
    SuiString imageId_;
    ImageReference image_;
    UiTimer timer_;
    int32_t marqueePosition_ = 0;
    int32_t chunkWidth_ = 10;
};
