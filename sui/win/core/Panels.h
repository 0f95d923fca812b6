#pragma once
// Elements that own children. Panel paints a background (colour, two-colour gradient, one-pixel
// border, rounded corners), aligns its content inside inner paddings and hit-tests its children;
// SingleChildPanel holds at most one child (its content), MultiChildPanel an ordered list.
// Container and OverlapPanel are their markup classes; PopupContentHolder holds a pop-up's
// content in the wizard frame.
#include <vector>

#include "sui/core/EnumTables.h"
#include "sui/win/core/ChildList.h"
#include "sui/win/core/SingleChild.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/SmallObjectPool.h"

class Panel : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    Element* HitTest(POINT point) override;
    void OnHostWindowChanged() override;

    // The inner paddings in pixels {left, top, right, bottom}.
    Rect GetInnerPadding() const;
    Size DeflateByInnerPadding(Size size) const;
    Size InflateByInnerPadding(Size size) const;
    // Draws the background of the border rectangle; false (nothing drawn) when it misses the clip.
    bool PaintBackground(HDC dc, const Rect* clip);
    // The same drawing over any rectangle with given colours, gradient and corners.
    static void PaintPanelBackground(HDC dc, const Rect& outer, Color background, Color gradientColor, int gradient,
                                     Color border, bool roundedCorners);

    int SetBackgroundColor(Color color) { return SetPaintedColor(backgroundColor_, color); }
    Color GetBackgroundColor() const { return backgroundColor_; }
    int SetBackgroundGradientColor(Color color) { return SetPaintedColor(gradientColor_, color); }
    Color GetBackgroundGradientColor() const { return gradientColor_; }
    int SetBackgroundGradient(int32_t gradient);
    int32_t GetBackgroundGradient() const { return gradient_; }
    int SetBorderColor(Color color) { return SetPaintedColor(borderColor_, color); }
    Color GetBorderColor() const { return borderColor_; }
    int SetRoundedCorners(bool rounded);
    bool GetRoundedCorners() const { return roundedCorners_; }
    int SetHorizontalAlignment(int32_t alignment) { return SetLayoutValue(horizontalAlignment_, alignment); }
    int32_t GetHorizontalAlignment() const { return horizontalAlignment_; }
    int SetVerticalAlignment(int32_t alignment) { return SetLayoutValue(verticalAlignment_, alignment); }
    int32_t GetVerticalAlignment() const { return verticalAlignment_; }
    int SetInnerPaddingLeft(Length value) { return SetLayoutValue(innerPaddingLeft_, value); }
    int SetInnerPaddingTop(Length value) { return SetLayoutValue(innerPaddingTop_, value); }
    int SetInnerPaddingRight(Length value) { return SetLayoutValue(innerPaddingRight_, value); }
    int SetInnerPaddingBottom(Length value) { return SetLayoutValue(innerPaddingBottom_, value); }
    Length GetInnerPaddingLeft() const { return innerPaddingLeft_; }
    Length GetInnerPaddingTop() const { return innerPaddingTop_; }
    Length GetInnerPaddingRight() const { return innerPaddingRight_; }
    Length GetInnerPaddingBottom() const { return innerPaddingBottom_; }
    int SetIsInvisibleToMouse(bool invisible);
    bool GetIsInvisibleToMouse() const { return invisibleToMouse_; }

protected:
    // The layout of panels whose children share the inner area: every child measured with the
    // constrained available size less the inner paddings, the desired size the largest of theirs
    // (collapsed children count as 0 × 0) plus the paddings; each child placed in the inner area.
    void MeasureOverlapping(Size available);
    void ArrangeOverlapping(const Rect& rect);
    // Places a child in the inner area by the alignments, its fill flags and the direction.
    void ArrangeChildInInnerArea(Element* child);

private:
    int SetPaintedColor(Color& field, Color color);
    int SetLayoutValue(int32_t& field, int32_t value);

    Color backgroundColor_;
    Color gradientColor_;
    int32_t gradient_ = 0;
    Color borderColor_;
    bool roundedCorners_ = false;
    int32_t horizontalAlignment_ = 0;
    int32_t verticalAlignment_ = 0;
    Length innerPaddingLeft_ = 0, innerPaddingTop_ = 0, innerPaddingRight_ = 0, innerPaddingBottom_ = 0;
    bool invisibleToMouse_ = false;
};

class SingleChildPanel : public Panel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ~SingleChildPanel() override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    int AddChild(Element* child) override;
    Element* GetChild(int index) override { return content_.At(index); }
    int GetChildCount() override { return content_.Count(); }
    Element* RemoveChild(int index) override;
    virtual Element* GetContent() { return content_.Get(); }

    // Replace the content by the markup document: the old content is deleted first, in any case;
    // the document's root becomes the content, or describes this panel itself when it is of a
    // top-level type the panel can be cast to. False after a parse error (nothing of the document
    // stays). The text forms hand the text over with its length in bytes.
    bool LoadContentFromResource(const WCHAR* identifier);
    bool LoadContentFromBuffer(const void* bytes, size_t count);
    bool LoadContentFromText(const WCHAR* text);
    bool LoadContentFromAnsiText(const char* text);

private:
    SingleChild content_;
};

class Container : public SingleChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
};

class MultiChildPanel : public Panel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    int AddChild(Element* child) override { return InsertChild(child, GetChildCount()); }
    Element* GetChild(int index) override { return children_.At(index); }
    int GetChildCount() override { return children_.Count(); }
    Element* RemoveChild(int index) override;
    // An index below 0 or beyond the count appends; 2 when the list cannot grow.
    virtual int InsertChild(Element* child, int index);

private:
    ChildList<Element, PoolAllocator<Element*>> children_;
};

// Children share the panel's area; which one shows is up to their Visible and Collapsed settings.
class OverlapPanel : public MultiChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
};

// Searches like a hidden container, fills its parent's area and never deletes the pop-up it holds.
class PopupContentHolder : public Container {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    PopupContentHolder();
    ~PopupContentHolder() override;
};

// The element shown as another element's tooltip (its owner's expressions resolve through it): a
// panel in the system's tooltip colours with a 2-pixel inner padding, measured without outer
// paddings and painted with square corners. Only a tool-tip window may be its parent.
class ToolTip : public SingleChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ToolTip();
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    // Null or a tool-tip window; anything else gets the registered result of NotAChildResult.
    int SetParent(Element* parent) override;

    void SetOwner(Element* owner);
    Element* GetOwner() const { return owner_; }
    // -1: the system's double-click time (before showing) or ten times it (before hiding); below
    // -1 is 4.
    int SetMillisecondsBeforeShow(int32_t milliseconds);
    int32_t GetMillisecondsBeforeShow() const { return showDelay_; }
    int SetMillisecondsBeforeHide(int32_t milliseconds);
    int32_t GetMillisecondsBeforeHide() const { return hideDelay_; }

    static int NotAChildResult();

private:
    // The one-pixel frame when BorderColor is set, plus the inner padding.
    Rect Frame() const;

    Element* owner_ = nullptr;
    int32_t showDelay_ = -1;
    int32_t hideDelay_ = -1;
};
