#pragma once
// A vertical stack of items with a bullet before each one that is not collapsed: by default the
// "Symbol" font's bullet; BulletFormat gives a text in which "#" is the item's number (counting
// only shown items) and "##" a literal "#"; BulletImageId gives an image, with the text (when
// there is a format) drawn over it. The bullet column is as wide as the widest bullet plus
// BulletTextPadding, and every item is at least one bullet high. An item whose own Disabled is
// set gets a faded bullet in the disabled colour.
#include <vector>

#include "sui/win/core/FontDescription.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/Panels.h"
#include "sui/win/elements/FontCache.h"

class BulletedList : public MultiChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void OnFontChanged() override;
    void OnTextColorChanged() override;

    int SetPaddingBetweenChildren(Length value) { return SetLayoutLength(gap_, value); }
    Length GetPaddingBetweenChildren() const { return gap_; }
    int SetBulletTextPadding(Length value) { return SetLayoutLength(bulletTextPadding_, value); }
    Length GetBulletTextPadding() const { return bulletTextPadding_; }
    int SetBulletHorizontalAlignment(int32_t alignment);
    int32_t GetBulletHorizontalAlignment() const { return bulletAlignment_; }
    int SetBulletFormat(const WCHAR* format);
    const WCHAR* GetBulletFormat() const { return format_.c_str(); }
    int SetBulletImageId(const WCHAR* id);
    const WCHAR* GetBulletImageId() const { return imageId_.c_str(); }
    int SetShowBulletForSingleChild(bool on);
    bool GetShowBulletForSingleChild() const { return showForSingleChild_; }

    // The bullet's own font and colours; each reads the list's own when the bullet sets none.
    int SetBulletFontName(const WCHAR* face);
    const WCHAR* GetBulletFontName() const;
    int SetBulletFontSize(float points);
    float GetBulletFontSize() const;
    int SetBulletFontWeight(int32_t weight);
    int32_t GetBulletFontWeight() const;
    int SetBulletItalic(bool on);
    bool GetBulletItalic() const;
    int SetBulletUnderline(bool on);
    bool GetBulletUnderline() const;
    int SetBulletColor(Color color);
    Color GetBulletColor() const;
    int SetDisabledBulletColor(Color color);
    Color GetDisabledBulletColor() const;
    int SetHighlightedBulletColor(Color color);
    Color GetHighlightedBulletColor() const;
    // Clears one attribute so that it is the list's own again.
    void ResetBulletFontAttribute(uint32_t bit);

    // Measured: the bullet column's width (bullet and padding), a bullet's height, the shown items.
    int32_t GetBulletColumnWidth() const { return bulletColumnWidth_; }
    int32_t GetBulletHeight() const { return bulletHeight_; }
    int32_t GetVisibleChildCount() const { return visibleChildCount_; }
    // The bullet text of shown item k (from 0).
    SuiString BulletText(int index);

private:
    bool ShowsBullets() const { return visibleChildCount_ > 1 || (visibleChildCount_ == 1 && showForSingleChild_); }
    int SetLayoutLength(Length& field, Length value);
    int FontChanged();
    // Holds the bullet font in font_ and answers it.
    HFONT BulletFont();
    void MeasureBullets();
    BitmapRef* BulletImage();

    Length gap_ = 0;
    Length bulletTextPadding_ = 9;
    int32_t bulletAlignment_ = 0;
    SuiString format_;
    bool formatHasNumber_ = false;
    SuiString imageId_;
    ImageReference image_;
    bool showForSingleChild_ = true;
    FontDescription bulletFont_;
    FontRef font_;
    bool fontHeld_ = false;
    int32_t bulletColumnWidth_ = 0;
    int32_t bulletHeight_ = 0;
    int32_t visibleChildCount_ = 0;
    std::vector<SuiString> bulletTexts_;
    // The getters of the inherited face answer a text that must outlive the call.
    mutable SuiString resolvedFace_;
};
