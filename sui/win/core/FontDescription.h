#pragma once
// The font and text-colour attributes an element sets for itself and its descendants: each
// attribute with a bit of the set mask. Lookups take each wanted attribute from the nearest
// element (itself first) whose description has it, else the framework default.
#include <cstdint>

#include "sui/core/SuiString.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/SmallObjectPool.h"

class FontDescription : public PooledObject {
public:
    enum Bits : uint32_t {
        kFace = 1,
        kSize = 2,
        kWeight = 4,
        kItalic = 8,
        kUnderline = 16,
        kTextColor = 32,
        kDisabledTextColor = 64,
        kHighlightedTextColor = 128,
        kFontBits = kFace | kSize | kWeight | kItalic | kUnderline,
    };

    // The framework defaults where no element sets an attribute.
    static constexpr const WCHAR* kDefaultFace = u"MS Shell Dlg";
    static constexpr float kDefaultSize = 9.0f;
    static constexpr int32_t kDefaultWeight = 400;
    static constexpr Color kDefaultTextColor = Color::System(COLOR_WINDOWTEXT);
    static constexpr Color kDefaultDisabledTextColor = Color::System(COLOR_GRAYTEXT);
    static constexpr Color kDefaultHighlightedTextColor = Color::System(COLOR_HIGHLIGHTTEXT);

    bool SetFace(const WCHAR* face);
    // A size of 0 or less stores the default size.
    void SetSize(float points) { Store(size_, points > 0 ? points : kDefaultSize, kSize); }
    void SetWeight(int32_t weight) { Store(weight_, weight, kWeight); }
    void SetItalic(bool italic) { Store(italic_, italic, kItalic); }
    void SetUnderline(bool underline) { Store(underline_, underline, kUnderline); }
    void SetTextColor(Color color) { Store(textColor_, color, kTextColor); }
    void SetDisabledTextColor(Color color) { Store(disabledTextColor_, color, kDisabledTextColor); }
    void SetHighlightedTextColor(Color color) { Store(highlightedTextColor_, color, kHighlightedTextColor); }

    void ClearFace() { face_.Empty(), mask_ &= ~kFace; }
    void ClearSize() { Store(size_, 0.0f, 0), mask_ &= ~kSize; }
    void ClearWeight() { Store(weight_, 400, 0), mask_ &= ~kWeight; }
    void ClearItalic() { Store(italic_, false, 0), mask_ &= ~kItalic; }
    void ClearUnderline() { Store(underline_, false, 0), mask_ &= ~kUnderline; }
    void ClearTextColor() { Store(textColor_, Color{0}, 0), mask_ &= ~kTextColor; }
    void ClearDisabledTextColor() { Store(disabledTextColor_, Color{0}, 0), mask_ &= ~kDisabledTextColor; }
    void ClearHighlightedTextColor() { Store(highlightedTextColor_, Color{0}, 0), mask_ &= ~kHighlightedTextColor; }

    // Every bit of the mask is set.
    bool HasAll(uint32_t mask) const { return (mask_ & mask) == mask; }
    uint32_t GetMask() const { return mask_; }
    // Copies the attributes of `mask` that `from` has and marks them set here.
    void TakeFrom(const FontDescription& from, uint32_t mask);

    const WCHAR* GetFace() const { return face_.c_str(); }
    float GetSize() const { return size_; }
    int32_t GetWeight() const { return weight_; }
    bool GetItalic() const { return italic_; }
    bool GetUnderline() const { return underline_; }
    Color GetTextColor() const { return textColor_; }
    Color GetDisabledTextColor() const { return disabledTextColor_; }
    Color GetHighlightedTextColor() const { return highlightedTextColor_; }

private:
    template <class T>
    void Store(T& field, T value, uint32_t bit) {
        field = value;
        mask_ |= bit;
    }

    SuiString face_;
    float size_ = 0;
    int32_t weight_ = 400;
    bool italic_ = false;
    bool underline_ = false;
    Color textColor_{0};
    Color disabledTextColor_{0};
    Color highlightedTextColor_{0};
    uint32_t mask_ = 0;
};
